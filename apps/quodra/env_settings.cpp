/*
 * Turns the values an EnvLookup returns into an EnvSettings, treating a variable that is missing
 * differently from one that is blank.
 */
#include "env_settings.h"

#include "base/ascii.h"
#include "base/utf8.h"
#include "engine/files/settings_folder.h"

namespace quodra::app {

std::optional<bool> env_switch(const std::optional<std::string>& value) {
  if (!value) return std::nullopt;
  std::string_view t = base::trim_unicode(*value);
  for (std::string_view on : {"1", "true", "on", "yes"})
    if (base::ascii_iequal(t, on)) return true;
  for (std::string_view off : {"0", "false", "off", "no"})
    if (base::ascii_iequal(t, off)) return false;
  return std::nullopt;
}

EnvSettings read_env_settings(const EnvLookup& env) {
  EnvSettings s;
  if (std::optional<std::string> dir = env("VANTEL_CONFIG_DIR")) {
    std::string_view t = base::trim_unicode(*dir);
    // A blank value leaves config_dir empty, so there is no settings folder; only an unset
    // variable takes the default. The path keeps its surrounding spaces, as trimming serves the
    // blank test alone.
    if (!t.empty()) s.config_dir = std::filesystem::path(*dir);
  } else {
    s.config_dir = engine::default_settings_folder();
  }
  s.locale = env("VANTEL_LOCALE");
  s.font_alt = env("VANTEL_FONTALT");
  s.font_fallback = env("VANTEL_FONTFALLBACK");
  if (std::optional<std::string> msaa = env("VANTEL_MSAA")) {
    std::string_view t = base::trim_unicode(*msaa);
    // Only these two values turn it off: "4", "off" or a blank value leave it on.
    s.msaa = !(t == "0" || t == "1");
  }
  s.vsync = env_switch(env("VANTEL_VSYNC"));
  s.system_cursor = env_switch(env("VANTEL_SYSTEM_CURSOR"));
  return s;
}

}  // namespace quodra::app
