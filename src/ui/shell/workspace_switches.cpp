/*
 * Answers the switches along two routes that end in the same settings. A structured call brings an
 * id and JSON to workspace_command and gets JSON or a refusal back; a typed line goes through
 * typed_prompt_line, which echoes it to the session and gives back only success or an error. The
 * routes meet in the caller's SwitchPrompt: menubar or wscurrent called with null parameters sets
 * it, and the next typed line clears it and is taken whole as the answer. A value is checked
 * before anything is written, so a refusal leaves the settings as they were.
 */
#include "ui/shell/workspace_switches.h"

#include <nlohmann/json.hpp>

#include <utility>

#include "base/ascii.h"
#include "base/json_text.h"
#include "base/utf8.h"
#include "engine/session/session.h"
#include "ui/look/translation.h"
#include "ui/settings/desktop_settings.h"
#include "ui/settings/languages.h"
#include "ui/shell/app_state.h"
#include "ui/shell/ui_commands.h"

namespace quodra::ui {

namespace {

using Json = nlohmann::json;
using SwitchAnswer = UiCommandResult::Kind;

UiCommandResult done_with(Json value) { return {SwitchAnswer::Done, {}, base::JsonValue(std::move(value))}; }
UiCommandResult refused(std::string text) { return {SwitchAnswer::Failed, std::move(text), {}}; }

Json workspace_answer(const UiState& ui) { return Json{{"workspace", name_of(ui.workspace)}}; }
Json menubar_answer(const UiState& ui) { return Json{{"menubar", ui.in_window_menu ? 1 : 0}}; }

// Both routes switch through here, so the chosen flag is set with each accepted switch, even one
// to the workspace already in use.
void choose_workspace(DesktopSettings& settings, WorkspaceKind kind) {
  switch_workspace(settings.ui, kind);
  settings.prefs.workspace_chosen = true;
}

// "0" or "1" (blanks around them allowed), the integer 0 or 1, or a boolean.
std::optional<bool> menubar_value(const Json& v) {
  if (v.is_boolean()) return v.get<bool>();
  // Unsigned numbers count as integers too, and one beyond the signed range turns negative here,
  // so it is still refused. A float such as 0.0 is no integer and falls through to none.
  if (v.is_number_integer()) {
    const auto n = v.get<std::int64_t>();
    if (n == 0 || n == 1) return n == 1;
    return std::nullopt;
  }
  if (v.is_string()) {
    // The view looks into the string held by the JSON value; taking a copy instead would leave it
    // dangling after this statement.
    const std::string_view t = base::trim_unicode(v.get_ref<const std::string&>());
    if (t == "0" || t == "1") return t == "1";
  }
  return std::nullopt;
}

// The member `first`, else `second`; none when neither is there.
const Json* member(const Json& params, const char* first, const char* second) {
  // An array or a null has no named members and so counts as a call that gave no value.
  if (!params.is_object()) return nullptr;
  // Presence decides, not content: a null under the first name still hides the second. The pointer
  // looks into params and lives no longer than it does.
  if (auto it = params.find(first); it != params.end()) return &*it;
  if (auto it = params.find(second); it != params.end()) return &*it;
  return nullptr;
}

// Without a value this only reports the setting. A null value is refused here, whereas
// workspace_call takes a null as a question.
UiCommandResult menubar_call(DesktopSettings& settings, const Json& params) {
  if (const Json* v = member(params, "value", "on")) {
    std::optional<bool> on = menubar_value(*v);
    if (!on) return refused("MENUBAR must be 0 or 1, not " + json_value_snippet(*v));
    settings.ui.in_window_menu = *on;
  }
  return done_with(menubar_answer(settings.ui));
}

UiCommandResult workspace_call(DesktopSettings& settings, const Json& params) {
  const Json* v = member(params, "workspace", "name");
  if (!v || v->is_null()) return done_with(workspace_answer(settings.ui));
  std::optional<WorkspaceKind> kind;
  // A value that is no string leaves kind empty and gets the same refusal as an unknown name.
  if (v->is_string()) kind = workspace_kind_from_name(v->get_ref<const std::string&>());
  if (!kind) return refused("unknown workspace " + json_value_snippet(*v) + " (ribbon or toolsets)");
  choose_workspace(settings, *kind);
  return done_with(workspace_answer(settings.ui));
}

// The prompt shows this label and the typed answer is matched against it, so what the user reads
// can be typed back in the same language.
std::string_view workspace_label(WorkspaceKind kind) {
  return tr(kind == WorkspaceKind::Ribbon ? std::string_view("Ribbon") : std::string_view("Tool Sets"));
}

std::expected<void, std::string> apply_prompt_value(AppState& app, DesktopSettings& settings, SwitchPrompt prompt,
                                                    std::string_view typed) {
  const std::string_view text = base::trim_unicode(typed);
  // A blank answer succeeds without a change, which keeps the value the prompt shows in angle
  // brackets.
  if (text.empty()) return {};
  std::string failure;
  if (prompt == SwitchPrompt::Menubar) {
    if (text == "0" || text == "1") {
      settings.ui.in_window_menu = text == "1";
      return {};
    }
    failure = std::string(tr(std::string_view("MENUBAR must be 0 or 1.")));
  } else {
    if (std::optional<WorkspaceKind> kind = workspace_kind_from_label(text, workspace_label(WorkspaceKind::Ribbon),
                                                                       workspace_label(WorkspaceKind::Toolsets))) {
      choose_workspace(settings, *kind);
      return {};
    }
    failure = tr_fill("Workspace \"{name}\" not found: enter Ribbon or Tool Sets.", {{"name", base::first_chars(text, 40)}});
  }
  // The echo has to come first, as the next line moves the text away.
  engine::session_echo(app.session, failure);
  return std::unexpected(std::move(failure));
}

}  // namespace

std::string json_value_snippet(const base::JsonValue& value) {
  std::string text = base::json_text(value.get());
  const std::string_view cut = base::first_chars(text, 40);
  // Sizes are equal only when nothing was cut. The opening quote of a JSON string counts: 50
  // letters give the quote, 39 letters and the ellipsis.
  if (cut.size() == text.size()) return text;
  return std::string(cut) + "\u2026";
}

// Keep this list in step with the branches of workspace_command, which turns away an id missing
// here before it reaches its branch.
bool is_workspace_command_id(std::string_view id) {
  for (std::string_view own : {"menubar", "wscurrent", "ui.workspace", "ui.workspace.ribbon", "ui.workspace.toolsets",
                               "ribbon", "ribbonclose"})
    if (id == own) return true;
  return false;
}

UiCommandResult workspace_command(DesktopSettings& settings, SwitchPrompt& prompt, std::string_view id,
                                  const base::JsonValue& params) {
  if (!is_workspace_command_id(id)) return {};
  const Json& p = params.get();
  UiState& ui = settings.ui;
  if (id == "menubar") {
    // Only null parameters open the question; an empty object goes on to menubar_call and reads
    // the setting.
    if (p.is_null()) return prompt = SwitchPrompt::Menubar, done_with(nullptr);
    return menubar_call(settings, p);
  }
  if (id == "wscurrent" && p.is_null()) return prompt = SwitchPrompt::Wscurrent, done_with(nullptr);
  if (id == "wscurrent" || id == "ui.workspace") return workspace_call(settings, p);
  if (id == "ui.workspace.ribbon" || id == "ui.workspace.toolsets") {
    choose_workspace(settings, id == "ui.workspace.ribbon" ? WorkspaceKind::Ribbon : WorkspaceKind::Toolsets);
    return done_with(workspace_answer(ui));
  }
  if (id == "ribbon") {
    ui.show_ribbon = true;
    // A minimized ribbon is opened out as well; ribbonclose leaves the minimized flag alone.
    ui.ribbon_minimized = false;
    return done_with(Json{{"ribbon", true}});
  }
  if (id == "ribbonclose") {
    ui.show_ribbon = false;
    return done_with(Json{{"ribbon", false}});
  }
  return {};
}

std::string pending_prompt_text(const UiState& ui, SwitchPrompt prompt) {
  switch (prompt) {
    case SwitchPrompt::Menubar:
      return tr_fill("Enter new value for MENUBAR <{value}>:", {{"value", ui.in_window_menu ? "1" : "0"}}) + " ";
    case SwitchPrompt::Wscurrent:
      return tr_fill("Enter new value for WSCURRENT <{name}>:", {{"name", workspace_label(ui.workspace)}}) + " ";
    case SwitchPrompt::None: break;
  }
  return {};
}

bool takes_value_on_line(std::string_view word) {
  return base::ascii_iequal(word, "menubar") || base::ascii_iequal(word, "wscurrent");
}

std::optional<std::expected<void, std::string>> typed_prompt_line(AppState& app, DesktopSettings& settings,
                                                                  SwitchPrompt& prompt, std::string_view line) {
  // While this flag is set the line passes through untouched, and a pending question stays
  // pending.
  if (nested_command_flag()) return std::nullopt;
  const std::string_view text = base::trim_unicode(line);
  if (prompt != SwitchPrompt::None) {
    // The question is cleared before its answer is judged, so a refused answer ends it too.
    const SwitchPrompt asked = std::exchange(prompt, SwitchPrompt::None);
    // Echoed before the value is applied, because the prompt reads the current setting: answering
    // 0 must show "<1>: 0", not "<0>: 0".
    engine::session_echo(app.session, pending_prompt_text(settings.ui, asked) + std::string(text));
    return apply_prompt_value(app, settings, asked, text);
  }
  const base::FirstWord split = base::split_first_word(text);
  const std::string word = base::ascii_to_lower(split.word);
  const std::string_view rest = split.rest;
  // "menubar 0" is answered here. A bare "menubar" and one followed by a JSON object are left to
  // the session, which hands them on as structured calls.
  if (!takes_value_on_line(word) || rest.empty() || rest.starts_with('{')) return std::nullopt;
  engine::session_echo(app.session, "Command: " + base::ascii_to_upper(word));
  return apply_prompt_value(app, settings, word == "menubar" ? SwitchPrompt::Menubar : SwitchPrompt::Wscurrent, rest);
}

void cancel_switch_prompt(AppState& app, SwitchPrompt& prompt, bool escape_pressed) {
  // With no question pending nothing is written, so repeated calls give one "*Cancel*" for each
  // question.
  if (prompt == SwitchPrompt::None || !(escape_pressed || session_busy(app.session))) return;
  prompt = SwitchPrompt::None;
  engine::session_echo(app.session, "*Cancel*");
}

}  // namespace quodra::ui
