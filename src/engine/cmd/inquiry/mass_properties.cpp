// MASSPROP.
#include "engine/cmd/inquiry/mass_properties.h"

#include <cmath>
#include <limits>

#include <fmt/format.h>
#include <nlohmann/json.hpp>

#include "doc/drawing.h"
#include "doc/drawing_lookup.h"
#include "doc/extents/extents.h"
#include "engine/args/call_args.h"
#include "engine/cmd/inquiry/inquiry_helpers.h"
#include "engine/cmd/inquiry/region_booleans.h"
#include "engine/inquiry/scan_summary.h"
#include "engine/forms/entity_names.h"
#include "engine/selection/object_selection_command.h"
#include "engine/session/session.h"
#include "engine/units/unit_format.h"

namespace quodra::engine {

namespace {

// The distance from `lo` to `hi`, kept finite when both ends are. From -1e308 to 1e308 the
// subtraction overflows to infinity, and the largest double is returned instead. If an end is
// itself infinite, the result is not capped.
double span(double lo, double hi) {
  const double d = hi - lo;
  return std::isinf(d) && std::isfinite(lo) && std::isfinite(hi) ? std::numeric_limits<double>::max() : d;
}

// The moments about the centroid turned to their principal axes, and the radii of
// gyration about the drawing's axes.
struct DerivedMoments {
  // The defaults describe axes that are not turned. The angle is held as its cosine and sine
  // because the results need it only as a direction.
  double angle_cos = 1, angle_sin = 0;
  double smaller = 0, larger = 0;
  double gyration_x = 0, gyration_y = 0;
};

// Both the JSON and the text report take their derived values from here, so the two cannot
// disagree.
DerivedMoments derive(const doc::RegionMassProperties& m) {
  const auto [ixx, iyy] = m.centroid_moments;
  const double ixy = m.centroid_product;
  // atan2 yields twice the turning angle, hence the half. It also copes with equal moments and a
  // zero product, where a division would fail.
  const double t = 0.5 * std::atan2(-2 * ixy, ixx - iyy);
  // The principal moments lie at equal distances `r` on both sides of the mean. Moments 4 and 2
  // with product 0 give mean 3 and `r` 1, so 2 and 4. As `r` is never negative, `smaller` cannot
  // exceed `larger`.
  const double mean = (ixx + iyy) / 2, r = std::hypot((ixx - iyy) / 2, ixy);
  DerivedMoments d{std::cos(t), std::sin(t), mean - r, mean + r, 0, 0};
  // Without a positive area, which includes NaN, the radii stay 0 and nothing is divided. An area
  // of 4 with a moment of 16 gives a radius of 2. The absolute value keeps the root defined should
  // a moment be negative.
  if (m.area > 0) {
    d.gyration_x = std::sqrt(std::fabs(m.moments.first / m.area));
    d.gyration_y = std::sqrt(std::fabs(m.moments.second / m.area));
  }
  return d;
}

// Numbers that are not finite become null one by one, so a single bad measure does not cost the
// others. The box is given as its two corners, and the second principal direction is the first
// turned by a quarter turn.
Json region_json(doc::Handle h, const doc::RegionMassProperties& m, const DerivedMoments& d) {
  auto pair = [](double a, double b) { return Json::array({finite_or_null(a), finite_or_null(b)}); };
  return Json{{"handle", doc::handle_hex(h)},
              {"area", finite_or_null(m.area)},
              {"perimeter", finite_or_null(m.perimeter)},
              {"boundingBox", Json::array({pair(m.extents.min.x, m.extents.min.y), pair(m.extents.max.x, m.extents.max.y)})},
              {"centroid", pair(m.centroid.x, m.centroid.y)},
              {"momentsOfInertia", pair(m.moments.first, m.moments.second)},
              {"productOfInertia", finite_or_null(m.product)},
              {"radiiOfGyration", pair(d.gyration_x, d.gyration_y)},
              {"principalMoments", pair(d.smaller, d.larger)},
              {"principalDirections", Json::array({pair(d.angle_cos, d.angle_sin), pair(-d.angle_sin, d.angle_cos)})}};
}

}  // namespace

std::string massprop_report(const doc::RegionMassProperties& m, std::int64_t lunits, std::int64_t luprec) {
  const DerivedMoments d = derive(m);
  auto f = [&](double v) { return format_distance(v, lunits, luprec); };
  // A direction component that rounds to nothing reads 0.0000, never -0.0000.
  auto dir = [](double v) {
    std::string s = fmt::format("{:.4f}", v);
    return s == "-0.0000" ? s.substr(1) : s;
  };
  // The placeholders are filled by position, so text and arguments must change together. The box
  // is listed here by axis, both X values and then both Y values, unlike the corner pairs of the
  // JSON. The text ends without a newline.
  return fmt::format(
      "----------------   REGIONS   ----------------\n"
      "Area:                    {}\n"
      "Perimeter:               {}\n"
      "Bounding box:         X: {}  --  {}\n"
      "                      Y: {}  --  {}\n"
      "Centroid:             X: {}\n"
      "                      Y: {}\n"
      "Moments of inertia:   X: {}\n"
      "                      Y: {}\n"
      "Product of inertia:  XY: {}\n"
      "Radii of gyration:    X: {}\n"
      "                      Y: {}\n"
      "Principal moments and X-Y directions about centroid:\n"
      "                      I: {} along [{} {}]\n"
      "                      J: {} along [{} {}]",
      f(m.area), f(m.perimeter), f(m.extents.min.x), f(m.extents.max.x), f(m.extents.min.y), f(m.extents.max.y),
      f(m.centroid.x), f(m.centroid.y), f(m.moments.first), f(m.moments.second), f(m.product), f(d.gyration_x),
      f(d.gyration_y), f(d.smaller), dir(d.angle_cos), dir(d.angle_sin), f(d.larger), dir(-d.angle_sin),
      dir(d.angle_cos));
}

HandlerResult massprop_handler(Session& session, const Json& args) {
  auto handles = args_handles(session, args);
  if (!handles) return std::unexpected(handles.error());
  const DocumentSlot* slot = session.current_document();
  if (!slot || !slot->drawing) return std::unexpected(CommandError::no_active_document());
  const doc::Drawing& drawing = *slot->drawing;
  const std::vector<CollectedRegion> regions = collect_regions_by_handle(drawing, *handles);
  // Objects of other kinds are tolerated as long as at least one region is among them. Only a
  // request without any region is refused.
  if (regions.empty()) return std::unexpected(CommandError::message("Select one or more regions."));

  // An area larger than everything the current space shows is implausible.
  const geom::Extents shown =
      doc::space_extents(drawing, slot->active_viewport_handle ? std::nullopt : slot->current_layout);
  // Extents of 10 by 5 give a bound of 50. With empty extents the bound is infinite, which no area
  // can exceed.
  const double area_bound = shown.is_empty() ? std::numeric_limits<double>::infinity()
                                             : span(shown.min.x, shown.max.x) * span(shown.min.y, shown.max.y);

  // Every requested handle is counted as found and then either analyzed or skipped with a reason.
  // A region, a line and an unknown handle give 3 found, 1 analyzed and 2 skipped. A handle given
  // twice counts twice.
  ScanSummary summary;
  for (doc::Handle h : *handles) {
    summary.found = saturating_add(summary.found, 1);
    const doc::SharedEntity* e = doc::entity_by_handle(drawing, h);
    if (!e || !*e) record_skip(summary, "Missing", "no such object");
    else if ((*e)->kind.get_if<doc::Region>()) summary.analyzed = saturating_add(summary.analyzed, 1);
    else record_skip(summary, entity_display_name((*e)->kind), "not a region");
  }

  const auto [lunits, luprec] = drawing_length_units(session);
  Json list = Json::array();
  std::string message;
  for (const CollectedRegion& r : regions) {
    const doc::RegionMassProperties m = doc::region_mass_properties(doc::Region{r.loops});
    // A 3 by 4 box has the diagonal 5, so a perimeter above 50 is noted as implausible. Empty
    // extents have no usable corners and take a diagonal of 0.
    const double diagonal =
        m.extents.is_empty() ? 0 : std::hypot(span(m.extents.min.x, m.extents.max.x), span(m.extents.min.y, m.extents.max.y));
    record_implausible(summary, r.handle, "Region", "perimeter", m.perimeter, 10 * diagonal,
                       "perimeter is more than 10 x the bounding-box diagonal");
    record_implausible(summary, r.handle, "Region", "area", m.area, area_bound, "area is larger than the drawing extents");
    // The region is listed whatever the two checks above noted. They add to the self-check and do
    // not drop a result.
    list.push_back(region_json(r.handle, m, derive(m)));
    // The newline goes between reports only, so the message of a single region is exactly its
    // report.
    if (!message.empty()) message += '\n';
    message += massprop_report(m, lunits, luprec);
  }
  return Json{{"regions", std::move(list)}, {"selfCheck", scan_summary_json(summary)}, {"message", std::move(message)}};
}

// Nothing is read from the session, and no error is returned from here.
std::expected<CommandPtr, CommandError> massprop_command_factory(Session&) {
  return std::make_unique<ObjectSelectionCommand>("massprop", "MASSPROP");
}

}  // namespace quodra::engine
