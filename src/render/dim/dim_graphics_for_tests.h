// For the dimension tests: a dimension's graphics, and its polylines counted by kind.
#pragma once

#include <cstddef>
#include <cstdint>

#include "doc/dim_style.h"
#include "render/dimension_graphics.h"

namespace quodra::render {

inline DimGraphics build(const doc::Dimension& d, const doc::DimStyle& s = doc::standard_dim_style(),
                         double dimscale = 1.0) {
  return build_dimension_graphics(d, s, dimscale, {});
}

inline std::size_t count_kind(const DimGraphics& g, std::uint8_t kind) {
  std::size_t n = 0;
  for (std::uint8_t k : g.polyline_kinds) n += k == kind;
  return n;
}

}  // namespace quodra::render
