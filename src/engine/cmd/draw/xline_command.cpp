// The XLINE command and the `xline` structured call.
#include "engine/cmd/draw/xline_command.h"

#include <cmath>
#include <limits>

#include <fmt/format.h>
#include <nlohmann/json.hpp>

#include "doc/drawing.h"
#include "doc/header_vars.h"
#include "doc/header_write.h"
#include "engine/args/call_args.h"
#include "engine/cmd/draw/draw_internal.h"
#include "engine/draw/draw_call_helpers.h"
#include "engine/entities/current_space_edits.h"
#include "engine/pick/picking.h"
#include "engine/selection/object_lookup.h"
#include "engine/session/operations.h"
#include "engine/session/session_picks.h"
#include "engine/session/space_access.h"
#include "engine/units/typed_angle.h"
#include "engine/units/unit_parse.h"
#include "geom/arc.h"
#include "geom/bulge.h"
#include "engine/state/command_messages.h"

namespace quodra::engine {

namespace {

using draw_detail::kDeg;

// Builds construction lines from points, angles and existing line objects, for a JSON call and for
// an interactive command that both end in create_xline. In the command, `mode` decides which
// prompt is shown and how the next input is read; input() alone moves it, while prompt() and
// preview() just read the state. Most point steps keep their mode after drawing, so further points
// add further lines until Enter. The offset distance is remembered in the drawing's OFFSETDIST,
// where a negative value stands for offsetting through a picked point.
double offset_setting(const Session& s) {
  const DocumentSlot* slot = s.current_document();
  if (!slot || !slot->drawing) return 1.0;
  return doc::header_real_or(slot->drawing->header, "OFFSETDIST", 1.0);
}

// Unlike the reader above, this needs a current document; callers test for one first.
void set_offset_setting(Session& s, double v) {
  doc::set_drawing_header_var(s.current_document()->drawing, "OFFSETDIST", v);
}

doc::EntityKind xline_geometry(geom::Vec2 b, geom::Vec2 d) {
  doc::XLine x;
  x.base = {b.x, b.y, 0.0};
  x.dir = {d.x, d.y, 0.0};
  return x;
}

// The sign of the cross product s tells which side of the line the point is on: positive is left
// of dir, and zero counts as left. With base (0, 0), dir (1, 0), d = 2 and side (5, -3), s is -3,
// so the result is (0, -2). dir must be a unit vector, or the shift is not d long.
geom::Vec2 sided_offset(const std::pair<geom::Vec2, geom::Vec2>& line, double d, geom::Vec2 side) {
  auto [b, dir] = line;
  double s = dir.x * (side.y - b.y) - dir.y * (side.x - b.x);
  double signed_d = s >= 0 ? d : -d;
  return b + geom::Vec2{-dir.y, dir.x} * signed_d;
}

// The object a point picks for the line prompts: a picked handle, else the object the
// canvas pick finds under the point.
std::optional<doc::Handle> object_under(const Session& s, const CommandInput& in) {
  // A pick already names its object, so the drawing is searched only for a bare point; other kinds
  // of input pick nothing.
  if (const auto* pick = std::get_if<CommandInput::Pick>(&in.v)) return pick->pick.handle;
  const auto* pt = std::get_if<CommandInput::Point>(&in.v);
  if (!pt) return std::nullopt;
  return pick_object_at_point(s, pt->x, pt->y);
}

}  // namespace

std::expected<doc::Handle, CommandError> create_xline(Session& session, geom::Vec2 base, geom::Vec2 direction) {
  geom::Vec2 u = geom::unit_or_zero(direction);
  // Comparing exactly with 0 works because unit_or_zero gives a true zero vector when there is no
  // direction to scale. Nothing has been added to the drawing at this point.
  if ((u.x == 0 && u.y == 0) || !geom::is_finite(base)) return std::unexpected(CommandError::message("Invalid direction."));
  return add_entity_to_current_space(session, xline_geometry(base, u));
}

std::optional<geom::Vec2> bisector_direction(geom::Vec2 v, geom::Vec2 s, geom::Vec2 e) {
  geom::Vec2 u1 = geom::unit_or_zero(s - v), u2 = geom::unit_or_zero(e - v);
  if ((u1.x == 0 && u1.y == 0) || (u2.x == 0 && u2.y == 0)) return std::nullopt;
  // Adding unit vectors makes the result independent of the leg lengths: legs towards (5, 0) and
  // (0, 1) give (1, 0) + (0, 1) = (1, 1), which is 45 degrees.
  geom::Vec2 w = u1 + u2;
  // Opposite legs cancel out and leave at most rounding noise, which must not be scaled up to a
  // direction. Turning the first leg a quarter turn left gives the bisector instead: (1, 0)
  // becomes (0, 1).
  if (geom::length(w) < 1e-12) return geom::Vec2{-u1.y, u1.x};
  return geom::unit_or_zero(w);
}

std::expected<std::pair<geom::Vec2, geom::Vec2>, CommandError> line_of_object(const Session& session,
                                                                              doc::Handle handle,
                                                                              std::optional<geom::Vec2> pick) {
  auto entity = require_current_entity(session, handle);
  if (!entity) return std::unexpected(entity.error());
  auto not_line = [] { return std::unexpected(CommandError::message("Select a line object.")); };
  const doc::EntityKind& k = entity->kind;
  if (const auto* l = k.get_if<doc::Line>()) {
    geom::Vec2 a{l->a.x, l->a.y}, b{l->b.x, l->b.y};
    // A line whose ends coincide yields a zero direction here without an error; create_xline then
    // refuses it when an offset is made from it.
    return std::pair{a, geom::unit_or_zero(b - a)};
  }
  // Rays and construction lines share the RayLine type, so one pointer serves both.
  const doc::RayLine* rl = k.get_if<doc::Ray>();
  if (!rl) rl = k.get_if<doc::XLine>();
  if (rl) return std::pair{geom::Vec2{rl->base.x, rl->base.y}, geom::unit_or_zero(geom::Vec2{rl->dir.x, rl->dir.y})};
  if (const auto* pl = k.get_if<doc::LwPolyline>()) {
    std::vector<geom::Segment> segs = geom::polyline_segments(geom::BulgePolyline{pl->vertices, pl->closed});
    if (segs.empty()) return not_line();
    // Without a pick the first segment is used, which is what the structured call gets, as it
    // passes none.
    std::size_t best = 0;
    if (pick) {
      double best_d = std::numeric_limits<double>::infinity();
      for (std::size_t i = 0; i < segs.size(); ++i) {
        double d = 0;
        if (const auto* line = std::get_if<geom::LineGeom>(&segs[i])) {
          d = geom::point_segment_distance(*line, *pick);
        } else {
          d = geom::length(geom::arc_closest_point(std::get<geom::ArcSegment>(segs[i]).arc, *pick) - *pick);
        }
        // The strict comparison keeps the earlier segment when two are equally near, as at a
        // shared vertex.
        if (d < best_d) {
          best_d = d;
          best = i;
        }
      }
    }
    const auto* line = std::get_if<geom::LineGeom>(&segs[best]);
    // Arc segments take part in the search, so a pick nearest an arc is refused and does not slip
    // to a straight neighbour.
    if (!line) return not_line();
    return std::pair{line->start, geom::unit_or_zero(line->end - line->start)};
  }
  return not_line();
}

// The forms are tried in a fixed order: a complete vertex, start and end first, then a handle,
// then base or through. Each branch only fills base and dir; the line is added once, at the end,
// so a failure in any branch leaves the drawing unchanged.
HandlerResult xline_api(Session& session, const Json& args) {
  auto fail = [](const char* m) { return std::unexpected(invalid_params("xline", m)); };
  geom::Vec2 base, dir;
  auto vertex = arg_point(args, "vertex"), start = arg_point(args, "start"), end = arg_point(args, "end");
  std::optional<doc::Handle> handle;
  // Looking up a key needs an object; arguments such as [1, 2] skip this and end at the message
  // that base is required.
  if (args.is_object())
    if (auto it = args.find("handle"); it != args.end()) handle = json_value_as_handle(*it);
  if (vertex && start && end) {
    auto d = bisector_direction(*vertex, *start, *end);
    if (!d) return fail("degenerate angle");
    base = *vertex;
    dir = *d;
  } else if (handle) {
    auto line = line_of_object(session, *handle, std::nullopt);
    if (!line) return std::unexpected(line.error());
    dir = line->second;
    // A through point takes precedence, and distance and side are required only without it.
    if (auto through = arg_point(args, "through")) {
      base = *through;
    } else {
      auto d = require_number_arg(args, "distance", "xline");
      if (!d) return std::unexpected(d.error());
      auto side = require_point_arg(args, "side", "xline");
      if (!side) return std::unexpected(side.error());
      base = sided_offset(*line, *d, *side);
    }
  } else {
    auto b = arg_point(args, "base");
    auto through = arg_point(args, "through");
    // With base absent, the through point serves as the base and the direction must come from hor,
    // ver or angle.
    if (b) base = *b;
    else if (through) base = *through;
    else return fail("`base` is required");
    // Order matters here: hor wins over ver, both win over a through point, and the angle is
    // demanded only when nothing else gives a direction.
    if (arg_bool(args, "hor", false)) {
      dir = {1, 0};
    } else if (arg_bool(args, "ver", false)) {
      dir = {0, 1};
    } else if (b && through) {
      dir = *through - *b;
    } else {
      auto a = require_number_arg(args, "angle", "xline");
      if (!a) return std::unexpected(a.error());
      // The angle is in degrees, counter-clockwise from the X axis: 90 gives (0, 1). The drawing's
      // own angle settings are not consulted, unlike for typed angles.
      dir = {std::cos(*a * kDeg), std::sin(*a * kDeg)};
    }
    // The other directions have length 1, so only coinciding base and through points end up here;
    // the check gives them a clearer message than create_xline would.
    if (geom::length(dir) < 1e-12) return fail("through point equals base");
  }
  auto h = create_xline(session, base, dir);
  if (!h) return std::unexpected(h.error());
  return created_handle_json(*h);
}

Prompt XlineCommand::prompt(Session& session) {
  // pts serves the steps answered with a point or an object, vals those answered with a typed
  // value; input() refuses points in the latter.
  auto pts = [](const char* text) { return new_prompt(text, true, false, false, false, true); };
  auto vals = [](const char* text) { return new_prompt(text, false, true, false, false, true); };
  switch (mode) {
    case Mode::Start: {
      // Start covers two steps told apart by base. The keywords are offered only before it is set,
      // and input() accepts them under the same condition.
      if (base) {
        Prompt p = pts("Specify through point");
        p.base_point = base;
        return p;
      }
      Prompt p = pts("Specify a point");
      p.keywords = {"Hor", "Ver", "Ang", "Bisect", "Offset"};
      return p;
    }
    case Mode::Direction: return pts("Specify through point");
    case Mode::Angle: {
      Prompt p = vals("Enter angle of xline (0)");
      p.keywords = {"Reference"};
      return p;
    }
    case Mode::Reference:
    case Mode::OffsetLine: return pts("Select a line object");
    case Mode::ReferenceAngle: {
      Prompt p = vals("Enter angle of xline");
      p.default_keyword = "0";
      return p;
    }
    case Mode::Bisect: {
      static constexpr const char* kTexts[] = {"Specify angle vertex point", "Specify angle start point",
                                               "Specify angle end point"};
      // At most two points are stored, the vertex and the start, so the index stays at the end
      // point prompt while more bisectors are drawn.
      Prompt p = pts(kTexts[std::min<std::size_t>(bisect_points.size(), 2)]);
      if (!bisect_points.empty()) p.base_point = bisect_points.front();
      return p;
    }
    case Mode::OffsetDistance: {
      Prompt p = vals("Specify offset distance");
      p.keywords = {"Through"};
      double d = offset_setting(session);
      // A negative remembered value is a marker and not a distance, so the option's name is shown
      // in its place.
      p.default_keyword = d < 0 ? std::string("Through") : fmt::format("{}", d);
      return p;
    }
    case Mode::OffsetSide: return pts(offset_distance ? "Specify side to offset" : "Specify through point");
  }
  return pts("");
}

std::optional<geom::Vec2> XlineCommand::offset_base(geom::Vec2 pick) const {
  if (!offset_line) return std::nullopt;
  if (!offset_distance) return pick;
  return sided_offset(*offset_line, *offset_distance, pick);
}

// Input is sorted by kind and then by mode. A step_error reports the problem and leaves the mode
// as it was, so the same prompt can be answered again.
StepResult XlineCommand::input(Session& session, const CommandInput& in) {
  if (std::holds_alternative<CommandInput::Cancel>(in.v)) return Step::Cancel;
  // Continue without a change of mode is what lets one command draw a whole series of lines.
  auto created = [](const std::expected<doc::Handle, CommandError>& h) -> StepResult {
    if (!h) return std::unexpected(h.error());
    return Step::Continue;
  };
  std::optional<geom::Vec2> p;
  if (const auto* pt = std::get_if<CommandInput::Point>(&in.v)) p = geom::Vec2{pt->x, pt->y};
  // Typed points and picks are handled alike as coordinates from here on; where the object
  // matters, object_under goes back to the input for the handle.
  if (const auto* pk = std::get_if<CommandInput::Pick>(&in.v)) p = pk->pick.point;
  if (p) {
    switch (mode) {
      case Mode::Start:
        if (!base) {
          base = *p;
          return Step::Continue;
        }
        // Repeating the base point is ignored without a message. Without this check create_xline
        // would report an error, or turn a tiny difference into a direction.
        if (geom::length(*p - *base) <= 1e-12) return Step::Continue;
        return created(create_xline(session, *base, *p - *base));
      case Mode::Direction: return created(create_xline(session, *p, {std::cos(angle), std::sin(angle)}));
      case Mode::Reference:
      case Mode::OffsetLine: {
        std::optional<doc::Handle> h = object_under(session, in);
        if (!h) return step_error("*Invalid selection*");
        auto line = line_of_object(session, *h, *p);
        if (!line) return std::unexpected(line.error());
        if (mode == Mode::Reference) {
          // The angle of the reference line is parked in `angle`, and the angle typed next is
          // added to it.
          angle = geom::normalize_angle(std::atan2(line->second.y, line->second.x));
          mode = Mode::ReferenceAngle;
        } else {
          offset_line = *line;
          mode = Mode::OffsetSide;
        }
        return Step::Continue;
      }
      case Mode::Bisect: {
        if (bisect_points.size() < 2) {
          bisect_points.push_back(*p);
          return Step::Continue;
        }
        // The third point is used but not stored, so the vertex and the start remain for the next
        // end point.
        auto d = bisector_direction(bisect_points[0], bisect_points[1], *p);
        if (!d) return step_error("Invalid angle.");
        return created(create_xline(session, bisect_points[0], *d));
      }
      case Mode::OffsetSide: {
        std::optional<geom::Vec2> b = offset_base(*p);
        if (!b) return step_error("No line selected.");
        auto h = create_xline(session, *b, offset_line->second);
        if (!h) return std::unexpected(h.error());
        // Goes back to picking a line while offset_distance stays, so several lines can be offset
        // by the same amount.
        mode = Mode::OffsetLine;
        return Step::Continue;
      }
      case Mode::Angle:
      case Mode::ReferenceAngle:
      case Mode::OffsetDistance: return step_error("Invalid input.");
    }
  }
  if (const auto* kw = std::get_if<CommandInput::Keyword>(&in.v)) {
    if (mode == Mode::Start && !base) {
      if (kw->text == "Hor") {
        mode = Mode::Direction;
        angle = 0;
      } else if (kw->text == "Ver") {
        mode = Mode::Direction;
        angle = geom::kPi / 2;
      } else if (kw->text == "Ang") {
        mode = Mode::Angle;
      } else if (kw->text == "Bisect") {
        mode = Mode::Bisect;
      } else {
        // The remaining keyword is Offset: the chain relies on the list that prompt() offers, so a
        // new keyword there needs its own branch above.
        mode = Mode::OffsetDistance;
      }
      return Step::Continue;
    }
    if (mode == Mode::Angle) {
      // Reference is the only keyword of this prompt, so its text is not compared; the same goes
      // for Through below.
      mode = Mode::Reference;
      return Step::Continue;
    }
    if (mode == Mode::OffsetDistance) {
      // The test comes before any state changes because set_offset_setting uses the document
      // directly.
      if (!session.current_document()) return std::unexpected(CommandError::no_active_document());
      offset_distance.reset();
      // The stored -1 makes Through the default the next time, both in the prompt and for Enter.
      set_offset_setting(session, -1.0);
      mode = Mode::OffsetLine;
      return Step::Continue;
    }
    return step_error("Invalid input.");
  }
  if (const auto* tx = std::get_if<CommandInput::Text>(&in.v)) {
    if (mode == Mode::Angle) {
      std::optional<double> a = parse_angle_text(current_angle_settings(session), tx->text);
      if (!a || !std::isfinite(*a)) return step_error(std::string(valid_angle_required()));
      angle = *a;
      mode = Mode::Direction;
      return Step::Continue;
    }
    if (mode == Mode::ReferenceAngle) {
      AngleSettings st = current_angle_settings(session);
      std::optional<AngleReading> r = parse_angle(tx->text, st.aunits);
      if (!r || !std::isfinite(r->radians)) return step_error(std::string(valid_angle_required()));
      // The typed angle is relative to the reference line, so the reading is only given the
      // drawing's sense of rotation and then added: 30 degrees plus a typed 15 gives 45.
      angle += st.clockwise ? -r->radians : r->radians;
      mode = Mode::Direction;
      return Step::Continue;
    }
    if (mode == Mode::OffsetDistance) {
      std::optional<double> d = parse_distance(tx->text);
      // Written as a negated comparison so that NaN is refused as well; zero is allowed.
      if (!d || !(*d >= 0)) return step_error("Requires a non-negative distance.");
      if (!session.current_document()) return std::unexpected(CommandError::no_active_document());
      offset_distance = *d;
      set_offset_setting(session, *d);
      mode = Mode::OffsetLine;
      return Step::Continue;
    }
    return step_error("Invalid input.");
  }
  if (std::holds_alternative<CommandInput::Enter>(in.v)) {
    // Enter ends the command in all modes but this one, where it accepts the remembered setting
    // shown in the prompt.
    if (mode != Mode::OffsetDistance) return Step::Done;
    if (!session.current_document()) return std::unexpected(CommandError::no_active_document());
    double d = offset_setting(session);
    if (d >= 0) offset_distance = d;
    else offset_distance.reset();
    mode = Mode::OffsetLine;
    return Step::Continue;
  }
  return step_error("Invalid input.");
}

// Follows the geometry of input() for the cursor position without adding anything. Steps with no
// line to show yet, or a degenerate one, return an empty list.
std::vector<doc::EntityKind> XlineCommand::preview(Session&, geom::Vec2 c) {
  switch (mode) {
    case Mode::Start:
      if (base) {
        geom::Vec2 u = geom::unit_or_zero(c - *base);
        if (u.x != 0 || u.y != 0) return {xline_geometry(*base, u)};
      }
      return {};
    case Mode::Direction: return {xline_geometry(c, {std::cos(angle), std::sin(angle)})};
    case Mode::Bisect:
      if (bisect_points.size() >= 2)
        if (auto d = bisector_direction(bisect_points[0], bisect_points[1], c))
          return {xline_geometry(bisect_points[0], *d)};
      return {};
    case Mode::OffsetSide:
      // offset_base gives a point only when offset_line is set, so its direction can be read here.
      if (auto b = offset_base(c)) return {xline_geometry(*b, offset_line->second)};
      return {};
    default: return {};
  }
}

}  // namespace quodra::engine
