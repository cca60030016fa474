#pragma once
// Open tables keyed by an object's address hash the address the same way.

#include <cstddef>
#include <cstdint>

/// The home slot of address P in an open table of Mask + 1 slots (a power
/// of two): the address's bits mixed by one multiplication (Fibonacci
/// hashing; the low bits of an address are alignment).
inline size_t AddressHome(const void* P, size_t Mask)
{
  return static_cast<size_t>((reinterpret_cast<uintptr_t>(P) * 0x9E3779B97F4A7C15ull) >> 32) & Mask;
}
