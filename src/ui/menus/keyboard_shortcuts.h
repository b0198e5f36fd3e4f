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

#include "ui/shell/raw_input.h"

namespace quodra::ui {

struct AppState;

/// The command modifier of the platform: Cmd on Apple systems, Ctrl elsewhere.
#ifdef __APPLE__
inline constexpr bool kAppleKeys = true;
#else
inline constexpr bool kAppleKeys = false;
#endif

struct KeyboardShortcut {
  std::string_view keys;  ///< "Cmd+" and "Shift+" before a letter, a digit or F1 to F12
  std::string_view id;    ///< a catalog command or an interface command
};

/// In the order a press is tested: each Shift chord stands before its plain twin.
extern const std::array<KeyboardShortcut, 31> KEYBOARD_SHORTCUTS;

/// Toggles the RazivOduz palette; taken even while a text field has the keyboard.
inline constexpr std::string_view kRazivoduzKeys = "Cmd+8";
/// Quits: the window's own key, as a system's application menu would take it, so the
/// table holds the drawing's commands only. Taken after the table's rows.
inline constexpr std::string_view kQuitKeys = "Cmd+Q";

struct KeyChord {
  int key = 0;  ///< the window shell's key code
  bool command = false;
  bool shift = false;
};

/// The chord of a stored shortcut text; none for a text that names no key of ours.
std::optional<KeyChord> parse_key_chord(std::string_view keys);

/// A first press (not a repeat) of the chord's key with the command modifier held for a
/// command chord, neither Ctrl nor Cmd for a plain one, and Shift when the chord has it;
/// an extra Shift or Alt does not stop a chord without them.
bool chord_pressed(const KeyChord& chord, const KeyEvent& key, bool apple);

/// A stored shortcut as a menu shows it: "Cmd+" becomes "Ctrl+"; on Apple systems the
/// Shift and Command symbols stand before the key.
std::string format_shortcut_text(std::string_view stored, bool apple);

/// Takes the shortcut presses out of the frame's events and gives the commands to run,
/// each once: RazivOduz's first, then those of the copy, cut and paste keys in the order
/// pressed (a paste reads the system clipboard's text first), then the table's in table
/// order. While `text_focus` (a text field or the in-place text editor has the keyboard)
/// only the RazivOduz chord is taken: the other keys are the field's. While the
/// assistant works only interface commands are given. While `menu_open` (a menu or list
/// has the keyboard) only the function keys of the drafting aids (F3, F5, F7 to F12) act.
std::vector<std::string_view> shortcut_commands(AppState& app, std::vector<RawEvent>& events, bool text_focus,
                                                bool apple, bool menu_open = false);

/// Once a frame, before the canvas and the command line see the frame's keys: runs the
/// shortcut commands. Nothing while the window is closing.
void handle_keyboard_shortcuts(AppState& app, bool text_focus, bool menu_open = false);

}  // namespace quodra::ui
