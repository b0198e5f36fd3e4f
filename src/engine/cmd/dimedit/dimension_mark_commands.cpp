// DIMJOGLINE, DIMBREAK and DIMINSPECT.
#include "engine/cmd/dimedit/dimension_mark_commands.h"

#include <algorithm>

#include <fmt/format.h>
#include <nlohmann/json.hpp>

#include "doc/handle.h"
#include "engine/cmd/dimedit/command_inputs.h"
#include "engine/cmd/dimedit/dimension_mark_calls.h"
#include "engine/dimensions/dimension_edits.h"
#include "engine/session/session.h"

namespace quodra::engine {

namespace {

// Leads the user through the prompts of three commands and keeps each answer in a member. In each
// command, prompt and input test those members in the same order, so a reply is read as the answer
// to the question on screen; a change to one order needs the same change in the other. Once the
// answers suffice, input builds JSON arguments and runs the structured call, whose checks and
// errors therefore hold for typed use too. Cancelling ends a command before that call is made.
Prompt object_prompt(std::string_view text) { return new_prompt(text, false, false, false, true, true); }

bool contains(const std::vector<doc::Handle>& list, doc::Handle h) {
  return std::find(list.begin(), list.end(), h) != list.end();
}

}  // namespace

// ---------------------------------------------------------------------------------------
// DIMJOGLINE

Prompt JogLineCommand::prompt(Session&) {
  if (dimension_) return new_prompt("Specify jog location (or press ENTER)", true, false, false, false, true);
  if (remove_) return object_prompt("Select jog to remove");
  return prompt_with_keywords(object_prompt("Select dimension to add jog"), {"Remove"});
}

// Two stages, told apart by `dimension_`: first a dimension is chosen, then a place for the jog.
// Other input leaves the stage as it is and asks again.
StepResult JogLineCommand::input(Session& session, const CommandInput& in) {
  if (is_cancel(in)) return Step::Cancel;
  auto run = [&](Json args) -> StepResult {
    HandlerResult r = dimjogline_handler(session, args);
    if (!r) return std::unexpected(r.error());
    return Step::Done;
  };
  if (dimension_) {
    // Enter sends no `at`, which leaves the handler to place the jog halfway between the first
    // extension line and the text.
    Json args{{"handle", doc::handle_hex(*dimension_)}};
    if (const auto* p = std::get_if<CommandInput::Point>(&in.v)) {
      args["at"] = point_json({p->x, p->y});
      return run(args);
    }
    return is_enter(in) ? run(args) : StepResult(Step::Continue);
  }
  if (keyword_of(in) == "Remove") {
    // Nothing sets this back, so after Remove the next suitable pick removes a jog.
    remove_ = true;
    return Step::Continue;
  }
  if (std::optional<std::vector<doc::Handle>> picked = picked_handles(in)) {
    const DocumentSlot* slot = session.current_document();
    std::optional<doc::Handle> chosen;
    // Takes the first usable dimension of the pick: out of a radius, a linear and an aligned one,
    // the linear one. The rest is dropped without a message.
    for (doc::Handle h : dimension_handles(session, *picked))
      if (const doc::Dimension* d = find_dimension(*slot->drawing, h); d && is_linear_or_aligned(*d)) {
        chosen = h;
        break;
      }
    if (!chosen) {
      // A pick that hit nothing just repeats the prompt; one that hit only unsuitable objects says
      // why.
      if (!picked->empty()) return stay_with("Select a linear or aligned dimension.");
      return Step::Continue;
    }
    if (!remove_) {
      dimension_ = chosen;
      return Step::Continue;
    }
    // Removal needs no place, so it runs at once and skips the second stage.
    return run(Json{{"handle", doc::handle_hex(*chosen)}, {"remove", true}});
  }
  return is_enter(in) ? StepResult(Step::Cancel) : StepResult(Step::Continue);
}

// ---------------------------------------------------------------------------------------
// DIMBREAK

Prompt DimBreakCommand::prompt(Session&) {
  // The order of questions is a running selection, then the dimension, then the two manual points,
  // then the breaking objects.
  if (selection_) return object_selection_prompt(*selection_);
  if (dimensions_.empty()) return prompt_with_keywords(object_prompt("Select dimension to add/remove break"), {"Multiple"});
  if (manual_) {
    if (!first_point_) return new_prompt("Specify first break point", true, false, false, false, true);
    Prompt p = new_prompt("Specify second break point", true, false, false, false, true);
    p.base_point = first_point_;
    return p;
  }
  Prompt p = object_prompt("Select object to break dimension");
  // After the first breaking object the keywords and the Auto default go away, because Enter now
  // means to break at the objects picked so far.
  if (!breaking_objects_.empty()) return p;
  // Manual is offered for a single dimension only, since the handler places a manual break on just
  // one target.
  if (dimensions_.size() == 1) return prompt_with_default(prompt_with_keywords(p, {"Auto", "Manual", "Remove"}), "Auto");
  return prompt_with_default(prompt_with_keywords(p, {"Auto", "Remove"}), "Auto");
}

// On an error it returns before the echo and before the selection is cleared, so the user's
// selection is kept.
StepResult run_dimbreak_on_selection(const std::vector<doc::Handle>& handles, Session& session, Json args) {
  if (args.is_object()) args["handles"] = handles_json(handles);
  HandlerResult r = dimbreak_handler(session, args);
  if (!r) return std::unexpected(r.error());
  session_echo_string(session, fmt::format("{} dimension(s) changed.", result_count(*r, "changed")));
  set_selection(session, {});
  return Step::Done;
}

StepResult DimBreakCommand::run_break(Session& session, Json args) {
  return run_dimbreak_on_selection(dimensions_, session, std::move(args));
}

StepResult DimBreakCommand::input(Session& session, const CommandInput& in) {
  if (is_cancel(in)) return Step::Cancel;
  if (selection_) {
    // Yields nothing while the selection goes on. When it does yield a list, `selection_` must be
    // empty again, or the next input would land in this branch once more.
    std::optional<std::vector<doc::Handle>> picked = selection_ended(selection_, session, in);
    if (!picked) return Step::Continue;
    dimensions_ = dimension_handles(session, *picked);
    // A selection without any dimension ends the command quietly.
    return dimensions_.empty() ? Step::Done : Step::Continue;
  }
  if (dimensions_.empty()) {
    if (keyword_of(in) == "Multiple") {
      selection_ = ObjectSelection{};
      return Step::Continue;
    }
    if (std::optional<std::vector<doc::Handle>> picked = picked_handles(in)) {
      std::vector<doc::Handle> dims = dimension_handles(session, *picked);
      // Without Multiple only the first dimension of a pick is kept, even if a window caught
      // several.
      if (!dims.empty())
        dimensions_ = {dims.front()};
      else if (!picked->empty())
        return stay_with("Object selected is not a dimension.");
      return Step::Continue;
    }
    return is_enter(in) ? StepResult(Step::Cancel) : StepResult(Step::Continue);
  }
  if (manual_) {
    if (const auto* p = std::get_if<CommandInput::Point>(&in.v)) {
      // The first point is only stored; the second completes the pair and runs the break.
      if (!first_point_) {
        first_point_ = geom::Vec2{p->x, p->y};
        return Step::Continue;
      }
      return run_break(session, Json{{"mode", "manual"}, {"first", point_json(*first_point_)},
                                     {"second", point_json({p->x, p->y})}});
    }
    return is_enter(in) ? StepResult(Step::Cancel) : StepResult(Step::Continue);
  }
  if (std::optional<std::string> k = keyword_of(in)) {
    if (*k == "Auto") return run_break(session, Json{{"mode", "auto"}});
    if (*k == "Remove") return run_break(session, Json{{"mode", "remove"}});
    // With several dimensions the keyword is ignored and the same prompt returns.
    if (*k == "Manual" && dimensions_.size() == 1) manual_ = true;
    return Step::Continue;
  }
  if (std::optional<std::vector<doc::Handle>> picked = picked_handles(in)) {
    // Leaves out repeated picks and the dimensions being broken, so the list holds each object
    // once.
    for (doc::Handle h : *picked)
      if (!contains(dimensions_, h) && !contains(breaking_objects_, h)) breaking_objects_.push_back(h);
    return Step::Continue;
  }
  if (is_enter(in)) {
    Json args{{"mode", "auto"}};
    // With nothing picked, `objects` is left out, which makes Enter the same as the Auto keyword.
    if (!breaking_objects_.empty()) args["objects"] = handles_json(breaking_objects_);
    return run_break(session, args);
  }
  return Step::Continue;
}

// ---------------------------------------------------------------------------------------
// DIMINSPECT

Prompt DimInspectCommand::prompt(Session&) {
  if (selection_) return object_selection_prompt(*selection_);
  // An unset `shape_` or `label_` means that question is still open, which fixes the order shape,
  // label, rate.
  if (!shape_)
    return prompt_with_default(prompt_with_keywords(new_prompt("Enter inspection shape", false, false, true, false, true),
                                                    {"Round", "Angular", "None", "Remove"}),
                               "Round");
  Prompt p = free_text_prompt(label_ ? "Enter inspection rate" : "Enter label (press ENTER for none)");
  if (label_) p.default_keyword = "100%";
  return p;
}

// If the selection is already complete when the command starts, the selecting stage is skipped and
// the shape is asked first. Otherwise the selection is kept for input to finish.
StepResult DimInspectCommand::start(Session& session) {
  ObjectSelection sel = new_object_selection(session);
  if (!sel.done) {
    selection_ = std::move(sel);
    return Step::Continue;
  }
  dimensions_ = dimension_handles(session, sel.selected);
  return dimensions_.empty() ? Step::Done : Step::Continue;
}

// The selection is cleared only after the call succeeds.
StepResult DimInspectCommand::run_inspect(Session& session, Json args) {
  args["handles"] = handles_json(dimensions_);
  HandlerResult r = diminspect_handler(session, args);
  if (!r) return std::unexpected(r.error());
  set_selection(session, {});
  return Step::Done;
}

StepResult DimInspectCommand::input(Session& session, const CommandInput& in) {
  if (is_cancel(in)) return Step::Cancel;
  if (selection_) {
    std::optional<std::vector<doc::Handle>> picked = selection_ended(selection_, session, in);
    if (!picked) return Step::Continue;
    // An empty selection ends without a word, while one holding only other objects is refused with
    // a message below.
    if (picked->empty()) return Step::Done;
    dimensions_ = dimension_handles(session, *picked);
    if (dimensions_.empty()) {
      return finish_refused(session, "No dimensions selected.");
    }
    return Step::Continue;
  }
  const std::optional<std::string> text = typed_text(in);
  if (!shape_) {
    if (std::optional<std::string> k = keyword_of(in)) {
      // Removal needs no label or rate, so it runs without asking for them.
      if (*k == "Remove") return run_inspect(session, Json{{"remove", true}});
      // Keywords other than None and Angular come out as round, the default shape.
      shape_ = *k == "None" ? "none" : *k == "Angular" ? "angular" : "round";
    } else if (is_enter(in)) {
      shape_ = "round";
    }
    return Step::Continue;
  }
  if (!label_) {
    // Enter stores an empty label rather than leaving it unset; otherwise the label would be asked
    // for again and the rate never reached.
    if (text || is_enter(in)) label_ = text.value_or("");
    return Step::Continue;
  }
  if (!text && !is_enter(in)) return Step::Continue;
  Json args{{"shape", *shape_}, {"label", *label_}};
  // On Enter the rate is left out and the handler fills in its own default. Enter, "A1", Enter
  // thus sends shape "round" and label "A1", and the stored rate is "100%", which has to match the
  // default shown in the prompt.
  if (text) args["rate"] = *text;
  return run_inspect(session, args);
}

}  // namespace quodra::engine
