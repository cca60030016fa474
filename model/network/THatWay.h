#pragma once
// One calculation way: the ordered line numbers from the entry to a consumer.
// The network owns its ways; the numbering fills them.

#include <cstdint>
#include <vector>

/// One calculation way of the network.
class THatWay {
public:
  /// Line numbers from the entry to the consumer.
  std::vector<int32_t> Lines;
};
