// The Block section of the properties palette.
#include "ui/palettes/properties/block_property_rows.h"

#include <array>
#include <string>
#include <vector>

#include <imgui.h>
#include <imgui_internal.h>
#include <nlohmann/json.hpp>

#include "doc/drawing.h"
#include "doc/drawing_lookup.h"
#include "engine/session/block_editor_state.h"
#include "ui/look/paint_helpers.h"
#include "ui/look/theme.h"
#include "ui/look/translation.h"
#include "ui/palettes/properties/object_row_widgets.h"
#include "ui/shell/app_state.h"

namespace quodra::ui {

using nlohmann::json;

namespace {

// The position in this table is the units code, so entries must not be reordered: "Millimeters" at
// index 4 is code 4. Names are kept in English and translated only where shown or compared.
constexpr std::array<std::string_view, 25> kUnits = {
    "Unitless", "Inches", "Feet", "Miles", "Millimeters", "Centimeters", "Meters", "Kilometers", "Microinches",
    "Mils", "Yards", "Angstroms", "Nanometers", "Microns", "Decimeters", "Decameters", "Hectometers", "Gigameters",
    "Astronomical Units", "Light Years", "Parsecs", "US Survey Feet", "US Survey Inch", "US Survey Yard",
    "US Survey Mile"};

// Leaves the slot alone until the user chooses; then the whole slot is replaced. Choosing No for
// the key "explodable" gives {"explodable": false}.
void flag_choice(const char* id, std::string_view key, bool current, std::optional<base::JsonValue>& block_slot) {
  if (std::optional<bool> chosen = yes_no_button(id, current ? "Yes" : "No"))
    block_slot = json{{std::string(key), *chosen}};
}

void row(std::string_view caption, const std::function<void()>& value) {
  property_row_frame(caption, true, packed(theme_palette()[21]), value);
}

}  // namespace

std::span<const std::string_view> insertion_unit_names() { return kUnits; }

std::string_view insertion_unit_name(std::uint8_t code) { return kUnits[code < kUnits.size() ? code : 0]; }

std::optional<std::uint8_t> insertion_unit_code(std::string_view shown_name) {
  for (std::size_t i = 0; i < kUnits.size(); ++i)
    if (tr(kUnits[i]) == shown_name) return static_cast<std::uint8_t>(i);
  return std::nullopt;
}

std::optional<doc::BlockDefinition> block_editor_target(const AppState& app) {
  const engine::DocumentSlot* slot = app.session.current_document();
  if (!slot || !slot->drawing) return std::nullopt;
  std::shared_ptr<const engine::BlockEditorState> state = engine::block_editor_state(*slot);
  // While the editor works on the drawing itself there is no block definition to show.
  if (!state || state->edits_drawing_itself) return std::nullopt;
  // The working drawing is asked first, so edits made in the editor win over the parent's
  // definition. The result is a copy and does not depend on the drawing staying alive.
  if (doc::SharedBlock b = doc::block_by_name(*slot->drawing, state->name)) return *b;
  if (state->parent.drawing)
    if (doc::SharedBlock b = doc::block_by_name(*state->parent.drawing, state->name)) return *b;
  return doc::new_block_definition(state->name);
}

void block_description_field(const doc::BlockDefinition& block, std::optional<base::JsonValue>& block_slot) {
  // Mixing the block's name into the ID gives each block its own field, so typing state the
  // toolkit keeps under that ID does not carry over when the editor moves to another block.
  const ImGuiID id = ImHashStr(block.name.c_str(), block.name.size(), ImGui::GetID("block_description"));
  if (std::optional<std::string> typed = palette_text_field(id, block.description))
    block_slot = json{{"description", *typed}};
}

void block_units_picker(const doc::BlockDefinition& block, std::optional<base::JsonValue>& block_slot) {
  std::vector<std::string> names;
  for (std::string_view n : kUnits) names.emplace_back(tr(n));
  // The list shows translated names, so the choice is turned back into a code before it is stored:
  // picking "Millimeters" gives {"units": 4}. A text that matches no code leaves the slot as it
  // was.
  if (std::optional<std::string> chosen = picker_button("block_units", tr(insertion_unit_name(block.units)), names, false))
    if (std::optional<std::uint8_t> code = insertion_unit_code(*chosen)) block_slot = json{{"units", *code}};
}

void block_annotative_choice(const doc::BlockDefinition& block, std::optional<base::JsonValue>& block_slot) {
  flag_choice("block_annotative", "annotative", block.annotative, block_slot);
}

void block_explodable_choice(const doc::BlockDefinition& block, std::optional<base::JsonValue>& block_slot) {
  flag_choice("block_explodable", "explodable", block.explodable, block_slot);
}

void block_scale_uniformly_choice(const doc::BlockDefinition& block, std::optional<base::JsonValue>& block_slot) {
  flag_choice("block_scale_uniformly", "scaleUniformly", block.scale_uniformly, block_slot);
}

void show_block_property_rows(const doc::BlockDefinition& block, std::optional<base::JsonValue>& block_slot) {
  // Keeps the IDs of these rows apart from equal ones elsewhere in the palette; the description
  // field's ID is derived under it too.
  ImGui::PushID("block_properties");
  section_band("Block");
  row("Name", [&] { read_only_value(block.name); });
  row("Description", [&] { block_description_field(block, block_slot); });
  row("Units", [&] { block_units_picker(block, block_slot); });
  row("Annotative", [&] { block_annotative_choice(block, block_slot); });
  row("Allow exploding", [&] { block_explodable_choice(block, block_slot); });
  row("Scale uniformly", [&] { block_scale_uniformly_choice(block, block_slot); });
  ImGui::PopID();
}

std::optional<base::JsonValue> block_properties_command_args(const std::optional<base::JsonValue>& block_slot,
                                                             std::string_view block_name) {
  // Checked before the name is added, because indexing a JSON array or number by key throws.
  if (!block_slot || !block_slot->get().is_object()) return std::nullopt;
  // Works on a copy, so the slot keeps only the changed key. With {"units": 4} and a block called
  // Door the result is {"name": "Door", "units": 4}.
  json args = block_slot->get();
  args["name"] = std::string(block_name);
  return args;
}

}  // namespace quodra::ui
