// The typed dimension-style commands. Every change goes through the structured
// operations; a failed answer keeps the step, so the same question is asked again.
#include "engine/cmd/dimstyle/dimstyle_prompt.h"

#include <fmt/format.h>
#include <nlohmann/json.hpp>

#include "base/ascii.h"
#include "base/utf8.h"
#include "doc/dim_header_vars.h"
#include "doc/drawing_lookup.h"
#include "engine/cmd/dimstyle/dim_style_vars.h"
#include "engine/cmd/dimstyle/dimstyle_common.h"
#include "engine/cmd/dimstyle/dimstyle_options.h"
#include "engine/cmd/dimstyle/dimstyle_tools.h"
#include "engine/pick/picking.h"
#include "engine/selection/object_selection.h"
#include "engine/session/session.h"
#include "engine/session/session_picks.h"

namespace quodra::engine {

using namespace dimstyles;

namespace {

// A keyword or a typed text, trimmed; none for Enter, points and picks.
std::optional<std::string> answer_text(const CommandInput& in) {
  // Keywords and typed text both come out trimmed, so the stages can compare whole words whichever
  // way the answer was given.
  if (const auto* k = std::get_if<CommandInput::Keyword>(&in.v)) return std::string(base::trim_unicode(k->text));
  if (const auto* t = std::get_if<CommandInput::Text>(&in.v)) return std::string(base::trim_unicode(t->text));
  return std::nullopt;
}

// The object under a pick or a picked point.
std::optional<doc::Handle> picked_object(const Session& session, const CommandInput& in) {
  // A pick already carries its handle. A bare point has to be looked up in the drawing and may hit
  // nothing, so callers test the result before using it.
  if (const auto* p = std::get_if<CommandInput::Pick>(&in.v)) return p->pick.handle;
  if (const auto* p = std::get_if<CommandInput::Point>(&in.v)) return pick_object_at_point(session, p->x, p->y);
  return std::nullopt;
}

// This tells only what kind of input arrived. A point in empty space passes here and still gives
// no object from picked_object.
bool is_picked(const CommandInput& in) {
  return std::holds_alternative<CommandInput::Pick>(in.v) || std::holds_alternative<CommandInput::Point>(in.v);
}

bool is_enter(const CommandInput& in) { return std::holds_alternative<CommandInput::Enter>(in.v); }

// Without an open drawing the answer is false too, so callers can refuse with the same message as
// for a wrong object.
bool is_dimension(const Session& session, doc::Handle h) {
  const doc::Drawing* d = current_drawing(session);
  return d && dimension_in_spaces(*d, h);
}

// Neither helper touches step_, so returning an error from a handler leaves the command at the
// question it was asking.
StepResult failed(const CommandError& e) { return std::unexpected(e); }
StepResult message(std::string text) { return std::unexpected(CommandError::message(std::move(text))); }

Prompt text_prompt(std::string_view text, std::vector<std::string> keywords) {
  Prompt p = prompt_with_keywords(new_prompt(text, false, false, true, false, true), keywords);
  p.literal_text = true;
  return p;
}

// The fallback given here is what the prompt offers. input() supplies the matching answer itself
// when no text arrives, so a changed default has to be changed in both places.
Prompt choice_prompt(std::string_view text, std::vector<std::string> keywords, std::string_view fallback) {
  return prompt_with_default(prompt_with_keywords(new_prompt(text, false, false, false, false, true), keywords), fallback);
}

// Shared by the restore and variables stages. What the picked dimension is used for is decided
// later in pick(), from step_.
Prompt pick_prompt() {
  Prompt p = new_prompt("Select dimension", true, false, false, false, true);
  p.accepts_pick = true;
  p.single_object = true;
  return p;
}

// A state machine over step_: prompt() derives the question from it, input() hands the answer to
// that stage's handler, and the handler either moves on with go(), stays with Step::Continue, or
// ends with Step::Done.
class DimstylePromptCommand final : public InteractiveCommand {
 public:
  std::string_view name() const override { return "-DIMSTYLE"; }

  StepResult start(Session& session) override {
    const doc::Drawing* d = current_drawing(session);
    if (!d) return failed(CommandError::no_active_document());
    const std::string current = current_dim_style_name(*d);
    // The header can name a style that the table does not hold, so the lookup may give null. The
    // line is still printed then, with "No" for annotative.
    const doc::DimStyle* stored = doc::dim_style_by_name(*d, current);
    session_echo_string(session, fmt::format("Current dimension style: {}{}  Annotative: {}", current,
                                             doc::effective_dim_style(*d).empty() ? "" : " (with overrides)",
                                             stored && stored->annotative ? "Yes" : "No"));
    return Step::Continue;
  }

