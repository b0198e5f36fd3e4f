// BREAK and BREAKATPOINT, JOIN, and the polyline view of a curve.
#include "engine/cmd/curve/break_join.h"

#include <algorithm>
#include <cmath>
#include <deque>

#include <fmt/format.h>
#include <nlohmann/json.hpp>

#include "doc/drawing.h"
#include "doc/drawing_lookup.h"
#include "engine/args/arg_helpers.h"
#include "engine/args/call_args.h"
#include "engine/cmd/curve/curve_internal.h"
#include "engine/cmd/curve/offset_engine.h"
#include "engine/curves/join_into_spline.h"
#include "engine/curves/offset_helpers.h"
#include "engine/curves/piece_gathering.h"
#include "engine/curves/segment_checks.h"
#include "engine/grips/transform_entities.h"
#include "engine/modify/modify_helpers.h"
#include "engine/pick/picking.h"
#include "engine/selection/object_selection.h"
#include "engine/session/script_watch.h"
#include "engine/session/session.h"
#include "engine/session/session_picks.h"
#include "geom/arc.h"
#include "geom/bulge.h"

namespace quodra::engine {

namespace {

using geom::Vec2;

// Direction from c to p in radians, normalised so that it can be compared with the normalised
// start angle of an arc. When p lies on c, atan2(0, 0) gives 0, so the direction is that of the x
// axis.
double angle_of(Vec2 p, Vec2 c) { return geom::normalize_angle(std::atan2(p.y - c.y, p.x - c.x)); }

// Interpolates z along with x and y, so a sloping line cut at a plan position keeps its height
// there: from (0, 0, 0) to (10, 0, 10), t = 0.2 gives (2, 0, 2).
geom::Vec3 lerp(geom::Vec3 a, geom::Vec3 b, double t) {
  return {a.x + (b.x - a.x) * t, a.y + (b.y - a.y) * t, a.z + (b.z - a.z) * t};
}

// Projects both points onto the line in plan and keeps what lies outside them. The points may be
// off the line and in either order: on a line from x = 0 to x = 10, (2, 5) and (6, -1) give t =
// 0.2 and 0.6, leaving 0 to 2 and 6 to 10. The result is empty when the points cover the whole
// line.
std::vector<doc::EntityKind> break_line(const doc::Line& l, Vec2 p1, Vec2 p2) {
  const Vec2 a = l.a.xy(), d = l.b.xy() - a;
  const double len2 = geom::dot(d, d);
  // A line with no length in plan, such as a vertical one, would divide by zero in the projection.
  // It gets t = 0 for both points, so the whole line comes back as one piece.
  auto t_of = [&](Vec2 p) { return len2 <= 1e-18 ? 0.0 : std::clamp(geom::projection_ratio(p - a, d), 0.0, 1.0); };
  const double t1 = t_of(p1), t2 = t_of(p2);
  const double lo = std::min(t1, t2), hi = std::max(t1, t2);
  std::vector<doc::EntityKind> out;
  // The margins drop a piece of practically no length when a point falls on an end. Equal points
  // inside the line pass both tests and give two pieces that share the point.
  if (lo > 1e-12) out.emplace_back(doc::Line{l.a, lerp(l.a, l.b, lo)});
  if (hi < 0.999999999999) out.emplace_back(doc::Line{lerp(l.a, l.b, hi), l.b});
  return out;
}

// Measures both points as angles swept from the arc's start, so an arc that runs past angle 0
// needs no special case. Zero to two pieces result, the one at the start first.
std::vector<doc::EntityKind> break_arc(const doc::Arc& arc, Vec2 p1, Vec2 p2) {
  const Vec2 c = arc.center.xy();
  const double u = geom::normalize_angle(arc.start), v = geom::normalize_angle(arc.end);
  const double sweep = geom::arc_sweep(u, v);
  // A point outside the sweep counts as the arc's end, even when it is nearer the start: on an arc
  // from 0° to 90°, a point at 300° becomes 90°.
  auto w_of = [&](Vec2 p) { return std::min(geom::normalize_angle(angle_of(p, c) - u), sweep); };
  const double w1 = w_of(p1), w2 = w_of(p2);
  const double lo = std::min(w1, w2), hi = std::max(w1, w2);
  const double r = std::abs(arc.radius);
  std::vector<doc::EntityKind> out;
  // The first piece keeps the old start and the second the old end; the offsets are turned back
  // into angles by adding u, which can pass a full turn and so is normalised again.
  if (lo > 1e-12) out.emplace_back(doc::Arc{arc.center, r, u, geom::normalize_angle(u + lo)});
  if (hi < sweep - 1e-12) out.emplace_back(doc::Arc{arc.center, r, geom::normalize_angle(u + hi), v});
  return out;
}

// The length along the chain at which it comes nearest to p; the first piece wins a tie.
double chain_position(const std::vector<geom::Segment>& segs, Vec2 p) {
  // `run` is the length of the pieces already passed and `pos` the best position so far. An empty
  // chain gives 0.
  double best = std::numeric_limits<double>::infinity(), pos = 0, run = 0;
  for (const geom::Segment& s : segs) {
    Vec2 q;
    if (const auto* l = std::get_if<geom::LineGeom>(&s)) {
      const Vec2 d = l->end - l->start;
      const double len2 = geom::dot(d, d);
      // A piece of no length is treated as its start point, which avoids a division by zero.
      const double t = len2 <= 1e-18 ? 0.0 : std::clamp(geom::projection_ratio(p - l->start, d), 0.0, 1.0);
      q = l->start + d * t;
    } else {
      q = geom::arc_closest_point(std::get<geom::ArcSegment>(s).arc, p);
    }
    const double len = geom::segment_length(s);
    // The strict comparison is what lets the first piece win a tie. At a shared corner the
    // position is therefore the end of the earlier piece, and at the seam of a closed chain it is
    // 0 and not the total length.
    if (const double dist = geom::length(p - q); dist < best) {
      best = dist;
      // The fraction along this piece is scaled to a length and added to the pieces before it. For
      // (0, 0), (10, 0), (10, 10) and the point (10, 4), the second piece wins with 10 + 0.4 · 10
      // = 14.
      pos = run + geom::segment_parameter_at_point(s, q) * len;
    }
    run += len;
  }
  return pos;
}

// Cuts the chain between two lengths into an open polyline. The elevation is handed over, but a
// constant width of the source is not: the piece gets 0.
doc::LwPolyline polyline_piece(const std::vector<geom::Segment>& segs, double from, double to, double elevation) {
  return doc::LwPolyline{segments_sub_polyline(segs, from, to), false, 0, elevation, false};
}

// Works in lengths along the chain. An open polyline loses the stretch between the two positions
// and leaves zero to two pieces; a closed one leaves a single open piece, and there the order of
// the points decides which side goes.
std::expected<std::vector<doc::EntityKind>, CommandError> break_polyline(const doc::LwPolyline& pl, Vec2 p1,
                                                                         Vec2 p2) {
  const std::vector<geom::Segment> segs = geom::polyline_segments({pl.vertices, pl.closed});
  double total = 0;
  for (const geom::Segment& s : segs) total += geom::segment_length(s);
  const double s1 = chain_position(segs, p1), s2 = chain_position(segs, p2);
  std::vector<doc::EntityKind> out;
  if (!pl.closed) {
    // For an open polyline the order of the points does not matter, as with a line.
    const double lo = std::min(s1, s2), hi = std::max(s1, s2);
    if (lo > 1e-12) out.emplace_back(polyline_piece(segs, 0, lo, pl.elevation));
    if (hi < total - 1e-12) out.emplace_back(polyline_piece(segs, hi, total, pl.elevation));
    return out;
  }
  // With both points at one position there is no telling whether nothing or the whole loop is to
  // be removed, so the break is refused.
  if (std::abs(s1 - s2) < 1e-9) return std::unexpected(command_failed("Cannot break a closed polyline at a single point."));
  // The part removed runs from p1 to p2 in the direction of the vertices. With p2 before p1 it
  // crosses the seam, so what stays is the plain stretch from s2 to s1.
  if (s2 < s1) {
    out.emplace_back(polyline_piece(segs, s2, s1, pl.elevation));
  } else {
    // Here the part that stays crosses the seam, so the chain is laid out twice to make it one
    // stretch. On a square of side 10 with s1 = 5 and s2 = 15, it runs from 15 to 40 + 5 = 45, a
    // length of 30.
    std::vector<geom::Segment> twice = segs;
    twice.insert(twice.end(), segs.begin(), segs.end());
    out.emplace_back(polyline_piece(twice, s2, total + s1, pl.elevation));
  }
  return out;
}

std::string hex(doc::Handle h) { return doc::handle_hex(h); }

// Adds each piece with the properties to the space, in order.
// The space that holds the object; the current one when no space does.
std::expected<doc::Space, CommandError> space_of_object(const Session& session, const doc::Drawing& d,
                                                        doc::Handle handle) {
  if (std::optional<doc::Space> held = doc::space_of_entity(d, handle)) return *held;
  return receiving_space(session, d);
}

// Returns the new handles in the order of the pieces; no pieces is a success with an empty list.
// It stops at the first failure and leaves the earlier pieces in d, so callers pass a working copy
// and drop it on an error.
std::expected<std::vector<doc::Handle>, CommandError> add_pieces(doc::Drawing& d, const doc::Space& space,
                                                                const doc::Common& common,
                                                                const std::vector<doc::EntityKind>& pieces) {
  std::vector<doc::Handle> made;
  for (const doc::EntityKind& g : pieces) {
    std::expected<doc::Handle, doc::DocError> h = doc::add_entity(d, space, common, g);
    if (!h) return std::unexpected(command_error_from_display(h.error()));
    made.push_back(*h);
  }
  return made;
}

}  // namespace

// Works out the pieces from a copy of the object, then swaps the object for them in a working
// drawing. The session's drawing is replaced as the last step, so an error at an earlier point
// leaves it as it was.
std::expected<std::vector<doc::Handle>, CommandError> break_entity(Session& session, doc::Handle handle, Vec2 p1,
                                                                  Vec2 p2) {
  if (entity_is_locked(session, handle)) return std::unexpected(command_failed("The object is on a locked layer."));
  DocumentSlot* slot = session.current_document();
  if (!slot || !slot->drawing) return std::unexpected(CommandError::no_active_document());
  const doc::SharedEntity* found = doc::entity_by_handle(*slot->drawing, handle);
  if (!found || !*found) return std::unexpected(command_failed("no such object"));
  // Taken by value: the geometry pointers below and the properties given to the pieces refer to
  // this copy, not to the entity that is about to be removed.
  const doc::Entity source = **found;
  std::expected<std::vector<doc::EntityKind>, CommandError> pieces;
  if (const auto* l = source.kind.get_if<doc::Line>()) {
    pieces = break_line(*l, p1, p2);
  } else if (const auto* c = source.kind.get_if<doc::Circle>()) {
    // One point on a circle would leave an arc from an angle to itself, which cannot stand for a
    // full turn.
    if (geom::length(p1 - p2) <= 1e-12) return std::unexpected(command_failed("Arc cannot be full 360 degrees."));
    const Vec2 o = c->center.xy();
    // The arc that stays starts at p2 and ends at p1, so the part removed runs counterclockwise
    // from p1 to p2. With p1 at 0° and p2 at 90°, the arc from 90° round to 0° is left; swapping
    // the points leaves the quarter.
    pieces = std::vector<doc::EntityKind>{doc::Arc{c->center, std::abs(c->radius), angle_of(p2, o), angle_of(p1, o)}};
  } else if (const auto* a = source.kind.get_if<doc::Arc>()) {
    pieces = break_arc(*a, p1, p2);
  } else if (const auto* pl = source.kind.get_if<doc::LwPolyline>()) {
    pieces = break_polyline(*pl, p1, p2);
  } else {
    return std::unexpected(command_failed("Cannot break that object."));
  }
  if (!pieces) return std::unexpected(pieces.error());
  // The pieces stay where the object was: a structured break of a sheet's line while
  // model space is current must not move it off the sheet.
  std::expected<doc::Space, CommandError> space = space_of_object(session, *slot->drawing, handle);
  if (!space) return std::unexpected(space.error());
  // The edits go to this working drawing, which reaches the slot after the pieces have been added.
  DrawingPtr working = slot->drawing;
  doc::Drawing& d = doc::drawing_make_mut(working);
  doc::remove_entity_by_handle(d, handle);
  auto made = add_pieces(d, *space, source.common, *pieces);
  // An empty list of pieces also counts as made: the object is then gone and no handles are
  // returned.
  if (made) slot->drawing = std::move(working);
  return made;
}

namespace {

// Shared by both structured calls: `key` names the argument holding the first point, and `second`
// tells whether `p2` is read. When several handles are given, the first is broken and the others
// are ignored.
HandlerResult break_call(Session& session, const Json& args, std::string_view name, std::string_view key,
                         bool second) {
  auto handles = args_handles(session, args);
  if (!handles) return std::unexpected(handles.error());
  if (handles->empty()) return std::unexpected(invalid_params_str(name, "`handle` is required"));
  auto p1 = require_point_arg(args, key, name);
  if (!p1) return std::unexpected(p1.error());
  // The second point starts out equal to the first, so a `p2` that is missing or does not read as
  // a point makes this a break at a single point.
  Vec2 p2 = *p1;
  if (second && args.is_object() && args.contains("p2"))
    if (std::optional<Vec2> q = json_point2(args.at("p2"))) p2 = *q;
  auto made = break_entity(session, handles->front(), *p1, p2);
  if (!made) return std::unexpected(made.error());
  Json list = Json::array();
  for (doc::Handle h : *made) list.push_back(hex(h));
  return Json{{"handles", std::move(list)}};
}

// Goes through up to three states: no object yet, waiting for the second point, and, after the
// keyword, waiting for a new first point. The place where the object was picked serves as the
// first break point unless the keyword replaces it.
class BreakCommand final : public InteractiveCommand {
 public:
  std::string_view name() const override { return "BREAK"; }

