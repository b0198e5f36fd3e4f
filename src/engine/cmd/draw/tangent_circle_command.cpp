// Tangent circles from picked objects.
#include "engine/cmd/draw/tangent_circle_command.h"

#include <fmt/format.h>

#include <cmath>
#include <limits>
#include <nlohmann/json.hpp>

#include "doc/drawing.h"
#include "doc/header_vars.h"
#include "doc/header_write.h"
#include "engine/args/call_args.h"
#include "engine/draw/draw_call_helpers.h"
#include "engine/entities/current_space_edits.h"
#include "engine/pick/picking.h"
#include "engine/selection/object_lookup.h"
#include "engine/session/operations.h"
#include "engine/session/session_picks.h"
#include "engine/session/space_access.h"
#include "engine/units/unit_parse.h"
#include "geom/arc.h"
#include "geom/bulge.h"

namespace quodra::engine {

namespace {

// Draws circles that touch picked objects, either two objects with a given radius or three objects
// without one. Both the structured calls and the interactive command turn each picked object into
// a tangent line or full circle through tangent_curve_of_pick, pair it with its pick point, and
// pass the pairs to the geometry solver. The interactive command keeps the pairs in `picks`, whose
// size tells which question is being asked. Circles made from a radius also leave that radius in
// the drawing's CIRCLERAD as the next default.
double segment_distance(const geom::Segment& seg, geom::Vec2 p) {
  if (const auto* l = std::get_if<geom::LineGeom>(&seg)) return geom::point_segment_distance(*l, p);
  return geom::length(geom::arc_closest_point(std::get<geom::ArcSegment>(seg).arc, p) - p);
}

std::expected<geom::Vec2, CommandError> point_arg(const Json& args, const char* key, const char* id) {
  return require_point_arg(args, key, id);
}

// Arguments that are not an object, a missing key and a value that does not read as a handle all
// end in the same message.
std::expected<doc::Handle, CommandError> handle_arg(const Json& args, const char* key, const char* id) {
  if (args.is_object())
    if (auto it = args.find(key); it != args.end())
      if (auto h = json_value_as_handle(*it)) return *h;
  return std::unexpected(invalid_params(id, fmt::format("`{}` is required", key)));
}

void remember_radius(Session& s, double r) {
  if (DocumentSlot* slot = s.current_document()) doc::set_drawing_header_var(slot->drawing, "CIRCLERAD", r);
}

}  // namespace

// A pick already names its object, while a bare point has to be looked up in the drawing. Text,
// Enter and other input give no object.
std::optional<doc::Handle> object_under_input(const Session& session, const CommandInput& in) {
  if (const auto* pick = std::get_if<CommandInput::Pick>(&in.v)) return pick->pick.handle;
  const auto* pt = std::get_if<CommandInput::Point>(&in.v);
  if (!pt) return std::nullopt;
  return pick_object_at_point(session, pt->x, pt->y);
}

// Arcs count as the full circle they lie on, so a circle may touch where the arc itself is not
// drawn. For a polyline, `point` chooses the segment; for the other kinds it plays no part.
std::optional<geom::TangentCurve> tangent_curve_near_point(const doc::Entity& entity, geom::Vec2 point) {
  const doc::EntityKind& k = entity.kind;
  if (const auto* l = k.get_if<doc::Line>()) {
    // A line of no length has no direction to touch.
    if (!(geom::length(l->b.xy() - l->a.xy()) > 1e-9)) return std::nullopt;
    return geom::TangentLine{l->a.xy(), l->b.xy()};
  }
  if (const auto* c = k.get_if<doc::Circle>()) return geom::CircleGeom{c->center.xy(), c->radius};
  if (const auto* a = k.get_if<doc::Arc>()) return geom::CircleGeom{a->center.xy(), std::abs(a->radius)};
  if (const auto* pl = k.get_if<doc::LwPolyline>()) {
    std::vector<geom::Segment> segs = geom::polyline_segments(geom::BulgePolyline{pl->vertices, pl->closed});
    const geom::Segment* best = nullptr;
    // Starting at infinity lets the first measurable segment win. The strict comparison keeps the
    // earlier segment on a tie, as when the pick falls exactly on a shared vertex.
    double best_d = std::numeric_limits<double>::infinity();
    for (const geom::Segment& seg : segs)
      if (double d = segment_distance(seg, point); d < best_d) {
        best_d = d;
        best = &seg;
      }
    // A polyline without segments leaves `best` null and falls through to no curve.
    if (best) {
      if (const auto* line = std::get_if<geom::LineGeom>(best)) return geom::TangentLine{line->start, line->end};
      const auto& arc = std::get<geom::ArcSegment>(*best).arc;
      return geom::CircleGeom{arc.center, arc.radius};
    }
  }
  return std::nullopt;
}

std::expected<geom::TangentCurve, CommandError> tangent_curve_of_pick(const Session& session, doc::Handle handle,
                                                                      geom::Vec2 pick) {
  auto entity = require_current_entity(session, handle);
  if (!entity) return std::unexpected(entity.error());
  // The lookup above reports handles it cannot resolve, so the message below is for objects that
  // exist but offer nothing to be tangent to.
  if (std::optional<geom::TangentCurve> curve = tangent_curve_near_point(*entity, pick)) return *curve;
  return std::unexpected(CommandError::message("Select a line, circle, arc or polyline segment."));
}

// All five arguments are read before either object is looked up, so a missing radius is reported
// ahead of an unsuitable object.
HandlerResult circle_ttr_api(Session& session, const Json& args) {
  const char* id = "circle.ttr";
  auto h1 = handle_arg(args, "h1", id);
  if (!h1) return std::unexpected(h1.error());
  auto p1 = point_arg(args, "p1", id);
  if (!p1) return std::unexpected(p1.error());
  auto h2 = handle_arg(args, "h2", id);
  if (!h2) return std::unexpected(h2.error());
  auto p2 = point_arg(args, "p2", id);
  if (!p2) return std::unexpected(p2.error());
  auto r = require_number_arg(args, "radius", id);
  if (!r) return std::unexpected(r.error());
  auto t1 = tangent_curve_of_pick(session, *h1, *p1);
  if (!t1) return std::unexpected(t1.error());
  auto t2 = tangent_curve_of_pick(session, *h2, *p2);
  if (!t2) return std::unexpected(t2.error());
  // The pick points go along with the curves because the curves and radius alone can leave a
  // choice: two crossing lines admit four circles of the same radius.
  auto c = geom::tangent_tangent_radius_circle({*t1, *p1}, {*t2, *p2}, *r);
  if (!c) return std::unexpected(CommandError::message("Circle does not exist."));
  auto h = add_entity_to_current_space(session, doc::Circle{{c->center.x, c->center.y, 0.0}, c->radius});
  if (!h) return std::unexpected(h.error());
  // Done after the add has succeeded, so a call that draws nothing leaves the remembered radius as
  // it was.
  remember_radius(session, c->radius);
  return created_handle_json(*h);
}

HandlerResult circle_ttt_api(Session& session, const Json& args) {
  const char* id = "circle.ttt";
  // Every key is read before any object is looked at, so a missing key is
  // reported first whatever the handles name.
  std::vector<std::pair<doc::Handle, geom::Vec2>> given;
  for (auto [hk, pk] : {std::pair{"h1", "p1"}, {"h2", "p2"}, {"h3", "p3"}}) {
    auto h = handle_arg(args, hk, id);
    if (!h) return std::unexpected(h.error());
    auto p = point_arg(args, pk, id);
    if (!p) return std::unexpected(p.error());
    given.push_back({*h, *p});
  }
  std::vector<geom::TangentPick> picks;
  for (const auto& [h, p] : given) {
    auto t = tangent_curve_of_pick(session, h, p);
    if (!t) return std::unexpected(t.error());
    picks.push_back({*t, p});
  }
  // The loops above return on any failure, so exactly three picks are present here, in the order
  // h1, h2, h3.
  auto c = geom::tangent_three_objects_circle(picks[0], picks[1], picks[2]);
  if (!c) return std::unexpected(CommandError::message("Circle does not exist."));
  auto h = add_entity_to_current_space(session, doc::Circle{{c->center.x, c->center.y, 0.0}, c->radius});
  if (!h) return std::unexpected(h.error());
  return created_handle_json(*h);
}

Prompt TangentCircleCommand::prompt(Session& session) {
  std::size_t n = picks.size();
  if (kind == TangentCircleKind::TanTanTan) {
    static constexpr const char* kTexts[] = {"Specify first point on circle: _tan to",
                                             "Specify second point on circle: _tan to",
                                             "Specify third point on circle: _tan to"};
    // The index stops at 2, so a count above that repeats the third text instead of reading past
    // the table.
    return new_prompt(kTexts[std::min<std::size_t>(n, 2)], true, false, false, false, true);
  }
  if (n < 2)
    return new_prompt(n == 0 ? "Specify point on object for first tangent of circle"
                             : "Specify point on object for second tangent of circle",
                      true, false, false, false, true);
  Prompt p = new_prompt("Specify radius of circle", true, true, false, false, true);
  // The radius can be shown by a point, and input() measures it from this same second pick.
  p.base_point = picks[1].point;
  const DocumentSlot* slot = session.current_document();
  // Zero stands for no remembered radius, whether the drawing or the variable is absent, and then
  // no default is offered.
  double r = slot && slot->drawing ? doc::header_real_or(slot->drawing->header, "CIRCLERAD", 0.0) : 0.0;
  if (r > 0) p.default_keyword = fmt::format("{:.4f}", r);
  return p;
}

StepResult TangentCircleCommand::input(Session& session, const CommandInput& in) {
  if (std::holds_alternative<CommandInput::Cancel>(in.v)) return Step::Cancel;
  auto add_circle = [&](const geom::CircleGeom& c) -> std::expected<doc::Handle, CommandError> {
    return add_entity_to_current_space(session, doc::Circle{{c.center.x, c.center.y, 0.0}, c.radius});
  };
  std::size_t n = picks.size();
  // Exactly two picks in the radius form mean the next input is the radius; in every other state
  // it is taken as an object pick.
  if (kind == TangentCircleKind::TanTanRadius && n == 2) {
    std::optional<double> r;
    // A point gives the radius by its distance from the second pick: with that pick at (0, 0), the
    // point (3, 4) means 5.
    if (const auto* pt = std::get_if<CommandInput::Point>(&in.v))
      r = geom::length(geom::Vec2{pt->x, pt->y} - picks[1].point);
    else if (const auto* tx = std::get_if<CommandInput::Text>(&in.v)) {
      r = parse_distance(tx->text);
      if (!r) return numeric_distance_error();
    } else if (std::holds_alternative<CommandInput::Enter>(in.v)) {
      // Enter takes the last radius; without a usable one the user has to type
      // one.
      const DocumentSlot* slot = session.current_document();
      if (!slot || !slot->drawing) return std::unexpected(CommandError::no_active_document());
      r = doc::header_real_or(slot->drawing->header, "CIRCLERAD", 0.0);
    } else {
      return Step::Continue;
    }
    // One test for all three sources. It also catches Enter when CIRCLERAD is absent and the
    // fallback 0.0 came back.
    if (!std::isfinite(*r) || !(*r > 0)) return step_error("Value must be positive and nonzero.");
    auto c = geom::tangent_tangent_radius_circle(picks[0], picks[1], *r);
    if (!c) {
      return finish_refused(session, "Circle does not exist.");
    }
    auto h = add_circle(*c);
    if (!h) return std::unexpected(h.error());
    remember_radius(session, *r);
    return Step::Done;
  }
  // Has to follow the radius branch, where Enter means the remembered radius; during the object
  // picks it cancels the command.
  if (std::holds_alternative<CommandInput::Enter>(in.v)) return Step::Cancel;
  std::optional<geom::Vec2> p;
  if (const auto* pt = std::get_if<CommandInput::Point>(&in.v)) p = geom::Vec2{pt->x, pt->y};
  if (const auto* pk = std::get_if<CommandInput::Pick>(&in.v)) p = pk->pick.point;
  // Tested before the lookup so that typed text asks for an object, while a point with nothing
  // under it gets the invalid selection message.
  if (!p) return step_error("Select an object.");
  std::optional<doc::Handle> h = object_under_input(session, in);
  if (!h) return step_error("*Invalid selection*");
  auto curve = tangent_curve_of_pick(session, *h, *p);
  if (!curve) return std::unexpected(curve.error());
  // Stored only once the object has given a curve, so a refused pick leaves the count, and with it
  // the question, unchanged.
  picks.push_back({*curve, *p});
  // In the radius form the second pick skips this and continues, and the next prompt asks for the
  // radius.
  if (kind == TangentCircleKind::TanTanTan && picks.size() == 3) {
    auto c = geom::tangent_three_objects_circle(picks[0], picks[1], picks[2]);
    if (!c) return no_circle_step_failure(picks);
    auto added = add_circle(*c);
    if (!added) return std::unexpected(added.error());
    return Step::Done;
  }
  return Step::Continue;
}

}  // namespace quodra::engine
