// GEOMCONSTRAINT, DIMCONSTRAINT and CONSTRAINTINFER at the command line.
#include "engine/cmd/constraint/constraint_commands.h"

#include <fmt/format.h>
#include <nlohmann/json.hpp>

#include <algorithm>

#include "base/utf8.h"
#include "constraints/expr.h"
#include "constraints/system.h"
#include "doc/drawing_lookup.h"
#include "engine/cmd/constraint/constraint_calls.h"
#include "engine/pick/picking.h"
#include "engine/selection/object_selection.h"
#include "engine/session/script_watch.h"
#include "engine/session/session.h"
#include "engine/session/session_picks.h"

namespace quodra::engine {

namespace {

using constraints::ConstraintKind;
namespace cs = constraints;

// Shared by the type questions of the geometric and dimensional commands.
const char* kInvalidKeyword = "Invalid option keyword.";

// The typed text or keyword of an input, if it is one.
std::optional<std::string> typed_of(const CommandInput& in) {
  // An input holds one alternative at a time, so the order of the tests doesn't matter. Enter,
  // Cancel, points and picks give nullopt, which callers use to tell typed answers from clicks.
  if (const auto* k = std::get_if<CommandInput::Keyword>(&in.v)) return k->text;
  if (const auto* t = std::get_if<CommandInput::Text>(&in.v)) return t->text;
  return std::nullopt;
}

// Reduces both kinds of click to a 2D point: a Point gives its x and y, a Pick the point stored
// with it. Anything else gives nullopt.
std::optional<geom::Vec2> point_of(const CommandInput& in) {
  if (const auto* p = std::get_if<CommandInput::Point>(&in.v)) return geom::Vec2{p->x, p->y};
  if (const auto* p = std::get_if<CommandInput::Pick>(&in.v)) return p->pick.point;
  return std::nullopt;
}

// The object under a click and the click's point; a click on nothing says so. Clicking
// the same point again goes on to the next object there, so that overlapping objects
// can each be chosen.
std::optional<std::pair<doc::Handle, geom::Vec2>> picked(Session& s, const CommandInput& in, PickCycle& cycle) {
  // Input that isn't a click returns nullopt silently, while a click that hits nothing is also
  // echoed. Callers treat both alike: they keep their state and ask again.
  auto p = point_of(in);
  if (!p) return std::nullopt;
  std::optional<doc::Handle> h;
  // A Pick brings its own result, so no search is made and the cycle stays as it was. Only a bare
  // Point is looked up in the drawing. The cycle belongs to the calling command, because it has to
  // survive from one click to the next.
  if (const auto* pk = std::get_if<CommandInput::Pick>(&in.v)) h = pk->pick.handle;
  else h = pick_next_object_at_point(s, *p, constraint_pick_tolerance(s), cycle);
  if (!h) {
    echo_refused_input(s, "*Invalid selection*");
    return std::nullopt;
  }
  return std::pair{*h, *p};
}

// Works in two stages told apart by its members: while kind_ is empty it asks for the type, then
// it collects picks_ until needed() is reached and adds the constraint. prompt() only reads this
// state and input() changes it, so a new stage has to be handled in both.
class GeomConstraintCommand : public InteractiveCommand {
 public:
  explicit GeomConstraintCommand(std::optional<ConstraintKind> kind) : kind_(kind) {}
  std::string_view name() const override { return "GEOMCONSTRAINT"; }

  Prompt prompt(Session&) override {
    if (!kind_)
      return prompt_with_default(
          prompt_with_keywords(new_prompt("Enter constraint type", false, false, true, false, true),
                               {"Horizontal", "Vertical", "Perpendicular", "PArallel", "Tangent", "SMooth", "Coincident",
                                "CONcentric", "COLlinear", "Symmetric", "Equal", "Fix"}),
          "Horizontal");
    // Coincident asks for points from the start; Horizontal and Vertical do so only after 2Points.
    // This affects the wording alone, as the number of picks comes from needed().
    const bool points = *kind_ == ConstraintKind::Coincident || two_points_;
    const bool hv = *kind_ == ConstraintKind::Horizontal || *kind_ == ConstraintKind::Vertical;
    std::string text;
    // The order of these tests matters: Fix and the single-object form of Horizontal and Vertical
    // come before the general wording. Symmetric runs through "Select first object", "Select
    // second object" and, with two picks stored, "Select symmetry line".
    if (*kind_ == ConstraintKind::Fix) text = "Select point or object";
    else if (hv && picks_.empty() && !two_points_) text = "Select an object";
    else if (picks_.empty()) text = points ? "Select first point" : "Select first object";
    else if (*kind_ == ConstraintKind::Symmetric && picks_.size() == 2) text = "Select symmetry line";
    else text = points ? "Select second point" : "Select second object";
    Prompt p = new_prompt(text, true, false, false, false, true);
    p.accepts_pick = true;
    // 2Points is offered only before the first pick, since it changes how many picks are needed.
    if (hv && picks_.empty() && !two_points_) p = prompt_with_keywords(p, {"2Points"});
    return p;
  }

