// Structured hatch, gradient, boundary and region calls.
#include "engine/cmd/hatch/hatch_calls.h"

#include <fmt/format.h>
#include <nlohmann/json.hpp>

#include "base/ascii.h"
#include "doc/drawing_lookup.h"
#include "doc/entity_edits.h"
#include "doc/entity_store.h"
#include "engine/args/call_args.h"
#include "engine/cmd/hatch/hatch_boundary.h"
#include "engine/cmd/hatch/hatch_create.h"
#include "engine/cmd/hatch/hatch_internal.h"
#include "engine/cmd/hatch/hatch_patterns.h"
#include "engine/cmd/hatch/hatch_settings.h"
#include "engine/session/session.h"
#include "geom/bulge.h"
#include "geom/intersect.h"

namespace quodra::engine {

// An explicit null counts as absent, and so does every key when the arguments are not an object.
bool hatch_detail::present(const nlohmann::json& args, std::string_view key) {
  if (!args.is_object()) return false;
  auto it = args.find(key);
  return it != args.end() && !it->is_null();
}

namespace {

using hatch_detail::hex;
using hatch_detail::present;

// The error texts spell out 256 and 1024, so a change to either limit must be made there too.
constexpr std::size_t kMaxBoundaryPoints = 256;
constexpr std::size_t kMaxBoundaryPolylines = 1024;

}  // namespace

std::expected<nlohmann::json, CommandError> hatch_handler(Session& session, const nlohmann::json& args) {
  // Loading comes first so that a call can bring a pattern and use it by name at once.
  if (auto loaded = load_hatch_pattern_args(args); !loaded) return std::unexpected(loaded.error());
  // The name is compared in upper case, first with the built-in patterns and then with the loaded
  // ones. Without a name there is nothing to check, and the settings supply the pattern.
  if (auto p = arg_str(args, "pattern")) {
    std::string name = base::ascii_to_upper(*p);
    if (!doc::find_hatch_pattern(doc::standard_hatch_patterns(), name) && !loaded_hatch_pattern(name))
      return std::unexpected(CommandError::invalid_params(
          "hatch", fmt::format("unknown pattern {}: not built in; load it with patternFile or patternText (a .pat file)", name)));
  }
  return hatch_command(session, args, false);
}

// Skips the loading and checking of patterns, so pattern arguments in a gradient call cause no
// error.
std::expected<nlohmann::json, CommandError> gradient_handler(Session& session, const nlohmann::json& args) {
  return hatch_command(session, args, true);
}

std::expected<nlohmann::json, CommandError> hatch_command(Session& session, const nlohmann::json& args, bool gradient) {
  // Names the call in the argument errors below; the message for a call without any boundary says
  // hatch in both cases.
  const std::string C = gradient ? "gradient" : "hatch";
  if (auto scale = require_positive_number_arg(args, "scale", C, false); !scale) return std::unexpected(scale.error());
  if (auto st = arg_str(args, "style"); st && !parse_hatch_style(*st))
    return std::unexpected(CommandError::invalid_params(C, "`style` is \"normal\", \"outer\" or \"ignore\""));
  if (auto m = arg_str(args, "originMode"); m && !parse_hatch_origin_mode(*m))
    return std::unexpected(CommandError::invalid_params(C, "unknown `originMode`"));
  if (gradient)
    if (auto n = arg_str(args, "name"); n && !parse_gradient_name(*n))
      return std::unexpected(CommandError::invalid_params(
          C, "unknown gradient `name`; use one of LINEAR, CYLINDER, CURVED, SPHERICAL, HEMISPHERICAL, INVLINEAR, "
             "INVCYLINDER, INVCURVED, INVSPHERICAL, INVHEMISPHERICAL"));

  HatchSettings settings = hatch_settings_from_args(session, args, gradient);
  std::optional<std::vector<geom::Vec2>> points = arg_points(args, "points");
  // Points alone leave the selection untouched. Objects join in when there are no usable points or
  // when handles are named as well.
  const bool use_objects = !points || present(args, "handles") || present(args, "handle");

  std::vector<HatchGroup> groups;
  if (points)
    for (geom::Vec2 p : *points) {
      // Each point forms a group of its own. A point without a boundary ends the call here, before
      // anything has been created.
      auto loops = hatch_boundaries_at_point(session, p);
      if (!loops) return std::unexpected(loops.error());
      groups.push_back(std::move(*loops));
    }
  if (use_objects) {
    auto handles = args_handles(session, args);
    if (!handles) return std::unexpected(handles.error());
    auto loops = loops_from_handles(session, *handles);
    if (!loops) return std::unexpected(loops.error());
    // Splitting concerns the objects only, as the points already have a group each.
    if (settings.separate) {
      for (HatchGroup& one : separate_loops(std::move(*loops))) groups.push_back(std::move(one));
    } else {
      groups.push_back(std::move(*loops));
    }
  }
  // An empty points array without handles leads to no group at all and is refused here.
  bool any = std::any_of(groups.begin(), groups.end(), [](const HatchGroup& g) { return !g.empty(); });
  if (!any) return std::unexpected(CommandError::invalid_params("hatch", "give internal `points` or boundary `handles`"));

  auto made = create_hatches(session, settings, std::move(groups));
  if (!made) return std::unexpected(made.error());
  nlohmann::json first = made->empty() ? nlohmann::json(nullptr) : nlohmann::json(hex(made->front()));
  return nlohmann::json{{"handle", std::move(first)}, {"handles", doc::handles_as_text(*made)}};
}

// Islands become polylines as well as the outer loop. Loops taken from single closed objects keep
// their bulges, so a circular island stays round.
std::expected<std::vector<doc::Handle>, CommandError> boundary_polylines_at(Session& session, geom::Vec2 point) {
  auto loops = hatch_boundaries_at_point(session, point);
  if (!loops) return std::unexpected(loops.error());
  std::vector<doc::Handle> made;
  for (doc::HatchLoop& loop : *loops) {
    doc::LwPolyline pl;
    pl.vertices = std::move(loop.vertices);
    pl.closed = true;
    auto h = add_hatch_geometry(session, std::move(pl));
    if (!h) return std::unexpected(h.error());
    made.push_back(*h);
  }
  return made;
}

std::expected<nlohmann::json, CommandError> boundary_handler(Session& session, const nlohmann::json& args) {
  // The key is checked before it is indexed, because operator[] on a const json object requires
  // the key to exist.
  const bool is_array = args.is_object() && args.contains("points") && args["points"].is_array();
  if (!is_array) return std::unexpected(CommandError::invalid_params("boundary", "`points` is required"));
  // The raw array is counted first, so an oversized call is refused before its points are
  // converted or searched.
  const std::size_t n = args["points"].size();
  if (n > kMaxBoundaryPoints)
    return std::unexpected(CommandError::invalid_params("boundary", fmt::format("at most 256 points per call (got {})", n)));
  auto points = arg_points(args, "points");
  if (!points) return std::unexpected(CommandError::invalid_params("boundary", "`points` is required"));
  DocumentSlot* slot = session.current_document();
  if (!slot) return std::unexpected(CommandError::no_active_document());
  // Holds on to the drawing as it was, so that going over the limit can be undone by putting this
  // pointer back.
  const doc::SharedDrawing before = slot->drawing;
  std::vector<doc::Handle> all;
  for (geom::Vec2 p : *points) {
    auto made = boundary_polylines_at(session, p);
    if (!made) return std::unexpected(made.error());
    all.insert(all.end(), made->begin(), made->end());
    // Checked after each point on the running total. With 91 polylines per point, eleven points
    // give 1001 and pass; the twelfth gives 1092 and the whole call is undone.
    if (all.size() > kMaxBoundaryPolylines) {
      if (DocumentSlot* s = session.current_document()) s->drawing = before;
      return std::unexpected(
          CommandError::invalid_params("boundary", "more than 1024 boundary polylines in one call; split the work"));
    }
  }
  return nlohmann::json{{"handles", doc::handles_as_text(all)},
                        {"message", fmt::format("BOUNDARY created {} polyline(s)", all.size())}};
}

namespace {

// Returns start then end. An arc stores no end points, so they are worked out from its centre,
// radius and angles.
std::pair<geom::Vec2, geom::Vec2> piece_ends(const geom::Segment& s) {
  if (const auto* l = std::get_if<geom::LineGeom>(&s)) return {l->start, l->end};
  const geom::ArcGeom& a = std::get<geom::ArcSegment>(s).arc;
  auto at = [&](double t) { return geom::Vec2{a.center.x + a.radius * std::cos(t), a.center.y + a.radius * std::sin(t)}; };
  return {at(a.start_angle), at(a.end_angle)};
}

// A closed outline that crosses itself bounds no area a region could hold (a figure
// eight measures as nothing): pieces may meet only at the ends they share.
bool crosses_itself(const std::vector<geom::PolyVertex>& vertices) {
  // The flag true adds the segment from the last vertex back to the first, so crossings with it
  // are found too.
  const std::vector<geom::Segment> pieces = geom::polyline_segments(geom::BulgePolyline{vertices, true});
  auto hits = geom::piece_crossings(pieces, 4 * pieces.size() + 16);
  // No result is treated as a crossing, so an outline that could not be checked is refused.
  if (!hits) return true;
  for (const geom::PieceCrossing& c : *hits) {
    const auto [a0, a1] = piece_ends(pieces[c.first]);
    const auto [b0, b1] = piece_ends(pieces[c.second]);
    // The tolerance grows with the chord lengths of the two pieces: chords of 300 and 700 give
    // 1e-6. It never falls below 1e-9.
    const double near = 1e-9 * std::fmax(1.0, geom::length(a1 - a0) + geom::length(b1 - b0));
    auto shared = [&](geom::Vec2 p, geom::Vec2 q) {
      return geom::length(c.point - p) <= near && geom::length(c.point - q) <= near;
    };
    // A meeting is allowed only where one piece ends and the other starts. Both orders are tried
    // because the closing piece joins the first one the other way round. A touch anywhere else
    // counts as crossing.
    if (!shared(a1, b0) && !shared(a0, b1)) return true;
  }
  return false;
}

}  // namespace

std::expected<nlohmann::json, CommandError> region_handler(Session& session, const nlohmann::json& args) {
  auto handles = args_handles(session, args);
  if (!handles) return std::unexpected(handles.error());
  DocumentSlot* slot = session.current_document();
  if (!slot || !slot->drawing) return std::unexpected(CommandError::no_active_document());
  std::size_t count = 0;
  for (doc::Handle h : *handles) {
    // Looked up afresh for each handle, since the previous pass may have replaced the drawing.
    const doc::SharedEntity* e = doc::entity_by_handle(*slot->drawing, h);
    if (!e) continue;
    auto loop = closed_loop_of_entity((*e)->kind);
    // Handles not found, open objects and outlines that cross themselves are passed over without
    // an error; the count in the message is the only sign.
    if (!loop || crosses_itself(*loop)) continue;
    // The object keeps its handle and properties; its geometry becomes a one-loop region.
    doc::Common common = (*e)->common;
    // This may swap in a new copy of the drawing, so e must not be used from here on; the common
    // properties were copied out beforehand for that reason.
    doc::Drawing& d = doc::drawing_make_mut(slot->drawing);
    if (doc::replace_with_region(d, h, std::move(*loop), std::move(common))) ++count;
  }
  return nlohmann::json{{"message", fmt::format("{} Region(s) created.", count)}};
}

}  // namespace quodra::engine
