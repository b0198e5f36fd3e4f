// SCALELISTEDIT and OBJECTSCALE.
#include "engine/cmd/annoscale/scale_commands.h"

#include <nlohmann/json.hpp>

#include "base/ascii.h"
#include "base/utf8.h"
#include "doc/anno_scales.h"
#include "doc/drawing_lookup.h"
#include "doc/header_vars.h"
#include "engine/annotation/annotation_scales.h"
#include "engine/cmd/annoscale/anno_scale_list.h"
#include "engine/cmd/annoscale/object_scales.h"
#include "engine/session/script_watch.h"
#include "engine/session/session.h"

namespace quodra::engine {

namespace {

// The typed answer trimmed; Enter gives the empty text, other inputs none.
std::optional<std::string> answer(const CommandInput& in) {
  // A keyword and typed text are reduced to the same string, so the stages compare one form only.
  // The missing value differs from the empty one: callers ignore the former and prompt again,
  // while the latter means Enter and takes the default or leaves the stage.
  if (const auto* k = std::get_if<CommandInput::Keyword>(&in.v)) return std::string(base::trim_unicode(k->text));
  if (const auto* t = std::get_if<CommandInput::Text>(&in.v)) return std::string(base::trim_unicode(t->text));
  if (std::holds_alternative<CommandInput::Enter>(in.v)) return std::string();
  return std::nullopt;
}

// An empty keyword list or a missing fallback leaves that part off the prompt. A fallback is only
// offered here; the input methods must themselves map the empty answer to the same value.
Prompt text_prompt(std::string_view text, const std::vector<std::string>& keywords,
                   std::optional<std::string_view> fallback) {
  Prompt p = new_prompt(text, false, false, true, false, true);
  if (!keywords.empty()) p = prompt_with_keywords(std::move(p), keywords);
  if (fallback) p = prompt_with_default(std::move(p), *fallback);
  return p;
}

// Gives mutable access, or null without a drawing. Call it only once an answer is accepted, so
// that listing scales or declining a reset never asks for a mutable drawing.
doc::Drawing* drawing_to_change(Session& session) {
  DocumentSlot* slot = session.current_document();
  return slot && slot->drawing ? &doc::drawing_make_mut(slot->drawing) : nullptr;
}

// Falls back to "1:1" because a prompt has no way to return an error; the missing drawing is
// reported later, by the input method.
std::string current_scale_name(Session& session) {
  const DocumentSlot* slot = session.current_document();
  return slot && slot->drawing ? doc::current_anno_scale(*slot->drawing).name : std::string("1:1");
}

}  // namespace

Prompt ScaleListEditCommand::prompt(Session&) {
  switch (step_) {
    case Stage::Options: {
      // The options are taken whole or by their first letter only: "ad" is no option.
      Prompt p = text_prompt("Enter option", {"?", "Add", "Delete", "Reset", "Exit"}, "Exit");
      p.whole_keywords = true;
      return p;
    }
    // With no default, Enter at the name stages returns to the options. The 1:1 offered for the
    // ratio must match the value input() substitutes for an empty answer.
    case Stage::AddName: return text_prompt("Enter name for new scale", {}, std::nullopt);
    case Stage::AddRatio: return text_prompt("Enter scale ratio (paper units:drawing units)", {}, "1:1");
    case Stage::DeleteName: return text_prompt("Enter name of scale to delete", {"?"}, std::nullopt);
    case Stage::ResetConfirm: break;
  }
  return text_prompt("Reset the scale list to the defaults?", {"Yes", "No"}, "No");
}

// One answer moves the command one stage on. Adding a scale runs "a", a name, then "1:50", going
// through Options, AddName and AddRatio and back to Options.
StepResult ScaleListEditCommand::input(Session& session, const CommandInput& in) {
  if (std::holds_alternative<CommandInput::Cancel>(in.v)) return Step::Cancel;
  const std::optional<std::string> typed = answer(in);
  if (!typed) return Step::Continue;
  const std::string& t = *typed;
  const Stage was = step_;
  // The stage falls back to Options before the switch, so a branch that returns without setting
  // step_ leads to the menu. A branch that needs another answer must set step_ itself. Ignored
  // input has already returned above and keeps its stage.
  step_ = Stage::Options;
  switch (was) {
    case Stage::Options: {
      // Enter ends the command because the prompt offers Exit as its default.
      if (t.empty()) return Step::Done;
      const std::string w = base::ascii_to_lower(t);
      if (w == "?") echo_anno_scale_list(session);
      else if (w == "a" || w == "add") step_ = Stage::AddName;
      else if (w == "d" || w == "delete") step_ = Stage::DeleteName;
      else if (w == "r" || w == "reset") step_ = Stage::ResetConfirm;
      else if (w == "e" || w == "exit") return Step::Done;
      else echo_refused_input(session, "Invalid option keyword.");
      return Step::Continue;
    }
    case Stage::AddName: {
      if (t.empty()) return Step::Continue;
      const DocumentSlot* slot = session.current_document();
      if (!slot || !slot->drawing) return std::unexpected(CommandError::no_active_document());
      // Names are compared without regard to ASCII case, so "plan" clashes with "Plan". Checking
      // here refuses a duplicate before a ratio is asked for, and the command returns to the
      // options.
      for (const doc::AnnoScale& s : slot->drawing->scales)
        if (base::ascii_iequal(s.name, t)) {
          echo_refused_input(session, "A scale named \"" + t + "\" already exists.");
          return Step::Continue;
        }
      pending_name_ = t;
      step_ = Stage::AddRatio;
      return Step::Continue;
    }
    case Stage::AddRatio: {
      const std::optional<std::pair<double, double>> ratio = parse_scale_ratio(t.empty() ? "1:1" : t);
      if (!ratio) {
        echo_refused_input(session, "Enter a ratio such as 1:50.");
        // Stays at the ratio stage and leaves pending_name_ untouched, so only the ratio has to be
        // typed again.
        step_ = Stage::AddRatio;
        return Step::Continue;
      }
      doc::Drawing* d = drawing_to_change(session);
      if (!d) return std::unexpected(CommandError::no_active_document());
      // A refusal is echoed and does not end the command. The pending name is cleared either way,
      // and the next prompt is the options.
      if (auto r = add_anno_scale(*d, pending_name_, ratio->first, ratio->second); !r) echo_refused_input(session, r.error().text());
      pending_name_.clear();
      return Step::Continue;
    }
    case Stage::DeleteName: {
      if (t.empty()) return Step::Continue;
      if (t == "?") {
        echo_anno_scale_list(session);
        // Listing the scales is not an answer to the question, so the stage is restored and the
        // name is asked for again.
        step_ = Stage::DeleteName;
        return Step::Continue;
      }
      doc::Drawing* d = drawing_to_change(session);
      if (!d) return std::unexpected(CommandError::no_active_document());
      if (auto r = delete_anno_scale(*d, t); !r) echo_refused_input(session, r.error().text());
      return Step::Continue;
    }
    case Stage::ResetConfirm: {
      const std::string w = base::ascii_to_lower(t);
      // Anything but "yes" or "y" declines, including Enter, in line with the prompt's default of
      // No.
      if (w != "yes" && w != "y") return Step::Continue;
      doc::Drawing* d = drawing_to_change(session);
      if (!d) return std::unexpected(CommandError::no_active_document());
      // The flag is true only when MEASUREMENT is 1; a header without the variable counts as 0.
      reset_anno_scales(*d, doc::header_int_or(d->header, "MEASUREMENT", 0) == 1);
      return Step::Continue;
    }
  }
  return Step::Continue;
}

Prompt ObjectScaleCommand::prompt(Session& session) {
  switch (mode_) {
    case Mode::Select: {
      // The selection helper builds the prompt and only its text is replaced, so the rest of its
      // setup still applies while objects are being picked.
      Prompt p = object_selection_prompt(selection_);
      p.text = selection_.mode == SelectionMode::Remove ? "Remove objects" : "Select annotative objects";
      return p;
    }
    case Mode::Options: return text_prompt("Enter an option", {"Add", "Delete", "?"}, std::nullopt);
    case Mode::AddName: return text_prompt("Enter named scale to add", {"?"}, current_scale_name(session));
    case Mode::DeleteName: break;
  }
  return text_prompt("Enter named scale to delete", {"?"}, current_scale_name(session));
}

// If the new selection is already complete, its objects are taken at once and the Select prompt is
// skipped.
StepResult ObjectScaleCommand::start(Session& session) {
  selection_ = new_object_selection(session);
  if (selection_.done) return take_selection(session, selection_.selected);
  return Step::Continue;
}

// Keeps only annotative objects, as handles and not pointers, so that edits between prompts leave
// no dangling references. Later messages count against this reduced list: with 10 objects picked
// and 3 annotative, they read "of 3". If none remain, the command ends with a refusal.
StepResult ObjectScaleCommand::take_selection(Session& session, const std::vector<doc::Handle>& handles) {
  const DocumentSlot* slot = session.current_document();
  if (!slot || !slot->drawing) return std::unexpected(CommandError::no_active_document());
  annotative_.clear();
  for (doc::Handle h : handles)
    if (const doc::SharedEntity* e = doc::entity_by_handle(*slot->drawing, h); e && *e && is_annotative_object(**e))
      annotative_.push_back(h);
  if (annotative_.empty()) {
    return finish_refused(session, "No annotative objects selected.");
  }
  mode_ = Mode::Options;
  return Step::Continue;
}

// Joins the scales of all chosen objects in order of first appearance, ignoring ASCII case.
// Objects with 1:1, 1:50 and with 1:50, 1:100 give "1:1, 1:50, 1:100".
void ObjectScaleCommand::echo_object_scales(Session& session) const {
  const DocumentSlot* slot = session.current_document();
  if (!slot || !slot->drawing) return;
  std::vector<std::string> names;
  for (doc::Handle h : annotative_) {
    const doc::SharedEntity* e = doc::entity_by_handle(*slot->drawing, h);
    if (!e || !*e) continue;
    for (const doc::AnnoScale& s : (*e)->common.anno_scales()) {
      // The break leaves only the inner loop; later objects meet the same test at once, so the
      // list never grows past kScaleLimit.
      if (names.size() >= kScaleLimit) break;
      bool seen = false;
      for (const std::string& n : names) seen = seen || base::ascii_iequal(n, s.name);
      if (!seen) names.push_back(s.name);
    }
  }
  std::string line = "Scales of the selected objects: ";
  for (std::size_t i = 0; i < names.size(); ++i) line += (i ? ", " : "") + names[i];
  session_echo(session, line);
}

StepResult ObjectScaleCommand::input(Session& session, const CommandInput& in) {
  if (std::holds_alternative<CommandInput::Cancel>(in.v)) return Step::Cancel;
  // Selection has to be handled before answer() is called, since answer() yields nothing for input
  // that is not a keyword, text or Enter, and such input would never reach the selection step.
  if (mode_ == Mode::Select) {
    SelectionStep s = select_objects_step(selection_, session, in);
    if (const auto* done = std::get_if<SelectionStep::Done>(&s.v)) return take_selection(session, done->handles);
    if (std::holds_alternative<SelectionStep::Nothing>(s.v)) return Step::Done;
    return Step::Continue;
  }
  const std::optional<std::string> typed = answer(in);
  if (!typed) return Step::Continue;
  const std::string& t = *typed;
  if (mode_ == Mode::Options) {
    // Here Enter ends the command, whereas at the name stages it accepts the current scale.
    if (t.empty()) return Step::Done;
    const std::string w = base::ascii_to_lower(t);
    if (w == "a" || w == "add") mode_ = Mode::AddName;
    else if (w == "d" || w == "delete") mode_ = Mode::DeleteName;
    else if (w == "?") echo_object_scales(session);
    else echo_refused_input(session, "Invalid option keyword.");
    return Step::Continue;
  }
  // Echoes the scale list and stays at the same question, unlike "?" among the options, which
  // shows the scales of the chosen objects.
  if (t == "?") {
    echo_anno_scale_list(session);
    return Step::Continue;
  }
  const DocumentSlot* slot = session.current_document();
  if (!slot || !slot->drawing) return std::unexpected(CommandError::no_active_document());
  // The current scale is read again instead of being remembered from the prompt, so Enter uses the
  // one in force when the answer arrives.
  const std::string scale = t.empty() ? doc::current_anno_scale(*slot->drawing).name : t;
  Json handles = Json::array();
  for (doc::Handle h : annotative_) handles.push_back(doc::handle_hex(h));
  // mode_ selects the "add" or "delete" key, so it must not be reset until the call is built.
  const Json args{{"handles", std::move(handles)}, {mode_ == Mode::AddName ? "add" : "delete", scale}};
  HandlerResult r = objectscale_api(session, args);
  if (!r) echo_refused_input(session, r.error().text());
  else if (auto m = r->find("message"); m != r->end() && m->is_string()) session_echo(session, m->get<std::string>());
  // Success and refusal both return to the options with annotative_ unchanged, so further scales
  // can be added or deleted on the same objects.
  mode_ = Mode::Options;
  return Step::Continue;
}

}  // namespace quodra::engine
