// Reading a pair stream in chunks that pass through stages on several threads: the
// stream is read ahead while earlier chunks are worked on.
#pragma once

#include <any>
#include <cstddef>
#include <expected>
#include <functional>
#include <vector>

#include "dxf/pair_reader.h"

namespace quodra::dxf {

/// One chunk of the stream on its way through the stages, with what they make of it.
struct PairChunk {
  std::vector<DxfPair> pairs;
  std::any work;  ///< the stages' own state, kept from the buffer's last use for reuse
};

/// The work done on every chunk. `first` and `last` see the chunks one at a time in
/// stream order (`last` may run on one chunk while `first` runs on a later one);
/// `middle` runs on several chunks at once, on any thread. Empty stages are skipped.
struct ChunkStages {
  std::function<void(PairChunk&)> first;
  std::function<void(PairChunk&)> middle;
  std::function<void(PairChunk&)> last;
};

/// Passes every chunk of the stream through the stages. A large stream is read and
/// worked on by a few threads at once; a small one is read and worked on in turn on the
/// calling thread. The first read error ends the run (what the stages made of the
/// chunks before it is then void); an exception of a stage is passed on.
std::expected<void, DxfReadError> walk_pair_chunks(DxfPairStream& stream, std::size_t max_pairs,
                                                   const ChunkStages& stages);

/// The same with a single stage that walks the chunks one at a time in stream order.
std::expected<void, DxfReadError> walk_pair_chunks(DxfPairStream& stream, std::size_t max_pairs,
                                                   const std::function<void(std::vector<DxfPair>&)>& walk);

}  // namespace quodra::dxf
