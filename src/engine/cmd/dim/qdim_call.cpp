// Quick dimension call.
#include "engine/cmd/dim/qdim_call.h"

#include <cmath>
#include <string>

#include <nlohmann/json.hpp>

#include "doc/drawing.h"
#include "engine/args/call_args.h"
#include "engine/cmd/dim/dim_create.h"
#include "engine/cmd/dim/qdim_geometry.h"
#include "engine/dimensions/assoc_snap_index.h"
#include "engine/dimensions/dimension_edits.h"
#include "engine/entities/current_space_edits.h"
#include "engine/session/session.h"

namespace quodra::engine {

namespace {

using geom::Vec2;

// The first `kQdimMaxItems` points of a list argument; an absent list, or one that is not
// a list of points, is empty.
std::vector<Vec2> point_list(const Json& args, std::string_view key) {
  std::vector<Vec2> points = arg_points(args, key).value_or(std::vector<Vec2>{});
  if (points.size() > kQdimMaxItems) points.resize(kQdimMaxItems);
  return points;
}

// References of one new dimension: the objects under its measured points, found in one
// index for the run. A radius or diameter dimension names only its point on the curve,
// p15, which a circle's snap points (its centre) do not hold.
std::vector<doc::DimAssoc> run_assoc(const doc::Dimension& dim, const SnapPointIndex& index) {
  std::vector<std::pair<std::string_view, doc::Vec3>> named;
  if (std::holds_alternative<doc::DimKind::Radius>(dim.kind.v) || std::holds_alternative<doc::DimKind::Diameter>(dim.kind.v)) {
    named = {{"p15", dim.p15}};
  } else {
    named = {{"p13", dim.p13}};
    if (!std::holds_alternative<doc::DimKind::Ordinate>(dim.kind.v)) named.push_back({"p14", dim.p14});
  }
  std::vector<doc::DimAssoc> out;
  for (const auto& [name, p] : named)
    if (std::optional<SnapTarget> t = find_snap_point(index, p.x, p.y)) out.push_back({std::string(name), t->handle, t->snap});
  return out;
}

}  // namespace

HandlerResult qdim_api(Session& session, const Json& args) {
  std::expected<std::vector<doc::Handle>, CommandError> handles = args_handles(session, args);
  if (!handles) return std::unexpected(handles.error());
  if (handles->size() > kQdimMaxItems)
    return std::unexpected(invalid_params(kQdimName, "at most " + std::to_string(kQdimMaxItems) + " objects per call"));
  std::expected<Vec2, CommandError> at = require_point_arg(args, "at", kQdimName);
  if (!at) return std::unexpected(at.error());

  QdimMode mode = QdimMode::Continuous;
  std::optional<bool> vertical;
  std::optional<Vec2> datum;
  if (const std::optional<std::string_view> m = arg_str(args, "mode")) {
    const std::optional<QdimMode> parsed = parse_qdim_mode(*m);
    if (!parsed) return std::unexpected(qdim_mode_error(*m));
    mode = *parsed;
  }
  if (args.contains("vertical") && args["vertical"].is_boolean()) vertical = args["vertical"].get<bool>();
  // Like a malformed point list, a datum that is not a point counts as absent.
  if (args.contains("datum")) datum = json_point2(args["datum"]);
  const std::vector<Vec2> add = point_list(args, "add");
  const std::vector<Vec2> remove = point_list(args, "remove");

  std::expected<QdimGeometry, CommandError> geometry = collect_qdim_geometry(session, *handles);
  if (!geometry) return std::unexpected(geometry.error());
  geometry->points.insert(geometry->points.end(), add.begin(), add.end());
  double tolerance = (std::hypot(at->x, at->y) + 1) * 1e-6;
  if (args.contains("tolerance") && args["tolerance"].is_number()) {
    const double t = args["tolerance"].get<double>();
    if (std::isfinite(t) && t >= 0) tolerance = t;
  }
  qdim_remove_points(geometry->points, remove, tolerance);

  std::expected<std::vector<doc::Dimension>, CommandError> run =
      build_qdim_dimensions(session, geometry->points, geometry->circles, mode, *at, vertical, datum);
  if (!run) return std::unexpected(run.error());

  DocumentSlot* slot = session.current_document();
  const DrawingPtr before = slot->drawing;
  const bool assoc = dimassoc_on(session);
  SnapPointIndex index;
  if (assoc) {
    const std::optional<std::string> space = current_space(session);
    index = build_snap_point_index(*before, space ? std::optional<std::string_view>(*space) : std::nullopt);
  }
  Json out = Json::array();
  for (std::size_t i = 0; i < run->size(); ++i) {
    doc::Dimension& dim = (*run)[i];
    if (assoc) dim.assoc = run_assoc(dim, index);
    measure_dimension(*slot->drawing, dim);
    std::expected<doc::Handle, CommandError> h = add_entity_to_current_space(session, std::move(dim));
    if (!h) {
      // A run is added whole or not at all.
      slot->drawing = before;
      return std::unexpected(h.error());
    }
    session.last_dimension = *h;
    out.push_back(doc::handle_hex(*h));
  }
  return Json{{"handles", out}};
}

}  // namespace quodra::engine