  Prompt prompt(Session&) override {
    if (!object_) return new_prompt("Select object", true, false, false, false, true);
    if (await_first_) return new_prompt("Specify first break point", true, false, false, false, true);
    // The second point is given from the first, as every next point is: a point typed
    // under dynamic input is relative to it, as LINE's next point is to its last one.
    Prompt p = prompt_with_keywords(new_prompt("Specify second break point", true, false, false, false, true),
                                    {"First point"});
    p.base_point = first_;
    return p;
  }

  StepResult input(Session& session, const CommandInput& in) override {
    // Enter ends the command in whichever state it is, with nothing broken.
    if (std::holds_alternative<CommandInput::Enter>(in.v)) return Step::Done;
    const auto* point = std::get_if<CommandInput::Point>(&in.v);
    if (!object_) {
      std::optional<doc::Handle> h;
      Vec2 at;
      // A pick already carries its handle and point; a bare point has to be looked up in the
      // drawing first, and may hit nothing.
      if (const auto* pk = std::get_if<CommandInput::Pick>(&in.v)) {
        h = pk->pick.handle;
        at = pk->pick.point;
      } else if (point) {
        at = {point->x, point->y};
        h = pick_entity_at_point(session, point->x, point->y).handle;
      } else {
        return Step::Continue;
      }
      if (!h) {
        // A miss is said and the pick asked again; a script ends there.
        echo_refused_input(session, "*Invalid selection*");
        return Step::Continue;
      }
      object_ = h;
      // Remembering where the object was hit is what allows the next prompt to ask for the second
      // point straight away.
      first_ = at;
      set_selection(session, {*h});
      return Step::Continue;
    }
    if (const auto* k = std::get_if<CommandInput::Keyword>(&in.v)) {
      // Goes back one state. The old first point stays in first_ until the next point overwrites
      // it.
      if (!await_first_ && k->text == "First point") await_first_ = true;
      return Step::Continue;
    }
    if (!point) return Step::Continue;
    const Vec2 p{point->x, point->y};
    if (await_first_) {
      first_ = p;
      await_first_ = false;
      return Step::Continue;
    }
    // A refused break, such as a circle given the same point twice, is returned as an error, and
    // the selection is then left alone.
    auto made = break_entity(session, *object_, first_, p);
    if (!made) return std::unexpected(made.error());
    // The broken object's handle is no longer in the drawing, so it must not stay selected.
    set_selection(session, {});
    return Step::Done;
  }

