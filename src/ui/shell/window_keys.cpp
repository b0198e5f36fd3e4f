/*
 * Translates the interface's key codes to SDL scancodes and back. Both directions are filled
 * together from one list of pairs on the first lookup, then only read, so a lookup is a range
 * check and an array access. In either direction 0 means that there is no counterpart.
 */
#include "ui/shell/window_keys.h"

#include <SDL_scancode.h>

#include <array>
#include <utility>

#include "ui/shell/keys.h"
#include "ui/shell/window_keys.h"

namespace quodra::ui {

namespace {

// Keys that belong to no consecutive run, paired one by one. The order is free, but a key or
// scancode listed twice would have its earlier entry overwritten in one of the arrays.
constexpr std::pair<int, SDL_Scancode> kNamedKeys[] = {
    {kKeySpace, SDL_SCANCODE_SPACE},
    {kKeyApostrophe, SDL_SCANCODE_APOSTROPHE},
    {kKeyComma, SDL_SCANCODE_COMMA},
    {kKeyMinus, SDL_SCANCODE_MINUS},
    {kKeyPeriod, SDL_SCANCODE_PERIOD},
    {kKeySlash, SDL_SCANCODE_SLASH},
    {kKeySemicolon, SDL_SCANCODE_SEMICOLON},
    {kKeyEqual, SDL_SCANCODE_EQUALS},
    {kKeyLeftBracket, SDL_SCANCODE_LEFTBRACKET},
    {kKeyBackslash, SDL_SCANCODE_BACKSLASH},
    {kKeyRightBracket, SDL_SCANCODE_RIGHTBRACKET},
    {kKeyGraveAccent, SDL_SCANCODE_GRAVE},
    {kKeyEscape, SDL_SCANCODE_ESCAPE},
    {kKeyEnter, SDL_SCANCODE_RETURN},
    {kKeyTab, SDL_SCANCODE_TAB},
    {kKeyBackspace, SDL_SCANCODE_BACKSPACE},
    {kKeyInsert, SDL_SCANCODE_INSERT},
    {kKeyDelete, SDL_SCANCODE_DELETE},
    {kKeyRight, SDL_SCANCODE_RIGHT},
    {kKeyLeft, SDL_SCANCODE_LEFT},
    {kKeyDown, SDL_SCANCODE_DOWN},
    {kKeyUp, SDL_SCANCODE_UP},
    {kKeyPageUp, SDL_SCANCODE_PAGEUP},
    {kKeyPageDown, SDL_SCANCODE_PAGEDOWN},
    {kKeyHome, SDL_SCANCODE_HOME},
    {kKeyEnd, SDL_SCANCODE_END},
    {kKeyCapsLock, SDL_SCANCODE_CAPSLOCK},
    {kKeyScrollLock, SDL_SCANCODE_SCROLLLOCK},
    {kKeyNumLock, SDL_SCANCODE_NUMLOCKCLEAR},
    {kKeyPrintScreen, SDL_SCANCODE_PRINTSCREEN},
    {kKeyPause, SDL_SCANCODE_PAUSE},
    {kKeyKpDecimal, SDL_SCANCODE_KP_PERIOD},
    {kKeyKpDivide, SDL_SCANCODE_KP_DIVIDE},
    {kKeyKpMultiply, SDL_SCANCODE_KP_MULTIPLY},
    {kKeyKpSubtract, SDL_SCANCODE_KP_MINUS},
    {kKeyKpAdd, SDL_SCANCODE_KP_PLUS},
    {kKeyKpEnter, SDL_SCANCODE_KP_ENTER},
    {kKeyKpEqual, SDL_SCANCODE_KP_EQUALS},
    {kKeyLeftShift, SDL_SCANCODE_LSHIFT},
    {kKeyLeftControl, SDL_SCANCODE_LCTRL},
    {kKeyLeftAlt, SDL_SCANCODE_LALT},
    {kKeyLeftSuper, SDL_SCANCODE_LGUI},
    {kKeyRightShift, SDL_SCANCODE_RSHIFT},
    {kKeyRightControl, SDL_SCANCODE_RCTRL},
    {kKeyRightAlt, SDL_SCANCODE_RALT},
    {kKeyRightSuper, SDL_SCANCODE_RGUI},
    {kKeyMenu, SDL_SCANCODE_APPLICATION},
};

// The two directions of the same mapping; slots start at 0 and stay so for codes without a
// partner.
struct Tables {
  std::array<int, kKeyCodeCount> scancode{};
  std::array<int, kScancodeCount> key{};
  // Writes both directions at once so they cannot disagree. The indexes are not checked: k must
  // lie below kKeyCodeCount and s below kScancodeCount.
  void add(int k, int s) {
    scancode[std::size_t(k)] = s;
    key[std::size_t(s)] = k;
  }
};

// The letters, digits, function keys and keypad digits run in order in both numberings,
// but for the digits, where the window system puts 0 after 9.
Tables make_tables() {
  Tables t;
  for (int i = 0; i < 26; ++i) t.add(kKeyA + i, SDL_SCANCODE_A + i);
  // Starts at 1: with i = 0 the sum would give 29, the scancode of Z, instead of the digit 0.
  for (int i = 1; i <= 9; ++i) t.add(kKey0 + i, SDL_SCANCODE_1 + i - 1);
  t.add(kKey0, SDL_SCANCODE_0);
  for (int i = 0; i < 12; ++i) t.add(kKeyF1 + i, SDL_SCANCODE_F1 + i);
  // A run of its own because SDL's numbers jump from 69 for F12 to 104 for F13; 70 is Print
  // Screen.
  for (int i = 0; i < 12; ++i) t.add(kKeyF13 + i, SDL_SCANCODE_F13 + i);
  for (int i = 1; i <= 9; ++i) t.add(kKeyKp0 + i, SDL_SCANCODE_KP_1 + i - 1);
  t.add(kKeyKp0, SDL_SCANCODE_KP_0);
  for (const auto& [k, s] : kNamedKeys) t.add(k, s);
  return t;
}

// Built once, on the first call; C++ makes this initialization safe across threads.
const Tables& tables() {
  static const Tables t = make_tables();
  return t;
}

}  // namespace

// Negative or too large keys give 0 before the cast to an unsigned index.
int scancode_of_key(int key) { return key > 0 && key < kKeyCodeCount ? tables().scancode[std::size_t(key)] : 0; }

int key_of_scancode(int scancode) {
  return scancode > 0 && scancode < kScancodeCount ? tables().key[std::size_t(scancode)] : 0;
}

}  // namespace quodra::ui
