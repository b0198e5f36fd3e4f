// For the tests that draw into a context of their own: a new screen context and counts
// of what it holds.
#pragma once

#include <cstddef>
#include <memory>

#include "render/display_list.h"
#include "render/render_context.h"
#include "render/render_options.h"

namespace quodra::render {

inline RenderContext fresh(RenderOptions o = {}) {
  return new_render_context(std::make_shared<const RenderOptions>(o), false);
}

/// The primitives of the kind in the context's display list.
inline std::size_t count(const RenderContext& ctx, PrimitiveKind k) {
  std::size_t n = 0;
  for (const auto& p : ctx.list.primitives) n += p.kind == k;
  return n;
}

}  // namespace quodra::render
