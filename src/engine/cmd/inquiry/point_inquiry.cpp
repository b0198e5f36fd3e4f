// DIST, ID and TIME.
#include "engine/cmd/inquiry/point_inquiry.h"

#include <cmath>
#include <memory>

#include <fmt/format.h>

#include <nlohmann/json.hpp>

#include "doc/drawing.h"
#include "doc/header_vars.h"
#include "engine/args/call_args.h"
#include "engine/cmd/inquiry/inquiry_helpers.h"
#include "engine/curves/curve_helpers.h"
#include "engine/inquiry/arc_path_input.h"
#include "engine/inquiry/point_elevation.h"
#include "engine/session/command_factory.h"
#include "engine/session/operations.h"
#include "engine/session/prompt.h"
#include "engine/session/script_watch.h"
#include "engine/session/session.h"
#include "engine/units/unit_format.h"
#include "engine/units/unit_parse.h"
#include "geom/bulge.h"
#include "engine/state/command_messages.h"

namespace quodra::engine {

namespace {

using inquiry_detail::kDegreesPerRadian;

// The fallback covers a missing document or drawing as well as what header_int_or uses it for, so
// callers need no check of their own.
std::int64_t header_int(const Session& s, std::string_view name, std::int64_t fallback) {
  const DocumentSlot* slot = s.current_document();
  return slot && slot->drawing ? doc::header_int_or(slot->drawing->header, name, fallback) : fallback;
}

// The pointer refers into the given input and is valid only as long as that input is; null means
// the input was not a keyword.
const std::string* keyword_of(const CommandInput& in) {
  const auto* k = std::get_if<CommandInput::Keyword>(&in.v);
  return k ? &k->text : nullptr;
}

void echo_lines(Session& s, std::string_view text) {
  std::size_t start = 0;
  // The comparison includes the end of the text, so a trailing line break yields one last empty
  // line and an empty text echoes one empty line. "ab\r\ncd" echoes "ab" and then "cd".
  while (start <= text.size()) {
    std::size_t end = text.find('\n', start);
    std::string_view line = text.substr(start, end == std::string_view::npos ? text.npos : end - start);
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    session_echo(s, line);
    if (end == std::string_view::npos) break;
    start = end + 1;
  }
}

using ViewportSnap = Session::ViewportSnap;

// The arc option steps that take a point on the arc (its end); the others take a
// point as a centre, a direction or a second point.
bool takes_arc_point(PolylineArcStep::Tag tag) {
  using Tag = PolylineArcStep::Tag;
  return tag == Tag::EndAfterAngle || tag == Tag::EndAfterCenter || tag == Tag::EndAfterDirection ||
         tag == Tag::EndAfterRadius || tag == Tag::EndAfterSecondPoint;
}

// The state of DIST; it starts waiting for the first point.
struct DistCommand final : public InteractiveCommand {
  std::string_view name() const override;
  Prompt prompt(Session& s) override;
  StepResult input(Session& s, const CommandInput& in) override;
  std::vector<doc::EntityKind> preview(Session&, geom::Vec2 cursor) override;

