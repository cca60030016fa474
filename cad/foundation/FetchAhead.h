#pragma once
// Walks that read a few fields of many objects, each far from the others,
// ask for an object's memory some places ahead so that those loads overlap
// instead of waiting for each in turn.

#include <cstddef>

/// Starts loading the memory at P. The empty volatile statement keeps the
/// load: the compiler takes a function whose only statement is a prefetch
/// for one without effects and drops its calls before inlining it (the
/// helpers that call it would then vanish from the walks).
inline void FetchAhead(const void* P)
{
  __builtin_prefetch(P);
  __asm__ volatile("" : : "r"(P));
}

/// FetchAhead of memory the walk will write: the line is asked for to be
/// written, so that the stores find it in place.
inline void FetchAheadToWrite(const void* P)
{
  __builtin_prefetch(P, 1);
  __asm__ volatile("" : : "r"(P));
}

/// FetchAhead of every cache line of the Bytes bytes at P, wherever P starts
/// in its line.
inline void FetchBytesAhead(const void* P, size_t Bytes)
{
  const char* const at = static_cast<const char*>(P);
  for (size_t b = 0; b < Bytes; b += 64)
    FetchAhead(at + b);
  if (Bytes != 0)
    FetchAhead(at + Bytes - 1);
}

/// Visit(i) for each i below Count in turn, Fetch(i + Ahead) just before
/// while there is such an i.
template <class TFetch, class TVisit>
void VisitFetchingAhead(size_t Count, size_t Ahead, TFetch&& Fetch, TVisit&& Visit)
{
  size_t i = 0;
  for (; i + Ahead < Count; ++i) {
    Fetch(i + Ahead);
    Visit(i);
  }
  for (; i < Count; ++i)
    Visit(i);
}
