// What one hatch command asks for, read from structured arguments and the hatch system
// variables, and the changes the interactive command makes to it on the way.
#pragma once

#include <cstdint>
#include <expected>
#include <optional>
#include <string>
#include <string_view>

#include <nlohmann/json_fwd.hpp>

#include "doc/entity/entity.h"
#include "engine/state/command_error.h"
#include "geom/types.h"

namespace quodra::engine {

struct Session;

/// The settings of one hatch command run.
struct HatchSettings {
  std::string pattern = "ANSI31";
  std::optional<doc::Gradient> gradient;  // present for gradient fills only
  double scale = 1.0;                     // at least 1e-9
  double angle = 0.0;                     // radians
  geom::Vec2 origin;
  std::uint8_t origin_mode = 0;  // 0 the origin itself, 1 bottom left, 2 bottom right, 3 top right, 4 top left, 5 centre
  bool associative = true;
  bool separate = false;  // one hatch per area or object
  std::uint8_t style = 0;  // island detection: 0 normal, 1 outer, 2 ignore
  friend bool operator==(const HatchSettings&, const HatchSettings&) = default;
};

/// The settings from the arguments, then the current drawing's HP* variables, then the
/// fallbacks. Arguments are not checked here (the handlers check them first).
HatchSettings hatch_settings_from_args(const Session& session, const nlohmann::json& args, bool gradient);

/// "current"/"usecurrent" 0, "bottomLeft" 1, "bottomRight" 2, "topRight" 3, "topLeft"
/// 4, "center"/"centre" 5; trimmed, then case, blanks, '-' and '_' ignored.
std::optional<std::uint8_t> parse_hatch_origin_mode(std::string_view text);
/// "0"/"n"/"normal" 0, "1"/"o"/"outer" 1, "2"/"i"/"ignore" 2 (trimmed, any case).
std::optional<std::uint8_t> parse_hatch_style(std::string_view text);
/// One of the ten gradient names (LINEAR … INVHEMISPHERICAL), trimmed, any case.
std::optional<std::string> parse_gradient_name(std::string_view text);

/// The settings the interactive command changes by typed value.
enum class HatchSetting : std::uint8_t { Pattern, Scale, Angle, OriginMode };

/// Applies a typed value to the settings and stores it in the drawing's HP* variable;
/// false when the value was not accepted (an unknown pattern is echoed with the list of
/// known ones). No current document: the no-active-document error where the variable
/// would be stored, the settings keeping the accepted value.
std::expected<bool, CommandError> set_hatch_option(HatchSettings& settings, Session& session, HatchSetting setting,
                                                      std::string_view text);

}  // namespace quodra::engine
