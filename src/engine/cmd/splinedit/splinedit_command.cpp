// The typed SPLINEDIT command: its menu steps, edit points, walking keywords, the Join
// step and the Undo that puts back both the spline and what a join absorbed.
#include "engine/cmd/splinedit/splinedit_command.h"

#include <cmath>
#include <optional>
#include <string>
#include <vector>

#include <fmt/format.h>
#include <nlohmann/json.hpp>

#include "doc/drawing_lookup.h"
#include "doc/entity_store.h"
#include "engine/cmd/splinedit/splinedit_call.h"
#include "engine/cmd/splinedit/splinedit_internal.h"
#include "engine/cmd/splinedit/splinedit_ops.h"
#include "engine/entities/current_space_edits.h"
#include "engine/forms/color_json.h"
#include "engine/grips/transform_entities.h"
#include "engine/pick/picking.h"
#include "engine/selection/object_selection.h"
#include "engine/session/operations.h"
#include "engine/session/session.h"
#include "engine/session/session_picks.h"
#include "engine/units/unit_parse.h"

namespace quodra::engine {

namespace {

using geom::Spline;
using geom::Vec2;

// Changes ASCII letters only; the bytes of other UTF-8 characters pass through as they are.
std::string lower(std::string_view s) {
  std::string out(s);
  for (char& c : out)
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  return out;
}

Json point_json(Vec2 p) { return std::move(point2_to_json(p).get()); }

// The step numbers of the menus and prompts.
enum MenuStep : std::uint8_t {
  kMain = 0,
  kPrecision,
  kFitMenu,
  kFitAddPick,
  kFitAddPoint,
  kFitDelete,
  kKink,
  kFitMove,
  kStartTangent,
  kEndTangent,
  kTolerance,
  kVertexMenu,
  kVertexDelete,
  kVertexMove,
  kWeight,
  kVertexAdd,
  kElevate,
  kJoin,
  // Entered from the steps that walk the edit points; saved_step_ holds the one to go back to.
  kSelectPoint,
};

// Works as a state machine: step_ names the open question, prompt builds it from the spline's
// present state, and input acts on the answer and moves step_. The spline is held by handle and
// looked up again for each question and answer, so changes made in between are seen. Edits go
// through run, which saves the earlier geometry on undo_stack_; Join calls splinedit_join itself
// and also records what was absorbed.
class SplineditCommand final : public InteractiveCommand {
 public:
  std::string_view name() const override { return "SPLINEDIT"; }

