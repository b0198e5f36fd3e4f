// PEDIT at the command line: one polyline with its option menu and vertex editing, or
// a set of lines, arcs and polylines in Multiple mode.
#include "engine/cmd/pedit/pedit_command.h"

#include <algorithm>
#include <cmath>

#include <fmt/format.h>
#include <nlohmann/json.hpp>

#include "doc/drawing.h"
#include "doc/drawing_lookup.h"
#include "engine/args/arg_helpers.h"
#include "engine/cmd/pedit/pedit_edit.h"
#include "engine/cmd/pedit/pedit_internal.h"
#include "engine/cmd/pedit/pedit_support.h"
#include "engine/curves/piece_gathering.h"
#include "engine/entities/current_space_edits.h"
#include "engine/forms/color_json.h"
#include "engine/pick/picking.h"
#include "engine/selection/object_lookup.h"
#include "engine/session/operations.h"
#include "engine/session/session.h"
#include "engine/session/session_picks.h"
#include "engine/units/typed_angle.h"
#include "engine/units/unit_parse.h"

namespace quodra::engine {

namespace {

using geom::Vec2;
using S = PeditState;

// Runs PEDIT as a state machine: prompt() and input() both switch on r_.state, and the handler for
// a state does its work and sets the state that follows. Most edits to a single polyline go
// through pedit_single_apply with a JSON argument object; conversions, saved vertices and Undo go
// through write(). Break and Join push their own undo entry first and drop it when they fail. The
// saved vertices feed Decurve, so width changes, vertex edits and joins have to update or discard
// them. Multiple mode keeps a set of handles and snapshots of the drawing instead.
CommandError invalid_keyword() { return command_failed("Invalid option keyword."); }
CommandError bad_width() { return command_failed("Requires a non-negative width."); }

// A keyword or a typed text as a lower-case word; none for other inputs.
std::optional<std::string> input_word(const CommandInput& in) {
  // Only ASCII capitals are folded, so the result does not depend on the locale; other bytes pass
  // through unchanged. Spaces are kept, which is why "Ltype gen" becomes "ltype gen" and matches
  // the menu entry with its space.
  std::string w;
  if (const auto* k = std::get_if<CommandInput::Keyword>(&in.v)) w = k->text;
  else if (const auto* t = std::get_if<CommandInput::Text>(&in.v)) w = t->text;
  else return std::nullopt;
  for (char& c : w)
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  return w;
}

// The menu word for a whole word or its letter; none when it is not on the menu.
std::optional<std::string_view> menu_word(std::string_view w, std::initializer_list<std::pair<std::string_view, char>> menu) {
  // The first match wins, so a letter must be unique within its menu. The view returned is the
  // menu's own string literal, not the input, and so stays valid after the typed word is gone. For
  // example, "w" and "width" both give "width", while "wi" gives none.
  for (const auto& [word, letter] : menu)
    if (w == word || (w.size() == 1 && w[0] == letter)) return word;
  return std::nullopt;
}

// Single and Multiple mode share this table; multi_options turns down "edit vertex" itself. The
// handlers compare against these exact words, so renaming one here means changing its comparisons
// too.
const std::initializer_list<std::pair<std::string_view, char>> kOptions = {
    {"close", 'c'}, {"open", 'o'},    {"join", 'j'},      {"width", 'w'},   {"edit vertex", 'e'}, {"fit", 'f'},
    {"spline", 's'}, {"decurve", 'd'}, {"ltype gen", 'l'}, {"reverse", 'r'}, {"undo", 'u'}};
// Exit answers to x rather than its first letter, in line with the capital in the "eXit" shown by
// the prompt.
const std::initializer_list<std::pair<std::string_view, char>> kVertexOptions = {
    {"next", 'n'}, {"previous", 'p'}, {"break", 'b'},   {"insert", 'i'}, {"move", 'm'},
    {"regen", 'r'}, {"straighten", 's'}, {"tangent", 't'}, {"width", 'w'}, {"exit", 'x'}};
const std::initializer_list<std::pair<std::string_view, char>> kMarkOptions = {
    {"next", 'n'}, {"previous", 'p'}, {"go", 'g'}, {"exit", 'x'}};

// A typed width: a number that is at least 0.
std::expected<double, CommandError> typed_width(const std::string& text) {
  const std::optional<double> w = parse_distance(text);
  // Written as a negated comparison so that NaN, for which every ordering test is false, is
  // refused along with negative numbers. Zero is accepted.
  if (!w || !(*w >= 0)) return std::unexpected(bad_width());
  return *w;
}

// JSON has no infinity or NaN, so such a value becomes null in the arguments. typed_width stops
// NaN but not positive infinity, which passes its test of at least 0.
Json finite_or_null(double v) { return std::isfinite(v) ? Json(v) : Json(); }
Json point_json(Vec2 p) { return std::move(point2_to_json(p).get()); }

Prompt values_prompt(std::string_view text) { return new_prompt(text, false, true, true, false, true); }
Prompt keywords_prompt(std::string_view text, const std::vector<std::string>& keywords) {
  return prompt_with_keywords(new_prompt(text, false, false, false, false, true), keywords);
}

// Holds the whole conversation in one PeditRecord, which the pedit_single_ and pedit_multi_
// helpers receive by reference and may change, including its undo stacks. After calling one of
// them, read r_ again instead of relying on earlier copies of its fields.
class PeditCommand final : public InteractiveCommand {
 public:
  std::string_view name() const override { return "PEDIT"; }

