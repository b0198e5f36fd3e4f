// Reading a pair stream on a second thread while the caller walks the chunk before.
#pragma once

#include <cstddef>
#include <expected>
#include <functional>
#include <vector>

#include "dxf/pair_reader.h"

namespace quodra::dxf {

/// Hands every chunk of the stream to `walk` in order, on the calling thread. A large
/// file is read ahead on a worker thread, so reading and walking overlap;
/// a small one is read inline. The first read error ends the run (the chunks walked
/// before it are then void).
std::expected<void, DxfReadError> walk_pair_chunks(DxfPairStream& stream, std::size_t max_pairs,
                                                   const std::function<void(std::vector<DxfPair>&)>& walk);

}  // namespace quodra::dxf
