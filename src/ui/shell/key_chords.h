// Key chords as the program stores them ("Cmd+Shift+Z", "F8"): reading one, telling
// whether a key press makes it with the platform's command modifier (Ctrl, Cmd on Apple
// systems), and writing it as menus show it.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "ui/shell/raw_input.h"

namespace quodra::ui {

/// The command modifier of the platform: Cmd on Apple systems, Ctrl elsewhere.
#ifdef __APPLE__
inline constexpr bool kAppleKeys = true;
#else
inline constexpr bool kAppleKeys = false;
#endif

/// Quits: the window's own key, as a system's application menu would take it, so the
/// shortcut table holds the drawing's commands only. Taken after the table's rows, and
/// like the window's close button while work holds the input back.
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
std::string shortcut_display_text(std::string_view stored, bool apple);

}  // namespace quodra::ui