  Prompt prompt(Session& session) override {
    std::optional<Spline> s = current(session);
    // Covers both a command that has no spline yet and one whose spline has gone; in the second
    // case the next input clears the handle.
    if (!s) return new_prompt("Select spline", true, false, false, false, true);
    auto menu = [](std::string_view text, std::vector<std::string> words) {
      return prompt_with_default(prompt_with_keywords(new_prompt(text, false, false, false, false, true), words), "eXit");
    };
    auto point_prompt = [&](std::string_view text, std::optional<Vec2> base = std::nullopt) {
      Prompt p = new_prompt(text, true, false, false, false, true);
      p.base_point = base;
      return p;
    };
    auto value_prompt = [](std::string_view text, std::optional<std::string> fallback) {
      Prompt p = new_prompt(text, false, true, true, false, true);
      if (fallback) p.default_keyword = std::move(fallback);
      return p;
    };
    // The word offered is the opposite of the present state, so a closed spline offers Open.
    const std::string open_close = s->closed ? "Open" : "Close";
    const std::vector<Vec2> points = edit_points(*s);
    // An index past the end gives no base point instead of a read beyond the list, which an edit
    // may have made shorter since the index was set.
    auto at_index = [&]() -> std::optional<Vec2> {
      return point_index_ < points.size() ? std::optional<Vec2>(points[point_index_]) : std::nullopt;
    };
    auto walk = [&](Prompt p) {
      // The default must match input, which reads Enter on these steps as Next.
      return prompt_with_default(prompt_with_keywords(std::move(p), {"Next", "Previous", "Select point", "eXit"}), "N");
    };
    switch (step_) {
      case kMain: {
        std::vector<std::string> words{open_close, "Join"};
        // Offered only when there are fit points; main_menu tests again, because the word can be
        // typed without being offered.
        if (!s->fit.empty()) words.push_back("Fit data");
        for (const char* w : {"Edit vertex", "convert to Polyline", "Reverse", "Undo", "eXit"}) words.emplace_back(w);
        return menu("Enter an option", words);
      }
      case kPrecision: return value_prompt("Specify a precision", "10");
      case kFitMenu:
        // The capital in each word is its short form. Tolerance answers to L because Tangents
        // already has T, and fit_menu must test for the same letters.
        return menu("Enter a fit data option",
                    {"Add", open_close, "Delete", "Kink", "Move", "Purge", "Tangents", "toLerance", "eXit"});
      case kFitAddPick: return point_prompt("Specify existing fit point <exit>");
      case kFitAddPoint:
        return prompt_with_keywords(point_prompt("Specify new fit point <exit>", at_index()), {"After", "Before"});
      case kFitDelete: return point_prompt("Specify existing fit point <exit>");
      case kKink: return point_prompt("Specify new point on spline <exit>");
      case kFitMove:
      case kVertexMove: return walk(point_prompt("Specify new location", at_index()));
      case kStartTangent:
      case kEndTangent: {
        std::optional<Vec2> from;
        // The base point is the end that the tangent belongs to: the first fit point for the
        // start, the last one for the end.
        if (!s->fit.empty()) from = step_ == kStartTangent ? s->fit.front() : s->fit.back();
        Prompt p = point_prompt(step_ == kStartTangent ? "Specify start tangent" : "Specify end tangent", from);
        return prompt_with_keywords(std::move(p), {"System default"});
      }
      case kTolerance: return value_prompt("Enter fit tolerance", fmt::format("{:.4f}", s->fit_opts.tolerance));
      case kVertexMenu:
        return menu("Enter a vertex editing option", {"Add", "Delete", "Elevate order", "Move", "Weight", "eXit"});
      case kVertexDelete: return point_prompt("Specify control point <exit>");
      case kWeight: {
        // A control point with no stored weight counts as 1, so a spline with an empty weight list
        // shows 1.0000.
        const double w = point_index_ < s->weights.size() ? s->weights[point_index_] : 1.0;
        return walk(value_prompt(fmt::format("Enter new weight (current = {:.4f})", w), std::nullopt));
      }
      case kVertexAdd: return point_prompt("Specify a point on the spline <exit>");
      // The order is the degree plus one, so a cubic spline shows 4.
      case kElevate: return value_prompt("Enter new order", std::to_string(s->degree + 1));
      case kJoin: {
        Prompt p = object_selection_prompt(selection_);
        p.text = "Select objects to join to the spline";
        return p;
      }
      // The step to return to tells which points are meant: fit points for a fit move, control
      // points for a vertex move or a weight.
      case kSelectPoint: return point_prompt(saved_step_ == kFitMove ? "Specify fit point" : "Specify control point");
      default: break;
    }
    return new_prompt("Select spline", true, false, false, false, true);
  }

