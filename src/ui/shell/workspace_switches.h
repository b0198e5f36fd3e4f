// The switches between the two workspaces and of the bars they arrange: MENUBAR,
// WSCURRENT, RIBBON and RIBBONCLOSE as structured calls, as typed lines ("menubar 0",
// "wscurrent ribbon") and as two-step prompts (MENUBAR alone asks for the value), with
// the interface ids of the workspace menu beside them.
#pragma once

#include <cstdint>
#include <expected>
#include <optional>
#include <string>
#include <string_view>

#include "base/json_value.h"
#include "ui/shell/ui_command_result.h"

namespace quodra::ui {

struct AppState;
struct DesktopSettings;
struct UiState;

/// The question MENUBAR or WSCURRENT started without arguments asks.
enum class SwitchPrompt : std::uint8_t { None, Menubar, Wscurrent };

/// `menubar`, `wscurrent`, `ui.workspace`, `ui.workspace.ribbon`, `ui.workspace.toolsets`,
/// `ribbon` and `ribbonclose`; NotHandled for any other id. A switch of workspace marks the
/// kind as chosen, so the preferences keep it.
UiCommandResult workspace_command(DesktopSettings& settings, SwitchPrompt& prompt, std::string_view id,
                                  const base::JsonValue& params);

/// True for the ids `workspace_command` answers.
bool is_workspace_command_id(std::string_view id);

/// True for the switch words, in any case, whose new value may follow on the typed line:
/// "menubar" and "wscurrent".
bool takes_value_on_line(std::string_view word);

/// A typed line answered here before the session sees it: the answer to a pending prompt,
/// or "MENUBAR value" / "WSCURRENT name" on one line; none for any other line. The
/// outcome is written to the command-line history.
std::optional<std::expected<void, std::string>> typed_prompt_line(AppState& app, DesktopSettings& settings,
                                                                  SwitchPrompt& prompt, std::string_view line);

/// The translated prompt, followed by one space; empty when none is pending.
std::string pending_prompt_text(const UiState& ui, SwitchPrompt prompt);

/// Abandons a pending prompt, writing "*Cancel*", on Escape or while the session is busy.
void cancel_switch_prompt(AppState& app, SwitchPrompt& prompt, bool escape_pressed);

/// The value as compact JSON, its first 40 characters and "…" when it is longer.
std::string json_value_snippet(const base::JsonValue& value);

}  // namespace quodra::ui
