// Dynamic input: a point prompt's distance and direction from its base point shown as
// fields beside the cursor. Typed text goes into the current field; Tab locks it and
// moves on; Enter turns the locked values into one point.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "engine/units/typed_angle.h"
#include "geom/types.h"

namespace quodra::engine {
struct Prompt;
struct Session;
}  // namespace quodra::engine

namespace quodra::ui {

struct AppState;
struct CommandLineState;
struct DynamicInputState;

/// One field: kind 0 and 4 a distance from the anchor, 1 that distance minus the
/// reference, 2 the direction from the anchor, 3 that direction minus the reference.
struct DynamicField {
  geom::Vec2 anchor;
  double reference = 0.0;
  std::uint8_t kind = 0;
  friend bool operator==(const DynamicField&, const DynamicField&) = default;
};

/// Whether a prompt takes points from the canvas: a point prompt that neither selects
/// objects nor takes free text, and whose text does not begin with "Select" (unless the
/// prompt is shown verbatim).
bool prompt_takes_points(const engine::Prompt& prompt);

/// The prompt's fields: a distance and a direction from its base point; none without one.
std::vector<DynamicField> point_input_fields(const engine::Prompt& prompt);

/// The value a text stands for in a field: radians for directions and angles (an angle
/// from the reference is signed), drawing units otherwise; none unless finite.
std::optional<double> field_value(const DynamicField& field, const engine::AngleSettings& angles,
                                  std::string_view text);

/// The point the locked (field index, value) pairs fix nearest the cursor.
geom::Vec2 point_from_fields(const std::vector<DynamicField>& fields,
                             const std::vector<std::pair<std::size_t, double>>& pairs, geom::Vec2 cursor);

/// The fields of the grip being stretched: its dynamic dimensions, each with its value
/// now as the reference; none when no grip is being stretched or it has none.
std::vector<DynamicField> grip_input_fields(engine::Session& session);

/// Whether dynamic input applies now: dynmode on, no point modifier pending, and a
/// prompt that takes points.
bool dynamic_input_active(engine::Session& session);

/// The current fields: the stretched grip's, else the prompt's; a different base point
/// drops the locked values.
std::vector<DynamicField> dynamic_input_fields(engine::Session& session, DynamicInputState& state);

/// Tab: locks the current field's typed value when it reads, and moves to the next
/// field. False when there are no fields.
bool dynamic_input_tab(engine::Session& session, CommandLineState& cl);
/// Enter: sends the point the locked values fix; false when it does not take the Enter
/// (no fields, nothing locked, or a typed text the current field cannot read).
bool dynamic_input_enter(engine::Session& session, CommandLineState& cl, std::optional<geom::Vec2> cursor);

/// The locked values that read, and the current field's typed text when it reads.
std::vector<std::pair<std::size_t, double>> locked_field_values(engine::Session& session, const CommandLineState& cl,
                                                                const std::vector<DynamicField>& fields);

/// The point the locked values fix for this cursor; none when nothing is locked.
std::optional<geom::Vec2> dynamic_input_point(engine::Session& session, CommandLineState& cl, geom::Vec2 cursor);

/// "45.0°": degrees rounded to one decimal, half away from zero.
std::string dynamic_angle_text(double radians);

}  // namespace quodra::ui
