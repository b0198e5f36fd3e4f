// For the tests of the open: DXF texts as fixtures, read into pairs as the parent reads
// them, and the pairs a reader program handed over.
#pragma once

#include <string_view>
#include <vector>

#include <gtest/gtest.h>

#include "dwg/bridge/reader_process.h"
#include "dxf/pair_reader.h"

namespace quodra::dwg {

inline std::vector<dxf::DxfPair> pairs_of(std::string_view text) {
  auto pairs = dxf::parse_dxf_text(text, 1000);
  EXPECT_TRUE(pairs) << pairs.error().message();
  return pairs ? *pairs : std::vector<dxf::DxfPair>();
}

/// Every pair of the hand-over, read as the DXF reader reads them.
inline std::vector<dxf::DxfPair> drained(DwgHandOver hand_over) {
  std::vector<dxf::DxfPair> out, chunk;
  auto stream = pair_stream(std::move(hand_over), UINT64_MAX);
  EXPECT_TRUE(stream) << stream.error().message();
  while (stream) {
    auto more = (*stream)->next(chunk, 4096);
    if (!more || !*more) break;
    out.insert(out.end(), chunk.begin(), chunk.end());
  }
  return out;
}

}  // namespace quodra::dwg