  // Until a spline is chosen, all input goes to choose. After that each answer is handled against
  // a fresh copy of the spline, and an error returned before step_ is changed leaves the same
  // question open.
  StepResult input(Session& session, const CommandInput& in) override {
    if (!spline_) return choose(session, in);
    std::optional<Spline> s = current(session);
    if (!s) {
      // Nothing is left to edit: the next pick chooses a spline again.
      spline_.reset();
      step_ = kMain;
      return std::unexpected(command_failed("The spline was erased."));
    }
    const bool enter = std::holds_alternative<CommandInput::Enter>(in.v);
    const auto* pt = std::get_if<CommandInput::Point>(&in.v);
    // Only x and y are kept, since the edits work on two-dimensional points.
    const std::optional<Vec2> point = pt ? std::optional<Vec2>(Vec2{pt->x, pt->y}) : std::nullopt;
    const std::string w = word(in);
    switch (step_) {
      case kMain: return main_menu(session, *s, enter, w);
      case kPrecision: {
        // Used when the answer carries no text, and must agree with the default that the prompt
        // shows.
        std::size_t precision = 10;
        if (const auto* t = typed(in)) {
          std::optional<double> v = parse_distance(*t);
          if (!v || !std::isfinite(*v) || *v < 0 || *v > 99)
            return std::unexpected(command_failed("Requires an integer between 0 and 99."));
          // Fractions are rounded to the nearest whole number, so 7.6 becomes 8.
          precision = static_cast<std::size_t>(std::lround(*v));
        }
        if (auto r = run(session, {{"option", "polyline"}, {"precision", precision}}); !r) return std::unexpected(r.error());
        // Unlike the other edits this one ends the command: current accepts only a spline, so
        // later steps could find nothing to work on once the object is of another kind.
        set_selection(session, {});
        return Step::Done;
      }
      case kFitMenu: return fit_menu(session, *s, enter, w);
      case kFitAddPick:
        if (enter) return go(kFitMenu);
        if (point) {
          std::optional<std::size_t> i = nearest_point_index(s->fit, *point);
          if (!i) return std::unexpected(command_failed("The spline has no fit data."));
          point_index_ = *i;
          // A newly picked start goes back to adding after it, so a Before given for an earlier
          // start does not carry over.
          before_ = false;
          step_ = kFitAddPoint;
        }
        return Step::Continue;
      case kFitAddPoint:
        if (enter) return go(kFitAddPick);
        // After and Before only choose the side for the next point; the step and the index stay as
        // they are.
        if (w == "a" || w == "after") before_ = false;
        if (w == "b" || w == "before") before_ = true;
        if (point) {
          Json args{{"option", "fitadd"}, {"index", point_index_}, {"to", point_json(*point)}, {"before", before_}};
          if (auto r = run(session, args); !r) return std::unexpected(r.error());
          // Further points chain after the one just added.
          if (std::optional<Spline> now = current(session))
            if (std::optional<std::size_t> i = nearest_point_index(now->fit, *point)) point_index_ = *i;
          // Before holds for one point. The next one in the chain goes after the point just placed
          // unless the word is given again.
          before_ = false;
        }
        return Step::Continue;
      case kFitDelete:
        if (enter) return go(kFitMenu);
        if (point) {
          std::optional<std::size_t> i = nearest_point_index(s->fit, *point);
          if (!i) return std::unexpected(command_failed("The spline has no fit data."));
          // edit leaves step_ alone, so more fit points can be deleted until Enter goes back to
          // the menu.
          return edit(session, {{"option", "fitdelete"}, {"index", *i}});
        }
        return Step::Continue;
      case kKink:
        if (enter) return go(kFitMenu);
        if (point) return edit(session, {{"option", "kink"}, {"at", point_json(*point)}});
        return Step::Continue;
      case kFitMove:
      case kVertexMove:
        if (point) {
          const char* option = step_ == kFitMove ? "fitmove" : "vertexmove";
          return edit(session, {{"option", option}, {"index", point_index_}, {"to", point_json(*point)}});
        }
        // Input that is not a point walks along the points, with Enter taken as Next.
        return walk(*s, enter ? "n" : w);
      case kStartTangent:
      case kEndTangent: return tangent(session, *s, enter, w, point);
      case kTolerance: {
        const auto* t = typed(in);
        // Enter goes back without an edit, so the shown tolerance, rounded to four decimals, is
        // not applied.
        if (!t) return go(kFitMenu);
        std::optional<double> v = parse_distance(*t);
        if (!v || !std::isfinite(*v) || *v < 0) return std::unexpected(command_failed("Requires a non-negative fit tolerance."));
        if (auto r = run(session, {{"option", "tolerance"}, {"tolerance", *v}}); !r) return std::unexpected(r.error());
        return go(kFitMenu);
      }
      case kVertexMenu: return vertex_menu(enter, w);
      case kVertexDelete:
        if (enter) return go(kVertexMenu);
        if (point) {
          // In this step edit_points returns control points, so the index counts in that list and
          // not in the fit points.
          const std::vector<Vec2> cps = edit_points(*s);
          std::optional<std::size_t> i = nearest_point_index(cps, *point);
          if (!i) return std::unexpected(command_failed("The spline has no control points."));
          return edit(session, {{"option", "vertexdelete"}, {"index", *i}});
        }
        return Step::Continue;
      case kWeight: {
        if (enter) return walk(*s, "n");
        // Only typed text is read as a weight, and a keyword such as Next goes on to walk. The
        // helper typed would not do here, because it returns the text of keywords too.
        if (std::holds_alternative<CommandInput::Text>(in.v)) {
          std::optional<double> v = parse_distance(std::get<CommandInput::Text>(in.v).text);
          if (!v || !std::isfinite(*v) || !(*v > 0)) return std::unexpected(command_failed("Requires a positive weight."));
          return edit(session, {{"option", "weight"}, {"index", point_index_}, {"weight", *v}});
        }
        return walk(*s, w);
      }
      case kVertexAdd:
        if (enter) return go(kVertexMenu);
        if (point) return edit(session, {{"option", "vertexadd"}, {"at", point_json(*point)}});
        return Step::Continue;
      case kElevate: {
        const auto* t = typed(in);
        if (!t) return go(kVertexMenu);
        std::optional<double> v = parse_distance(*t);
        // The negated range test refuses NaN as well, and the floor test refuses fractions: 4
        // passes, 4.5 does not. The upper bound also keeps the cast to an integer well defined.
        if (!v || !(*v >= 1 && *v <= 1000) || std::floor(*v) != *v) return std::unexpected(command_failed("Requires a whole number."));
        if (auto r = run(session, {{"option", "elevate"}, {"order", static_cast<std::uint64_t>(*v)}}); !r)
          return std::unexpected(r.error());
        return go(kVertexMenu);
      }
      case kJoin: return join_step(session, in);
      case kSelectPoint:
        if (point) {
          step_ = saved_step_;
          // An empty list gives index 0, which is why prompt and preview compare the index with
          // the list's size before using it.
          point_index_ = nearest_point_index(edit_points(*s), *point).value_or(0);
          return Step::Continue;
        }
        // Enter returns to the walking step with the current point unchanged.
        if (enter) step_ = saved_step_;
        return Step::Continue;
      default: break;
    }
    return Step::Continue;
  }