 private:
  // Empty until an object is hit; both prompt() and input() take its absence as the first state.
  std::optional<doc::Handle> object_;
  Vec2 first_;
  // True between the keyword and the point that answers it.
  bool await_first_ = false;
};

// The pieces an object gives a join: lines, arcs and open polylines.
std::vector<geom::Segment> join_segments(const doc::EntityKind& g) {
  // Pieces are flat: the heights of a line's ends and of an arc's centre are dropped here.
  if (const auto* l = g.get_if<doc::Line>()) return {geom::LineGeom{l->a.xy(), l->b.xy()}};
  if (const auto* a = g.get_if<doc::Arc>())
    return {geom::ArcSegment{{a->center.xy(), std::abs(a->radius), geom::normalize_angle(a->start),
                              geom::normalize_angle(a->end)},
                             true}};
  // A closed polyline has no free ends to attach to, so it gives no pieces, like the other kinds
  // that fall through to the empty list.
  if (const auto* pl = g.get_if<doc::LwPolyline>(); pl && !pl->closed) return geom::polyline_segments({pl->vertices, false});
  return {};
}

}  // namespace

// Takes `p1` and an optional `p2`.
HandlerResult break_api(Session& session, const Json& args) { return break_call(session, args, "break", "p1", true); }
// Takes its one point from `at`; a `p2` in the arguments is not read.
HandlerResult breakatpoint_api(Session& session, const Json& args) {
  return break_call(session, args, "breakatpoint", "at", false);
}
std::expected<CommandPtr, CommandError> break_command_factory(Session&) { return std::make_unique<BreakCommand>(); }

// Grows a chain from the first piece by attaching whatever touches either end, then replaces the
// objects used by one polyline. Listed objects that do not reach the chain stay in the drawing. As
// in break_entity, the new drawing is put in place last.
std::expected<doc::Handle, CommandError> join_entities(Session& session, const std::vector<doc::Handle>& handles) {
  // Splines and ellipses get the first turn. A handle means the join is done and an error ends it;
  // with neither, the objects go on to be joined as a polyline.
  SplineJoin spline = join_splines_and_ellipses(session, handles);
  if (auto* made = std::get_if<doc::Handle>(&spline)) return *made;
  if (auto* err = std::get_if<CommandError>(&spline)) return std::unexpected(*err);
  for (doc::Handle h : handles)
    if (entity_is_locked(session, h)) return std::unexpected(command_failed("An object is on a locked layer."));
  DocumentSlot* slot = session.current_document();
  if (!slot || !slot->drawing) return std::unexpected(CommandError::no_active_document());
  // The result takes its properties from the first listed object found in the drawing.
  std::optional<doc::Common> common;
  std::vector<geom::Segment> pool;
  // Runs parallel to pool: owner[i] is the object that gave pool[i]. An open polyline of three
  // segments fills three entries with the same handle.
  std::vector<doc::Handle> owner;
  for (doc::Handle h : handles) {
    const doc::SharedEntity* e = doc::entity_by_handle(*slot->drawing, h);
    // Handles that lead to no object are passed over without an error.
    if (!e || !*e) continue;
    if (!common) common = (*e)->common;
    for (geom::Segment& s : join_segments((*e)->kind)) {
      pool.push_back(std::move(s));
      owner.push_back(h);
    }
  }
  if (pool.size() < 2) return std::unexpected(command_failed("Select at least two objects to join."));
  std::vector<PieceEnds> ends;
  // Starts at 1 because pool[0] is the seed of the chain, so ends[i] describes pool[i + 1].
  for (std::size_t i = 1; i < pool.size(); ++i) ends.push_back({geom::path_segment_start_point(pool[i]), geom::path_segment_end_point(pool[i])});
  // A deque, since pieces are attached at both ends.
  std::deque<geom::Segment> chain{pool.front()};
  std::vector<doc::Handle> used{owner.front()};
  // Ends within 1e-6 of each other count as touching. The steps have to be applied in the order
  // given, as a later one may attach to a piece placed by an earlier one.
  for (const ChainStep& step : chain_pieces(ends, geom::path_segment_start_point(pool.front()), geom::path_segment_end_point(pool.front()), 1e-6,
                                            StartSideOrder::EndFirst)) {
    // The + 1 undoes the shift between ends and pool; the owner lookup below needs it too.
    const geom::Segment& s = pool[step.piece + 1];
    // Pieces drawn against the chain are turned round. After (0, 0) to (4, 0), a line from (0, 3)
    // to (4, 0) touches with its end, so it is reversed and appended, and the chain then ends at
    // (0, 3).
    switch (step.attach) {
      case Attach::Append: chain.push_back(s); break;
      case Attach::AppendReversed: chain.push_back(reversed_segment(s)); break;
      case Attach::Prepend: chain.push_front(s); break;
      case Attach::PrependReversed: chain.push_front(reversed_segment(s)); break;
    }
    used.push_back(owner[step.piece + 1]);
  }
  // The seed is alone: nothing touched it, even if other pieces in the list touch one another.
  if (chain.size() < 2) return std::unexpected(command_failed("Objects are not connected."));
  // When the chain comes back to its own start the polyline is closed, so a triangle gets three
  // vertices and no repeated fourth.
  const bool closed = segments_join(chain.front(), chain.back()).joined;
  // Elevation and constant width are 0 whatever the sources had.
  doc::LwPolyline joined{segments_to_polyline({chain.begin(), chain.end()}, closed), closed, 0, 0, false};
  // The joined polyline goes where the chain's first object was, not into whatever space
  // is current.
  std::expected<doc::Space, CommandError> space = space_of_object(session, *slot->drawing, used.front());
  if (!space) return std::unexpected(space.error());
  DrawingPtr working = slot->drawing;
  doc::Drawing& d = doc::drawing_make_mut(working);
  // Goes through the handles given, not `used`, which repeats an owner for each of its segments.
  for (doc::Handle h : handles)
    if (std::find(used.begin(), used.end(), h) != used.end()) doc::remove_entity_by_handle(d, h);
  // `common` is set by now: a piece in the pool comes from an object that was found.
  auto made = add_pieces(d, *space, *common, {doc::EntityKind{std::move(joined)}});
  if (!made) return std::unexpected(made.error());
  slot->drawing = std::move(working);
  set_selection(session, {});
  return made->front();
}

// `close` has to be the JSON value true to close an arc; another value, or none, joins the
// objects.
HandlerResult join_api(Session& session, const Json& args) {
  auto handles = args_handles(session, args);
  if (!handles) return std::unexpected(handles.error());
  std::expected<doc::Handle, CommandError> h =
      args.is_object() && args.contains("close") && args.at("close") == true ? close_arc(session, *handles)
                                                                             : join_entities(session, *handles);
  if (!h) return std::unexpected(h.error());
  return Json{{"handle", hex(*h)}};
}

namespace {

// Joins the objects and says what came of it; a failed join is reported, not returned.
StepResult join_and_report(Session& session, const std::vector<doc::Handle>& handles) {
  std::expected<doc::Handle, CommandError> joined = join_entities(session, handles);
  if (!joined) {
    return finish_refused(session, joined.error().text());
  }
  // Read after the join, which has put a new drawing in the slot.
  const DocumentSlot* slot = session.current_document();
  if (!slot || !slot->drawing) return std::unexpected(CommandError::no_active_document());
  // The objects that went into the result: the one it was written into, if any, and
  // those it replaced.
  std::size_t n = 0;
  // Objects that did not touch are still stored and so are not counted. With a spline and a line,
  // the spline counts because its handle is the result, the line because it is gone, which makes
  // 2.
  for (doc::Handle h : handles)
    if (h == *joined || !stored_entity_in_spaces(*slot->drawing, h)) ++n;
  const doc::SharedEntity* result = stored_entity_in_spaces(*slot->drawing, *joined);
  const char* noun = "polyline";
  if (result && *result) {
    if ((*result)->kind.get_if<doc::Spline>()) noun = "spline";
    if ((*result)->kind.get_if<doc::Ellipse>()) noun = "ellipse";
  }
  session_echo_string(session, fmt::format("{} objects joined into 1 {}", n, noun));
  return Step::Done;
}

// Gives null without a document or drawing. Callers test both this pointer and the shared pointer
// behind it.
const doc::SharedEntity* current_entity(const Session& session, doc::Handle h) {
  const DocumentSlot* slot = session.current_document();
  return slot && slot->drawing ? stored_entity_in_spaces(*slot->drawing, h) : nullptr;
}

// JOIN: objects to join; a single open arc or elliptical arc is the source that further
// arcs are joined to, or that cLose makes whole.
class JoinCommand final : public InteractiveCommand {
 public:
  std::string_view name() const override { return "JOIN"; }

