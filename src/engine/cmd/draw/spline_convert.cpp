// Polylines converted to fitted splines, by structured call.
#include "engine/cmd/draw/spline_convert.h"

#include <cmath>
#include <vector>

#include <fmt/format.h>
#include <nlohmann/json.hpp>

#include "engine/args/arg_helpers.h"
#include "engine/args/call_args.h"
#include "engine/cmd/draw/spline_fit_options.h"
#include "engine/draw/draw_call_helpers.h"
#include "engine/entities/current_space_edits.h"
#include "engine/selection/object_lookup.h"
#include "geom/spline_fit.h"

namespace quodra::engine {

namespace {

// Replaces polylines with splines fitted through their vertices, keeping each object's handle.
// spline_convert_api gathers the handles and the fit options, then checks, converts and writes
// back one object at a time. polyline_to_spline does the geometry without touching the session,
// and reports a refusal as a short phrase that the caller puts into its message.
constexpr std::size_t kMaxFitPoints = 20000;

}  // namespace

std::expected<geom::Spline, std::string_view> polyline_to_spline(const doc::EntityKind& geometry,
                                                                 const geom::FitOptions& opts) {
  std::vector<geom::Vec2> points;
  bool closed = false;
  if (const auto* pl = geometry.get_if<doc::LwPolyline>()) {
    for (const geom::PolyVertex& v : pl->vertices) {
      // A bulge means an arc, whose shape would be lost if only its end points were passed on.
      if (std::fabs(v.bulge) > 1e-12) return std::unexpected("it has arc segments");
      points.push_back(v.p);
    }
    closed = pl->closed;
  } else if (const auto* p3 = geometry.get_if<doc::Polyline3d>()) {
    for (const geom::Vec3& p : p3->points) {
      // Heights are compared with the first point's, so any level polyline passes, whatever its z.
      // The spline takes only x and y.
      if (std::fabs(p.z - p3->points.front().z) > 1e-9) return std::unexpected("it is not planar");
      points.push_back({p.x, p.y});
    }
    closed = p3->closed;
  } else {
    return std::unexpected("it is not a polyline");
  }
  points = dedupe_points(points);
  std::size_t n = points.size();
  // A closed outline may repeat its first vertex at the end, and closing the spline already covers
  // that step. A square given as five vertices is fitted through four.
  if (closed && n > 2 && geom::length(points.back() - points.front()) <= 1e-12) --n;
  if (n < 2 || n > kMaxFitPoints) return std::unexpected("it has too few or too many vertices");
  // Tested after the trim, so (0,0), (4,0), (0,0) marked closed is refused here too.
  if (closed && n == 2) return std::unexpected("it has too few vertices to close");
  return geom::spline_through_points(std::span(points).first(n), closed, opts);
}

HandlerResult spline_convert_api(Session& session, const Json& args) {
  // Keeps the lookup below valid for callers that did not check for `object` themselves.
  if (!args.is_object() || !args.contains("object"))
    return std::unexpected(invalid_params("spline", "`object` is required"));
  const Json& object = args["object"];
  std::vector<doc::Handle> handles;
  if (object == true) {
    auto listed = args_handles(session, args);
    if (!listed) return std::unexpected(listed.error());
    if (listed->empty())
      return std::unexpected(
          invalid_params("spline", "no polyline to convert: give `object` a handle or select polylines"));
    handles = std::move(*listed);
  } else {
    std::optional<doc::Handle> h = json_value_as_handle(object);
    if (!h) return std::unexpected(invalid_params("spline", "`object` must be a handle or true"));
    handles.push_back(*h);
  }
  // Read once before the loop, so bad options are refused before any object changes, and all
  // objects share them.
  auto opts = spline_fit_options_arg(session, args);
  if (!opts) return std::unexpected(opts.error());
  Json converted = Json::array();
  for (doc::Handle h : handles) {
    auto entity = require_current_entity(session, h);
    if (!entity) return std::unexpected(entity.error());
    if (object_locked(session, h)) return std::unexpected(CommandError::message("The object is on a locked layer."));
    auto spline = polyline_to_spline(entity->kind, *opts);
    if (!spline)
      return std::unexpected(
          CommandError::message(fmt::format("Object {} not converted: {}.", doc::handle_hex(h), spline.error())));
    if (auto r = active_doc_set_entity_geometry(session, h, std::move(*spline)); !r) return std::unexpected(r.error());
    converted.push_back(doc::handle_hex(h));
  }
  return Json{{"handles", std::move(converted)}};
}

}  // namespace quodra::engine
