/*
 * Draws the name field and its button, and on a click turns the typed text into a command. The
 * text lives in the page texts between frames; each frame it is checked against the existing
 * names, and the result both enables the button and names the style.
 */
#include "ui/managers/new_style_row.h"

#include <imgui.h>

#include <algorithm>
#include <nlohmann/json.hpp>

#include "base/ascii.h"
#include "ui/look/observed_widgets.h"
#include "ui/look/small_rows.h"
#include "ui/look/translation.h"
#include "ui/observe/observe_ui.h"
#include "ui/shell/app_state.h"

namespace quodra::ui {

std::string acceptable_new_style_name(std::string_view typed, std::span<const std::string> styles) {
  const std::string_view name = base::trim_ascii(typed);
  if (name.empty()) return {};
  const bool taken = std::any_of(styles.begin(), styles.end(),
                                 [&](const std::string& s) { return base::ascii_iequal(s, name); });
  return taken ? std::string() : std::string(name);
}

void new_style_row(AppState& app, std::span<const std::string> styles, std::string_view command_id,
                   PageCommandSlot& slot) {
  const std::string key(command_id);
  std::string& typed = page_text(key + "_new");
  // Keeps the field and button ids of one style family apart from those of another.
  ImGui::PushID(key.c_str());
  ImGui::SetNextItemWidth(120);
  edit_text_field("##new_style", typed, 0, tr("New style name"));
  observe_last_item(app.control, tr_string("New style name"), "textbox");
  if (ImGui::IsItemHovered()) ImGui::SetTooltip("%s", tr("New style name"));
  ImGui::SameLine();
  // Worked out after the field is drawn, so a character typed in this frame already counts.
  const std::string candidate = acceptable_new_style_name(typed, styles);
  ImGui::BeginDisabled(candidate.empty());
  const bool clicked = gui::Button(tr("New"));
  observe_last_item(app.control, tr_string("New"), "button", !candidate.empty());
  ImGui::EndDisabled();
  ImGui::PopID();
  if (!clicked || candidate.empty()) return;
  slot = PageCommand{key, base::JsonValue(nlohmann::json{{"name", candidate}, {"current", false}})};
  // Uses the trimmed copy, so " Schedule " selects "Schedule", and emptying the field below does
  // not touch it.
  page_text(key + "_sel") = candidate;
  typed.clear();
  clear_page_refusal(command_id);
}

}  // namespace quodra::ui
