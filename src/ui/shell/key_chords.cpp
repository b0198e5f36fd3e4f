/*
 * Reads stored shortcut texts, matches key events against chords and writes the texts for menus.
 * The stored form is the same on each platform; the `apple` argument decides at matching and
 * display time whether Cmd+ means the Command key or Ctrl.
 */
#include "ui/shell/key_chords.h"

#include "ui/shell/keys.h"

namespace quodra::ui {

std::optional<KeyChord> parse_key_chord(std::string_view keys) {
  KeyChord c;
  // The prefixes are taken in this order only: "Shift+Cmd+Z" leaves "Cmd+Z" after Shift+ is
  // removed and yields no chord.
  if (keys.starts_with("Cmd+")) c.command = true, keys.remove_prefix(4);
  if (keys.starts_with("Shift+")) c.shift = true, keys.remove_prefix(6);
  if (keys.size() == 1 && ((keys[0] >= 'A' && keys[0] <= 'Z') || (keys[0] >= '0' && keys[0] <= '9'))) {
    c.key = keys[0];  // the shell's codes of letters and digits are their ASCII capitals
    return c;
  }
  if (keys.size() >= 2 && keys.size() <= 3 && keys[0] == 'F') {
    int n = 0;
    for (char d : keys.substr(1)) {
      if (d < '0' || d > '9') return std::nullopt;
      n = n * 10 + (d - '0');
    }
    // "F12" gives n = 12 and the code kKeyF1 + 11; "F0", "F05" and "F13" give no chord.
    if (n < 1 || n > 12 || keys[1] == '0') return std::nullopt;
    c.key = kKeyF1 + n - 1;
    return c;
  }
  return std::nullopt;
}

bool chord_pressed(const KeyChord& chord, const KeyEvent& key, bool apple) {
  if (!key.pressed || key.repeat || key.key != chord.key) return false;
  const Modifiers& m = key.modifiers;
  if (chord.command ? !(apple ? m.super : m.ctrl) : (m.ctrl || m.super)) return false;
  return !chord.shift || m.shift;
}

std::string shortcut_display_text(std::string_view stored, bool apple) {
  std::string out;
  // "Cmd+Shift+Z" becomes the Shift sign, the Command sign and Z on Apple systems, "Ctrl+Shift+Z"
  // elsewhere.
  if (apple) {
    if (stored.find("Shift+") != std::string_view::npos) out += "\u21e7";
    if (stored.find("Cmd+") != std::string_view::npos) out += "\u2318";
  }
  for (std::size_t at = 0; at < stored.size();) {
    if (stored.substr(at).starts_with("Cmd+")) {
      if (!apple) out += "Ctrl+";
      at += 4;
    } else if (apple && stored.substr(at).starts_with("Shift+")) {
      at += 6;
    } else {
      out += stored[at++];
    }
  }
  return out;
}

}  // namespace quodra::ui