  // Marks the current edit point with a cross. Steps that place a point also get a line from it to
  // the cursor; a weight moves nothing, so it has the cross alone.
  std::vector<doc::EntityKind> preview(Session& session, Vec2 cursor) override {
    if (step_ != kFitAddPoint && step_ != kFitMove && step_ != kVertexMove && step_ != kWeight) return {};
    std::optional<Spline> s = current(session);
    if (!s) return {};
    const std::vector<Vec2> points = edit_points(*s);
    if (point_index_ >= points.size()) return {};
    const Vec2 p = points[point_index_];
    const DocumentSlot* slot = session.current_document();
    // Half the width of the cross in drawing units, scaled so that it keeps its size on the canvas
    // at any zoom. Example: a view 500 high on a canvas 1000 high gives 8 * 500 / 1000 = 4. The
    // lower limit of 1 prevents a division by zero when the canvas has no height.
    const double size = slot ? 8 * current_view(*slot).height / std::max(session.canvas_height, 1.0) : 10.0;
    std::vector<doc::EntityKind> out{doc::Line{{p.x - size, p.y - size, 0}, {p.x + size, p.y + size, 0}},
                                     doc::Line{{p.x - size, p.y + size, 0}, {p.x + size, p.y - size, 0}}};
    if (step_ != kWeight) out.push_back(doc::Line{{p.x, p.y, 0}, {cursor.x, cursor.y, 0}});
    return out;
  }