  // Uses what is already selected where it can. Two or more objects go to Multiple mode when
  // pickfirst is on; exactly one is taken as the target whatever pickfirst says. A single object
  // of another kind leaves the state untouched, so the command begins with its initial prompt and
  // no target.
  StepResult start(Session& session) override {
    const DocumentSlot* slot = session.current_document();
    const std::vector<doc::Handle> current = slot ? slot->selection : std::vector<doc::Handle>{};
    if (current.size() >= 2 && session.settings.pickfirst) return pedit_multi_start(r_, session);
    if (current.size() == 1) {
      auto e = require_current_entity(session, current.front());
      if (!e) return std::unexpected(e.error());
      if (e->kind.is<doc::Line>() || e->kind.is<doc::Arc>()) {
        take_target(current.front());
        r_.state = S::ConfirmConvert;
      } else if (const auto* pl = e->kind.get_if<doc::LwPolyline>()) {
        take_target(current.front());
        // The vertices are copied before any edit, because Decurve later puts this copy back.
        r_.saved_vertices = pl->vertices;
        r_.state = S::Options;
      }
    }
    return Step::Continue;
  }

  Prompt prompt(Session& session) override {
    switch (r_.state) {
      case S::SelectPolyline:
        return prompt_with_keywords(new_prompt("Select polyline or", true, false, false, false, true), {"Multiple"});
      case S::ConfirmConvert:
        return prompt_with_default(
            keywords_prompt("Object selected is not a polyline. Do you want to turn it into one?", {"Yes", "No"}), "Y");
      case S::Options: {
        // The polyline is looked up afresh for each prompt, so the first option follows the latest
        // Close, Open or Undo. Only the label changes: the menu accepts both words at any time.
        const std::optional<doc::LwPolyline> pl = pedit_target_polyline(r_.has_target, r_.target, session);
        return keywords_prompt("Enter an option", {pl && pl->closed ? "Open" : "Close", "Join", "Width", "Edit vertex",
                                                   "Fit", "Spline", "Decurve", "Ltype gen", "Reverse", "Undo"});
      }
      case S::PolylineWidth:
      case S::MultiWidth: return values_prompt("Specify new width for all segments");
      case S::JoinSelect: return object_selection_prompt(r_.join_selection);
      case S::MultiSelect: return object_selection_prompt(r_.multi_selection);
      case S::VertexOptions:
        return prompt_with_default(keywords_prompt("Enter a vertex editing option",
                                                   {"Next", "Previous", "Break", "Insert", "Move", "Regen",
                                                    "Straighten", "Tangent", "Width", "eXit"}),
                                   "N");
      case S::MoveVertex: return new_prompt("Specify new location for marked vertex", true, false, false, false, true);
      case S::InsertVertex: return new_prompt("Specify location for new vertex", true, false, false, false, true);
      case S::StartWidth: return values_prompt("Specify starting width for next segment");
      case S::EndWidth:
        // Enter takes the starting width itself, not this text, so the four decimals are for
        // display only: a start of 0.33333 shows as 0.3333 but is applied as 0.33333.
        return prompt_with_default(values_prompt("Specify ending width for next segment"),
                                   fmt::format("{:.4f}", r_.start_width));
      case S::MarkOptions:
        return prompt_with_default(keywords_prompt("Enter an option", {"Next", "Previous", "Go", "eXit"}), "N");
      case S::TangentDirection: {
        Prompt p = new_prompt("Specify direction of vertex tangent", true, true, true, false, true);
        // The base point is the marked vertex, the same point from which tangent_direction
        // measures a picked direction.
        if (std::optional<Vec2> v = marked_vertex(session)) p.base_point = *v;
        return p;
      }
      case S::MultiConvert:
        return prompt_with_default(keywords_prompt("Convert Lines and Arcs to polylines", {"Yes", "No"}), "Y");
      case S::MultiOptions:
        return keywords_prompt("Enter an option", {"Close", "Open", "Join", "Width", "Fit", "Spline", "Decurve",
                                                   "Ltype gen", "Reverse", "Undo"});
      // The default shown has to agree with multi_fuzz, which starts from 0 and keeps it when no
      // text is typed.
      case S::MultiFuzz: return prompt_with_default(values_prompt("Enter fuzz distance"), "0.0000");
    }
    return new_prompt("", false, false, false, false, true);
  }

