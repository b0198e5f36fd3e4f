#include "ui/control/key_names.h"

#include <GLFW/glfw3.h>

#include <array>
#include <utility>

#include "base/ascii.h"

namespace quodra::ui {

namespace {

// The names the key lookup knows besides single letters and digits.
constexpr std::pair<std::string_view, int> kNamedKeys[] = {
    {"Tab", GLFW_KEY_TAB},          {"Left", GLFW_KEY_LEFT},         {"Right", GLFW_KEY_RIGHT},
    {"Up", GLFW_KEY_UP},            {"Down", GLFW_KEY_DOWN},         {"PageUp", GLFW_KEY_PAGE_UP},
    {"PageDown", GLFW_KEY_PAGE_DOWN}, {"Home", GLFW_KEY_HOME},       {"End", GLFW_KEY_END},
    {"Insert", GLFW_KEY_INSERT},    {"Delete", GLFW_KEY_DELETE},     {"Backspace", GLFW_KEY_BACKSPACE},
    {"Space", GLFW_KEY_SPACE},      {"Enter", GLFW_KEY_ENTER},       {"Escape", GLFW_KEY_ESCAPE},
    {"F1", GLFW_KEY_F1},            {"F2", GLFW_KEY_F2},             {"F3", GLFW_KEY_F3},
    {"F4", GLFW_KEY_F4},            {"F5", GLFW_KEY_F5},             {"F6", GLFW_KEY_F6},
    {"F7", GLFW_KEY_F7},            {"F8", GLFW_KEY_F8},             {"F9", GLFW_KEY_F9},
    {"F10", GLFW_KEY_F10},          {"F11", GLFW_KEY_F11},           {"F12", GLFW_KEY_F12},
    {"Minus", GLFW_KEY_MINUS},      {"Equals", GLFW_KEY_EQUAL},      {"Comma", GLFW_KEY_COMMA},
    {"Period", GLFW_KEY_PERIOD},    {"Slash", GLFW_KEY_SLASH},       {"Semicolon", GLFW_KEY_SEMICOLON},
    {"-", GLFW_KEY_MINUS},          {"=", GLFW_KEY_EQUAL},           {",", GLFW_KEY_COMMA},
    {".", GLFW_KEY_PERIOD},         {"/", GLFW_KEY_SLASH},           {";", GLFW_KEY_SEMICOLON},
    {"'", GLFW_KEY_APOSTROPHE},     {"[", GLFW_KEY_LEFT_BRACKET},    {"]", GLFW_KEY_RIGHT_BRACKET},
    {"\\", GLFW_KEY_BACKSLASH},     {"`", GLFW_KEY_GRAVE_ACCENT},
};

constexpr std::pair<std::string_view, int> kAliases[] = {
    {"esc", GLFW_KEY_ESCAPE},  {"escape", GLFW_KEY_ESCAPE},       {"tab", GLFW_KEY_TAB},
    {"enter", GLFW_KEY_ENTER}, {"return", GLFW_KEY_ENTER},        {"space", GLFW_KEY_SPACE},
    {"delete", GLFW_KEY_DELETE}, {"backspace", GLFW_KEY_BACKSPACE},
};

ControlKey with_role(int key) {
  return {key, key == GLFW_KEY_TAB ? KeyRole::Tab : key == GLFW_KEY_ESCAPE ? KeyRole::Escape : KeyRole::Other};
}

}  // namespace

std::optional<ControlKey> key_from_control_name(std::string_view name) {
  if (name.size() == 1) {
    char c = name[0];
    if (c >= 'a' && c <= 'z') return with_role(GLFW_KEY_A + (c - 'a'));
    if (c >= 'A' && c <= 'Z') return with_role(GLFW_KEY_A + (c - 'A'));
    if (c >= '0' && c <= '9') return with_role(GLFW_KEY_0 + (c - '0'));
  }
  for (const auto& [n, key] : kNamedKeys)
    if (n == name) return with_role(key);
  const std::string folded = base::ascii_to_lower(name);
  for (const auto& [n, key] : kAliases)
    if (n == folded) return with_role(key);
  return std::nullopt;
}

}  // namespace quodra::ui
