// The test SELECTSIMILAR applies to every candidate object: shown, of the same type as
// one of the reference objects, and equal to it in the properties the mode names.
#pragma once

#include <cstdint>
#include <span>

#include "doc/entity/entity.h"

namespace quodra::doc {
struct Drawing;
}

namespace quodra::engine {

/// SELECTSIMILARMODE bits: each names a property that must be equal. The type is
/// always compared.
enum SelectSimilarBits : std::uint32_t {
  kSimilarColor = 1,
  kSimilarLayer = 2,
  kSimilarLinetype = 4,
  kSimilarLtscale = 8,
  kSimilarLineweight = 16,
  kSimilarPlotStyle = 32,
  kSimilarObjectStyle = 64,
  kSimilarName = 128,
};

/// True when the candidate is shown and matches at least one reference.
bool select_similar_matches(const doc::Drawing& drawing, std::span<const doc::Entity> references, std::uint32_t mode,
                            const doc::Entity& candidate);

}  // namespace quodra::engine