  StepResult input(Session& session, const CommandInput& in) override {
    switch (r_.state) {
      case S::SelectPolyline: return select_polyline(session, in);
      case S::ConfirmConvert: return confirm_convert(session, in);
      case S::Options: return options(session, in);
      case S::PolylineWidth: return polyline_width(session, in);
      case S::JoinSelect: return join_select(session, in);
      case S::VertexOptions: return vertex_options(session, in);
      case S::MoveVertex:
      // Move and Insert share one handler, which reads r_.state to tell them apart, so the state
      // must not change before it runs.
      case S::InsertVertex: return place_vertex(session, in);
      case S::StartWidth: return start_width(in);
      case S::EndWidth: return end_width(session, in);
      case S::MarkOptions: return mark_options(session, in);
      case S::TangentDirection: return tangent_direction(session, in);
      case S::MultiSelect: return multi_select(session, in);
      case S::MultiConvert: return multi_convert(session, in);
      case S::MultiOptions: return multi_options(session, in);
      case S::MultiWidth: return multi_width(session, in);
      case S::MultiFuzz: return multi_fuzz(session, in);
    }
    return Step::Continue;
  }

  std::vector<doc::EntityKind> preview(Session& session, Vec2 cursor) override {
    std::vector<doc::EntityKind> out;
    // This range test depends on the order of the enumerators in PeditState: the vertex editing
    // states must lie together between VertexOptions and TangentDirection. A state added between
    // them gets the cross as well.
    if (r_.state < S::VertexOptions || r_.state > S::TangentDirection) return out;
    const std::optional<doc::LwPolyline> pl = pedit_target_polyline(r_.has_target, r_.target, session);
    // The index can point past the end once the polyline has lost vertices, for instance through
    // an undo, so it is checked on every redraw.
    if (!pl || r_.vertex_index >= pl->vertices.size()) return out;
    // The cross keeps its size on screen: 8 pixels from the vertex each way.
    const DocumentSlot* slot = session.current_document();
    const double view_height = slot ? current_view(*slot).height : 10.0;
    // Drawing units per pixel, times 8. A view 100 units high on a canvas of 800 pixels gives 100
    // / 800 * 8 = 1 unit. The lower limit of 1 keeps a canvas with no height yet from dividing by
    // zero.
    const double h = view_height / std::max(session.canvas_height, 1.0) * 8;
    auto line = [](Vec2 a, Vec2 b) { return doc::EntityKind{doc::Line{{a.x, a.y, 0}, {b.x, b.y, 0}}}; };
    auto cross = [&](Vec2 v) {
      out.push_back(line({v.x - h, v.y - h}, {v.x + h, v.y + h}));
      out.push_back(line({v.x - h, v.y + h}, {v.x + h, v.y - h}));
    };
    const Vec2 v = pl->vertices[r_.vertex_index].p;
    cross(v);
    // In these three states the next point is measured from or placed near the marked vertex, so a
    // line from it follows the cursor.
    if (r_.state == S::MoveVertex || r_.state == S::InsertVertex || r_.state == S::TangentDirection)
      out.push_back(line(v, cursor));
    // Break and Straighten work between two marks, so the second gets its own cross. Both crosses
    // coincide at first, because second_mark starts at the current vertex.
    if (r_.state == S::MarkOptions && r_.second_mark < pl->vertices.size()) cross(pl->vertices[r_.second_mark].p);
    return out;
  }

 private:
  void take_target(doc::Handle h) {
    r_.has_target = true;
    r_.target = h;
  }

  std::optional<Vec2> marked_vertex(const Session& session) const {
    const std::optional<doc::LwPolyline> pl = pedit_target_polyline(r_.has_target, r_.target, session);
    if (!pl || r_.vertex_index >= pl->vertices.size()) return std::nullopt;
    return pl->vertices[r_.vertex_index].p;
  }

  // The word of a menu that walks a mark, Enter meaning Next; none: the input is ignored.
  static std::expected<std::optional<std::string_view>, CommandError> walk_menu_word(
      const CommandInput& in, std::initializer_list<std::pair<std::string_view, char>> menu) {
    // There are three outcomes: an error for a word not on the menu, an empty optional for input
    // that is no word, such as a picked point, and the menu word itself. Callers must test the
    // first two in that order before using the word.
    const std::optional<std::string> w = std::holds_alternative<CommandInput::Enter>(in.v) ? "n" : input_word(in);
    if (!w) return std::nullopt;
    const std::optional<std::string_view> word = menu_word(*w, menu);
    if (!word) return std::unexpected(invalid_keyword());
    return word;
  }

  // Next and Previous move a mark round the vertices, wrapping at either end for open
  // and closed polylines alike; false for other words.
  bool walk_mark(const Session& session, std::uint64_t& mark, std::string_view word) const {
    if (word != "next" && word != "previous") return false;
    const std::optional<doc::LwPolyline> pl = pedit_target_polyline(r_.has_target, r_.target, session);
    // A missing or empty polyline counts as one vertex, which avoids a remainder by zero and sets
    // the mark to 0.
    const std::uint64_t n = pl && !pl->vertices.empty() ? pl->vertices.size() : 1;
    // Adding n before subtracting 1 keeps the unsigned value from going below zero. With 4
    // vertices, Previous from 0 gives (0 + 4 - 1) % 4 = 3, and Next from 3 gives 4 % 4 = 0.
    mark = word == "next" ? (mark + 1) % n : (mark + n - 1) % n;
    return true;
  }

