// What every system variable shares: name normalisation, the name tables, the field of
// a dimension variable, the JSON value readers, the process-wide values and the rules
// that apply while the assistant drives the session.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include <nlohmann/json_fwd.hpp>

#include "geom/types.h"

namespace quodra::engine {

/// Trimmed of Unicode white space, ASCII letters upper-cased.
std::string normalize_sysvar_name(std::string_view name);

/// The variables no caller may set, in their fixed order.
extern const std::array<std::string_view, 18> READ_ONLY_SYSVARS;
bool is_read_only_sysvar(std::string_view name);

/// The style field of an upper-case dimension variable name (doc::DIM_STYLE_VARS).
std::optional<std::string_view> dimvar_field(std::string_view name);

/// The header variables the assistant may set besides rule and dimension variables,
/// in ascending byte order.
extern const std::array<std::string_view, 46> DRAWING_SYSVARS;
/// The session and process variables a listing reads first, in listing order.
extern const std::array<std::string_view, 77> APP_SYSVARS;

/// While an assistant call runs, DWGPREFIX, QNEWTEMPLATE and SAVEFILEPATH read empty.
bool is_hidden_path_variable(std::string_view normalized_name);
/// The file name alone while an assistant call runs ("C:\Work\plan.dwg" → "plan.dwg").
std::string caller_visible_path(std::string_view stored);

// Value readers: each gives a setting or none.
/// A JSON integer (unsigned up to 2^63-1), true/false as 1/0, or signed decimal text.
std::optional<std::int64_t> sysvar_int_value(const nlohmann::json& value);
/// sysvar_int_value within 0..max.
std::optional<std::int64_t> sysvar_small_int_value(const nlohmann::json& value, std::int64_t max);
/// Any finite JSON number, or text read as a typed length.
std::optional<double> sysvar_real_value(const nlohmann::json& value);
/// A JSON boolean, a JSON integer or signed decimal text (non-zero is on).
std::optional<bool> sysvar_flag_value(const nlohmann::json& value);
/// A point ([x, y], "x,y", {x, y}), or one number (or length text) for both members.
std::optional<geom::Vec2> sysvar_pair_value(const nlohmann::json& value);

// Process-wide values shared by every session.
/// Stores SAVEFILEPATH trimmed; empty means not set.
void set_save_file_path(std::string_view text);
std::string save_file_path();
/// Stores QNEWTEMPLATE trimmed; "." clears it.
void set_qnew_template(std::string_view text);
std::string qnew_template();
/// SAVETIME in whole minutes (initially 10) and ISAVEBAK (initially on).
std::uint32_t save_time_minutes();
void set_save_time_minutes(std::uint32_t minutes);
bool isavebak();
void set_isavebak(bool on);

/// A plot style name as stored: none for empty text, ByColor, text beginning with '*'
/// or holding a character that names cannot hold; ByBlock and ByLayer canonical.
std::optional<std::string> normalize_plot_style_name(std::string_view text);
/// True for an empty name or ByLayer, ByBlock, ByColor in any case.
bool is_special_plot_style_name(std::string_view name);

}  // namespace quodra::engine