 private:
  // Ties absorbed objects to a place in undo_stack_. Example: after two edits a join adds the
  // third entry and stores depth 3. One more edit makes the stack 4 long, so the first undo takes
  // back that edit alone, and the second, at length 3, also brings the objects back.
  struct JoinRecord {
    std::size_t depth = 0;  // the undo stack's length right after the join's own entry
    std::vector<AbsorbedEntity> joined;
  };

  // The lower-cased keyword or typed text; empty for any other input.
  static std::string word(const CommandInput& in) {
    if (const auto* k = std::get_if<CommandInput::Keyword>(&in.v)) return lower(k->text);
    if (const auto* t = std::get_if<CommandInput::Text>(&in.v)) return lower(t->text);
    return {};
  }
  // Takes typed text and keywords alike and gives null for other input, Enter included. The
  // pointer leads into the input object, so it must not be kept beyond it.
  static const std::string* typed(const CommandInput& in) {
    if (const auto* t = std::get_if<CommandInput::Text>(&in.v)) return &t->text;
    if (const auto* k = std::get_if<CommandInput::Keyword>(&in.v)) return &k->text;
    return nullptr;
  }
  // Compares exactly, so both sides must already be in lower case; word sees to that for the
  // input.
  static bool is(std::string_view w, std::string_view letter, std::string_view whole) { return w == letter || w == whole; }

  StepResult go(std::uint8_t step) {
    step_ = step;
    return Step::Continue;
  }

  // Gives none when there is no drawing, when the object has gone or when it is no longer a
  // spline. The result is a copy: it stays valid across an edit but goes on showing the state
  // before it.
  std::optional<Spline> current(Session& session) const {
    if (!spline_) return std::nullopt;
    const DocumentSlot* slot = session.current_document();
    if (!slot || !slot->drawing) return std::nullopt;
    const doc::SharedEntity* e = stored_entity_in_spaces(*slot->drawing, *spline_);
    if (!e || !*e) return std::nullopt;
    const doc::Spline* s = (*e)->kind.get_if<doc::Spline>();
    return s ? std::optional<Spline>(*s) : std::nullopt;
  }

  // Fit points in the fit-point steps, else the logical control points.
  std::vector<Vec2> edit_points(const Spline& s) const {
    // While a point is being selected the list must be that of the step that asked; otherwise
    // selecting a point for a fit move would search the control points.
    const std::uint8_t step = step_ == kSelectPoint ? saved_step_ : step_;
    if (step == kFitAddPick || step == kFitAddPoint || step == kFitDelete || step == kFitMove) return s.fit;
    // The range is built from iterators, so the count must not exceed the length of the control
    // list.
    return {s.control.begin(), s.control.begin() + static_cast<std::ptrdiff_t>(distinct_control_count(s))};
  }

  // Accepts a point, which is turned into an object by picking there, or a ready pick. spline_ is
  // set only once the object is known to be a spline, so after a refusal the command still asks
  // for one.
  StepResult choose(Session& session, const CommandInput& in) {
    if (std::holds_alternative<CommandInput::Enter>(in.v)) return Step::Done;
    std::optional<doc::Handle> h;
    if (const auto* p = std::get_if<CommandInput::Point>(&in.v)) {
      h = pick_object_at_point(session, p->x, p->y);
      if (!h) return std::unexpected(command_failed("*Invalid selection*"));
    } else if (const auto* pick = std::get_if<CommandInput::Pick>(&in.v)) {
      h = pick->pick.handle;
    } else {
      return Step::Continue;
    }
    const DocumentSlot* slot = session.current_document();
    const doc::SharedEntity* e = slot && slot->drawing ? stored_entity_in_spaces(*slot->drawing, *h) : nullptr;
    if (!e || !*e) return std::unexpected(command_failed("*Invalid selection*"));
    if (!(*e)->kind.is<doc::Spline>()) return std::unexpected(command_failed("Object selected is not a spline."));
    spline_ = *h;
    step_ = kMain;
    // Leaving through the main menu and converting to a polyline both clear this selection again.
    set_selection(session, {*h});
    return Step::Continue;
  }