  StepResult select_polyline(Session& session, const CommandInput& in) {
    if (const auto* p = std::get_if<CommandInput::Point>(&in.v)) {
      const std::optional<doc::Handle> h = pick_object_at_point(session, p->x, p->y);
      if (!h) return std::unexpected(pedit_invalid_selection_error());
      auto e = require_current_entity(session, *h);
      if (!e) return std::unexpected(e.error());
      // The target is taken before its kind is known, so the branch that rejects the object has to
      // clear has_target again.
      take_target(*h);
      if (e->kind.is<doc::Line>() || e->kind.is<doc::Arc>()) {
        r_.state = S::ConfirmConvert;
      } else if (const auto* pl = e->kind.get_if<doc::LwPolyline>()) {
        r_.saved_vertices = pl->vertices;
        r_.state = S::Options;
      } else {
        r_.has_target = false;
        return std::unexpected(command_failed("Object selected is not a polyline."));
      }
      // Reached only for an accepted object, so a refused pick leaves the selection as it was.
      set_selection(session, {*h});
      return Step::Continue;
    }
    if (std::holds_alternative<CommandInput::Enter>(in.v)) return Step::Cancel;
    if (std::holds_alternative<CommandInput::Keyword>(in.v)) {
      // The input is known to hold a keyword here, for which input_word always returns a word, so
      // the dereference below needs no test.
      const std::optional<std::string> w = input_word(in);
      if (*w == "multiple" || *w == "m") return pedit_multi_start(r_, session);
      return std::unexpected(invalid_keyword());
    }
    return Step::Continue;
  }

  StepResult confirm_convert(Session& session, const CommandInput& in) {
    auto yes = parse_yes_no_answer(in);
    if (!yes) return std::unexpected(yes.error());
    // Answering No ends the whole command and leaves the object as it is, instead of asking for
    // another one.
    if (!*yes) return Step::Done;
    if (!r_.has_target) return std::unexpected(pedit_no_object_error());
    auto e = require_current_entity(session, r_.target);
    if (!e) return std::unexpected(e.error());
    std::optional<doc::LwPolyline> pl = entity_as_polyline(e->kind);
    if (!pl) return std::unexpected(pedit_cannot_convert_error());
    // The polyline replaces the line or arc under the same handle, so r_.target stays valid. A
    // copy is passed because the vertices are needed again just below, and they are saved only
    // once the write has succeeded.
    if (auto w = write(session, r_.target, *pl); !w) return std::unexpected(w.error());
    r_.saved_vertices = pl->vertices;
    r_.state = S::Options;
    return Step::Continue;
  }

  // Writes that do not go through the structured editing (a conversion, Decurve's
  // saved vertices, Undo) refuse a locked object as it does.
  std::expected<void, CommandError> write(Session& session, doc::Handle h, doc::EntityKind g) {
    // The document is tested first because both the lock check and the geometry change work on the
    // active drawing. The geometry is taken by value so that callers can move in a stored state.
    if (!session.current_document() || !session.current_document()->drawing)
      return std::unexpected(CommandError::no_active_document());
    if (entity_is_locked(session, h)) return std::unexpected(command_failed("The object is on a locked layer."));
    return active_doc_set_entity_geometry(session, h, std::move(g));
  }

  // Drops the success value and keeps the command in its current state, so the same menu is
  // offered again. Handlers that need to move on set the state themselves.
  static StepResult done_or(Outcome r) {
    if (!r) return std::unexpected(r.error());
    return Step::Continue;
  }

  // Enter ends the command from either main menu.
  static StepResult finish(Session& session) {
    set_selection(session, {});
    return Step::Done;
  }

  StepResult options(Session& session, const CommandInput& in) {
    if (std::holds_alternative<CommandInput::Enter>(in.v)) return finish(session);
    const std::optional<std::string> w = input_word(in);
    if (!w) return Step::Continue;
    const std::optional<std::string_view> word = menu_word(*w, kOptions);
    if (!word) return std::unexpected(invalid_keyword());
    const std::string_view o = *word;
    if (o == "close" || o == "open" || o == "spline" || o == "reverse")
      return done_or(pedit_single_apply(r_, session, o, Json::object()));
    if (o == "ltype gen") return done_or(pedit_single_apply(r_, session, "ltypegen", Json::object()));
    if (o == "fit")
      return done_or(pedit_single_apply(r_, session, "fit", Json{{"tangents", pedit_fit_tangents_json(r_, session)}}));
    if (o == "decurve") return decurve(session);
    if (o == "join") {
      // A new selection is started each time, so objects picked for an earlier Join are not
      // carried over.
      r_.join_selection = ObjectSelection{};
      r_.state = S::JoinSelect;
    } else if (o == "width") {
      r_.state = S::PolylineWidth;
    } else if (o == "edit vertex") {
      r_.vertex_index = 0;
      r_.state = S::VertexOptions;
    } else if (o == "undo") {
      // This must run before the pop below, because break_at_marks files its new entities under
      // the depth of the undo stack. After the pop, the depth would no longer match that of the
      // step being undone.
      if (auto u = pedit_undo_added_entities(r_, session); !u) return std::unexpected(u.error());
      if (r_.undo_stack.empty()) return Step::Continue;
      doc::EntityKind before = std::move(r_.undo_stack.back());
      // The entry is moved out before the pop, as popping destroys the element that back() refers
      // to.
      r_.undo_stack.pop_back();
      if (r_.has_target)
        if (auto wr = write(session, r_.target, std::move(before)); !wr) return std::unexpected(wr.error());
    }
    return Step::Continue;
  }