  Prompt prompt(Session& session) override {
    // Whether source_ is set separates the two stages: choosing objects, then adding arcs to a
    // single source.
    if (!source_) return object_selection_prompt(selection_);
    const char* text =
        source_is_ellipse(session) ? "Select elliptical arcs to join to source" : "Select arcs to join to source";
    return prompt_with_keywords(new_prompt(text, true, false, false, false, true), {"cLose"});
  }

  StepResult start(Session& session) override {
    selection_ = new_object_selection(session);
    // Objects selected before the command started are used at once, without asking.
    if (selection_.done && !selection_.selected.empty()) return selected(session, selection_.selected);
    return Step::Continue;
  }

  StepResult input(Session& session, const CommandInput& in) override {
    if (!source_) {
      SelectionStep step = select_objects_step(selection_, session, in);
      if (auto* done = std::get_if<SelectionStep::Done>(&step.v)) return selected(session, done->handles);
      // Finishing the selection with nothing in it ends the command quietly.
      if (std::holds_alternative<SelectionStep::Nothing>(step.v)) return Step::Done;
      return Step::Continue;
    }
    // The source is first in the list, so it is the seed of the chain.
    if (std::holds_alternative<CommandInput::Enter>(in.v)) return join_and_report(session, handles_);
    if (const auto* p = std::get_if<CommandInput::Point>(&in.v)) {
      if (std::optional<doc::Handle> h = pick_object_at_point(session, p->x, p->y))
        if (std::find(handles_.begin(), handles_.end(), *h) == handles_.end()) handles_.push_back(*h);
      return Step::Continue;
    }
    // Closes the source by itself; arcs already picked to join it are left alone.
    if (const auto* k = std::get_if<CommandInput::Keyword>(&in.v); k && k->text == "cLose") {
      if (!session.current_document()) return std::unexpected(CommandError::no_active_document());
      const bool ellipse = source_is_ellipse(session);
      // Unlike a failed join, which is reported as a message, a failed close is returned as an
      // error.
      if (auto closed = close_arc(session, {*source_}); !closed) return std::unexpected(closed.error());
      session_echo(session, ellipse ? "The elliptical arc is now an ellipse." : "The arc is now a circle.");
      return Step::Done;
    }
    return Step::Continue;
  }