  // One edit through the structured call; the geometry before it goes on the undo stack.
  std::expected<void, CommandError> run(Session& session, Json args) {
    if (!spline_) return std::unexpected(command_failed("No spline."));
    const DocumentSlot* slot = session.current_document();
    const doc::SharedEntity* e = slot && slot->drawing ? stored_entity_in_spaces(*slot->drawing, *spline_) : nullptr;
    if (!e || !*e) return std::unexpected(command_failed("The spline was erased."));
    // Copied before the call, which replaces the stored geometry, but pushed only after it
    // succeeds. A refused edit therefore leaves no entry that would make Undo appear to do
    // nothing.
    doc::EntityKind before = (*e)->kind;
    // Naming the handle keeps the call on this spline; without it the current selection would be
    // used.
    args["handle"] = doc::handle_hex(*spline_);
    if (auto r = splinedit_api(session, args); !r) return std::unexpected(r.error());
    undo_stack_.push_back(std::move(before));
    return {};
  }

  // For edits after which the same question is asked again. Steps that move on after an edit call
  // run and then go.
  StepResult edit(Session& session, Json args) {
    if (auto r = run(session, std::move(args)); !r) return std::unexpected(r.error());
    return Step::Continue;
  }

  StepResult main_menu(Session& session, const Spline& s, bool enter, const std::string& w) {
    if (enter || is(w, "x", "exit")) {
      set_selection(session, {});
      return Step::Done;
    }
    // Close and Open are both taken whichever one the menu offered, and the structured call
    // answers a word that does not fit the spline's state.
    if (is(w, "c", "close")) return edit(session, {{"option", "close"}});
    if (is(w, "o", "open")) return edit(session, {{"option", "open"}});
    if (is(w, "r", "reverse")) return edit(session, {{"option", "reverse"}});
    if (is(w, "j", "join")) {
      // Refused before any objects are asked for; splinedit_join makes the same test for its other
      // caller.
      if (s.closed) {
        return std::unexpected(CommandError::message("Cannot join to a closed spline."));
      }
      // Starts empty, so objects gathered for an earlier join are not joined again.
      selection_ = ObjectSelection{};
      return go(kJoin);
    }
    if (is(w, "f", "fit data")) {
      if (!s.fit.empty()) return go(kFitMenu);
      return std::unexpected(CommandError::message("The spline has no fit data."));
    }
    if (is(w, "e", "edit vertex")) {
      point_index_ = 0;
      return go(kVertexMenu);
    }
    if (is(w, "p", "convert to polyline")) return go(kPrecision);
    if (is(w, "u", "undo")) return undo(session);
    // Input without a word, such as a point, is ignored instead of being reported as a wrong
    // keyword.
    if (w.empty()) return Step::Continue;
    return std::unexpected(command_failed("Invalid option keyword."));
  }

  StepResult fit_menu(Session& session, const Spline& s, bool enter, const std::string& w) {
    if (enter || is(w, "x", "exit")) return go(kMain);
    if (is(w, "a", "add")) return go(kFitAddPick);
    if (is(w, "c", "close")) return edit(session, {{"option", "close"}});
    if (is(w, "o", "open")) return edit(session, {{"option", "open"}});
    if (is(w, "d", "delete")) return go(kFitDelete);
    if (is(w, "k", "kink")) return go(kKink);
    if (is(w, "l", "tolerance")) return go(kTolerance);
    if (is(w, "m", "move")) {
      point_index_ = 0;
      return go(kFitMove);
    }
    if (is(w, "p", "purge")) {
      // The menu's other options work on the fit data that a purge removes, so success leads back
      // to the main menu, while a failure stays here.
      if (auto r = run(session, {{"option", "purge"}}); !r) return std::unexpected(r.error());
      return go(kMain);
    }
    if (is(w, "t", "tangents")) {
      if (!s.closed) return go(kStartTangent);
      return std::unexpected(CommandError::message("A closed spline has no end tangents."));
    }
    if (w.empty()) return Step::Continue;
    return std::unexpected(command_failed("Invalid option keyword."));
  }

