/*
 * Offers hatch patterns as swatches while the active prompt asks for one, and sends the clicked
 * name to the session as a typed line. The window has no open flag of its own: the prompt is
 * looked up again each frame, so the window appears and goes with it. A pick is collected while
 * the window is drawn and submitted after End, because answering can move the command on to
 * another prompt.
 */
#include "ui/dialogs/hatch/pattern_picker_window.h"

#include <imgui.h>

#include <fmt/format.h>

#include "engine/session/operations.h"
#include "engine/session/session.h"
#include "ui/cmdline/command_line.h"
#include "ui/look/observed_widgets.h"
#include "ui/look/small_rows.h"
#include "ui/look/translation.h"
#include "ui/observe/observe_ui.h"
#include "ui/pickers/pattern_gallery.h"
#include "ui/shell/app_state.h"
#include "ui/shell/ui_commands.h"

namespace quodra::ui {

namespace {

// The pattern in force when the active prompt asks for a hatch pattern name (empty when it
// names none); none when it asks for something else.
std::optional<std::string> pattern_prompt_current(AppState& app) {
  if (!app.session.running) return std::nullopt;
  const std::optional<engine::Prompt> p = engine::active_prompt(app.session);
  if (!p || p->choice != engine::PromptChoice::HatchPattern) return std::nullopt;
  // The empty string returned below still counts as a pattern prompt, with no swatch name in
  // force; nullopt is what hides the window.
  if (p->current_value) return *p->current_value;
  return p->default_keyword.value_or("");
}

}  // namespace

std::optional<std::string> answer_pattern_prompt(AppState& app, std::string_view name) {
  command_line_state(app).line.clear();
  if (engine::Outcome r = engine::submit_typed_line(app.session, name); !r) return r.error().text();
  return std::nullopt;
}

void hatch_pattern_filter_window(AppState& app) {
  // During an assistant turn the window is skipped unless the frame runs inside a control request
  // or the nested command flag is set.
  if (app.assistant_turn && !app.inside_control_request && !nested_command_flag()) return;
  const std::optional<std::string> current = pattern_prompt_current(app);
  if (!current) return;
  const ImGuiViewport* screen = ImGui::GetMainViewport();
  // Measured from the screen's own edges, not the work area below the bars.
  ImGui::SetNextWindowPos({screen->Pos.x + screen->Size.x - 640, screen->Pos.y + 120}, ImGuiCond_FirstUseEver);
  ImGui::SetNextWindowSize({322, 430}, ImGuiCond_FirstUseEver);
  // ImGui takes the window's id from the part after ###, so position and size survive a change of
  // language.
  const std::string title = fmt::format("{}###hatch_pattern_window", tr("Hatch Pattern"));
  std::optional<std::string> picked;
  if (gui::Begin(title.c_str(), nullptr, ImGuiWindowFlags_NoCollapse)) {
    observe_current_window(app.control, tr_string("Hatch Pattern"), "dialog");
    const std::string hint = tr_string("Search for pattern");
    ImGui::SetNextItemWidth(-1);
    edit_text_field("##hatch_pattern_filter", app.hatch_pattern_filter, 0, hint.c_str());
    observe_last_item(app.control, tr_string("Search for pattern"), "textbox");
    if (ImGui::IsItemHovered()) ImGui::SetTooltip("%s", hint.c_str());
    if (ImGui::BeginChild("hatch_pattern_swatches")) picked = pattern_swatch_picker(app, *current, app.hatch_pattern_filter);
    // EndChild must be called whatever BeginChild returned, just as End must follow Begin.
    ImGui::EndChild();
  }
  ImGui::End();
  if (picked)
    if (std::optional<std::string> refused = answer_pattern_prompt(app, *picked))
      engine::session_echo(app.session, *refused);
}

}  // namespace quodra::ui
