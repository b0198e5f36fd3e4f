// The main window's keyboard shortcuts: one table of key chords, written as the command
// catalog writes them ("Cmd+Shift+Z", "F8"), and the commands they run; how a pressed key
// finds its row with the platform's command modifier (Ctrl, Cmd on Apple systems); the
// chords as menus show them; and the per-frame handler that takes the pressed chords
// out of the frame's keys and runs their commands.
#pragma once

#include <array>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "ui/shell/key_chords.h"
#include "ui/shell/raw_input.h"

namespace quodra::ui {

struct AppState;

struct KeyboardShortcut {
  std::string_view keys;  ///< "Cmd+" and "Shift+" before a letter, a digit or F1 to F12
  std::string_view id;    ///< a catalog command or an interface command
};

/// In the order a press is tested: each Shift chord stands before its plain twin.
extern const std::array<KeyboardShortcut, 31> KEYBOARD_SHORTCUTS;

/// Toggles the RazivOduz palette; taken even while a text field has the keyboard.
inline constexpr std::string_view kRazivoduzKeys = "Cmd+8";

/// Takes the shortcut presses out of the frame's events and gives the commands to run,
/// each once: RazivOduz's first, then those of the copy, cut and paste keys in the order
/// pressed (a paste reads the system clipboard's text first), then the table's in table
/// order. While `text_focus` (a text field or the in-place text editor has the keyboard)
/// only the RazivOduz chord is taken: the other keys are the field's. While the
/// assistant works only interface commands are given. An open menu or popup does not
/// hold the keys back: none of them takes these chords itself.
std::vector<std::string_view> shortcut_commands(AppState& app, std::vector<RawEvent>& events, bool text_focus,
                                                bool apple);

/// Once a frame, before the canvas and the command line see the frame's keys: runs the
/// shortcut commands. Nothing while the window is closing.
void handle_keyboard_shortcuts(AppState& app, bool text_focus);

}  // namespace quodra::ui