  std::optional<geom::Vec2> first;
  std::optional<double> first_z;  // the z that came with the first point
  std::optional<ViewportSnap> first_snap;
  ArcOptionState arc_input;
  std::vector<std::optional<ViewportSnap>> snaps;  // one per path point
  std::optional<std::vector<geom::Vec2>> path;     // present once "Multiple points" was chosen
  // May be shorter than the path; finish_path takes a missing entry as 0, a straight segment.
  std::vector<double> bulges;                      // of the segment starting at each path point
  bool length_mode = false;
};

std::string_view dist_command_name() { return "DIST"; }

// Chooses the space to measure in. Two points snapped through the same viewport are measured
// between their model points. If only one was snapped, or the viewports differ, the points are
// measured as picked, with z at 0. With no snap at all, real heights are used.
std::string two_point_report(const DistCommand& c, Session& s, geom::Vec2 p2) {
  const std::optional<ViewportSnap>& second = current_viewport_snap(s);
  if (c.first_snap && second && c.first_snap->viewport == second->viewport)
    return distance_report(s, {c.first_snap->model_point.x, c.first_snap->model_point.y, 0},
                           {second->model_point.x, second->model_point.y, 0});
  if (c.first_snap || second) return distance_report(s, {c.first->x, c.first->y, 0}, {p2.x, p2.y, 0});
  // The height that came with a pick wins over the elevation looked up at that position. The first
  // one has to come from first_z, because the session's current z now belongs to the second point.
  const geom::Vec3 a{c.first->x, c.first->y, c.first_z ? *c.first_z : elevation_at_point(s, c.first->x, c.first->y)};
  const std::optional<double> z2 = current_point_z(s);
  return distance_report(s, a, {p2.x, p2.y, z2 ? *z2 : elevation_at_point(s, p2.x, p2.y)});
}

// Every path point snapped through one and the same viewport: the path measured in
// model space, at its true size.
std::optional<std::vector<geom::Vec2>> model_points(const DistCommand& c) {
  // One point without a snap, or with a snap from another viewport, gives up the model path
  // altogether; mixing the two spaces would add lengths of different scale.
  if (c.snaps.empty() || !c.snaps.front()) return std::nullopt;
  std::vector<geom::Vec2> out;
  for (const std::optional<ViewportSnap>& snap : c.snaps) {
    if (!snap || snap->viewport != c.snaps.front()->viewport) return std::nullopt;
    out.push_back(snap->model_point);
  }
  return out;
}

double measured_length(const DistCommand& c) {
  const std::optional<std::vector<geom::Vec2>> model = model_points(c);
  // The same bulges serve both spaces, because a bulge depends on the arc's angle and not on its
  // size: a bulge of 1 is a half circle at any scale.
  return path_length(model ? *model : *c.path, c.bulges);
}

void echo_total(const DistCommand& c, Session& s) {
  session_echo(s, "Distance = " + format_drawing_length(s, measured_length(c)));
}

/// Echoes the path's total, open or closed, and ends the command.
StepResult finish_path(DistCommand& c, Session& s, bool closed) {
  double total = measured_length(c);
  if (closed) {
    const std::optional<std::vector<geom::Vec2>> model = model_points(c);
    const std::vector<geom::Vec2>& points = model ? *model : *c.path;
    geom::BulgePolyline ring;
    // The ring is rebuilt so that the closing segment counts too. It starts at the last point and
    // takes its bulge from that point's entry, or runs straight if there is none.
    for (std::size_t i = 0; i < points.size(); ++i)
      ring.vertices.push_back({points[i], i < c.bulges.size() ? c.bulges[i] : 0});
    ring.closed = true;
    total = geom::polyline_length(ring);
  }
  session_echo(s, "Distance = " + format_drawing_length(s, total));
  return Step::Done;
}

StepResult dist_length_step(DistCommand& c, Session& s, const CommandInput& in) {
  const std::optional<std::vector<geom::Vec2>> model = model_points(c);
  // The result has two layers: an error leaves length_mode set, so the question is asked again,
  // while an empty value leaves the mode without adding a point.
  auto q = length_option_point(model ? *model : *c.path, c.bulges, in);
  if (!q) return std::unexpected(q.error());
  if (!*q) {
    c.length_mode = false;
    return Step::Continue;
  }
  const std::optional<ViewportSnap>& last = c.snaps.back();
  geom::Vec2 v = **q;
  std::optional<ViewportSnap> snap;
  // With a model path the typed length is in model units, but path holds picked coordinates, so
  // the step is scaled. At scale 0.5 a length of 10 moves the model point by 10 and the path point
  // by 5. Without a model path the new snap stays empty.
  if (model && last) {
    v = c.path->back() + (**q - last->model_point) * last->scale;
    snap = ViewportSnap{**q, last->viewport, last->scale};
  }
  if (!std::isfinite(v.x) || !std::isfinite(v.y))
    return std::unexpected(invalid_params("dist", "the next point is too large"));
  c.length_mode = false;  // a refused length leaves the question asked again
  push_vertex_with_bulge(*c.path, c.bulges, v, 0.0);
  // Pushed even when empty, to keep one snap per point. The reference last points into this vector
  // and must not be used after this call.
  c.snaps.push_back(snap);
  echo_total(c, s);
  return Step::Continue;
}

StepResult dist_arc_option_step(DistCommand& c, Session& s, const CommandInput& in) {
  // Copied, not referenced, along with the path end and the option's tag below: all are taken
  // before arc_option_input runs, since that call can add the arc's end to the path.
  const std::optional<ViewportSnap> last = c.snaps.back();
  const bool model = model_points(c).has_value();
  // Typed lengths are meant in model units when the path is measured there, so they are converted
  // to the units of path first.
  const CommandInput given = model && last ? rescale_length_input(c.arc_input, in, last->scale) : in;
  const geom::Vec2 before = c.path->back();
  const std::optional<geom::Vec2> picked = clicked_point(in);
  const bool arc_point = picked && takes_arc_point(c.arc_input.option->tag);
  auto added = arc_option_input(c.arc_input, s, given, *c.path, c.bulges);
  if (!added) return std::unexpected(added.error());
  // False means that no vertex was added yet, so no snap may be pushed either.
  if (!*added) return Step::Continue;
  // Where the arc ends behind the viewport: from the snap of the point that placed the
  // end, else carried on from the previous end.
  std::optional<ViewportSnap> snap;
  const geom::Vec2 end = c.path->back();
  const std::optional<ViewportSnap>& from = arc_point ? current_viewport_snap(s) : last;
  const geom::Vec2 origin = arc_point ? *picked : before;
  // Dividing by a scale near zero would give a useless model point. The snap then stays empty, and
  // the path is measured from its picked coordinates.
  if (from && std::fabs(from->scale) > 1e-12) {
    // The picked point and the arc's end need not coincide, so the gap between them is carried
    // over to model space. At scale 0.5, an end 3 units from the origin point lies 6 model units
    // from the snapped one.
    const geom::Vec2 m = from->model_point + (end - origin) / from->scale;
    if (std::isfinite(m.x) && std::isfinite(m.y)) snap = ViewportSnap{m, from->viewport, from->scale};
  }
  c.snaps.push_back(snap);
  echo_total(c, s);
  return Step::Continue;
}

// The checks run in the same order as in dist_command_input, so the question shown matches the way
// the next input will be read. Keep the two in step when adding a mode.
Prompt dist_command_prompt(const DistCommand& c, Session& s) {
  if (c.length_mode) return new_prompt("Specify length of line", false, false, true, false, false);
  if (c.path) {
    if (std::optional<Prompt> arc = arc_mode_prompt(c.arc_input, s, *c.path, c.bulges, "")) return *arc;
    Prompt p = new_prompt(c.path->size() < 2 ? "Specify second point" : "Specify next point", true, false, false,
                          false, true);
    p.base_point = c.path->back();
    if (c.path->size() < 2) {
      p.base_point = c.path->front();
      return prompt_with_keywords(p, {"Arc", "Length", "Undo"});
    }
    // "Total" is offered from two points on and is the default, matching Enter, which ends the
    // path in dist_command_input.
    return prompt_with_default(prompt_with_keywords(p, {"Arc", "Length", "Undo", "Total"}), "Total");
  }
  if (c.first) {
    Prompt p = prompt_with_keywords(new_prompt("Specify second point", true, false, false, false, true),
                                    {"Multiple points"});
    p.base_point = c.first;
    return p;
  }
  return new_prompt("Specify first point", true, false, false, false, true);
}

StepResult dist_command_input(DistCommand& c, Session& s, const CommandInput& in) {
  if (std::holds_alternative<CommandInput::Cancel>(in.v)) return Step::Cancel;
  const bool enter = std::holds_alternative<CommandInput::Enter>(in.v);
  // Input is sorted by state before it is sorted by kind, because the same click or Enter means
  // something different in each state.
  if (!c.path && !c.first) {
    if (enter) return Step::Done;
    if (auto p = clicked_point(in)) {
      c.first = *p;
      // The z and the snap describe the latest point in the session, so they are saved now, before
      // the next pick replaces them.
      c.first_z = current_point_z(s);
      c.first_snap = current_viewport_snap(s);
    }
    return Step::Continue;
  }
  if (!c.path) {
    if (enter) return Step::Done;
    if (auto p2 = clicked_point(in)) {
      echo_lines(s, two_point_report(c, s, *p2));
      return Step::Done;
    }
    if (const std::string* k = keyword_of(in); k && *k == "Multiple points") {
      // The point already picked becomes the start of the path, and its snap goes along with it so
      // that the two lists begin at equal length.
      c.path = std::vector{*c.first};
      c.snaps = {c.first_snap};
    }
    return Step::Continue;
  }
  // Pending questions come before the general handling of clicks; otherwise a point meant as an
  // arc's centre or direction would be added as a vertex.
  if (c.length_mode) return dist_length_step(c, s, in);
  if (c.arc_input.option) return dist_arc_option_step(c, s, in);
  if (auto p = clicked_point(in)) {
    // The snap is stored only after the vertex was accepted. Pushing it earlier would leave the
    // lists uneven after a refusal.
    if (auto added = add_boundary_vertex(c.arc_input, *c.path, c.bulges, *p); !added)
      return std::unexpected(added.error());
    c.snaps.push_back(current_viewport_snap(s));
    echo_total(c, s);
    return Step::Continue;
  }
  if (enter) return finish_path(c, s, false);
  const std::string* k = keyword_of(in);
  if (!k) return Step::Continue;
  // The first point cannot be undone, so path, bulges and snaps keep at least one entry.
  if (*k == "Undo" && c.path->size() > 1) {
    c.path->pop_back();
    c.bulges.resize(c.path->size(), 0.0);
    // The new last point no longer starts a segment. With A, B, C and bulges 0.5, 1, 0, undo
    // leaves A, B and 0.5, 0; a leftover 1 would bend the next segment.
    c.bulges.back() = 0;
    c.snaps.pop_back();
    return Step::Continue;
  }
  if (*k == "Total") return finish_path(c, s, false);
  // Closing is accepted only in arc mode, and the closing arc must be in place before finish_path
  // measures the ring.
  if ((*k == "CLose" || *k == "Close") && c.arc_input.arc) {
    if (auto closed = close_with_arc(*c.path, c.bulges); !closed) return std::unexpected(closed.error());
    return finish_path(c, s, true);
  }
  if (*k == "Length") {
    c.length_mode = true;
    return Step::Continue;
  }
  // Whatever is left goes to the arc options, and a word they do not accept is reported without
  // ending the command.
  if (!arc_option_word(c.arc_input, *k, !c.path->empty()))
    echo_refused_input(s, fmt::format("{}: not available yet", *k));
  return Step::Continue;
}

std::vector<doc::EntityKind> dist_command_preview(const DistCommand& c, geom::Vec2 cursor) {
  // A path is previewed with its arc settings. Before that, a plain line at z 0 runs from the
  // first point to the cursor, and nothing is drawn until that point exists.
  if (c.path) return arc_mode_preview(c.arc_input, *c.path, c.bulges, cursor, false);
  if (!c.first) return {};
  return {doc::Line{{c.first->x, c.first->y, 0}, {cursor.x, cursor.y, 0}}};
}

std::string_view DistCommand::name() const { return dist_command_name(); }
Prompt DistCommand::prompt(Session& s) { return dist_command_prompt(*this, s); }
StepResult DistCommand::input(Session& s, const CommandInput& in) { return dist_command_input(*this, s, in); }
std::vector<doc::EntityKind> DistCommand::preview(Session&, geom::Vec2 cursor) {
  return dist_command_preview(*this, cursor);
}

std::string_view id_command_name() { return "ID"; }

Prompt id_command_prompt() { return new_prompt("Specify point", true, false, false, false, false); }

StepResult id_command_input(Session& s, const CommandInput& in) {
  if (std::holds_alternative<CommandInput::Cancel>(in.v)) return Step::Cancel;
  auto p = clicked_point(in);
  // Input other than a point ends the command without a report, so Enter simply leaves it.
  if (!p) return Step::Done;
  const std::optional<double> z = current_point_z(s);
  const geom::Vec3 at{p->x, p->y, z ? *z : elevation_at_point(s, p->x, p->y)};
  // Only z is written here; x and y of the last point stay as they are. id_api, which has no pick
  // behind it, stores the whole point.
  s.last_point.z = at.z;
  session_echo(s, point_report(s, at));
  return Step::Done;
}

class IdCommand final : public InteractiveCommand {
 public:
  std::string_view name() const override { return id_command_name(); }
  Prompt prompt(Session&) override { return id_command_prompt(); }
  StepResult input(Session& s, const CommandInput& in) override { return id_command_input(s, in); }
};

}  // namespace

// Accepts [x, y] or [x, y, z]. A third item that is missing, not a number or not finite is no
// error: z is then the elevation found at x, y. Errors come only from the check of x and y.
std::expected<geom::Vec3, CommandError> point3_arg(const Session& session, std::string_view command, const Json& args,
                                                   std::string_view key) {
  auto xy = require_point_arg(args, key, command);
  if (!xy) return std::unexpected(xy.error());
  if (args.is_object()) {
    auto it = args.find(key);
    if (it != args.end() && it->is_array() && it->size() >= 3 && (*it)[2].is_number()) {
      const double z = (*it)[2].get<double>();
      if (std::isfinite(z)) return geom::Vec3{xy->x, xy->y, z};
    }
  }
  return geom::Vec3{xy->x, xy->y, elevation_at_point(session, xy->x, xy->y)};
}

std::string format_drawing_length(const Session& s, double length) {
  auto [lu, lp] = drawing_length_units(s);
  return format_distance(length, lu, lp);
}

std::string distance_report(const Session& s, const geom::Vec3& p1, const geom::Vec3& p2) {
  const auto [lu, lp] = drawing_length_units(s);
  const std::int64_t au = header_int(s, "AUNITS", 0), ap = header_int(s, "AUPREC", 0);
  const double dx = p2.x - p1.x, dy = p2.y - p1.y, dz = p2.z - p1.z;
  // The length in the XY plane is never negative, so the angle from that plane stays within a
  // quarter turn up or down. From (0,0,0) to (3,4,5) it is 5, which gives 45 degrees and a
  // distance of about 7.07. The two-line text goes into the API message as it is, while DIST
  // splits it with echo_lines.
  const double plan = std::hypot(dx, dy);
  return fmt::format(
      "Distance = {},  Angle in XY Plane = {},  Angle from XY Plane = {}\nDelta X = {},  Delta Y = {},   Delta Z = {}",
      format_distance(std::hypot(plan, dz), lu, lp), format_angle(plane_angle(dy, dx), au, ap),
      format_angle(std::atan2(dz, plan), au, ap), format_distance(dx, lu, lp), format_distance(dy, lu, lp),
      format_distance(dz, lu, lp));
}

std::string point_report(const Session& s, const geom::Vec3& p) {
  return fmt::format("X = {}     Y = {}     Z = {}", format_drawing_length(s, p.x), format_drawing_length(s, p.y),
                     format_drawing_length(s, p.z));
}

double path_length(const std::vector<geom::Vec2>& points, const std::vector<double>& bulges) {
  bool arcs = false;
  for (double b : bulges) arcs = arcs || b != 0;
  // A single nonzero bulge sends the whole path through the polyline measure. A straight path is
  // summed directly, and one with fewer than two points has length 0.
  if (arcs) {
    geom::BulgePolyline p;
    p.vertices = vertices_from_points(points, bulges);
    return geom::polyline_length(p);
  }
  double total = 0;
  for (std::size_t i = 1; i < points.size(); ++i) total += geom::length(points[i] - points[i - 1]);
  return total;
}

// Three outcomes: an error for text that is not a finite distance, an empty value when there is no
// point to give, and otherwise the point that far along the path's end tangent.
std::expected<std::optional<geom::Vec2>, CommandError> length_option_point(const std::vector<geom::Vec2>& points,
                                                                           const std::vector<double>& bulges,
                                                                           const CommandInput& input) {
  const auto* t = std::get_if<CommandInput::Text>(&input.v);
  if (!t) return std::optional<geom::Vec2>();
  const std::optional<double> len = parse_distance(t->text);
  if (!len || !std::isfinite(*len)) return std::unexpected(CommandError::message(std::string(distance_required())));
  if (points.empty()) return std::optional<geom::Vec2>();
  const geom::Vec2 q = points.back() + pline_end_tangent(points, bulges) * *len;
  // A finite length can still overflow once it is added to the last point, so the result is
  // checked again.
  if (!std::isfinite(q.x) || !std::isfinite(q.y)) return std::optional<geom::Vec2>();
  return std::optional(q);
}

CommandPtr make_dist_command() { return std::make_unique<DistCommand>(); }

HandlerResult dist_api(Session& session, const Json& args) {
  auto p1 = point3_arg(session, "dist", args, "p1");
  if (!p1) return std::unexpected(p1.error());
  auto p2 = point3_arg(session, "dist", args, "p2");
  if (!p2) return std::unexpected(p2.error());
  const double dx = p2->x - p1->x, dy = p2->y - p1->y, dz = p2->z - p1->z;
  const double plan = std::hypot(dx, dy);
  // The angle fields are in degrees whatever the drawing's settings, while the message uses the
  // drawing's own units. Two finite coordinates can differ by more than a double holds, and JSON
  // has no infinity, so every number goes through finite_or_null.
  return Json{{"angle", finite_or_null(plane_angle(dy, dx) * kDegreesPerRadian)},
              {"angleFromXY", finite_or_null(std::atan2(dz, plan) * kDegreesPerRadian)},
              {"distance", finite_or_null(std::hypot(plan, dz))},
              {"dx", finite_or_null(dx)},
              {"dy", finite_or_null(dy)},
              {"dz", finite_or_null(dz)},
              {"message", distance_report(session, *p1, *p2)}};
}

HandlerResult id_api(Session& session, const Json& args) {
  auto p = point3_arg(session, "id", args, "at");
  if (!p) return std::unexpected(p.error());
  // Set only after the argument was accepted, so a failed call leaves the last point untouched.
  session.last_point = *p;
  return Json{{"message", point_report(session, *p)}, {"x", finite_or_null(p->x)}, {"y", finite_or_null(p->y)}, {"z", finite_or_null(p->z)}};
}

// Both figures come from the current document's slot: its change counter and the number of undo
// steps it holds. No clock is read.
HandlerResult time_api(Session& session, const Json&) {
  const DocumentSlot* slot = session.current_document();
  if (!slot) return std::unexpected(CommandError::no_active_document());
  return Json{{"message", fmt::format("Drawing revision: {}\nEdits recorded: {}", slot->change_counter,
                                      slot->undo.steps.size())}};
}

// The factory starts the prompting command and the handler answers a call with p1 and p2. The
// handler knows no viewport snaps, so it measures the coordinates as given.
QUODRA_CATALOG_LIST CommandSpec dist_entry() {
  CommandSpec s;
  s.id = "dist";
  s.title = "Distance";
  s.menu_path = {"Tools", "Inquiry", "Distance"};
  s.aliases = {"di"};
  s.argument_text = "{p1, p2}";
  s.factory = &new_command<DistCommand>;
  s.precondition = &require_document;
  s.handler = &dist_api;
  s.transparent = true;
  return s;
}

QUODRA_CATALOG_LIST CommandSpec id_entry() {
  CommandSpec s;
  s.id = "id";
  s.title = "ID Point";
  s.menu_path = {"Tools", "Inquiry", "ID Point"};
  s.argument_text = "{at}";
  s.factory = &new_command<IdCommand>;
  s.precondition = &require_document;
  s.handler = &id_api;
  s.transparent = true;
  return s;
}

// No factory is set, unlike for dist and id: there is nothing to ask the user, so the handler does
// all the work.
QUODRA_CATALOG_LIST CommandSpec time_entry() {
  CommandSpec s;
  s.id = "time";
  s.title = "Time";
  s.menu_path = {"Tools", "Inquiry", "Time"};
  s.precondition = &require_document;
  s.handler = &time_api;
  return s;
}

}  // namespace quodra::engine
