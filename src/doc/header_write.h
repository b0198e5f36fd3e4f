// Writing a header variable into a shared drawing without copying it for nothing.
#pragma once

#include <string_view>
#include <utility>

#include "doc/drawing.h"
#include "doc/header_vars.h"

namespace quodra::doc {

/// Stores a header variable, making the drawing its own only when the value stored
/// under that name differs: writing back the value already there leaves the shared
/// drawing as it was, so that nothing counts as changed (no undo step, no unsaved edit).
inline void set_drawing_header_var(SharedDrawing& holder, std::string_view name, HeaderValue value) {
  if (holder)
    if (const HeaderValue* now = header_var(holder->header, name); now && *now == value) return;
  set_header_var(drawing_make_mut(holder).header, name, std::move(value));
}

}  // namespace quodra::doc
