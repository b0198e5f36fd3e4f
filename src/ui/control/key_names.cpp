/*
 * Finds the key code and role for a key name from a control request. Single letters and digits are
 * computed, other names are looked up exactly in kNamedKeys, and what is left is folded to lower
 * case and looked up in kAliases. The first match wins, and a name found nowhere gives nullopt.
 */
#include "ui/control/key_names.h"

#include <array>
#include <utility>

#include "base/ascii.h"
#include "ui/shell/keys.h"

namespace quodra::ui {

namespace {

// The names the key lookup knows besides single letters and digits.
constexpr std::pair<std::string_view, int> kNamedKeys[] = {
    {"Tab", kKeyTab},          {"Left", kKeyLeft},         {"Right", kKeyRight},
    {"Up", kKeyUp},            {"Down", kKeyDown},         {"PageUp", kKeyPageUp},
    {"PageDown", kKeyPageDown}, {"Home", kKeyHome},       {"End", kKeyEnd},
    {"Insert", kKeyInsert},    {"Delete", kKeyDelete},     {"Backspace", kKeyBackspace},
    {"Space", kKeySpace},      {"Enter", kKeyEnter},       {"Escape", kKeyEscape},
    {"F1", kKeyF1},            {"F2", kKeyF2},             {"F3", kKeyF3},
    {"F4", kKeyF4},            {"F5", kKeyF5},             {"F6", kKeyF6},
    {"F7", kKeyF7},            {"F8", kKeyF8},             {"F9", kKeyF9},
    {"F10", kKeyF10},          {"F11", kKeyF11},           {"F12", kKeyF12},
    {"Minus", kKeyMinus},      {"Equals", kKeyEqual},      {"Comma", kKeyComma},
    {"Period", kKeyPeriod},    {"Slash", kKeySlash},       {"Semicolon", kKeySemicolon},
    {"-", kKeyMinus},          {"=", kKeyEqual},           {",", kKeyComma},
    {".", kKeyPeriod},         {"/", kKeySlash},           {";", kKeySemicolon},
    {"'", kKeyApostrophe},     {"[", kKeyLeftBracket},    {"]", kKeyRightBracket},
    {"\\", kKeyBackslash},     {"`", kKeyGraveAccent},
};

// Entries must be in lower case: the name is folded before the comparison, so a capital here could
// never match.
constexpr std::pair<std::string_view, int> kAliases[] = {
    {"esc", kKeyEscape},  {"escape", kKeyEscape},       {"tab", kKeyTab},
    {"enter", kKeyEnter}, {"return", kKeyEnter},        {"space", kKeySpace},
    {"delete", kKeyDelete}, {"backspace", kKeyBackspace},
};

// Tab and Escape have roles of their own; Enter, like letters, is Other.
ControlKey with_role(int key) {
  return {key, key == kKeyTab ? KeyRole::Tab : key == kKeyEscape ? KeyRole::Escape : KeyRole::Other};
}

}  // namespace

// The name is matched whole and not trimmed, so "enter " with a trailing space gives nullopt, as
// an empty name does.
std::optional<ControlKey> key_from_control_name(std::string_view name) {
  if (name.size() == 1) {
    char c = name[0];
    // Relies on consecutive letter codes: 'c' gives kKeyA + 2, and so does 'C', so case does not
    // add Shift.
    if (c >= 'a' && c <= 'z') return with_role(kKeyA + (c - 'a'));
    if (c >= 'A' && c <= 'Z') return with_role(kKeyA + (c - 'A'));
    if (c >= '0' && c <= '9') return with_role(kKey0 + (c - '0'));
  }
  // Single punctuation characters such as "-" fall through to this table. Case matters here:
  // "ENTER" is found only through the aliases, while "left" and "f2" are found in neither table.
  for (const auto& [n, key] : kNamedKeys)
    if (n == name) return with_role(key);
  const std::string folded = base::ascii_to_lower(name);
  for (const auto& [n, key] : kAliases)
    if (n == folded) return with_role(key);
  return std::nullopt;
}

}  // namespace quodra::ui