  StepResult input(Session& s, const CommandInput& in) override {
    if (!kind_) {
      // Enter takes the default, which must stay the same as the one shown by prompt().
      if (std::holds_alternative<CommandInput::Enter>(in.v)) {
        kind_ = ConstraintKind::Horizontal;
      } else if (auto t = typed_of(in)) {
        // A failed parse leaves kind_ empty again, so after the error the command is still at the
        // type question.
        kind_ = parse_geom_constraint_type(base::trim_unicode(*t));
        if (!kind_) return std::unexpected(CommandError::message(kInvalidKeyword));
      }
      return Step::Continue;
    }
    // Enter during the picks ends the command without adding a constraint, even if some objects
    // were already picked.
    if (std::holds_alternative<CommandInput::Enter>(in.v)) return Step::Done;
    if (auto t = typed_of(in)) {
      if (*t == "2Points") two_points_ = true;
      return Step::Continue;
    }
    auto hit = picked(s, in, cycle_);
    if (!hit) return Step::Continue;
    // The raw click point is stored, not a resolved reference: the picks are turned into
    // references together, once all are there and the kind is known.
    picks_.push_back({hit->first, PartOrPoint{PartOrPoint::Pick{hit->second}}});
    // The selection is rebuilt from all picks so far, so earlier objects stay selected while the
    // next one is chosen.
    std::vector<doc::Handle> selected;
    for (const ConstraintPick& k : picks_) selected.push_back(k.handle);
    set_selection(s, selected);
    if (picks_.size() < needed()) return Step::Continue;
    // From here the command ends whatever happens. A failure to resolve the picks or to add the
    // constraint is echoed and not returned as an error, so the user starts again with a new
    // command.
    auto refs = geom_constraint_refs_from_picks(s, *kind_, picks_);
    if (!refs) {
      // The name and expression are empty, as a geometric constraint carries no value. The number
      // echoed is the one returned by the call, not the 0 passed in.
      session_echo(s, refs.error());
    } else if (auto id = add_constraint_to_session(s, {0, *kind_, std::move(*refs), "", ""})) {
      session_echo_string(s, fmt::format("{} constraint #{} applied.", cs::kind_display_name(*kind_), *id));
    } else {
      session_echo(s, id.error().text());
    }
    set_selection(s, {});
    return Step::Done;
  }

 private:
  // Number of picks that completes the constraint. kind_ must be set, because it is dereferenced
  // here. Horizontal needs 1, or 2 after 2Points; Symmetric needs two objects and the line, so 3;
  // Parallel falls to the default of 2.
  std::size_t needed() const {
    switch (kind_->type()) {
      case ConstraintKind::Fix: return 1;
      case ConstraintKind::Horizontal:
      case ConstraintKind::Vertical: return two_points_ ? 2 : 1;
      case ConstraintKind::Symmetric: return 3;
      default: return 2;
    }
  }
  std::optional<ConstraintKind> kind_;
  std::vector<ConstraintPick> picks_;
  // Kept across inputs so that repeated clicks at one point can step through overlapping objects.
  PickCycle cycle_;
  bool two_points_ = false;
};

// Goes through three stages: type_ empty means the type is asked for, then refs_ is filled from
// clicks, and once value_ is set the command waits for a value or expression. Unlike the geometric
// command, it resolves each click at once, so a bad pick is refused on the spot.
class DimConstraintCommand : public InteractiveCommand {
 public:
  explicit DimConstraintCommand(std::optional<DimConstraintType> type) : type_(type) {}
  std::string_view name() const override { return "DIMCONSTRAINT"; }