  // Only reads the state and never advances it, which is why asking again after a refused answer
  // gives the same question.
  Prompt prompt(Session&) override {
    switch (step_) {
      case Stage::Option: {
        // Only whole option words and their short forms: "sta" is not STatus here.
        Prompt p = choice_prompt("Enter a dimension style option",
                                 {"ANnotative", "Save", "Restore", "STatus", "Variables", "Apply", "?"}, "Restore");
        p.whole_keywords = true;
        return p;
      }
      case Stage::Annotative: return choice_prompt("Create annotative dimension style", {"Yes", "No"}, "Yes");
      case Stage::SaveName: return text_prompt("Enter name for new dimension style or [?]", {"?"});
      case Stage::Confirm: {
        // Only y and yes redefine: "ye" goes back to the name like any other answer.
        Prompt p = choice_prompt("That name is already in use, redefine it?", {"Yes", "No"}, "No");
        p.whole_keywords = true;
        return p;
      }
      case Stage::RestoreName: return text_prompt("Enter a dimension style name, [?] or <select dimension>", {"?"});
      case Stage::VariablesName: return text_prompt("Enter a dimension style name, [?] or <select dimensions>", {"?"});
      case Stage::RestorePick:
      case Stage::VariablesPick: return pick_prompt();
      // The prompt is built from the selection gathered so far, so it has to be the same object
      // that apply() feeds.
      case Stage::Apply: return object_selection_prompt(selection_);
      case Stage::ListPattern:
        return prompt_with_default(text_prompt("Enter dimension style(s) to list", {}), "*");
    }
    // Each stage above returns its own prompt, so this serves only to give the function a value on
    // leaving the switch.
    return new_prompt("", false, false, false, false, true);
  }

  // The text is extracted once for the named stages. pick() and apply() get the raw input instead,
  // because answer_text drops points and picks.
  StepResult input(Session& session, const CommandInput& in) override {
    const std::optional<std::string> text = answer_text(in);
    switch (step_) {
      // Enter carries no text and becomes "restore", the offered default. A blank typed line
      // arrives as an empty string, which option() also takes as restore.
      case Stage::Option: return option(session, base::ascii_to_lower(text.value_or("restore")));
      case Stage::Annotative: {
        const std::string a = base::ascii_to_lower(text.value_or(""));
        // Only n and no turn the flag off. Enter gives an empty string and so means yes, the
        // offered default.
        annotative_ = !(a == "n" || a == "no");
        return go(Stage::SaveName);
      }
      case Stage::SaveName: return save_name(session, text);
      case Stage::Confirm: {
        const std::string a = base::ascii_to_lower(text.value_or(""));
        // The annotative choice survives the way back to the name, so a different name is saved
        // with the same flag.
        if (a != "y" && a != "yes") return go(Stage::SaveName);
        // The last argument permits replacing the existing style, which is what was just
        // confirmed. save_name passes false there.
        auto saved = save_dim_style(session, confirm_name_, annotative_, true);
        return saved ? StepResult(Step::Done) : failed(saved.error());
      }
      case Stage::RestoreName: return restore_name(session, text);
      case Stage::VariablesName: return variables_name(session, text);
      case Stage::RestorePick:
      case Stage::VariablesPick: return pick(session, in);
      case Stage::Apply: return apply(session, in);
      case Stage::ListPattern: {
        // Enter and a blank line both list everything, matching the "*" offered by the prompt.
        auto echoed = echo_dim_style_names(session, text && !text->empty() ? *text : "*");
        return echoed ? StepResult(Step::Done) : failed(echoed.error());
      }
    }
    return Step::Continue;
  }

 private:
  enum class Stage { Option, Annotative, SaveName, Confirm, RestoreName, RestorePick, VariablesName, VariablesPick,
                     Apply, ListPattern };

  StepResult go(Stage s) {
    step_ = s;
    return Step::Continue;
  }

