// The centre mark and centre line commands.
#include "engine/cmd/draw/center_mark_command.h"

#include <cmath>

#include <nlohmann/json.hpp>

#include "base/ascii.h"
#include "doc/drawing.h"
#include "doc/entity_edits.h"
#include "doc/header_vars.h"
#include "doc/linetype.h"
#include "engine/args/call_args.h"
#include "engine/cmd/draw/tangent_circle_command.h"
#include "engine/draw/draw_call_helpers.h"
#include "engine/entities/current_space_edits.h"
#include "engine/selection/object_lookup.h"
#include "engine/session/session.h"

namespace quodra::engine {

namespace {

// A drawing without MEASUREMENT counts as not metric.
bool metric(const doc::Drawing& d) {
  const doc::HeaderValue* m = doc::header_var(d.header, "MEASUREMENT");
  return m && doc::header_value_as_int(*m) == 1;
}

// The line with that handle in the current drawing; its lookup failure is passed on.
std::expected<doc::Line, CommandError> line_of_entity(const Session& s, doc::Handle h) {
  auto e = require_current_entity(s, h);
  if (!e) return std::unexpected(e.error());
  const auto* l = e->kind.get_if<doc::Line>();
  if (!l) return std::unexpected(CommandError::message("Select a line."));
  return *l;
}

// The object's kind is settled before anything is added, so a wrong object leaves the drawing
// unchanged. An arc is treated as its full circle: its sweep does not shorten the cross.
std::expected<std::vector<doc::Handle>, CommandError> center_mark_of(Session& s, doc::Handle h) {
  auto e = require_current_entity(s, h);
  if (!e) return std::unexpected(e.error());
  geom::Vec2 c;
  double r = 0;
  if (const auto* ci = e->kind.get_if<doc::Circle>()) {
    c = {ci->center.x, ci->center.y};
    r = ci->radius;
  } else if (const auto* a = e->kind.get_if<doc::Arc>()) {
    c = {a->center.x, a->center.y};
    r = a->radius;
  } else {
    return std::unexpected(CommandError::message("Select a circle or arc."));
  }
  // Half the length of each line, measured from the centre. Radius 2 with extension 0.12 gives
  // 2.12, so about (1,1) the horizontal line runs from (-1.12,1) to (3.12,1).
  double g = center_extension(s) + r;
  std::vector<doc::Handle> out;
  // Horizontal first, then vertical; the returned handles keep this order.
  for (auto [p, q] : {std::pair{c - geom::Vec2{g, 0}, c + geom::Vec2{g, 0}}, {c - geom::Vec2{0, g}, c + geom::Vec2{0, g}}}) {
    auto line = add_center_line(s, p, q);
    if (!line) return std::unexpected(line.error());
    out.push_back(*line);
  }
  return out;
}

// Joins the midpoint of the two start points to the midpoint of the two end points, then lengthens
// the result by the extension at both ends. The lines need not be parallel or equally long.
std::expected<doc::Handle, CommandError> center_line_between(Session& s, doc::Handle h1, doc::Handle h2) {
  auto l1 = line_of_entity(s, h1);
  if (!l1) return std::unexpected(l1.error());
  auto l2 = line_of_entity(s, h2);
  if (!l2) return std::unexpected(l2.error());
  const geom::Vec2 a1{l1->a.x, l1->a.y}, b1{l1->b.x, l1->b.y};
  geom::Vec2 a2{l2->a.x, l2->a.y}, b2{l2->b.x, l2->b.y};
  // Lines drawn in opposite directions would pair start with far end. For (0,0)-(10,0) and
  // (10,4)-(0,4) the dot product is -100, so the second is turned round; the midpoints become
  // (0,2) and (10,2) instead of both falling on (5,2).
  if (geom::dot(b1 - a1, b2 - a2) < 0) std::swap(a2, b2);
  geom::Vec2 st = geom::point_midpoint(a1, a2), en = geom::point_midpoint(b1, b2);
  geom::Vec2 u = geom::unit_or_zero(en - st);
  // A zero vector means the midpoints coincide, as they do for two lines of zero length at this
  // point, and leaves no direction to extend along.
  if (u.x == 0 && u.y == 0) return std::unexpected(CommandError::message("The lines do not define a center line."));
  double x = center_extension(s);
  return add_center_line(s, st - u * x, en + u * x);
}

// A missing key and a value that is no handle both give none, so the caller reports either as a
// required key.
std::optional<doc::Handle> json_handle_key(const Json& args, const char* key) {
  if (!args.is_object()) return std::nullopt;
  auto it = args.find(key);
  return it == args.end() ? std::nullopt : json_value_as_handle(*it);
}

}  // namespace

// Every case yields a number, even with no drawing open, so callers have no failure to handle.
double center_extension(const Session& session) {
  const DocumentSlot* slot = session.current_document();
  if (!slot || !slot->drawing) return 0.12;
  const doc::Drawing& d = *slot->drawing;
  // A point value is ruled out before the conversion to a real. Text that reads as a number is
  // accepted, and anything else falls through to the MEASUREMENT default.
  if (const doc::HeaderValue* v = doc::header_var(d.header, "CENTEREXE"); v && !std::holds_alternative<geom::Vec3>(*v))
    if (std::optional<double> x = doc::header_value_as_real(*v); x && std::isfinite(*x)) return *x;
  return metric(d) ? 3.5 : 0.12;
}

std::expected<doc::Handle, CommandError> add_center_line(Session& session, geom::Vec2 p, geom::Vec2 q) {
  DocumentSlot* slot = session.current_document();
  if (!slot || !slot->drawing) return std::unexpected(CommandError::no_active_document());
  bool has_center = false;
  // The name is compared without regard to case, so a drawing that already has "Center" does not
  // get a second entry.
  for (const doc::Linetype& lt : slot->drawing->linetypes)
    if (base::ascii_iequal(lt.name, "center")) has_center = true;
  if (!has_center)
    for (doc::Linetype& lt : doc::standard_linetypes_for(*slot->drawing))
      if (lt.name == "CENTER") doc::drawing_make_mut(slot->drawing).linetypes.push_back(std::move(lt));
  // The linetype is in the table before the line exists; the line is then added and moved onto it
  // by a separate edit of its handle.
  auto h = add_entity_to_current_space(session, doc::Line{{p.x, p.y, 0.0}, {q.x, q.y, 0.0}});
  if (!h) return std::unexpected(h.error());
  auto e = doc::edit_entity(doc::drawing_make_mut(session.current_document()->drawing), *h,
                            doc::set_entity_linetype_center());
  if (!e) return std::unexpected(command_error_from_display(e.error()));
  return *h;
}

// Marks follow the order of the handles given, two lines each, so two circles return four handles.
// The first object that cannot be marked ends the call with its error.
HandlerResult centermark_api(Session& session, const Json& args) {
  auto handles = args_handles(session, args);
  if (!handles) return std::unexpected(handles.error());
  if (handles->empty()) return std::unexpected(invalid_params("centermark", "`handle` or `handles` is required"));
  std::vector<doc::Handle> made;
  for (doc::Handle h : *handles) {
    auto lines = center_mark_of(session, h);
    if (!lines) return std::unexpected(lines.error());
    made.insert(made.end(), lines->begin(), lines->end());
  }
  return created_handles_json(made);
}

// `h1` is checked first, so a call lacking both keys names `h1`.
HandlerResult centerline_api(Session& session, const Json& args) {
  auto h1 = json_handle_key(args, "h1");
  if (!h1) return std::unexpected(invalid_params("centerline", "`h1` is required"));
  auto h2 = json_handle_key(args, "h2");
  if (!h2) return std::unexpected(invalid_params("centerline", "`h2` is required"));
  auto h = center_line_between(session, *h1, *h2);
  if (!h) return std::unexpected(h.error());
  return created_handle_json(*h);
}

// Objects selected beforehand are not used as input; the objects must be picked during the run.
StepResult CenterMarkCommand::start(Session& session) { return start_clearing_selection(session); }

// The text follows the state that `input` leaves behind: `first_line_` is set only in centre line
// mode, once a first pick has been accepted.
Prompt CenterMarkCommand::prompt(Session&) {
  const char* text = mark_mode_ ? "Select circle or arc to add center mark"
                     : first_line_ ? "Select second line"
                                   : "Select first line";
  return new_prompt(text, true, false, false, false, true);
}

// Mark mode keeps taking objects until Enter or Cancel, while centre line mode ends by itself
// after the second line. A refused pick returns before any state changes, so the same question
// stands and a first line already chosen is kept.
StepResult CenterMarkCommand::input(Session& session, const CommandInput& in) {
  if (std::holds_alternative<CommandInput::Cancel>(in.v)) return Step::Cancel;
  if (std::holds_alternative<CommandInput::Enter>(in.v)) return Step::Done;
  // Other kinds of input are ignored and the prompt is repeated.
  if (!std::holds_alternative<CommandInput::Point>(in.v) && !std::holds_alternative<CommandInput::Pick>(in.v))
    return Step::Continue;
  // A typed point works like a pick: the object found at that place is used.
  std::optional<doc::Handle> h = object_under_input(session, in);
  if (!h) return step_error("*Invalid selection*");
  if (mark_mode_) {
    auto lines = center_mark_of(session, *h);
    if (!lines) return std::unexpected(lines.error());
    return Step::Continue;
  }
  if (!first_line_) {
    // Looked up only to refuse an object that is no line at once. The handle is what is kept, and
    // `center_line_between` reads the line again at the second pick.
    auto l = line_of_entity(session, *h);
    if (!l) return std::unexpected(l.error());
    first_line_ = *h;
    return Step::Continue;
  }
  auto line = center_line_between(session, *first_line_, *h);
  if (!line) return std::unexpected(line.error());
  return Step::Done;
}

}  // namespace quodra::engine
