// Wipeout creation and the frame mode.
#include "engine/cmd/wipeout/wipeout_calls.h"

#include <cmath>
#include <nlohmann/json.hpp>

#include "base/ascii.h"
#include "doc/drawing.h"
#include "doc/header_vars.h"
#include "engine/args/call_args.h"
#include "engine/draw/draw_call_helpers.h"
#include "engine/entities/current_space_edits.h"
#include "engine/selection/object_lookup.h"
#include "engine/session/session.h"

namespace quodra::engine {

namespace {

// Creates wipeouts and sets the frame mode for both the structured call and the typed command.
// wipeout_api picks one of three routes in a fixed order: a frame mode, then a polyline handle,
// then a list of points. Both creation routes end in add_entity_to_current_space, after the
// boundary has been checked. Failures come back as CommandError values, and input is checked
// before the drawing is touched.
CommandError msg(std::string_view text) { return CommandError::message(std::string(text)); }

// Words outside the list, the empty one included, give no mode.
std::optional<int> frame_mode(std::string_view text) {
  const std::string t = base::ascii_to_lower(base::trim_ascii(text));
  if (t == "0" || t == "off") return 0;
  if (t == "1" || t == "on") return 1;
  if (t == "2" || t == "d" || t == "display" || t == "display but not plot") return 2;
  return std::nullopt;
}

}  // namespace

// Adds up the cross products of a fan of triangles from the first point. For (0,0), (4,0), (4,3)
// the sum is 4 * 3 - 0 * 4 = 12, so the area is 6. The span must not be empty, because front() is
// read at once.
double polygon_signed_area(std::span<const geom::Vec2> points) {
  const geom::Vec2 p0 = points.front();
  double twice = 0;
  for (std::size_t i = 1; i + 1 < points.size(); ++i) {
    // Taking differences from the first point keeps precision when the coordinates are large and
    // the shape is small.
    const geom::Vec2 a = points[i] - p0, b = points[i + 1] - p0;
    twice += a.x * b.y - a.y * b.x;
  }
  return twice / 2;
}

std::expected<int, CommandError> set_wipeout_frame(Session& session, std::string_view text) {
  // Parsed before the document is looked up, so an unknown word is reported first and changes
  // nothing.
  const std::optional<int> mode = frame_mode(text);
  if (!mode) return std::unexpected(msg("Frames mode must be ON, OFF or Display."));
  DocumentSlot* slot = session.current_document();
  if (!slot || !slot->drawing) return std::unexpected(CommandError::no_active_document());
  doc::Drawing& d = doc::drawing_make_mut(slot->drawing);
  doc::set_header_var(d.header, "WIPEOUTFRAME", doc::HeaderValue{std::int64_t(*mode)});
  return *mode;
}

std::expected<doc::Handle, CommandError> wipeout_from_polyline(Session& session, doc::Handle polyline, bool erase) {
  std::expected<doc::Entity, CommandError> e = require_current_entity(session, polyline);
  if (!e) return std::unexpected(e.error());
  const auto* p = e->kind.get_if<doc::LwPolyline>();
  if (!p) return std::unexpected(msg("Select a closed polyline."));
  if (!p->closed || p->vertices.size() < 3)
    return std::unexpected(msg("The polyline must be closed with at least three vertices."));
  std::vector<geom::Vec2> boundary;
  boundary.reserve(p->vertices.size());
  for (const geom::PolyVertex& v : p->vertices) {
    // A wipeout boundary is a plain list of points, so an arc would be flattened to its chord; a
    // bulge of zero means a straight side.
    if (std::fabs(v.bulge) > 1e-12)
      return std::unexpected(msg("Polylines with arc segments cannot be used for wipeouts."));
    boundary.push_back(v.p);
  }
  // A locked polyline stays where it is: refused before anything is added.
  if (erase && object_locked(session, polyline)) return std::unexpected(locked_layer_message(1));
  std::expected<doc::Handle, CommandError> h = add_entity_to_current_space(session, doc::Wipeout{std::move(boundary)});
  if (!h) return h;
  // Removed after the wipeout exists, so a failed add leaves the polyline in place.
  if (erase)
    if (auto r = remove_current_entity(session, polyline); !r) return std::unexpected(r.error());
  return h;
}

HandlerResult wipeout_api(Session& session, const Json& args) {
  if (std::optional<std::string_view> frames = arg_str(args, "frames")) {
    std::expected<int, CommandError> mode = set_wipeout_frame(session, *frames);
    if (!mode) return std::unexpected(mode.error());
    return Json{{"WIPEOUTFRAME", *mode}};
  }
  if (args.is_object() && args.contains("handle"))
    if (std::optional<doc::Handle> h = json_value_as_handle(args["handle"])) {
      // The polyline is kept unless `erase` is given.
      std::expected<doc::Handle, CommandError> w = wipeout_from_polyline(session, *h, arg_bool(args, "erase", false));
      if (!w) return std::unexpected(w.error());
      return created_handle_json(*w);
    }
  std::optional<std::vector<geom::Vec2>> points = arg_points(args, "points");
  if (!points) return std::unexpected(invalid_params("wipeout", "`points` (3 or more) or `handle` is required"));
  // The count comes first because the area needs a first point. The absolute value admits
  // clockwise boundaries, and the negated comparison also refuses a NaN area.
  if (points->size() < 3 || points->size() > kMaxWipeoutPoints || !(std::fabs(polygon_signed_area(*points)) >= 1e-12))
    return std::unexpected(invalid_params("wipeout", "need 3+ points enclosing an area"));
  std::expected<doc::Handle, CommandError> h = add_entity_to_current_space(session, doc::Wipeout{std::move(*points)});
  if (!h) return std::unexpected(h.error());
  return created_handle_json(*h);
}

}  // namespace quodra::engine