  Prompt prompt(Session&) override {
    using T = DimConstraintType;
    if (!type_)
      return prompt_with_default(
          prompt_with_keywords(new_prompt("Select a dimension constraint type", false, false, true, false, true),
                               {"LInear", "Horizontal", "Vertical", "ALigned", "ANgular", "Radius", "Diameter"}),
          "ALigned");
    // Tested before the pick prompts, since value_ is set only when all references are in. The
    // default is formatted by the same function that enter_value uses for an empty answer, so what
    // is shown is what Enter stores.
    if (value_) {
      Prompt p = new_prompt("Enter dimension value or [name=expression]", false, false, true, false, true);
      p.literal_text = true;
      p.default_keyword = cs::format_expr_number(value_->measured);
      return p;
    }
    std::string text;
    bool keywords = false;
    // Radius, Diameter and Angular are handled first and so never offer Points. For the other
    // types Points is offered until it has been chosen.
    if (*type_ == T::Radius || *type_ == T::Diameter) text = "Select arc or circle";
    else if (*type_ == T::Angular) text = refs_.empty() ? "Select first line or arc" : "Select second line";
    else if (!points_) text = "Select object", keywords = true;
    else text = refs_.empty() ? "Specify first constraint point" : "Specify second constraint point";
    Prompt p = new_prompt(text, true, false, false, false, true);
    p.accepts_pick = true;
    return keywords ? prompt_with_keywords(p, {"Points"}) : p;
  }

  StepResult input(Session& s, const CommandInput& in) override {
    using T = DimConstraintType;
    if (!type_) {
      if (std::holds_alternative<CommandInput::Enter>(in.v)) {
        type_ = T::Aligned;
      } else if (auto t = typed_of(in)) {
        type_ = parse_dim_constraint_type(base::trim_unicode(*t));
        if (!type_) return std::unexpected(CommandError::message(kInvalidKeyword));
      }
      return Step::Continue;
    }
    // This stage must come before the Enter test below: here Enter accepts the measured value,
    // while during the picks it ends the command. A click is ignored and the question repeated.
    if (value_) {
      std::string answer;
      if (auto t = typed_of(in)) answer = *t;
      else if (!std::holds_alternative<CommandInput::Enter>(in.v)) return Step::Continue;
      return enter_value(s, answer);
    }
    if (std::holds_alternative<CommandInput::Enter>(in.v)) return Step::Done;
    if (auto t = typed_of(in)) {
      if (*t == "Points") points_ = true;
      return Step::Continue;
    }
    auto hit = picked(s, in, cycle_);
    if (!hit) return Step::Continue;
    const auto [h, p] = *hit;
    const DocumentSlot* slot = s.current_document();
    if (!slot) return std::unexpected(CommandError::no_active_document());
    const doc::Drawing& d = *slot->drawing;
    // Line is the requirement for the second object of an angle and for linear types dimensioned
    // by object; the branches below replace it where needed.
    RefRequirement req = RefRequirement::Line;
    if (*type_ == T::Radius || *type_ == T::Diameter) {
      req = RefRequirement::Curve;
    } else if (*type_ == T::Angular && refs_.empty()) {
      // Both the lookup result and the shared entity it points to may be null, so both are tested
      // before the kind is read. An arc picked first supplies the angle by itself; anything else
      // has to resolve as a line.
      const doc::SharedEntity* e = doc::entity_by_handle(d, h);
      req = e && *e && (*e)->kind.get_if<doc::Arc>() ? RefRequirement::Curve : RefRequirement::Line;
    } else if (*type_ != T::Angular && points_) {
      req = RefRequirement::AnyPoint;
    }
    auto ref = resolve_constraint_ref(d, h, PartOrPoint{PartOrPoint::Pick{p}}, req, constraint_pick_tolerance(s));
    // The refused pick isn't stored, so references already taken remain and the same prompt comes
    // again.
    if (!ref) return std::unexpected(CommandError::message(ref.error()));
    refs_.push_back(*ref);
    std::size_t needed = 1;
    // For an angle, Curve is possible only on the first pick, so an arc completes it with 1
    // reference. A line as first pick gives 1 of 2 and the command continues; the second line
    // makes it 2 of 2.
    if (*type_ == T::Angular) needed = req == RefRequirement::Curve && refs_.size() == 1 ? 1 : 2;
    else if (*type_ != T::Radius && *type_ != T::Diameter && points_) needed = 2;
    if (refs_.size() < needed) return Step::Continue;
    // The final kind is worked out from the drawing, the type and the references together, so it
    // can't be fixed before the last pick.
    const ConstraintKind kind = dim_constraint_kind(d, *type_, refs_);
    auto measured = cs::measure_dimension(d, kind, refs_);
    if (!measured) {
      // Without this, the old references would stay and further picks would be added to them.
      // Clearing sends the user back to the first pick, with the type and the Points choice kept.
      refs_.clear();
      return std::unexpected(CommandError::message(measured.error()));
    }
    // Setting value_ is what moves both prompt() and input() to the value stage.
    value_ = Value{kind, *measured};
    return Step::Continue;
  }

