// The environment settings of the desktop program, read once at start into one record,
// and the help text that documents them.
#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

namespace quodra::ui {

/// A switch variable: on, off, or not given.
enum class Switch : std::uint8_t { NotGiven, On, Off };

struct EnvSettings {
  std::optional<std::filesystem::path> config_dir;  ///< the settings folder; none: the program keeps none
  bool config_dir_given = false;                    ///< VANTEL_CONFIG_DIR was set (to a folder or blank)
  std::optional<std::string> locale;                ///< interface language instead of the system's
  Switch vsync = Switch::NotGiven;
  Switch wayland = Switch::NotGiven;
  Switch no_native_menu = Switch::NotGiven;
  Switch system_cursor = Switch::NotGiven;
  std::optional<std::string> font_alt;       ///< the font that replaces a missing one
  std::optional<std::string> font_fallback;  ///< fonts tried, in order, for characters a font lacks
  bool msaa = true;                          ///< multisampling on the drawing canvas
};

/// Reads VANTEL_CONFIG_DIR, VANTEL_LOCALE, VANTEL_VSYNC, VANTEL_WAYLAND,
/// VANTEL_NO_NATIVE_MENU, VANTEL_SYSTEM_CURSOR, VANTEL_FONTALT, VANTEL_FONTFALLBACK and
/// VANTEL_MSAA. An unset VANTEL_CONFIG_DIR gives the default settings folder; a blank
/// one turns the settings folder off.
EnvSettings read_env_settings();

/// A switch's value: "1", "on", "yes", "true" / "0", "off", "no", "false" after trimming,
/// ASCII case ignored; blank is not given; any other word is not given and logs a
/// warning under "vantel_ui::switch".
Switch parse_switch(std::string_view name, const std::optional<std::string>& value);

/// "Environment:" and a line per variable, name in a 26-character column; no final newline.
std::string env_var_help();

/// Makes the record's settings folder the one of the whole run (the engine's and the
/// interface's) and sets the replacement font ("Arial" without VANTEL_FONTALT) and the
/// fallback fonts.
void apply_env_settings(const EnvSettings& env);

}  // namespace quodra::ui
