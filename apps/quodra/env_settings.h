// The environment settings the desktop program reads once at start.
#pragma once

#include <filesystem>
#include <optional>
#include <string>

#include "launch_args.h"

namespace quodra::app {

struct EnvSettings {
  std::optional<std::filesystem::path> config_dir;  ///< none: no settings folder
  std::optional<std::string> locale;
  std::optional<std::string> font_alt;
  std::optional<std::string> font_fallback;
  bool msaa = true;
  std::optional<bool> vsync;
  std::optional<bool> system_cursor;
};

/// A switch: "1", "true", "on", "yes" on; "0", "false", "off", "no" off; else unset.
std::optional<bool> env_switch(const std::optional<std::string>& value);
EnvSettings read_env_settings(const EnvLookup& env);

}  // namespace quodra::app
