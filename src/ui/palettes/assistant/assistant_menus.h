// The assistant panel's three small menus: its settings (steps per instruction,
// Account..., Turn off Scrivel), the edit menu of the instruction box, and the Copy
// button of the menu over a chat message. Each hands its choice back to the panel.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "dock/screen_rect.h"
#include "ui/palettes/assistant/panel_requests.h"

namespace quodra::ui {

struct AppState;

inline constexpr std::uint32_t kFewestSteps = 5, kMostSteps = 60;

/// What the settings menu reads. Turning off is offered while the assistant is on; a
/// running turn does not hold it back, since turning off stops that turn first.
struct AssistantMenuSettings {
  std::uint32_t steps = 25;
  bool on = true;  // the assistant's switch
};

/// "Steps per instruction" and a whole-number drag value from 5 to 60.
void steps_per_instruction_row(AppState& app, std::uint32_t steps, std::vector<AssistantPanelAction>& actions);
/// The settings menu's body, drawn inside its pop-up.
void assistant_settings_menu(AppState& app, const AssistantMenuSettings& settings,
                             std::vector<AssistantPanelAction>& actions);

struct InputMenuEntry {
  const char* label;
  const char* word;
  bool enabled;
};
/// Cut, Copy, Paste and Select All, each enabled as the box allows.
std::array<InputMenuEntry, 4> input_menu_entries(bool selection, bool editable);
/// The edit menu's body: a click on an enabled entry stores its word.
void assistant_input_menu(AppState& app, bool selection, bool editable, std::optional<std::string>& word);

/// "Copy", greyed when not enabled: whether it was clicked, and where it is on screen.
std::pair<bool, dock::ScreenRect> assistant_copy_button(AppState& app, bool enabled);

}  // namespace quodra::ui