  // Decurve gives back the vertices the polyline had when it was chosen, straight, so
  // that Fit then Decurve undoes the fit even where the original had arcs.
  StepResult decurve(Session& session) {
    if (!r_.has_target) return std::unexpected(no_polyline_error());
    // The entry is pushed before the geometry changes, so that Undo brings back the curve as it
    // was before Decurve.
    pedit_single_push_undo(r_, session);
    std::optional<doc::LwPolyline> pl = pedit_target_polyline(r_.has_target, r_.target, session);
    if (r_.saved_vertices && pl) {
      pl->vertices = *r_.saved_vertices;
      // Bulges are cleared in the polyline being written and not in the saved copy. Widths stored
      // in the saved vertices come back with them.
      for (geom::PolyVertex& v : pl->vertices) v.bulge = 0;
      if (auto w = write(session, r_.target, std::move(*pl)); !w) {
        r_.undo_stack.pop_back();
        return std::unexpected(w.error());
      }
      return Step::Continue;
    }
    // Without saved vertices, for example after a Join, the structured edit does the work. The
    // entry pushed above is dropped first, because pedit_single_apply is called here as for the
    // other options, with no push by the caller; keeping it would leave an extra step on the
    // stack.
    if (!r_.undo_stack.empty()) r_.undo_stack.pop_back();
    return done_or(pedit_single_apply(r_, session, "decurve", Json::object()));
  }

  StepResult polyline_width(Session& session, const CommandInput& in) {
    const auto* t = std::get_if<CommandInput::Text>(&in.v);
    // Anything but typed text, Enter included, goes back to the menu with no change. A wrong
    // number returns an error and leaves the state alone, so the same prompt still applies.
    if (!t) {
      r_.state = S::Options;
      return Step::Continue;
    }
    auto w = typed_width(t->text);
    if (!w) return std::unexpected(w.error());
    if (auto r = pedit_single_apply(r_, session, "width", Json{{"width", finite_or_null(*w)}}); !r)
      return std::unexpected(r.error());
    // The saved vertices lose their own widths, or a later Decurve would bring back widths from
    // before this change.
    if (r_.saved_vertices)
      for (geom::PolyVertex& v : *r_.saved_vertices) v.start_width = v.end_width = 0;
    r_.state = S::Options;
    return Step::Continue;
  }

  StepResult join_select(Session& session, const CommandInput& in) {
    SelectionStep step = select_objects_step(r_.join_selection, session, in);
    if (std::holds_alternative<SelectionStep::Pending>(step.v)) return Step::Continue;
    if (std::holds_alternative<SelectionStep::Nothing>(step.v)) {
      r_.state = S::Options;
      return Step::Continue;
    }
    if (!r_.has_target) return std::unexpected(no_polyline_error());
    // The depth is noted so that a failed join can cut the stack back to exactly this length,
    // whether or not the call below added an entry.
    const std::size_t depth = r_.undo_stack.size();
    pedit_single_push_undo(r_, session);
    // The fuzz is 0 here; a distance for closing gaps can be given only in Multiple mode.
    auto n = pedit_join(session, r_.target, std::get<SelectionStep::Done>(step.v).handles, 0);
    if (!n) {
      r_.undo_stack.resize(depth);
      r_.join_selection = ObjectSelection{};
      return std::unexpected(n.error());
    }
    session_echo_string(session, fmt::format("{} segments added to polyline", *n));
    // Once segments have been added, the saved vertices describe just a part of the polyline, and
    // Decurve would cut the joined pieces off again. Clearing them sends Decurve to the structured
    // edit. When nothing was joined they still fit and are kept.
    if (*n > 0) r_.saved_vertices.reset();
    set_selection(session, {r_.target});
    r_.state = S::Options;
    return Step::Continue;
  }

  // Vertex editing.

  StepResult vertex_options(Session& session, const CommandInput& in) {
    // The outer value is an error or a result, the inner one tells whether there was a word at
    // all; hence the two tests and the double dereference.
    auto word = walk_menu_word(in, kVertexOptions);
    if (!word) return std::unexpected(word.error());
    if (!*word) return Step::Continue;
    const std::string_view o = **word;
    if (walk_mark(session, r_.vertex_index, o)) return Step::Continue;
    if (o == "break" || o == "straighten") {
      r_.breaking = o == "break";
      // The second mark starts on the first, and Next or Previous in the following menu moves it
      // alone, leaving vertex_index as the fixed end.
      r_.second_mark = r_.vertex_index;
      r_.state = S::MarkOptions;
    } else if (o == "move") r_.state = S::MoveVertex;
    else if (o == "insert") r_.state = S::InsertVertex;
    else if (o == "width") r_.state = S::StartWidth;
    else if (o == "tangent") r_.state = S::TangentDirection;
    else if (o == "exit") r_.state = S::Options;
    return Step::Continue;
  }

