// Running object snap at the cursor: the current space and, from a layout, the model
// space seen through each floating viewport under the cursor.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "engine/snap/snap_points.h"

namespace quodra::doc {
struct Viewport;
}

namespace quodra::engine {

/// Where snapping looks: the space, an optional clip rectangle in its coordinates and
/// layers to leave out (a floating viewport's frozen layers).
struct SnapViewContext {
  std::optional<geom::Extents> clip;
  std::vector<std::string> excluded_layers;
  std::optional<std::string> space;  ///< none: model space
};

/// One floating viewport as paper space sees it.
struct ViewportWindow {
  const doc::Viewport* viewport = nullptr;
  doc::Handle handle;
  double scale = 1;  ///< paper units per model unit
  geom::Extents model_window;
  geom::Extents paper_rect;
};

/// A curve near the cursor in the current space's coordinates, clipped where it came
/// through a viewport.
struct TrackCurve {
  Curve curve;
  std::optional<geom::Extents> clip;
};

struct CursorSnap {
  SnapResult result;
  std::optional<std::vector<TrackCurve>> curves;  ///< none when the current space gave no geometry
};

CursorSnap osnap_at_cursor(const doc::Drawing& drawing, const SnapViewContext& context, const CachedSpatialIndex* index,
                           double x, double y, double aperture, std::uint32_t modes, std::optional<geom::Vec2> last_point,
                           bool deferred_allowed);

/// The running object snap of one pass at a cursor point, over the space's spatial index.
/// No modes, or snaps suspended (0x4000), give no snap without the drawing being read.
CursorSnap cursor_osnap(const doc::Drawing& drawing, const SnapViewContext& context, double x, double y,
                        double aperture, std::uint32_t osmode, std::optional<geom::Vec2> last_point,
                        bool deferred_allowed);

std::vector<TrackCurve> curves_near_cursor(const doc::Drawing& drawing, const SnapViewContext& context, double x,
                                           double y, double aperture);

/// The floating viewports of a layout whose paper rectangle meets point ± aperture, in
/// draw order, at most the first 256 viewports looked at.
std::vector<ViewportWindow> viewports_under_point(const doc::Drawing& drawing, SpaceRef space, double x, double y,
                                                  double aperture);
std::optional<ViewportWindow> viewport_model_window(const doc::Viewport& viewport, doc::Handle handle);
std::optional<SnapResult> snap_result_to_paper(const SnapResult& result, const ViewportWindow& window);
std::vector<TrackCurve> curves_to_paper(const std::vector<Curve>& curves, const ViewportWindow& window);

}  // namespace quodra::engine