  // Makes no edit itself and only chooses the next step, so it needs neither the session nor the
  // spline.
  StepResult vertex_menu(bool enter, const std::string& w) {
    if (enter || is(w, "x", "exit")) return go(kMain);
    if (is(w, "a", "add")) return go(kVertexAdd);
    if (is(w, "d", "delete")) return go(kVertexDelete);
    if (is(w, "e", "elevate order")) return go(kElevate);
    if (is(w, "m", "move") || is(w, "w", "weight")) {
      point_index_ = 0;
      // The test above lets through only words that begin with m or w, so the first letter exists
      // and is enough to tell them apart.
      return go(w[0] == 'm' ? kVertexMove : kWeight);
    }
    if (w.empty()) return Step::Continue;
    return std::unexpected(command_failed("Invalid option keyword."));
  }

  // Next, Previous, Select point and eXit of the steps that walk the edit points.
  StepResult walk(const Spline& s, const std::string& w) {
    // At least 1, so the remainders below never divide by zero on an empty list. Example with 4
    // points: Next from 3 gives 0, and Previous from 0 gives (0 + 4 - 1) % 4 = 3. Adding n before
    // subtracting keeps the unsigned index from wrapping.
    const std::size_t n = std::max<std::size_t>(edit_points(s).size(), 1);
    if (is(w, "n", "next")) point_index_ = (point_index_ + 1) % n;
    else if (is(w, "p", "previous")) point_index_ = (point_index_ + n - 1) % n;
    else if (is(w, "s", "select point")) {
      saved_step_ = step_;
      step_ = kSelectPoint;
    } else if (is(w, "x", "exit")) step_ = step_ == kFitMove ? kFitMenu : kVertexMenu;
    else if (!w.empty()) return std::unexpected(command_failed("Invalid option keyword."));
    return Step::Continue;
  }

  // Serves both tangent steps. The first answer is only kept in start_tangent_; the second sends
  // one edit with both directions, so the pair is undone together. Enter and System default leave
  // a direction empty, which is sent as null.
  StepResult tangent(Session& session, const Spline& s, bool enter, const std::string& w, std::optional<Vec2> point) {
    std::optional<Vec2> direction;
    if (point) {
      Vec2 from{0, 0};
      if (!s.fit.empty()) from = step_ == kStartTangent ? s.fit.front() : s.fit.back();
      // The direction runs from the end point to the picked point and keeps its length: end (1, 1)
      // and pick (4, 5) give (3, 4). Without fit points it is measured from the origin.
      const Vec2 d = *point - from;
      if (!(geom::length(d) > 1e-12)) return std::unexpected(command_failed("The tangent needs a point away from the end point."));
      direction = d;
    } else if (!enter && !is(w, "s", "system default")) {
      return Step::Continue;
    }
    if (step_ == kStartTangent) {
      // Overwritten on each pass, even by an empty direction, so a start tangent from an earlier
      // round is not used again.
      start_tangent_ = direction;
      return go(kEndTangent);
    }
    Json args{{"option", "tangents"},
              {"start", start_tangent_ ? point_json(*start_tangent_) : Json(nullptr)},
              {"end", direction ? point_json(*direction) : Json(nullptr)}};
    if (auto r = run(session, std::move(args)); !r) return std::unexpected(r.error());
    return go(kFitMenu);
  }