 private:
  // "name=expression", an expression alone, or nothing for the measured value.
  StepResult enter_value(Session& s, std::string_view answer) {
    answer = base::trim_unicode(answer);
    std::string name, expr;
    // Splits at the first '=' and trims both sides: " w = a + 2 " gives the name "w" and the
    // expression "a + 2". "25" leaves the name empty and is the expression itself; an empty answer
    // takes the measured value.
    if (const auto eq = answer.find('='); eq != std::string_view::npos) {
      name = std::string(base::trim_unicode(answer.substr(0, eq)));
      expr = std::string(base::trim_unicode(answer.substr(eq + 1)));
    } else {
      expr = answer.empty() ? cs::format_expr_number(value_->measured) : std::string(answer);
    }
    auto id = add_constraint_to_session(s, {0, value_->kind, std::move(refs_), name, expr});
    // The vector was moved from above; clearing it puts it back in a known state.
    refs_.clear();
    if (id) {
      // The echo reads the stored constraint, found by its new id, and not the typed answer. It
      // therefore shows the name the drawing holds even when the answer gave none.
      const auto& list = s.current_document()->drawing->constraints;
      auto it = std::find_if(list.begin(), list.end(), [&](const doc::Constraint& c) { return c.id == *id; });
      if (it != list.end()) session_echo(s, it->name + " = " + it->expr);
    } else {
      session_echo(s, id.error().text());
    }
    set_selection(s, {});
    return Step::Done;
  }

