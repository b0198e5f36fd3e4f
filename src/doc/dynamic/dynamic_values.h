// The values a dynamic block reference gives its parameters, and the rules every way of
// changing them shares: current values, value sets, placing a distance, comparison, and
// what move and stretch actions and lookup tables make of a change.
#pragma once

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <variant>
#include <vector>

#include "doc/dynamic/dynamic_model.h"

namespace quodra::doc {

/// The value of one parameter for one reference, in block coordinates.
struct ParameterValue {
  struct Text {
    std::string text;
    friend bool operator==(const Text&, const Text&) = default;
  };
  struct Point {
    Vec3 p;
    friend bool operator==(const Point&, const Point&) = default;
  };
  struct TwoPoints {
    Vec3 base, end;
    friend bool operator==(const TwoPoints&, const TwoPoints&) = default;
  };
  std::variant<Text, Point, TwoPoints> v;
  friend bool operator==(const ParameterValue&, const ParameterValue&) = default;
};
/// By graph id, ascending.
using ParameterValues = std::map<std::int32_t, ParameterValue>;

/// The stored value of the parameter with that id, else its definition value; absent
/// when no parameter has the id or its kind has no definition value (lookup, other).
std::optional<ParameterValue> current_parameter_value(const std::vector<DynamicParameter>& parameters,
                                                      const ParameterValues& stored, std::int32_t node);
/// The distance brought into the value set: list, increment, minimum, then maximum.
double constrain_to_value_set(const ValueSet& set, double distance);
/// The two points at the new distance: the base stays, or both move about the midpoint.
std::pair<Vec3, Vec3> place_linear_distance(Vec3 base, Vec3 end, double distance, bool from_midpoint);
/// Same variant and equal within 1e-6 relative (texts trimmed, ASCII case ignored).
bool parameter_values_match(const ParameterValue& a, const ParameterValue& b);
/// The representation tag that follows the first "AcDbBlockRepETag" marker.
std::optional<std::int64_t> read_representation_end_tag(std::span<const RawTag> tags);

/// The shortest text that reads back to the same value, without exponent ("NaN", "inf").
std::string plain_real_text(double v);

/// Whether a lookup table cell agrees with a value's text. Both are trimmed of white
/// space; when both read as numbers they agree within 1e-6 relative (an infinity or NaN
/// agrees with nothing, not even itself), otherwise as texts with ASCII case ignored.
bool lookup_texts_agree(std::string_view cell, std::string_view value);

/// One displacement of one block entity by one action; no indices: the whole entity.
struct EntityMove {
  std::optional<std::vector<std::int32_t>> indices;
  double dx = 0.0, dy = 0.0;
  friend bool operator==(const EntityMove&, const EntityMove&) = default;
};
using EntityMoves = std::unordered_map<Handle, std::vector<EntityMove>>;

struct MoveStretchResult {
  ParameterValues values;  ///< the explicit values plus every parameter an action reached
  EntityMoves moves;       ///< by handle of the definition's entities
};
/// What the move and stretch actions driven by the explicit values do. Never fails.
MoveStretchResult apply_move_stretch_actions(const DynamicBlockModel& model, const ParameterValues& stored,
                                             const ParameterValues& explicit_values);

/// A lookup parameter set to a value: every table holding it sets its row. Returns
/// whether a table applied, or the message of a row that cannot be applied.
std::expected<bool, std::string> apply_lookup_value(ParameterValues& changed, const DynamicBlockModel& model,
                                                    const ParameterValues& stored, std::int32_t node,
                                                    std::string_view value, bool skip, std::size_t skip_action);
/// After a distance ("UpdatedDistance") or state ("VisibilityState") change, the lookup
/// parameters whose tables have a row agreeing with the current values take it.
std::expected<void, std::string> update_lookups_from_parameter(ParameterValues& changed, const DynamicBlockModel& model,
                                                               const ParameterValues& stored, std::int32_t node,
                                                               std::string_view label);

}  // namespace quodra::doc
