#pragma once
// Walks that read a few fields of many objects, each far from the others,
// ask for an object's memory some places ahead so that those loads overlap
// instead of waiting for each in turn.

/// Starts loading the memory at P. The empty volatile statement keeps the
/// load: the compiler takes a function whose only statement is a prefetch
/// for one without effects and drops its calls before inlining it (the
/// helpers that call it would then vanish from the walks).
inline void FetchAhead(const void* P)
{
  __builtin_prefetch(P);
  __asm__ volatile("" : : "r"(P));
}