  // The kind is kept with the measurement, so that the constraint added later is of the same kind
  // as the one measured.
  struct Value {
    ConstraintKind kind;
    double measured = 0.0;
  };
  std::optional<DimConstraintType> type_;
  bool points_ = false;
  std::vector<doc::GeomRef> refs_;
  PickCycle cycle_;
  std::optional<Value> value_;
};

class ConstraintInferCommand : public InteractiveCommand {
 public:
  std::string_view name() const override { return "CONSTRAINTINFER"; }
  Prompt prompt(Session& s) override {
    // Without an open document the default shown is 0, as the slot is tested before the drawing is
    // read.
    const DocumentSlot* slot = s.current_document();
    Prompt p = new_prompt("Enter new value for CONSTRAINTINFER", false, false, true, false, true);
    p.default_keyword = slot && slot->drawing->parametric.settings.infer ? "1" : "0";
    return p;
  }
  StepResult input(Session& s, const CommandInput& in) override {
    // Enter and Cancel both leave without a call, so the present setting stays as it is.
    if (std::holds_alternative<CommandInput::Enter>(in.v) || std::holds_alternative<CommandInput::Cancel>(in.v))
      return Step::Done;
    auto t = typed_of(in);
    if (!t) return Step::Continue;
    // The answer goes on as text, and the check of its value is left to the call. Whatever makes
    // the call fail, the user sees this one message, and the command isn't ended by returning
    // Done.
    if (!constraintinfer_call(s, Json{{"value", std::string(base::trim_unicode(*t))}}))
      return std::unexpected(CommandError::message("Requires an integer between 0 and 1."));
    return Step::Done;
  }
};

// AUTOCONSTRAIN, DELCONSTRAINT, CONSTRAINTBAR and DCDISPLAY: the objects (the
// pre-selection, else a selection step ended by Enter), then the mode's operation.
// Runs the operation of a selection command on what was selected: the structured call
// of AUTOCONSTRAIN or DELCONSTRAINT, or showing the bars or dimensional constraints. A
// failed operation is reported on the command line; the command still ends.
StepResult run_constraint_selection_op(ConstraintSelectionMode mode, Session& s, const std::vector<doc::Handle>& handles) {
  // Starts as an explicit array, so that an empty selection is sent as [] and not as null.
  Json list = Json::array();
  for (doc::Handle h : handles) list.push_back(doc::handle_hex(h));
  // The lambda is called at once, so the switch yields one result whichever mode runs. The
  // structured calls take the handles as hex strings in JSON, while the display function takes
  // them directly.
  HandlerResult r = [&]() -> HandlerResult {
    switch (mode) {
      case ConstraintSelectionMode::Autoconstrain: return autoconstrain_call(s, {{"handles", list}});
      case ConstraintSelectionMode::DelConstraint: return delete_constraints_call(s, {{"handles", list}});
      case ConstraintSelectionMode::ConstraintBar: return set_constraint_display(s, ConstraintDisplay::Bars, "show", handles);
      case ConstraintSelectionMode::DcDisplay: return set_constraint_display(s, ConstraintDisplay::Dims, "show", handles);
    }
    // Reached only by a value outside the four modes; the empty object has no message, so nothing
    // is echoed.
    return Json::object();
  }();
  // The result is checked to be an object before contains, and the message to be a string before
  // get, which would throw on another type.
  if (!r) session_echo(s, r.error().text());
  else if (r->is_object() && r->contains("message") && (*r)["message"].is_string())
    session_echo(s, (*r)["message"].get<std::string>());
  set_selection(s, {});
  return Step::Done;
}

// Shared shell of the four selection commands: only the name and the final operation depend on
// mode_. selection_ is set up in start(), which has to run before prompt() and input() make use of
// it.
class ConstraintSelectionCommand : public InteractiveCommand {
 public:
  explicit ConstraintSelectionCommand(ConstraintSelectionMode mode) : mode_(mode) {}
  std::string_view name() const override {
    // Indexed by the enum's value, so this order must follow ConstraintSelectionMode:
    // ConstraintBar is 2 and gives "CONSTRAINTBAR". A mode added or moved there needs the same
    // change here.
    static constexpr std::string_view kNames[] = {"AUTOCONSTRAIN", "DELCONSTRAINT", "CONSTRAINTBAR", "DCDISPLAY"};
    return kNames[static_cast<int>(mode_)];
  }
  Prompt prompt(Session&) override { return object_selection_prompt(selection_); }
  StepResult start(Session& s) override {
    selection_ = new_object_selection(s);
    // When the selection is already complete at the start, the operation runs at once and no
    // prompt is shown.
    if (!selection_.done) return Step::Continue;
    return run_constraint_selection_op(mode_, s, selection_.selected);
  }
  StepResult input(Session& s, const CommandInput& in) override {
    SelectionStep step = select_objects_step(selection_, s, in);
    // Three outcomes: Nothing ends the command without running the operation, Done runs it on the
    // handles delivered, and anything else keeps the selection going.
    if (std::holds_alternative<SelectionStep::Nothing>(step.v)) return Step::Done;
    auto* done = std::get_if<SelectionStep::Done>(&step.v);
    if (!done) return Step::Continue;
    return run_constraint_selection_op(mode_, s, done->handles);
  }

 private:
  ConstraintSelectionMode mode_;
  ObjectSelection selection_;
};

}  // namespace

// The command classes are local to this file, so these functions are the only way for other code
// to create them.
CommandPtr new_constraint_selection_command(ConstraintSelectionMode mode) {
  return std::make_unique<ConstraintSelectionCommand>(mode);
}

CommandPtr new_geomconstraint_command(std::optional<ConstraintKind> kind) {
  return std::make_unique<GeomConstraintCommand>(kind);
}
CommandPtr new_dimconstraint_command(std::optional<DimConstraintType> type) {
  return std::make_unique<DimConstraintCommand>(type);
}
CommandPtr new_constraintinfer_command() { return std::make_unique<ConstraintInferCommand>(); }

}  // namespace quodra::engine
