// Holding Shift while a command asks for a point, alone or with one key, overrides the
// drafting aids for as long as the keys are held: Shift alone flips ortho; Shift with a
// key flips running snaps, tracking or polar, forces one object snap, or turns every aid
// off. The stored drafting settings never change; the override is recomputed every frame.
#pragma once

#include <vector>

#include "ui/shell/raw_input.h"

namespace quodra::ui {

struct AppState;

/// The character a key stands for in the override table: letters and digits as
/// themselves (letters in capitals), the punctuation keys as their sign (minus as U+2212),
/// the arrows as U+23F7, U+23F4, U+23F5, U+23F6 (down, left, right, up); U+FFFD for every
/// other key. Keys are the window shell's key codes.
char32_t key_char(int key);

/// What the keyboard holds this frame.
struct HeldKeys {
  Modifiers modifiers;
  std::vector<int> keys;  ///< held keys other than the modifier keys, in key-code order
  bool widget_focus = false;  ///< a text field of the interface has the keyboard
  bool pointer_down = false;  ///< a pointer button is down
};

/// Works out the override the held keys stand for and stores it in the session. An
/// override that takes a letter key acts only while the key is held for a pick: the
/// letter is kept out of `events` while the key is down, and the status bar says what
/// the override does. When the key comes up the letter is typed after all, at the front
/// of that frame's events, unless a pointer button went down meanwhile (the pick used
/// the override).
void apply_override_keys(AppState& app, const HeldKeys& held, std::vector<RawEvent>& events);

/// The frame's call: reads the held keys from the toolkit, then apply_override_keys on
/// the command line's events of the frame.
void read_override_keys(AppState& app);

}  // namespace quodra::ui