  // Expects a lower-cased answer, so the keyword "STatus" arrives as "status" and its short form
  // as "st". Something in between, such as "sta", matches nothing and gets the message at the end.
  StepResult option(Session& session, const std::string& a) {
    if (a == "annotative" || a == "an") return go(Stage::Annotative);
    if (a == "save" || a == "s") {
      // Plain save passes no flag on, unlike the annotative option, whose yes or no stays set
      // through the naming stages.
      annotative_.reset();
      return go(Stage::SaveName);
    }
    if (a == "restore" || a == "r" || a.empty()) return go(Stage::RestoreName);
    if (a == "status" || a == "st") {
      const doc::Drawing* d = current_drawing(session);
      if (!d) return failed(CommandError::no_active_document());
      // Status shows the current settings with their overrides, not the stored style: with DIMASZ
      // overridden to 0.5 it lists 0.5.
      list_dim_style_vars(session, current_dim_settings(*d));
      return Step::Done;
    }
    if (a == "variables" || a == "v") return go(Stage::VariablesName);
    if (a == "apply" || a == "a") {
      selection_ = ObjectSelection{};
      return go(Stage::Apply);
    }
    if (a == "?") return go(Stage::ListPattern);
    return message("Enter one of the options.");
  }

  // Enter leaves without saving and "?" lists the names and asks again. Otherwise the name is
  // checked for form first, then for being taken, and only a free one is saved at once.
  StepResult save_name(Session& session, const std::optional<std::string>& text) {
    if (!text || text->empty()) return Step::Done;
    if (*text == "?") return list_all(session);
    auto name = valid_dim_style_name(*text, "-dimstyle");
    if (!name) return failed(name.error());
    const doc::Drawing* d = current_drawing(session);
    if (!d) return failed(CommandError::no_active_document());
    if (doc::dim_style_by_name(*d, *name)) {
      // The next answer is only a yes or no, so the name has to be remembered here for the Confirm
      // stage.
      confirm_name_ = *name;
      return go(Stage::Confirm);
    }
    auto saved = save_dim_style(session, *name, annotative_, false);
    return saved ? StepResult(Step::Done) : failed(saved.error());
  }

  StepResult restore_name(Session& session, const std::optional<std::string>& text) {
    // Enter is the "select dimension" default of this prompt, not a way out. The pick stage that
    // follows ends on a second Enter.
    if (!text || text->empty()) return go(Stage::RestorePick);
    if (*text == "?") return list_all(session);
    // Tested before restoring, so a leading tilde is always a request to compare and never part of
    // a name to restore.
    if (text->starts_with('~')) return differences(session, *text);
    auto restored = restore_dim_style(session, *text);
    return restored ? StepResult(Step::Done) : failed(restored.error());
  }

  // Lists the style as stored, leaving out the current overrides. Only the pick that follows Enter
  // brings in a dimension's own ones.
  StepResult variables_name(Session& session, const std::optional<std::string>& text) {
    if (!text || text->empty()) return go(Stage::VariablesPick);
    if (*text == "?") return list_all(session);
    const doc::Drawing* d = current_drawing(session);
    if (!d) return failed(CommandError::no_active_document());
    const doc::DimStyle* s = doc::dim_style_by_name(*d, *text);
    if (!s) return message("No such dimension style.");
    list_dim_style_vars(session, *s);
    return Step::Done;
  }

  // "~name": the variables in which the stored style and the current settings differ.
  StepResult differences(Session& session, std::string_view text) {
    const doc::Drawing* d = current_drawing(session);
    if (!d) return failed(CommandError::no_active_document());
    while (text.starts_with('~')) text.remove_prefix(1);
    // The rest is trimmed again after the tildes are gone, so "~ Standard" finds Standard as well.
    const doc::DimStyle* s = doc::dim_style_by_name(*d, base::trim_unicode(text));
    if (!s) return message("No such dimension style.");
    session_echo_string(session, fmt::format("Differences between {} and current settings:", s->name));
    // In each row first is the current value and second the stored one. They are printed the other
    // way round, stored before current, for example DIMASZ 0.18 and then 0.5.
    const auto rows = dim_style_var_differences(current_dim_settings(*d), *s);
    if (rows.empty()) session_echo(session, "None");
    for (const DimVarDifference& r : rows)
      session_echo(session, dim_var_columns(r.variable, dim_style_value_text(r.second.get()), dim_style_value_text(r.first.get())));
    // Comparing does not finish the command: the name is asked for again, so the user can look at
    // the differences and then restore.
    return Step::Continue;
  }

  StepResult pick(Session& session, const CommandInput& in) {
    if (is_enter(in)) return Step::Done;
    // Typed words mean nothing at this stage; they are passed over without an error and the pick
    // is asked for again.
    if (!is_picked(in)) return Step::Continue;
    const std::optional<doc::Handle> h = picked_object(session, in);
    if (!h || !is_dimension(session, *h)) return message("Select a dimension.");
    auto style = dim_style_of_dimension(session, *h);
    if (!style) return failed(style.error());
    // The variables listing shows the style worked out for this dimension, its own overrides
    // included.
    if (step_ == Stage::VariablesPick) {
      list_dim_style_vars(session, *style);
      return Step::Done;
    }
    // Only the name is handed on, so the dimension's own overrides do not reach the current
    // settings.
    auto restored = restore_dim_style(session, style->name);
    return restored ? StepResult(Step::Done) : failed(restored.error());
  }