  StepResult place_vertex(Session& session, const CommandInput& in) {
    const auto* p = std::get_if<CommandInput::Point>(&in.v);
    if (!p) {
      r_.state = S::VertexOptions;
      return Step::Continue;
    }
    const bool insert = r_.state == S::InsertVertex;
    const Json args{{"action", insert ? "insert" : "move"}, {"index", r_.vertex_index}, {"to", point_json({p->x, p->y})}};
    if (auto r = pedit_single_apply(r_, session, "vertex", args); !r) return std::unexpected(r.error());
    // The mark moves on by one only after the insertion has succeeded; a refused edit leaves both
    // the mark and the state as they were.
    if (insert) ++r_.vertex_index;
    keep_vertex_edits(session);
    r_.state = S::VertexOptions;
    return Step::Continue;
  }

  StepResult start_width(const CommandInput& in) {
    const auto* t = std::get_if<CommandInput::Text>(&in.v);
    if (!t) {
      r_.state = S::VertexOptions;
      return Step::Continue;
    }
    auto w = typed_width(t->text);
    if (!w) return std::unexpected(w.error());
    // The starting width is only remembered here. Nothing is written until the ending width is
    // known, so both reach the polyline in one edit.
    r_.start_width = *w;
    r_.state = S::EndWidth;
    return Step::Continue;
  }

  StepResult end_width(Session& session, const CommandInput& in) {
    // Input other than text, such as Enter, keeps this value and gives the segment an even width.
    double w = r_.start_width;
    if (const auto* t = std::get_if<CommandInput::Text>(&in.v)) {
      auto typed = typed_width(t->text);
      if (!typed) return std::unexpected(typed.error());
      w = *typed;
    }
    const Json args{{"action", "width"},
                    {"index", r_.vertex_index},
                    {"startWidth", finite_or_null(r_.start_width)},
                    {"endWidth", finite_or_null(w)}};
    if (auto r = pedit_single_apply(r_, session, "vertex", args); !r) return std::unexpected(r.error());
    keep_vertex_edits(session);
    r_.state = S::VertexOptions;
    return Step::Continue;
  }

  StepResult mark_options(Session& session, const CommandInput& in) {
    auto word = walk_menu_word(in, kMarkOptions);
    if (!word) return std::unexpected(word.error());
    if (!*word) return Step::Continue;
    if (walk_mark(session, r_.second_mark, **word)) return Step::Continue;
    // Next and Previous were handled above and Exit is tested here, so Go is the one word left for
    // the two branches below.
    if (**word == "exit") r_.state = S::VertexOptions;
    else if (r_.breaking) return break_at_marks(session);
    else return straighten_at_marks(session);
    return Step::Continue;
  }

  StepResult break_at_marks(Session& session) {
    const std::optional<doc::LwPolyline> pl = pedit_target_polyline(r_.has_target, r_.target, session);
    if (!pl) return std::unexpected(no_polyline_error());
    // Break does not go through pedit_single_apply, so it pushes its undo entry itself, and before
    // the call, while the polyline is still whole.
    pedit_single_push_undo(r_, session);
    auto made = break_polyline_at_vertices(session, r_.target, *pl, r_.vertex_index, r_.second_mark);
    if (!made) {
      if (!r_.undo_stack.empty()) r_.undo_stack.pop_back();
      return std::unexpected(made.error());
    }
    // The first handle is left out and the others are recorded as added, under the depth that
    // includes the entry just pushed. Breaking with an empty stack therefore files them under
    // depth 1. The list must hold at least one handle for begin() + 1 to be valid.
    r_.added_entities.push_back({r_.undo_stack.size(), {made->begin() + 1, made->end()}});
    pull_back_mark(session);
    return Step::Continue;
  }

  StepResult straighten_at_marks(Session& session) {
    const Json args{{"action", "straighten"}, {"index", r_.vertex_index}, {"index2", r_.second_mark}};
    if (auto r = pedit_single_apply(r_, session, "vertex", args); !r) return std::unexpected(r.error());
    pull_back_mark(session);
    return Step::Continue;
  }

  // Decurve gives back the vertices kept from before a fit; edits made to them at the
  // vertex level since are part of what it gives back, not lost.
  void keep_vertex_edits(const Session& session) {
    // Nothing is saved after a Join, and it has to stay that way: storing vertices here would take
    // Decurve off the structured route.
    if (!r_.saved_vertices) return;
    if (std::optional<doc::LwPolyline> pl = pedit_target_polyline(r_.has_target, r_.target, session))
      r_.saved_vertices = pl->vertices;
  }

  // After the polyline lost vertices the mark goes to the lower mark, within the list.
  void pull_back_mark(Session& session) {
    keep_vertex_edits(session);
    const std::optional<doc::LwPolyline> pl = pedit_target_polyline(r_.has_target, r_.target, session);
    const std::uint64_t m = pl ? pl->vertices.size() : 0;
    // With marks 5 and 3 and 10 vertices left, the result is min(9, 3) = 3; with only 2 left it is
    // min(1, 3) = 1. An empty or missing polyline gives 0, and the test on m keeps the unsigned m
    // - 1 from wrapping round.
    r_.vertex_index = std::min(m > 0 ? m - 1 : 0, std::min(r_.vertex_index, r_.second_mark));
    r_.state = S::VertexOptions;
  }

