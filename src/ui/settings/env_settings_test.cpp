// The desktop program's environment settings and their help text.
#include <gtest/gtest.h>

#include <cstdlib>
#include <map>

#include "engine/log/engine_log.h"
#include "ui/settings/env_settings.h"

namespace quodra::ui {
namespace {

// The names read_with saves, clears and puts back. A variable that a test sets must be in this
// list, or it would stay set after the reading, and one that read_env_settings reads must be here
// too, or the machine's own value would show up in the results.
constexpr const char* VARS[] = {"VANTEL_CONFIG_DIR",  "VANTEL_LOCALE",  "VANTEL_VSYNC",
                                "VANTEL_WAYLAND",     "VANTEL_NO_NATIVE_MENU", "VANTEL_SYSTEM_CURSOR",
                                "VANTEL_FONTALT",     "VANTEL_FONTFALLBACK",   "VANTEL_MSAA",
                                "XDG_CONFIG_HOME"};

// Sets exactly the given variables of the list for one reading, then restores them.
EnvSettings read_with(const std::map<std::string, std::string>& set) {
  // An empty optional means the variable was not set at all, which the tests must keep apart from
  // a variable set to empty text.
  std::map<std::string, std::optional<std::string>> saved;
  for (const char* v : VARS) {
    const char* old = std::getenv(v);
    // The value is copied before unsetenv, since the pointer from getenv need not stay valid once
    // the environment changes.
    saved[v] = old ? std::optional<std::string>(old) : std::nullopt;
    ::unsetenv(v);
  }
  for (const auto& [k, v] : set) ::setenv(k.c_str(), v.c_str(), 1);
  EnvSettings env = read_env_settings();
  // A variable that did not exist before is removed again, not left behind as empty text.
  for (const auto& [k, v] : saved) v ? (void)::setenv(k.c_str(), v->c_str(), 1) : (void)::unsetenv(k.c_str());
  return env;
}

TEST(EnvSettingsTest, SettingsFolder) {
  // The XDG folder gets "quodra" added, while VANTEL_CONFIG_DIR below is the folder itself and
  // wins over it.
  EXPECT_EQ(read_with({{"XDG_CONFIG_HOME", "/xdg"}}).config_dir, std::filesystem::path("/xdg/quodra"));
  EXPECT_EQ(read_with({{"XDG_CONFIG_HOME", "/xdg"}, {"VANTEL_CONFIG_DIR", "/mine"}}).config_dir,
            std::filesystem::path("/mine"));
  // A blank VANTEL_CONFIG_DIR does not fall back to XDG_CONFIG_HOME: the result is no folder at
  // all.
  EXPECT_EQ(read_with({{"XDG_CONFIG_HOME", "/xdg"}, {"VANTEL_CONFIG_DIR", ""}}).config_dir, std::nullopt);
  EXPECT_EQ(read_with({{"XDG_CONFIG_HOME", "/xdg"}, {"VANTEL_CONFIG_DIR", " \t "}}).config_dir, std::nullopt);
  // Blanks count only when nothing else is there; around a real path they are part of it.
  EXPECT_EQ(read_with({{"VANTEL_CONFIG_DIR", " spaced "}}).config_dir, std::filesystem::path(" spaced "));
  // A path need not be valid UTF-8, unlike the locale and font variables, where such a value
  // counts as not given.
  EXPECT_EQ(read_with({{"VANTEL_CONFIG_DIR", "/bad\xff"}}).config_dir, std::filesystem::path("/bad\xff"));
  EXPECT_FALSE(read_with({{"XDG_CONFIG_HOME", "/xdg"}}).config_dir_given);
  EXPECT_TRUE(read_with({{"VANTEL_CONFIG_DIR", "/mine"}}).config_dir_given);
  // The flag follows the presence of the variable, so it is true even where config_dir itself is
  // empty.
  EXPECT_TRUE(read_with({{"VANTEL_CONFIG_DIR", ""}}).config_dir_given);
}

TEST(EnvSettingsTest, TextVariablesSwitchesAndMultisampling) {
  EnvSettings none = read_with({});
  EXPECT_FALSE(none.locale);
  EXPECT_EQ(none.vsync, Switch::NotGiven);
  // Multisampling is on unless refused, whereas an absent switch stays NotGiven.
  EXPECT_TRUE(none.msaa);

  EnvSettings e = read_with({{"VANTEL_LOCALE", " de"}, {"VANTEL_FONTALT", "   "}, {"VANTEL_FONTFALLBACK", "\xff"},
                             {"VANTEL_VSYNC", " OFF "}, {"VANTEL_WAYLAND", "Yes"}, {"VANTEL_SYSTEM_CURSOR", "TRUE"},
                             {"VANTEL_NO_NATIVE_MENU", "0"}});
  // The locale keeps its leading blank, while the switch words are trimmed and compared without
  // letter case.
  EXPECT_EQ(e.locale, " de");
  EXPECT_FALSE(e.font_alt);
  EXPECT_FALSE(e.font_fallback);
  EXPECT_EQ(e.vsync, Switch::Off);
  EXPECT_EQ(e.wayland, Switch::On);
  EXPECT_EQ(e.system_cursor, Switch::On);
  EXPECT_EQ(e.no_native_menu, Switch::Off);
  // A blank locale or one that is not text leaves the system's languages in force.
  EXPECT_FALSE(read_with({{"VANTEL_LOCALE", "  "}}).locale);
  EXPECT_FALSE(read_with({{"VANTEL_LOCALE", "\xff"}}).locale);

  // Just 0 and 1 turn multisampling off, blanks around them ignored. The words the switches
  // understand do nothing here, so "off" leaves it on.
  struct Case {
    const char* value;
    bool msaa;
  } msaa[] = {{"0", false}, {"1", false}, {" 1 ", false}, {"off", true}, {"yes", true}, {"2", true}, {"", true}};
  for (const Case& c : msaa) EXPECT_EQ(read_with({{"VANTEL_MSAA", c.value}}).msaa, c.msaa) << c.value;
}

TEST(EnvSettingsTest, AnUnknownSwitchWordIsWarnedAboutOnce) {
  std::vector<std::string> warnings;
  // The sink refers to the local list of warnings, so it has to be taken out again before the test
  // ends.
  engine::set_log_sink({engine::LogLevel::Warning, [&](engine::LogLevel, std::string_view target, std::string_view text) {
                          warnings.push_back(std::string(target) + " " + std::string(text));
                        }});
  EXPECT_EQ(parse_switch("VANTEL_VSYNC", " maybe"), Switch::NotGiven);
  EXPECT_EQ(parse_switch("VANTEL_VSYNC", "o\"n\n"), Switch::NotGiven);
  EXPECT_EQ(parse_switch("VANTEL_VSYNC", "enable"), Switch::NotGiven);
  // Empty, blank and absent values count as not given without a warning, so six calls leave three
  // messages.
  EXPECT_EQ(parse_switch("VANTEL_VSYNC", ""), Switch::NotGiven);
  EXPECT_EQ(parse_switch("VANTEL_VSYNC", " \t "), Switch::NotGiven);
  EXPECT_EQ(parse_switch("VANTEL_VSYNC", std::nullopt), Switch::NotGiven);
  engine::set_log_sink({});
  EXPECT_EQ(warnings, (std::vector<std::string>{
                          "vantel_ui::switch VANTEL_VSYNC=\" maybe\" is not 1/on/true/yes or 0/off/false/no; using the default",
                          "vantel_ui::switch VANTEL_VSYNC=\"o\\\"n\\n\" is not 1/on/true/yes or 0/off/false/no; using the "
                          "default",
                          "vantel_ui::switch VANTEL_VSYNC=\"enable\" is not 1/on/true/yes or 0/off/false/no; using the "
                          "default"}));
}

TEST(EnvSettingsTest, HelpTextListsEveryVariableInOneColumn) {
  const std::string help = env_var_help();
  EXPECT_TRUE(help.starts_with("Environment:\n  VANTEL_CONFIG_DIR         the settings folder")) << help;
  // A line break at the end would make the loop below count one more, empty line.
  EXPECT_NE(help.back(), '\n');
  std::size_t lines = 0;
  // The search starts at the break after the heading, so the heading itself is not counted.
  for (std::size_t at = help.find('\n'); at != std::string::npos; at = help.find('\n', at + 1)) {
    ++lines;
    EXPECT_EQ(help.substr(at + 1, 9), "  VANTEL_");
    // Every name ends before the column, so each description starts at it.
    EXPECT_EQ(help[at + 3 + 25], ' ');
    // The name starts three past the line break, after two blanks of indent. VANTEL_CONFIG_DIR has
    // 17 characters and 9 blanks follow, so its description starts at offset 26.
    EXPECT_NE(help[at + 3 + 26], ' ');
  }
  // XDG_CONFIG_HOME is read but has no line of its own in the help.
  EXPECT_EQ(lines, 9u);
  EXPECT_TRUE(help.ends_with("\n  VANTEL_MSAA               0 or 1 turns off the smoothing of edges (multisampling) on the drawing canvas"));
}

}  // namespace
}  // namespace quodra::ui
