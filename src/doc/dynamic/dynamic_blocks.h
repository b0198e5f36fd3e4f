// Dynamic block references: which dynamic block a reference shows and its values, its
// properties and grips, setting a property, dragging a grip, the evaluation into a new
// anonymous block, and bringing references up to date after the definition is edited.
#pragma once

#include <cstdint>
#include <expected>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "doc/dynamic/dynamic_values.h"

namespace quodra::doc {

/// The dynamic block behind a reference and the values kept for it.
struct DynamicBlockSource {
  std::string block_name;       ///< as the block is stored
  ParameterValues node_values;  ///< by node id; empty when nothing is kept
};
/// None when the handle names no reference of a dynamic block in model or paper space.
std::optional<DynamicBlockSource> dynamic_block_source(const Drawing& d, Handle reference);

/// One custom property of a reference; a point shows as two ("{} X", "{} Y").
struct DynamicBlockProperty {
  std::string name;
  std::string value;
  std::vector<std::string> options;  ///< the values offered; empty for free values
  bool editable = true;
  friend bool operator==(const DynamicBlockProperty&, const DynamicBlockProperty&) = default;
};
struct DynamicBlockProperties {
  std::string block_name;
  std::vector<DynamicBlockProperty> properties;
};
std::optional<DynamicBlockProperties> dynamic_block_properties(const Drawing& d, Handle reference);

enum class GripPart { Base, End, At };
enum class GripShape { Linear, Point, List };
struct DynamicGrip {
  std::int32_t node = 0;
  GripPart part = GripPart::At;
  GripShape shape = GripShape::Point;
  Vec2 at;   ///< drawing coordinates
  Vec2 dir;  ///< unit direction of a distance arrow, else (0, 0)
  std::string property;
  std::vector<std::string> choices;
  friend bool operator==(const DynamicGrip&, const DynamicGrip&) = default;
};
/// The grips of a reference in drawing coordinates, those its visibility state hides
/// left out; at most 201. Empty when it is no dynamic block reference.
std::vector<DynamicGrip> dynamic_block_grips(const Drawing& d, Handle reference);

/// "base", "end", "at".
std::string_view grip_part_name(GripPart p);
std::string_view grip_shape_name(GripShape s);
std::optional<GripPart> grip_part_from_name(std::string_view text);

/// Sets one property by its name and value text and evaluates the reference again.
/// Every refusal leaves the drawing unchanged.
std::expected<void, std::string> set_dynamic_block_property(Drawing& d, Handle reference, std::string_view name,
                                                            std::string_view value);
/// Drags one grip of one parameter to a point in drawing coordinates.
std::expected<void, std::string> drag_dynamic_block_grip(Drawing& d, Handle reference, std::int32_t node, GripPart part,
                                                         double x, double y);

/// Evaluates the reference with the changed values into a new "*U" block and records
/// its values among the stored objects.
std::expected<void, std::string> apply_dynamic_block_values(Drawing& d, Handle reference, std::string_view block_name,
                                                            const ParameterValues& stored, const ParameterValues& changed,
                                                            std::int32_t node);

struct EvaluationResult {
  ParameterValues values;
  Handle definition_record;
};
/// Builds the reference's new anonymous block from the block it shows (or from the
/// definition itself when `from_definition`), points the reference at it and removes
/// the anonymous block it showed before when nothing else uses it.
std::expected<EvaluationResult, std::string> evaluate_dynamic_block(Drawing& d, Handle reference,
                                                                    std::string_view definition_name,
                                                                    const DynamicBlockModel& model,
                                                                    const ParameterValues& stored,
                                                                    const ParameterValues& explicit_values,
                                                                    bool from_definition);

/// Records the reference's source block and values, and the history of its last change,
/// in the dictionaries other programs read. Never fails.
void write_dynamic_reference_data(Drawing& d, Handle reference, std::optional<Handle> source_record,
                                  const std::vector<DynamicParameter>& parameters, const ParameterValues& values,
                                  std::int32_t node, const std::optional<ParameterValue>& previous);

/// Evaluates every anonymous reference of the named dynamic block again from its kept
/// values; the number evaluated.
std::size_t reevaluate_dynamic_references(Drawing& d, std::string_view block_name);
/// Removes the anonymous blocks made from the named block that nothing uses; the number removed.
std::size_t purge_stale_representations(Drawing& d, std::string_view block_name);

}  // namespace quodra::doc
