// The system variables described by data: eight on/off switches kept in the session's
// settings, and thirty-three drawing variables with a validation rule and a default.
#pragma once

#include <array>
#include <cstdint>
#include <expected>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include <nlohmann/json_fwd.hpp>

#include "engine/state/command_error.h"

namespace quodra::engine {

struct Session;
struct Settings;

struct SwitchVariable {
  std::string_view name;
  bool Settings::*field;
};
extern const std::array<SwitchVariable, 8> SWITCH_VARIABLES;
/// Exact, case-sensitive name.
const SwitchVariable* find_switch_variable(std::string_view name);

enum class SysvarKind : std::uint8_t { IntChoice, IntRange, RealAtLeast, RealAny, AngleDeg, PatternName, BlockName, PlotStyleName };

struct SysvarDefault {
  struct ByMeasurement {
    double imperial = 0, metric = 0;
  };
  std::variant<std::int64_t, double, ByMeasurement, std::string_view> v;
};

struct SysvarRule {
  SysvarKind kind;
  bool strict = false;                    // RealAtLeast: the bound itself is refused
  const std::int64_t* choices = nullptr;  // IntChoice
  std::size_t choice_count = 0;
  std::int64_t lower = 0, upper = 0;      // IntRange
  double bound = 0.0;                     // RealAtLeast
  std::string_view name;
  SysvarDefault fallback;
};
extern const std::array<SysvarRule, 33> SYSVAR_RULES;
const SysvarRule* find_sysvar_rule(std::string_view name);
/// Each value in plain decimal, with a minus sign before negative ones.
std::vector<std::string> integers_as_text(std::span<const std::int64_t> values);

/// true/false, integral numbers below 1e15, or signed decimal text; none otherwise.
std::optional<std::int64_t> json_value_as_int(const nlohmann::json& value);

/// Not one of the two tables: the caller goes on with its own names.
struct NotDrawingVariable {};
using DrawingVariableResult = std::expected<std::variant<NotDrawingVariable, std::monostate>, CommandError>;

/// Validates and stores a value for an exact upper-case name.
DrawingVariableResult set_drawing_variable(Session& session, std::string_view name, const nlohmann::json& value);
/// The value of a switch, or of a rule variable (none without a drawing).
std::optional<nlohmann::json> get_drawing_variable(const Session& session, std::string_view name);
/// Adds every switch, rule and dimension variable the listing still lacks.
void add_drawing_variables(const Session& session, nlohmann::json& list);

/// Names of the built-in hatch patterns, matched ignoring ASCII case.
bool is_builtin_hatch_pattern(std::string_view name);

}  // namespace quodra::engine
