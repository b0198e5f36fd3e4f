// The three entry points through which everything reaches system variables: read one,
// set one (with the assistant rule in front), and list them all.
#pragma once

#include <cstdint>
#include <expected>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include <nlohmann/json_fwd.hpp>

#include "engine/state/command_error.h"

namespace quodra::engine {

struct Session;
struct DocumentSlot;
struct RunningCommand;

/// The current value; none when the variable is unknown or has no value now.
std::optional<nlohmann::json> get_system_variable(const Session& session, std::string_view name);
/// Every variable with its value, keys in ascending byte order.
nlohmann::json list_system_variables(const Session& session);

/// Refuses variables closed to the assistant while one of its calls runs, then applies.
std::expected<void, CommandError> set_system_variable(Session& session, std::string_view name,
                                                      const nlohmann::json& value);
/// Checks the value against the variable's rule and stores it; a refusal changes nothing.
std::expected<void, CommandError> apply_system_variable(Session& session, std::string_view name,
                                                        const nlohmann::json& value);

/// CMDNAMES of a running command: its label when it gives one, else the id it was
/// started under in upper case (ASCII letters only), so -LAYER started as `layer`
/// reports LAYER.
std::string active_command_display_name(const RunningCommand& running);

/// The system clock as whole seconds from 1970 (after_1970, distance in seconds).
std::pair<bool, std::uint64_t> unix_seconds_now();
/// yyyymmdd.hhmmss of a time stamp in UTC.
std::optional<double> cdate_value(std::int64_t seconds);
/// Today's UTC date as "2026-12-18"; none before 1970.
std::optional<std::string> today_date_text();
/// Degrees rounded to 6 decimals in their shortest form, joined with ";".
std::string polar_angles_text(const std::vector<double>& radians);
/// Up to ten angles in degrees split at ';', returned in radians; a blank text gives none,
/// an empty piece refuses the whole list.
std::optional<std::vector<double>> parse_angle_list(std::string_view text);

}  // namespace quodra::engine
