// The calculator: one expression of numbers, points in brackets, e, pi, variables and
// built-in functions, evaluated to a number or a 2D point (angles in degrees); the unit
// conversions and picks of the calculator commands.
#pragma once

#include <array>
#include <expected>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <variant>

#include <nlohmann/json_fwd.hpp>

#include "geom/types.h"

namespace quodra::engine {

/// A point of the plan as the calculator reads and gives it.
using PlanPoint = geom::Vec2;

/// A calculator value: a number or a plan point.
struct CalcValue {
  std::variant<double, PlanPoint> v;
  bool is_point() const { return std::holds_alternative<PlanPoint>(v); }
};

/// The value of the expression with the variables (a JSON object; numbers and [x, y]
/// points are usable), or the message of the first failure.
std::expected<CalcValue, std::string> evaluate_expression(std::string_view text, const nlohmann::json& vars);

/// Fixed notation with at most ten decimals for 1e-6 ≤ |x| < 1e15 and zero, else the
/// shortest exponent form.
std::string format_calc_number(double x);
/// A number's text, or "x,y" for a point.
std::string calc_value_text(const CalcValue& v);
/// {"value": x} or {"point": [x, y]}, non-finite numbers as null.
nlohmann::json calc_value_json(const CalcValue& v);

/// The intersection of the infinite lines p1p2 and p3p4, or "the lines are parallel".
std::expected<geom::Vec2, std::string> calc_line_intersection(geom::Vec2 p1, geom::Vec2 p2, geom::Vec2 p3, geom::Vec2 p4);

/// A unit: its id, its symbol and its size in its type's base unit (metre, square
/// metre, cubic metre or radian).
struct UnitDef {
  std::string_view id;
  std::string_view symbol;
  double factor;
};
struct UnitType {
  std::string_view name;
  std::span<const UnitDef> units;
};
/// Length, area, volume and angle, each unit in its listed order.
extern const std::array<UnitType, 4> UNIT_CATALOGUE;
/// One {id, symbol} object per unit, in order; the factor is not written.
nlohmann::json unit_rows(std::span<const UnitDef> units);

/// The unit table by type: {"length": [{id, symbol}...], "area": …, "volume": …, "angle": …}.
nlohmann::json unit_lists_json();
/// value × factor(from) / factor(to), rounded to 14 significant digits, within one type
/// (the given one, else the first that holds both units).
std::expected<double, std::string> convert_units(std::optional<std::string_view> type, std::string_view from,
                                                 std::string_view to, double value);

enum class PickMode { Point, Distance, Angle, Intersection };
std::optional<PickMode> parse_pick_mode(std::string_view text);
/// 1, 2, 2 and 4.
std::size_t pick_point_count(PickMode mode);
std::expected<CalcValue, std::string> compute_pick(PickMode mode, std::span<const geom::Vec2> points);

}  // namespace quodra::engine
