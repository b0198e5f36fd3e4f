// Rectangular floating viewports: one to four tiling a rectangle of a layout's sheet,
// by structured call (mview, vports, vports.1 to vports.4) and for a new layout's first
// viewport.
#pragma once

#include <array>
#include <expected>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/session/catalog.h"
#include "geom/types.h"

namespace quodra::engine {

/// A sheet rectangle (left, bottom, right, top) in paper units.
struct PaperRect {
  double x0 = 0, y0 = 0, x1 = 0, y1 = 0;
};

/// The layout a viewport call works on: `layout` (ASCII case ignored, stored spelling),
/// else the current layout; on the Model tab the Model-tab message under `command`.
std::expected<std::string, CommandError> target_layout(const Session& session, std::string_view command,
                                                               const Json& args);
/// The printable area of a layout of the current drawing.
std::expected<PaperRect, CommandError> layout_printable_area(const Session& session, std::string_view layout);

/// The tiles of 1 to 4 viewports over the rectangle, in creation order.
std::vector<PaperRect> tile_viewport_rects(PaperRect rect, unsigned count, std::optional<std::string_view> arrangement);

/// Checks the count and the rectangle, then adds one viewport per tile with consecutive
/// ids, each showing the model extents; the new handles in tile order.
std::expected<std::vector<doc::Handle>, CommandError> create_viewports(Session& session, const std::string& layout,
                                                                       PaperRect rect, std::uint64_t count,
                                                                       std::optional<std::string> arrangement);

/// One viewport over the layout's printable area: the first viewport of a new layout,
/// and of one waiting for it when it is first made current (installed at start).
std::expected<void, CommandError> make_first_viewport(Session& session, const std::string& layout);

/// {layout?, p1?, p2?, arrangement?} → {viewports}; `vports` on the Model tab without
/// `layout` tiles the model view instead.
HandlerResult create_viewports_api(Session& session, const Json& args, std::uint64_t count, std::string_view command);

/// The structured handler of mview and vports: an `option` goes to the viewport tools,
/// otherwise `count` viewports are created.
HandlerResult mview_api(Session& session, const Json& args);

}  // namespace quodra::engine
