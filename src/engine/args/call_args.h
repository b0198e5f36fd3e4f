// The argument readers every structured handler shares, so that a missing or malformed
// argument is worded the same in every command: texts, flags, numbers, points, handles.
#pragma once

#include <expected>
#include <initializer_list>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json_fwd.hpp>

#include "doc/handle.h"
#include "engine/state/command_error.h"
#include "geom/types.h"

namespace quodra::base {
class JsonValue;
}

namespace quodra::engine {

struct Session;

CommandError invalid_params(std::string_view name, std::string message);
CommandError invalid_params_str(std::string_view name, std::string_view message);

/// A point from [x, y, ...], {x, y}, or typed point text ("3,4", "@1,2", "5<30")
/// counted from the origin; both members finite.
std::optional<geom::Vec2> json_point2(const nlohmann::json& value);

/// Every member of the argument object whose key is none of `excluded` (compared exactly), in
/// key order; an empty object for anything but an object.
nlohmann::json free_arguments(const nlohmann::json& args, std::initializer_list<std::string_view> excluded);

/// The member as a text view into args; none when absent or not a string.
std::optional<std::string_view> arg_str(const nlohmann::json& args, std::string_view key);
/// The member when it is a JSON boolean, else the default.
bool arg_bool(const nlohmann::json& args, std::string_view key, bool fallback);
/// A JSON integer that is at least 0; none when missing, negative, fractional or not a number.
std::optional<std::uint64_t> arg_unsigned(const nlohmann::json& args, std::string_view key);
std::optional<geom::Vec2> arg_point(const nlohmann::json& args, std::string_view key);
/// None also when one element is not a point; an empty array gives an empty list.
std::optional<std::vector<geom::Vec2>> arg_points(const nlohmann::json& args, std::string_view key);

/// Every element read as a 2D point ([x, y], {"x","y"} or point text from the origin,
/// finite only); none as soon as one is not a point. Also none for a non-array.
std::optional<std::vector<geom::Vec2>> collect_json_points(const base::JsonValue& array);

/// "`{key}` ([x, y]) is required" when the member is not a point.
std::expected<geom::Vec2, CommandError> require_point_arg(const nlohmann::json& args, std::string_view key,
                                                          std::string_view name);
/// "`{key}` (number) is required" unless the member is a finite JSON number.
std::expected<double, CommandError> require_number_arg(const nlohmann::json& args, std::string_view key,
                                                       std::string_view name);
/// Absent or null: none. Otherwise a finite number above 0 (or 0 when allowed), else
/// "`{key}` must be positive" / "`{key}` must be zero or positive".
std::expected<std::optional<double>, CommandError> require_positive_number_arg(const nlohmann::json& args,
                                                                               std::string_view key,
                                                                               std::string_view name,
                                                                               bool zero_allowed);

/// One handle from hexadecimal text or a non-negative JSON integer.
std::optional<doc::Handle> json_value_as_handle(const nlohmann::json& value);
/// A JSON value as it stands in a message: compact, a string with its quotes, an
/// object or array on one line.
std::string display_json_value_ref(const nlohmann::json& value);

/// As `json_value_as_handle`, with the text also allowed a leading '+' (after trimming).
std::optional<doc::Handle> json_handle_plus(const nlohmann::json& value);

/// The objects a call works on: `handles` (an array), else `handle`, else the current
/// selection (empty without a document).
std::expected<std::vector<doc::Handle>, CommandError> args_handles(const Session& session, const nlohmann::json& args);

}  // namespace quodra::engine