 private:
  // Dereferences source_ without a test, so it may be called in the second stage alone, as
  // prompt() and input() do.
  bool source_is_ellipse(const Session& session) const {
    const doc::SharedEntity* e = current_entity(session, *source_);
    return e && *e && (*e)->kind.get_if<doc::Ellipse>();
  }

  // Both ways of choosing objects end here. A single open arc becomes the source and keeps the
  // command running; anything else is joined at once, including a single object of another kind,
  // which the join may refuse.
  StepResult selected(Session& session, const std::vector<doc::Handle>& handles) {
    handles_ = handles;
    if (handles.size() == 1) {
      if (!session.current_document()) return std::unexpected(CommandError::no_active_document());
      const doc::SharedEntity* e = current_entity(session, handles.front());
      if (e && *e && is_open_arc((*e)->kind)) {
        source_ = handles.front();
        return Step::Continue;
      }
    }
    return join_and_report(session, handles_);
  }

  ObjectSelection selection_;
  std::vector<doc::Handle> handles_;   // the source first, then the objects picked to join to it
  std::optional<doc::Handle> source_;  // set while arcs are picked to join to one open arc
};

}  // namespace

std::expected<CommandPtr, CommandError> join_command_factory(Session&) { return std::make_unique<JoinCommand>(); }

}  // namespace quodra::engine