  // Collects objects over several inputs until the selection is no longer pending. The join does
  // not go through run, because the structured call returns only a count and undo needs the
  // absorbed objects themselves.
  StepResult join_step(Session& session, const CommandInput& in) {
    SelectionStep sel = select_objects_step(selection_, session, in);
    if (std::holds_alternative<SelectionStep::Pending>(sel.v)) return Step::Continue;
    // Set before the outcome is looked at, so a selection that ends without objects and a join
    // that fails both lead back to the main menu.
    step_ = kMain;
    const auto* done = std::get_if<SelectionStep::Done>(&sel.v);
    if (!done) return Step::Continue;
    std::optional<Spline> s = current(session);
    if (!s) return std::unexpected(command_failed("The spline was erased."));
    const DocumentSlot* slot = session.current_document();
    // current has just found the spline, so the slot, the drawing and the stored entry can be used
    // without another test.
    doc::EntityKind before = (*stored_entity_in_spaces(*slot->drawing, *spline_))->kind;
    auto absorbed = splinedit_join(session, *spline_, s->closed, done->handles);
    if (!absorbed) return std::unexpected(absorbed.error());
    undo_stack_.push_back(std::move(before));
    session_echo_string(session, fmt::format("{} object(s) joined into the spline", absorbed->size()));
    // Must come after the push above, so that the depth includes the join's own entry.
    join_records_.push_back({undo_stack_.size(), std::move(*absorbed)});
    set_selection(session, {*spline_});
    return Step::Continue;
  }

  // Takes back one step per call. For a join the absorbed objects go back into their spaces first;
  // then the spline gets its earlier geometry, as after any other edit.
  StepResult undo(Session& session) {
    DocumentSlot* slot = session.current_document();
    if (!slot || !slot->drawing) return std::unexpected(CommandError::no_active_document());
    // The lengths are equal only when the join is the latest step that still stands.
    if (!join_records_.empty() && join_records_.back().depth == undo_stack_.size()) {
      doc::Drawing& d = doc::drawing_make_mut(slot->drawing);
      for (AbsorbedEntity& a : join_records_.back().joined) {
        const doc::Space space = a.layout ? doc::Space::paper(*a.layout) : doc::Space::model();
        if (doc::EntityStore* store = doc::space_entities_mut(d, space))
          doc::store_upsert_entity(*store, std::move(a.entity));
      }
      // The record must go together with its stack entry. Otherwise a new edit that brought the
      // stack back to the same length would make the next Undo restore the objects a second time.
      join_records_.pop_back();
    }
    if (undo_stack_.empty()) {
      session_echo(session, "All edits have been undone.");
      return Step::Continue;
    }
    doc::EntityKind last = std::move(undo_stack_.back());
    undo_stack_.pop_back();
    // Written directly and not through run, which would push another entry, so that repeated Undo
    // would switch between two states instead of going further back.
    if (auto r = active_doc_set_entity_geometry(session, *spline_, std::move(last)); !r) return std::unexpected(r.error());
    return Step::Continue;
  }

  // Empty until a spline is chosen, and again once it is found to be erased.
  std::optional<doc::Handle> spline_;
  std::optional<Vec2> start_tangent_;
  std::vector<doc::EntityKind> undo_stack_;
  ObjectSelection selection_;
  // Each join adds a stack entry first, so the depths rise from front to back and undo needs to
  // look only at the last record.
  std::vector<JoinRecord> join_records_;
  // Counts in the list that edit_points gives for the step. Fit and vertex steps share it, so the
  // menus set it to 0 before a walk begins.
  std::size_t point_index_ = 0;
  bool before_ = false;
  std::uint8_t step_ = kMain;
  std::uint8_t saved_step_ = kMain;
};

}  // namespace

// Does not use the session: the command starts without a spline, and its first question asks for
// one.
std::expected<CommandPtr, CommandError> splinedit_command_factory(Session&) {
  return std::make_unique<SplineditCommand>();
}

}  // namespace quodra::engine
