// What the docking glue uses to turn a menu action or a remote request into one
// dock change: the rectangle of a newly floated panel, the panel named in a request
// value, the one-change list handed to the transaction code, the panel predicates of
// the model queries, and the hit test over the screen regions the input filter
// registers. The translation of a requested target into a placement is
// `move_placement` (dock_operation.h).
#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <optional>
#include <vector>

#include <nlohmann/json_fwd.hpp>

#include "dock/dock_model.h"
#include "dock/screen_rect.h"

namespace quodra::dock {

struct RememberedFloatSize {
  Panel panel{};
  float width = 0, height = 0;
};

/// Remembered float sizes for each of the three float scopes, and the area floated
/// panels are placed in.
struct FloatSizes {
  std::array<std::vector<RememberedFloatSize>, 3> scopes;
  DockRect area{0, 0, 1280, 800};
};

/// What a float action gives itself; each value present wins over the computed one.
struct FloatRequest {
  std::optional<float> x, y, width, height;
};

inline constexpr float FLOAT_DEFAULT_WIDTH = 260.0f;
inline constexpr float FLOAT_DEFAULT_HEIGHT = 320.0f;
inline constexpr float FLOAT_OFFSET = 24.0f;

/// 260 × 320 (a panel of a dock column takes the column's width unless the scope is 0),
/// or the scope's remembered size; limited to the area and placed 24 points inside its
/// top-left corner, kept within it; then the request's values. Never fails.
DockRect float_rect_for_action(const DockModel& model, Panel panel, std::uint8_t scope, const FloatSizes& sizes,
                               const FloatRequest& request);

/// The panel a request value names; none for anything that is not a panel word.
std::optional<Panel> panel_from_json_value(const nlohmann::json& value);

/// The list of exactly this change.
std::vector<DockChange> single_change_list(DockChange change);

/// True for the panels of the list.
std::function<bool(Panel)> panel_in_list(std::vector<Panel> panels);

struct RegisteredRegion {
  ScreenRect rect;
  std::uint64_t viewport = 0;
  std::uint64_t key = 0;
  std::uint8_t order = 0;
};
struct RegisteredRegions {
  std::vector<RegisteredRegion> first;   ///< searched from the last one
  std::vector<RegisteredRegion> second;  ///< searched from the first one
};

/// The topmost region of the first list under the point decides: the point counts when
/// the second list has the same region (key and order) there. Without one, any region
/// of the second list under the point counts. Borders belong to a region.
bool pointer_in_regions(const RegisteredRegions& regions, std::uint64_t viewport, ScreenPoint point);

}  // namespace quodra::dock
