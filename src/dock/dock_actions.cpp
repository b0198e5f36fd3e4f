/*
 * Turns action and request data into the values a dock change needs, and tells whether the pointer
 * is over a registered region. These are independent helpers that keep no state between calls; the
 * float rectangle is the only one with layered defaults, where later sources override earlier
 * ones.
 */
#include "dock/dock_actions.h"

#include <algorithm>
#include <cmath>

#include <nlohmann/json.hpp>

#include "dock/dock_helpers.h"
#include "dock/dock_transaction.h"
#include "dock/panel.h"
#include "dock/panel_host.h"

namespace quodra::dock {

namespace {

// A NaN extent means no limit.
float limit_to(float v, float extent) { return std::isnan(extent) ? v : std::min(v, extent); }

}  // namespace

DockRect float_rect_for_action(const DockModel& model, Panel panel, std::uint8_t scope, const FloatSizes& sizes,
                               const FloatRequest& request) {
  float w = FLOAT_DEFAULT_WIDTH;
  float h = FLOAT_DEFAULT_HEIGHT;
  if (scope != 0) {
    // The lookup runs on a copy, so the caller's model stays untouched.
    DockModel copy = model;
    if (auto column = panel_column(copy, panel)) w = (*column)->width;
  }
  // A scope past the last list simply has no remembered sizes.
  if (scope < sizes.scopes.size()) {
    const auto& list = sizes.scopes[scope];
    auto it = std::find_if(list.begin(), list.end(), [&](const RememberedFloatSize& s) { return s.panel == panel; });
    if (it != list.end()) {
      w = it->width;
      h = it->height;
    }
  }
  const DockRect& a = sizes.area;
  w = limit_to(w, a.width);
  h = limit_to(h, a.height);
  // Not beyond the bottom-right corner less the size, and never before the top-left one.
  const float x = std::max(std::min(a.x + FLOAT_OFFSET, a.x + a.width - w), a.x);
  // The offset has to be the first argument of `std::min`: with a NaN height the comparison is
  // false and the first argument is returned.
  const float y = std::max(std::min(a.y + FLOAT_OFFSET, a.y + a.height - h), a.y);
  // Request values are not limited to the area, and the computed position uses the computed size,
  // not a requested one.
  return DockRect{request.x.value_or(x), request.y.value_or(y), request.width.value_or(w),
                  request.height.value_or(h)};
}

std::optional<Panel> panel_from_json_value(const nlohmann::json& value) {
  auto p = panel_from_json(value);
  if (!p) return std::nullopt;
  return *p;
}

std::vector<DockChange> single_change_list(DockChange change) {
  std::vector<DockChange> list;
  list.push_back(std::move(change));
  return list;
}

// The predicate owns its list, so it can outlive the caller's vector.
std::function<bool(Panel)> panel_in_list(std::vector<Panel> panels) {
  return [panels = std::move(panels)](Panel p) { return std::find(panels.begin(), panels.end(), p) != panels.end(); };
}

bool pointer_in_regions(const RegisteredRegions& regions, std::uint64_t viewport, ScreenPoint point) {
  const auto under = [&](const RegisteredRegion& r) { return r.viewport == viewport && contains_point(r.rect, point); };
  auto top = std::find_if(regions.first.rbegin(), regions.first.rend(), under);
  if (top != regions.first.rend())
    return std::any_of(regions.second.begin(), regions.second.end(), [&](const RegisteredRegion& r) {
      // The rectangles may differ between the lists; key and order identify the region, and both
      // entries must contain the point.
      return under(r) && r.key == top->key && r.order == top->order;
    });
  return std::any_of(regions.second.begin(), regions.second.end(), under);
}

}  // namespace quodra::dock
