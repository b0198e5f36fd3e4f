// The Block section the properties palette shows while the Block Editor is open on a
// block: its name, description, insertion units and the annotative, exploding and
// uniform-scale flags. Each change becomes one key of the block slot, which the palette
// completes with the block's name and runs as `blocks.properties.set`.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string_view>

#include "base/json_value.h"
#include "doc/block_definition.h"

namespace quodra::ui {

struct AppState;

/// The insertion units 0 to 24 as INSUNITS numbers them: "Unitless", "Inches" …
std::span<const std::string_view> insertion_unit_names();

/// The English name of a units code; codes above 24 read as "Unitless".
std::string_view insertion_unit_name(std::uint8_t code);

/// The code of a name as the Units list shows it (translated): the first code whose
/// translated name equals it; none for a name of no code.
std::optional<std::uint8_t> insertion_unit_code(std::string_view shown_name);

/// The block the Block Editor edits in the current document, while it is open on a block
/// rather than on the drawing itself: found in the working drawing, else in the drawing
/// the editor was opened from, else an empty definition of that name.
std::optional<doc::BlockDefinition> block_editor_target(const AppState& app);

/// The five editable rows, each drawn in a row's value cell; a committed change replaces
/// `block_slot` with an object of that row's key alone. Need a toolkit frame.
void block_description_field(const doc::BlockDefinition& block, std::optional<base::JsonValue>& block_slot);
void block_units_picker(const doc::BlockDefinition& block, std::optional<base::JsonValue>& block_slot);
void block_annotative_choice(const doc::BlockDefinition& block, std::optional<base::JsonValue>& block_slot);
void block_explodable_choice(const doc::BlockDefinition& block, std::optional<base::JsonValue>& block_slot);
void block_scale_uniformly_choice(const doc::BlockDefinition& block, std::optional<base::JsonValue>& block_slot);

/// The "Block" band with "Name" and the five rows above.
void show_block_property_rows(const doc::BlockDefinition& block, std::optional<base::JsonValue>& block_slot);

/// The block slot as the command it becomes: {…, "name": the block's name}; none when
/// the slot is empty or not an object.
std::optional<base::JsonValue> block_properties_command_args(const std::optional<base::JsonValue>& block_slot,
                                                             std::string_view block_name);

}  // namespace quodra::ui
