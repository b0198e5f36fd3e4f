// Reading the ground surface back, the current space of survey commands, polylines in
// chords and the shared survey arguments.
#include "engine/cmd/survey/survey_inputs.h"

#include <fmt/format.h>

#include <cmath>
#include <nlohmann/json.hpp>

#include "base/ascii.h"
#include "doc/drawing.h"
#include "engine/args/call_args.h"
#include "engine/args/drawing_scale_arg.h"
#include "engine/session/session.h"
#include "engine/session/space_access.h"
#include "geom/arc.h"
#include "geom/bulge.h"

namespace quodra::engine {

namespace {
constexpr std::size_t kMaxLoadedTriangles = survey::MAX_SURFACE_TRIANGLES;
// Limits the chords of a single arc; kMaxFollowPoints limits the points of the whole polyline.
constexpr std::size_t kMaxArcChords = 10000;

}  // namespace

// Layer names are compared without regard to ASCII case. Handles are collected in store order,
// which is the order in which load_ground_surface reads the faces.
std::vector<doc::Handle> faces_on_layer(const doc::EntityStore& store, std::string_view layer) {
  std::vector<doc::Handle> out;
  store.for_each([&](const doc::Entity& e) {
    if (e.kind.is<doc::Face3d>() && base::ascii_iequal(e.common.layer, layer)) out.push_back(e.handle);
  });
  return out;
}

std::expected<survey::GroundSurface, CommandError> load_ground_surface(Session& session, std::string_view layer) {
  if (!session.current_document()) return std::unexpected(CommandError::no_active_document());
  std::vector<survey::SurfaceTriangle> triangles;
  bool too_many = false;
  if (const doc::EntityStore* store = current_space_store(session)) {
    for (doc::Handle h : faces_on_layer(*store, layer)) {
      // The handles come from this same store and belong to 3D faces, so neither the lookup nor
      // the cast is tested again.
      const auto& c = (*store->find(h))->kind.get_if<doc::Face3d>()->corners;
      triangles.push_back({c[0], c[1], c[2]});
      // A face whose last two corners are equal is one triangle. Otherwise it is a quadrilateral,
      // split along the diagonal from corner 0 to corner 2.
      if (!(c[3] == c[2])) triangles.push_back({c[0], c[2], c[3]});
      // Reading stops as soon as the limit is passed, so an oversized layer isn't loaded in full
      // just to be refused. A surface of exactly the limit is accepted.
      too_many = triangles.size() > kMaxLoadedTriangles;
      if (too_many) break;
    }
  }
  if (too_many)
    return std::unexpected(CommandError::message(fmt::format(
        "the ground surface on layer {} has more than {} triangles, more than the survey tools read", layer,
        kMaxLoadedTriangles)));
  if (triangles.empty())
    return std::unexpected(CommandError::message(
        fmt::format("No ground surface on layer {}: run Create Ground Surface (TINCREATE) first", layer)));
  auto surface = survey::ground_surface_from_triangles(triangles);
  if (!surface)
    return std::unexpected(
        CommandError::message(fmt::format("the ground surface on layer {}: {}", layer, surface.error().text())));
  return std::move(*surface);
}

// For commands that talk to the user: a failure is echoed here and the caller only has to stop on
// an empty optional. The units note appears only when a surface was loaded.
std::optional<survey::GroundSurface> load_default_ground_surface(Session& session) {
  auto surface = load_ground_surface(session, kSurfaceLayer);
  if (!surface) {
    session_echo(session, surface.error().text());
    return std::nullopt;
  }
  if (auto note = units_note(session)) session_echo(session, *note);
  return std::move(*surface);
}

std::expected<void, CommandError> check_in_current_space(const Session& session, std::string_view command,
                                                        doc::Handle handle) {
  const DocumentSlot* slot = session.current_document();
  if (!slot || !slot->drawing) return std::unexpected(CommandError::no_active_document());
  const doc::Drawing& d = *slot->drawing;
  bool anywhere = doc::store_entity_by_handle(d.model, handle) != nullptr;
  for (const doc::DrawingLayout& l : d.layouts) anywhere = anywhere || doc::store_entity_by_handle(l.entities, handle);
  // A handle found in neither the model nor a layout passes this check, so success doesn't prove
  // that the object exists. The caller still has to look it up.
  if (!anywhere) return {};
  const doc::EntityStore* store = current_space_store(session);
  if (store && doc::store_entity_by_handle(*store, handle)) return {};
  return std::unexpected(
      invalid_params(command, fmt::format("object {} is not in the current space", doc::handle_hex(handle))));
}

std::expected<CurveFollowing, CurveFollowingFailure> follow_polyline_curves(const std::vector<geom::PolyVertex>& vertices,
                                                                           bool closed) {
  CurveFollowing out;
  // Drops a point equal to the one just before it, so the path has no zero-length steps.
  auto append = [&](geom::Vec2 p) {
    if (out.points.empty() || !(out.points.back() == p)) out.points.push_back(p);
  };
  const std::size_t n = vertices.size();
  for (std::size_t i = 0; i < n; ++i) {
    append(vertices[i].p);
    const auto last = static_cast<std::uint32_t>(out.points.size() - 1);
    // Records where each vertex landed among the points. Vertices that coincide with their
    // predecessor share its entry, so this list can be shorter than `vertices`.
    if (out.vertex_points.empty() || out.vertex_points.back() != last) out.vertex_points.push_back(last);
    // An open polyline ends at its last vertex, whose bulge is not used. A closed one goes on with
    // the segment back to the first.
    if (i + 1 == n && !closed) break;
    const geom::Vec2 to = vertices[(i + 1) % n].p;
    if (auto arc = geom::arc_from_bulge(out.points.back(), to, vertices[i].bulge)) {
      // Brings the sweep into the range above 0 up to a full turn. From 350 to 10 degrees the
      // difference of -340 becomes 20; a difference of 270 becomes -90 and then 270 again. A sweep
      // of practically zero is taken as a full circle.
      double sweep = std::remainder(arc->arc.end_angle - arc->arc.start_angle, 2 * M_PI);
      if (!std::isfinite(sweep)) sweep = 0;
      if (sweep < 0) sweep += 2 * M_PI;
      if (sweep <= 1e-14) sweep = 2 * M_PI;
      const double r = arc->arc.radius;
      if (!(std::isnormal(r) && r > 0) || !(std::isfinite(sweep) && sweep > 0))
        return std::unexpected(CurveFollowingFailure::InvalidRadius);
      // A chord leaves at most a 0.05 sagitta, and never spans more than 2 degrees.
      const double chord = std::min(2 * std::acos(std::clamp(1 - 0.05 / r, -1.0, 1.0)), 0.03490658503988659);
      // At radius 100 the 2 degree limit applies and a quarter circle gets 45 chords; at radius
      // 1000 the sagitta limit gives about 0.02 radians and 79 chords. The factor just below 1
      // keeps a rounding error from turning an exact 45 into 46.
      const double count = std::ceil(sweep / chord * 0.999999999999);
      // Must come before the cast, because converting an infinite or too large double to an
      // integer is undefined. A huge radius can bring the chord angle down to zero and the count
      // to infinity.
      if (!std::isfinite(count) || count > double(kMaxArcChords)) return std::unexpected(CurveFollowingFailure::TooManyPoints);
      const auto chords = static_cast<std::size_t>(count);
      // Adds the inner points only. The end of the arc is appended as the next vertex, or by the
      // closing step after the loop.
      for (std::size_t j = 1; j < chords; ++j) append(geom::segment_point_at(geom::Segment{*arc}, double(j) / double(chords)));
    }
    // Checked after every segment, so that a long polyline stops early. The check after the loop
    // covers the closing point.
    if (out.points.size() > kMaxFollowPoints) return std::unexpected(CurveFollowingFailure::TooManyPoints);
  }
  if (closed && !out.points.empty()) append(out.points.front());
  if (out.points.size() > kMaxFollowPoints) return std::unexpected(CurveFollowingFailure::TooManyPoints);
  return out;
}

std::expected<std::vector<geom::Vec2>, CurveFollowingFailure> closed_ring_points(const std::vector<geom::PolyVertex>& vertices) {
  auto f = follow_polyline_curves(vertices, true);
  if (!f) return std::unexpected(f.error());
  // follow_polyline_curves repeats the first point at the end of a closed path; a ring is returned
  // without that repetition. The size test keeps a ring that has shrunk to one point from becoming
  // empty.
  if (f->points.size() > 1 && f->points.back() == f->points.front()) f->points.pop_back();
  return std::move(f->points);
}

std::string curve_following_error(doc::Handle handle, CurveFollowingFailure failure) {
  if (failure == CurveFollowingFailure::InvalidRadius)
    return fmt::format("object {} has an invalid radius", doc::handle_hex(handle));
  return fmt::format("object {} would need more than {} points to follow its curves", doc::handle_hex(handle),
                     kMaxFollowPoints);
}

std::expected<std::optional<double>, CommandError> optional_number_arg(const Json& args, std::string_view command,
                                                                       std::string_view key) {
  if (!args.is_object()) return std::nullopt;
  auto it = args.find(std::string(key));
  if (it == args.end() || it->is_null()) return std::nullopt;
  if (it->is_number()) {
    const double v = it->get<double>();
    // Both limits are included. A NaN fails both comparisons and so reaches the error below.
    if (v >= -1e9 && v <= 1e9) return v;
  }
  return std::unexpected(invalid_params(command, fmt::format("`{}` must be a number within ±1e9", key)));
}

// JSON has no way to write infinity or NaN, so these are passed on as null.
Json number_or_null(double v) { return std::isfinite(v) ? Json(v) : Json(nullptr); }

std::expected<bool, CommandError> arg_optional_bool(std::string_view command, const Json& args, std::string_view key,
                                                    bool fallback) {
  auto it = args.find(std::string(key));
  // Null means absent here too, so the fallback applies. Numbers and strings such as "yes" are
  // refused, not converted.
  if (it == args.end() || it->is_null()) return fallback;
  if (!it->is_boolean()) return std::unexpected(invalid_params(command, fmt::format("`{}` must be true or false", key)));
  return it->get<bool>();
}

std::expected<doc::Handle, CommandError> object_handle_arg(std::string_view command, const Json& args,
                                                           std::string_view key, std::string_view what) {
  auto it = args.find(std::string(key));
  if (it == args.end() || it->is_null())
    return std::unexpected(invalid_params(command, fmt::format("`{}` ({}) is required", key, what)));
  if (auto h = json_value_as_handle(*it)) return *h;
  return std::unexpected(invalid_params(
      command, fmt::format("`{}`: {} is not an object handle (a hex string such as \"1A2\")", key, it->dump())));
}

std::expected<double, CommandError> section_scale_arg(std::string_view command, const Json& args, std::string_view key,
                                                      double fallback) {
  auto n = drawing_scale_arg(args, key, command, fallback);
  if (!n) return std::unexpected(n.error());
  // The lower limit and the form of the value are left to drawing_scale_arg; only the upper limit
  // is added here, and 100000 itself is allowed.
  if (*n > 100000)
    return std::unexpected(invalid_params(command, fmt::format("`{}` must be a scale 1:n with n from 1 to 100000", key)));
  return *n;
}

// The text goes both to the session history, for someone typing commands, and into the result, for
// the caller of the handler.
void warn(Session& session, Json& result, std::string_view text) {
  session_echo(session, text);
  add_result_warning(result, text);
}

}  // namespace quodra::engine
