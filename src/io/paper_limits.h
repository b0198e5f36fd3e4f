// The paper-space limits a drawing implies by its page setup, for the writer to give and
// the reader to recognise.
#pragma once

#include <optional>
#include <utility>

#include "doc/drawing.h"
#include "geom/types.h"

namespace quodra::io {

/// (0, 0) to the sheet of the current paper layout, the first by tab order while model
/// space is current, in paper units; none for a drawing without layouts.
std::optional<std::pair<geom::Vec2, geom::Vec2>> implied_paper_limits(const doc::Drawing& d);

/// Drops PLIMMIN and PLIMMAX when they hold just what the page setup implies, so that
/// they follow the page setup once it changes; other values are the drawing's own.
void drop_implied_paper_limits(doc::Drawing& d);

}  // namespace quodra::io
