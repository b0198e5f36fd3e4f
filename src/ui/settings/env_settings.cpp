// Reading the desktop program's environment variables.
#include "ui/settings/env_settings.h"

#include <cstdlib>

#include <fmt/format.h>

#include "base/ascii.h"
#include "base/json_text.h"
#include "base/utf8.h"
#include "engine/files/settings_folder.h"
#include "engine/log/engine_log.h"
#include "text/font_settings.h"
#include "ui/settings/settings_folder.h"

namespace quodra::ui {

namespace {

// Turns the process environment into one EnvSettings record, prints the help for it, and hands the
// folder and fonts on to the rest of the program. Values come in through `raw`; text_var and
// switch_var add the rules for texts and switches, while the settings folder uses `raw` directly
// because unset and blank mean different things there. Reading and applying are separate calls,
// read_env_settings first. The table below feeds only the help, so a new variable needs a row
// there and its own read.
struct EnvVarDoc {
  std::string_view name;
  std::string_view description;
};

constexpr EnvVarDoc ENV_VARS[] = {
    {"VANTEL_CONFIG_DIR", "the settings folder (logs, autosave, workspace, plotters); empty means no settings folder"},
    {"VANTEL_LOCALE", "the interface language, instead of the system's"},
    {"VANTEL_VSYNC", "1 presents with vsync, 0 without it (default: without on Linux and BSD)"},
    {"VANTEL_WAYLAND", "1 keeps the native Wayland backend instead of XWayland; 0 or unset is off"},
    {"VANTEL_NO_NATIVE_MENU", "macOS: 1 keeps the menus inside the window; 0 or unset is off"},
    {"VANTEL_SYSTEM_CURSOR", "1 uses the system cursor instead of the drawn crosshair; 0 or unset is off"},
    {"VANTEL_FONTALT", "the font that replaces a missing one"},
    {"VANTEL_FONTFALLBACK", "the fonts tried, in order, for characters a font lacks"},
    {"VANTEL_MSAA", "0 or 1 turns off the smoothing of edges (multisampling) on the drawing canvas"},
};

// Copies the value, because later changes to the environment may invalidate getenv's pointer. A
// variable set to nothing gives an empty string, not none.
std::optional<std::string> raw(const char* name) {
  const char* v = std::getenv(name);
  return v ? std::optional<std::string>(v) : std::nullopt;
}

// Unset, not valid text, or only white space: none; otherwise the value as given.
std::optional<std::string> text_var(const char* name) {
  // Trimming only decides whether there is any text; " de " is returned with its blanks.
  auto v = raw(name);
  if (!v || !base::is_valid_utf8(*v) || base::trim_unicode(*v).empty()) return std::nullopt;
  return v;
}

Switch switch_var(const char* name) { return parse_switch(name, raw(name)); }

}  // namespace

Switch parse_switch(std::string_view name, const std::optional<std::string>& value) {
  if (!value) return Switch::NotGiven;
  // Invalid bytes are replaced before trimming, so they end up as an unknown word. " On " becomes
  // "on" and matches; "2" matches neither list and reaches the warning.
  const std::string word = base::ascii_to_lower(base::trim_unicode(base::utf8_lossy(*value)));
  if (word.empty()) return Switch::NotGiven;
  for (std::string_view on : {"1", "on", "yes", "true"})
    if (word == on) return Switch::On;
  for (std::string_view off : {"0", "off", "no", "false"})
    if (word == off) return Switch::Off;
  // The value as the user set it, untrimmed and quoted with escapes, so that blanks and
  // control characters in it show.
  std::string quoted;
  base::append_json_string(quoted, *value);
  engine::log_record(engine::LogLevel::Warning, "vantel_ui::switch",
                     fmt::format("{}={} is not 1/on/true/yes or 0/off/false/no; using the default", name, quoted));
  return Switch::NotGiven;
}

EnvSettings read_env_settings() {
  EnvSettings env;
  if (auto dir = raw("VANTEL_CONFIG_DIR")) {
    // Set before the value is looked at, so a blank variable counts as given while config_dir
    // stays empty. That differs from an unset one, which takes the default folder.
    env.config_dir_given = true;
    // A value that is not text names its folder as given; blank text turns it off.
    if (!base::is_valid_utf8(*dir) || !base::trim_unicode(*dir).empty()) env.config_dir = std::filesystem::path(*dir);
  } else {
    env.config_dir = settings_folder();
  }
  env.locale = text_var("VANTEL_LOCALE");
  env.vsync = switch_var("VANTEL_VSYNC");
  env.wayland = switch_var("VANTEL_WAYLAND");
  env.no_native_menu = switch_var("VANTEL_NO_NATIVE_MENU");
  env.system_cursor = switch_var("VANTEL_SYSTEM_CURSOR");
  env.font_alt = text_var("VANTEL_FONTALT");
  env.font_fallback = text_var("VANTEL_FONTFALLBACK");
  // Not a switch: here "1" also means off, as a count of one sample. " 1 " and "0" turn smoothing
  // off; "4", "off" or a blank value leave it on.
  if (auto msaa = text_var("VANTEL_MSAA")) {
    // A view into msaa's text, valid only while msaa lives.
    std::string_view t = base::trim_unicode(*msaa);
    env.msaa = !(t == "0" || t == "1");
  }
  return env;
}

std::string env_var_help() {
  std::string out = "Environment:";
  // Each entry starts with its line break, so none trails. The longest name has 21 characters and
  // gets 5 blanks; one of 26 or more would touch its description.
  for (const EnvVarDoc& v : ENV_VARS) out += fmt::format("\n  {:<26}{}", v.name, v.description);
  return out;
}

void apply_env_settings(const EnvSettings& env) {
  // Passed on even when empty, so that a run without a settings folder is made known too.
  engine::store_settings_folder(env.config_dir);
  text::set_font_alt(env.font_alt ? *env.font_alt : "Arial");
  text::set_font_fallback(env.font_fallback ? *env.font_fallback : "");
}

}  // namespace quodra::ui