  StepResult apply(Session& session, const CommandInput& in) {
    // The selection step works on selection_ itself, so a copy is taken first. If applying fails,
    // the copy is put back and the user goes on with the objects held before this answer.
    ObjectSelection kept = selection_;
    const SelectionStep s = select_objects_step(selection_, session, in);
    if (std::holds_alternative<SelectionStep::Pending>(s.v)) return Step::Continue;
    if (std::holds_alternative<SelectionStep::Nothing>(s.v)) return Step::Done;
    auto applied = apply_dim_settings(session, std::get<SelectionStep::Done>(s.v).handles);
    if (!applied) {
      selection_ = std::move(kept);
      return failed(applied.error());
    }
    session_echo_string(session, fmt::format("{} dimension(s) take the current settings.", (*applied)["changed"].dump()));
    // Clears the session's selection once the settings are applied; on failure the return above
    // leaves it alone.
    set_selection(session, {});
    return Step::Done;
  }

  // Leaves step_ alone, so after the list the name question that "?" answered is asked again.
  StepResult list_all(Session& session) {
    auto echoed = echo_dim_style_names(session, "*");
    return echoed ? StepResult(Step::Continue) : failed(echoed.error());
  }

  Stage step_ = Stage::Option;
  std::optional<bool> annotative_;  // none: keep the current settings' flag
  std::string confirm_name_;
  ObjectSelection selection_;
};

// Two questions at most, told apart by dimension_ alone: while it is empty the command asks for a
// dimension, and once it is set, for the name.
class SaveDimStyleCommand final : public InteractiveCommand {
 public:
  std::string_view name() const override { return "DIMSTYLE"; }

  // Takes the first dimension in the selection and passes over other objects, so a line and a
  // dimension selected together lead straight to the name.
  StepResult start(Session& session) override {
    for (doc::Handle h : selection_handles(session))
      if (is_dimension(session, h)) {
        dimension_ = h;
        break;
      }
    return Step::Continue;
  }

  Prompt prompt(Session&) override {
    if (!dimension_) {
      Prompt p = new_prompt("Select a dimension", true, false, false, false, true);
      p.accepts_pick = true;
      return p;
    }
    Prompt p = new_prompt("Enter name of new dimension style", false, false, true, false, true);
    p.literal_text = true;
    return p;
  }

  StepResult input(Session& session, const CommandInput& in) override {
    // Tested ahead of both questions, so Enter ends the command at either one with nothing saved.
    if (is_enter(in)) return Step::Done;
    if (dimension_) {
      const std::optional<std::string> text = answer_text(in);
      // A pick or point is no name; the question is simply asked again.
      if (!text) return Step::Continue;
      // The text as typed: the operation trims and checks it.
      const auto* raw = std::get_if<CommandInput::Text>(&in.v);
      auto saved = save_dimension_as_style(session, *dimension_, raw ? raw->text : *text);
      if (!saved) return failed(saved.error());
      const Json& style = (*saved)["style"];
      session_echo_string(session, fmt::format("Dimension style {} created from the dimension.",
                                               style.is_string() ? style.get<std::string>() : std::string()));
      return Step::Done;
    }
    if (!is_picked(in)) return Step::Continue;
    const std::optional<doc::Handle> h = picked_object(session, in);
    // dimension_ is still empty on this path, so the command keeps asking for a dimension.
    if (!h || !is_dimension(session, *h)) return message("Select a dimension.");
    dimension_ = h;
    return Step::Continue;
  }

 private:
  // None until a dimension is known; prompt() and input() both choose their question by it.
  std::optional<doc::Handle> dimension_;
};

}  // namespace

// The session goes unused here: start() checks for an open drawing when the command begins.
std::expected<CommandPtr, CommandError> new_dimstyle_prompt_command(Session&) {
  return CommandPtr(std::make_unique<DimstylePromptCommand>());
}

// The selection is read in start(), not at creation.
std::expected<CommandPtr, CommandError> new_save_dimstyle_command(Session&) {
  return CommandPtr(std::make_unique<SaveDimStyleCommand>());
}

}  // namespace quodra::engine
