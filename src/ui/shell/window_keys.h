// The window system's key numbers beside the program's key codes (ui/shell/keys.h). The
// toolkit indexes its keys-down table by the window system's numbers, so the code that
// reads that table directly translates through these.
#pragma once

namespace quodra::ui {

/// The window system's number (its scancode) of a key code; 0 when it has none.
int scancode_of_key(int key);
/// The key code of a window system's scancode; 0 when the program has none for it.
int key_of_scancode(int scancode);
/// How many scancodes the window system numbers (the size of the toolkit's table).
inline constexpr int kScancodeCount = 512;

}  // namespace quodra::ui