  StepResult tangent_direction(Session& session, const CommandInput& in) {
    const std::optional<Vec2> v = marked_vertex(session);
    if (!v) return std::unexpected(command_failed("No vertex."));
    Vec2 d;
    if (std::holds_alternative<CommandInput::Enter>(in.v)) {
      r_.state = S::VertexOptions;
      return Step::Continue;
    }
    if (const auto* t = std::get_if<CommandInput::Text>(&in.v)) {
      const AngleSettings settings = current_angle_settings(session);
      const std::optional<double> a = parse_angle_text(settings, t->text);
      if (!a) return std::unexpected(command_failed("Requires a point or an angle."));
      // The parsed angle is used in radians, counterclockwise from the x axis, and gives a vector
      // of length 1: a quarter turn becomes (0, 1) up to rounding.
      d = {std::cos(*a), std::sin(*a)};
    } else if (const auto* p = std::get_if<CommandInput::Point>(&in.v)) {
      // The direction runs from the vertex to the picked point. From (1, 1) to (4, 5) it is (3,
      // 4), with length 5, and is stored as (0.6, 0.8).
      d = Vec2{p->x, p->y} - *v;
    } else {
      return Step::Continue;
    }
    const double len = geom::length(d);
    if (!(len > 1e-12)) return std::unexpected(command_failed("Specify a point away from the vertex."));
    // Tangents are kept by the position of their vertex, not by its index, so inserting or
    // removing other vertices does not shift them. An earlier tangent at the same place is removed
    // first, which leaves one for each position.
    std::erase_if(r_.tangents, [&](const VertexTangent& t) { return geom::length(t.point - *v) <= 1e-9; });
    r_.tangents.push_back({*v, len > 1e-9 ? d / len : Vec2{0, 0}});
    r_.state = S::VertexOptions;
    return Step::Continue;
  }

  // Multiple mode.

  StepResult multi_select(Session& session, const CommandInput& in) {
    SelectionStep step = select_objects_step(r_.multi_selection, session, in);
    if (std::holds_alternative<SelectionStep::Pending>(step.v)) return Step::Continue;
    if (std::holds_alternative<SelectionStep::Nothing>(step.v)) return Step::Done;
    return pedit_multi_accept_selection(r_, session, std::get<SelectionStep::Done>(step.v).handles);
  }

  StepResult multi_convert(Session& session, const CommandInput& in) {
    auto yes = parse_yes_no_answer(in);
    if (!yes) return std::unexpected(yes.error());
    std::vector<doc::Handle> members = std::move(r_.edit_set);
    // A moved-from vector has no guaranteed content, so it is cleared to make the set definitely
    // empty while the members are sorted.
    r_.edit_set.clear();
    std::vector<doc::Handle> kept;
    for (doc::Handle h : members) {
      auto e = require_current_entity(session, h);
      if (!e) return std::unexpected(e.error());
      if (e->kind.is<doc::LwPolyline>()) {
        kept.push_back(h);
        continue;
      }
      // Polylines were kept above whatever the answer. No drops the other members from the set
      // without changing them; with one polyline, one line and one arc, No leaves 1 member and Yes
      // leaves 3.
      if (!*yes) continue;
      if (std::optional<doc::LwPolyline> pl = entity_as_polyline(e->kind)) {
        if (auto w = write(session, h, std::move(*pl)); !w) return std::unexpected(w.error());
        kept.push_back(h);
      }
    }
    if (kept.empty()) {
      return finish_refused(session, "No polylines to edit.");
    }
    // The set is copied here because the next line moves the list into the selection.
    r_.edit_set = kept;
    set_selection(session, std::move(kept));
    r_.state = S::MultiOptions;
    return Step::Continue;
  }

  StepResult multi_options(Session& session, const CommandInput& in) {
    if (std::holds_alternative<CommandInput::Enter>(in.v)) return finish(session);
    const std::optional<std::string> w = input_word(in);
    if (!w) return Step::Continue;
    const std::optional<std::string_view> word = menu_word(*w, kOptions);
    if (!word || *word == "edit vertex") return std::unexpected(invalid_keyword());
    const std::string_view o = *word;
    if (o == "close" || o == "open" || o == "reverse") return done_or(pedit_multi_apply(r_, session, o, Json::object()));
    if (o == "fit" || o == "spline") return done_or(pedit_multi_fit(r_, session, o));
    if (o == "decurve") return done_or(pedit_multi_decurve(r_, session));
    if (o == "ltype gen") {
      bool on = false;
      if (!r_.edit_set.empty())
        if (auto e = require_current_entity(session, r_.edit_set.front())) {
          const auto* pl = e->kind.get_if<doc::LwPolyline>();
          // One value is worked out from the first member and sent to all, so a mixed set ends up
          // the same throughout instead of each polyline flipping by itself. If the first has the
          // setting on, it goes off everywhere.
          on = !(pl && pl->plinegen);
        }
      return done_or(pedit_multi_apply(r_, session, "ltypegen", Json{{"on", on}}));
    }
    if (o == "width") r_.state = S::MultiWidth;
    else if (o == "join") r_.state = S::MultiFuzz;
    else if (o == "undo") return multi_undo(session);
    return Step::Continue;
  }

