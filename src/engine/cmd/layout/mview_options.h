// The options of MVIEW by structured call besides creating by corners: a viewport from
// a closed object or a polygon, locking, turning on and off, and restoring a model
// space viewport configuration onto the sheet.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "doc/view_records.h"
#include "engine/cmd/layout/viewport_creation.h"
#include "engine/session/catalog.h"

namespace quodra::engine {

/// None when the call creates viewports by corners (no option, "", "f", "fit",
/// "corners"); otherwise the option's result or error.
std::optional<HandlerResult> mview_option_api(Session& session, const Json& args);

HandlerResult mview_object_api(Session& session, const Json& args);
HandlerResult mview_polygonal_api(Session& session, const Json& args);
HandlerResult mview_lock_api(Session& session, const Json& args);
HandlerResult mview_on_off_api(Session& session, const Json& args, bool on);
HandlerResult mview_restore_api(Session& session, const Json& args);

/// The sheet box of a configuration tile placed in an area; none for a tile of no size.
std::optional<geom::Extents> tile_rect_in_area(const doc::VportTile& tile, PaperRect area);
/// The model view a tile shows when fitted into a box of the sheet.
struct TileView {
  geom::Vec2 center;
  double height = 0;
};
std::optional<TileView> tile_view_for_rect(const doc::VportTile& tile, const geom::Extents& box);

}  // namespace quodra::engine