  StepResult multi_undo(Session& session) {
    if (r_.multi_undo_stack.empty()) {
      session_echo(session, "Nothing to undo.");
      return Step::Continue;
    }
    MultiSnapshot snap = std::move(r_.multi_undo_stack.back());
    r_.multi_undo_stack.pop_back();
    DocumentSlot* slot = session.current_document();
    if (!slot || !slot->drawing) return std::unexpected(CommandError::no_active_document());
    // The whole drawing is put back, since a join in Multiple mode also removes objects, which the
    // geometry of one polyline could not restore. The set and the saved vertices come from the
    // same snapshot, so their handles match that drawing.
    slot->drawing = std::move(snap.drawing);
    r_.edit_set = std::move(snap.edit_set);
    r_.saved_vertex_map = std::move(snap.saved_vertex_map);
    set_selection(session, r_.edit_set);
    return Step::Continue;
  }

  StepResult multi_width(Session& session, const CommandInput& in) {
    const auto* t = std::get_if<CommandInput::Text>(&in.v);
    if (!t) {
      r_.state = S::MultiOptions;
      return Step::Continue;
    }
    auto w = typed_width(t->text);
    if (!w) return std::unexpected(w.error());
    if (auto r = pedit_multi_apply(r_, session, "width", Json{{"width", finite_or_null(*w)}}); !r)
      return std::unexpected(r.error());
    // As for a single polyline, widths in the saved vertices are cleared so that Decurve does not
    // bring the old ones back.
    for (auto& [h, vertices] : r_.saved_vertex_map)
      for (geom::PolyVertex& v : vertices) v.start_width = v.end_width = 0;
    r_.state = S::MultiOptions;
    return Step::Continue;
  }

  StepResult multi_fuzz(Session& session, const CommandInput& in) {
    double fuzz = 0;
    if (const auto* t = std::get_if<CommandInput::Text>(&in.v)) {
      const std::optional<double> d = parse_distance(t->text);
      // Unlike a width, the distance must also be finite, so infinity is refused here.
      if (!d || !std::isfinite(*d) || !(*d >= 0)) return std::unexpected(command_failed("Requires a non-negative distance."));
      fuzz = *d;
    }
    // One snapshot is taken before the first join, so a single Undo takes back the whole pass.
    if (auto r = pedit_multi_push_undo(r_, session); !r) return std::unexpected(r.error());
    const DocumentSlot* slot = session.current_document();
    // The lambda captures slot by reference and so sees the new pointer when slot is fetched again
    // after a join.
    auto exists = [&](doc::Handle h) { return doc::entity_by_handle(*slot->drawing, h) != nullptr; };
    std::deque<doc::Handle> candidates;
    for (doc::Handle h : r_.edit_set)
      if (exists(h)) candidates.push_back(h);
    const std::size_t count = candidates.size();
    std::vector<doc::Handle> kept;
    while (!candidates.empty()) {
      const doc::Handle h = candidates.front();
      candidates.pop_front();
      auto e = require_current_entity(session, h);
      if (!e) return std::unexpected(e.error());
      // Closed polylines, and members that are not polylines, do not start a join and are kept as
      // they are.
      if (const auto* pl = e->kind.get_if<doc::LwPolyline>(); pl && !pl->closed) {
        // Only members still waiting are offered. Those already in kept had their turn while h was
        // still waiting, so an open one among them has been tried against h.
        auto n = pedit_join(session, h, {candidates.begin(), candidates.end()}, fuzz);
        if (!n) return std::unexpected(n.error());
        if (*n > 0) {
          r_.saved_vertex_map.erase(h.value);
          slot = session.current_document();
          // Members absorbed by the join no longer exist in the drawing and have to leave the
          // queue, or the lookup at the top of the loop would fail on them.
          std::erase_if(candidates, [&](doc::Handle c) { return !exists(c); });
        }
      }
      kept.push_back(h);
    }
    // Each absorbed member is missing from kept, so the difference counts them. With a, b, c and
    // d, where a takes in b and d, kept is a and c, and 4 - 2 = 2 is reported.
    session_echo_string(session, fmt::format("{} segments added to polyline", count - kept.size()));
    r_.edit_set = kept;
    set_selection(session, std::move(kept));
    r_.state = S::MultiOptions;
    return Step::Continue;
  }

  // Lives as long as the command object, so targets, tangents and undo entries do not carry over
  // from one run of PEDIT to the next.
  PeditRecord r_;
};

}  // namespace

// Needs nothing from the session: a new command starts from an empty record, and start() reads the
// selection later.
std::expected<CommandPtr, CommandError> pedit_command_factory(Session&) {
  return CommandPtr(std::make_unique<PeditCommand>());
}

}  // namespace quodra::engine
