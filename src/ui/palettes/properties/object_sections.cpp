// The palette's object sections for a selection.
#include "ui/palettes/properties/object_sections.h"

#include <cmath>
#include <numbers>
#include <unordered_map>

#include <fmt/format.h>
#include <nlohmann/json.hpp>

#include "base/ascii.h"
#include "doc/drawing.h"
#include "doc/drawing_lookup.h"
#include "engine/units/unit_parse.h"
#include "ui/look/paint_helpers.h"
#include "ui/look/theme.h"
#include "ui/look/translation.h"
#include "ui/palettes/properties/object_row_widgets.h"
#include "ui/shell/app_state.h"
#include "ui/shell/run_commands.h"

namespace quodra::ui {

namespace {

// What shows under a row: why its last typed text did nothing. Entries go when the row
// commits a value again; the map is emptied when it grows past what one palette shows,
// since rows of earlier selections are never drawn again.
std::unordered_map<ImGuiID, std::string>& row_notes() {
  thread_local std::unordered_map<ImGuiID, std::string> notes;
  return notes;
}

void set_row_note(ImGuiID row, std::string message) {
  auto& notes = row_notes();
  if (notes.size() > 256) notes.clear();
  notes[row] = std::move(message);
}

struct SlotRef {
  std::optional<base::JsonValue>& value;
  ImGuiID& row;
};

SlotRef slot_of(ObjectRowSlots& slots, RowSlot which) {
  switch (which) {
    case RowSlot::Attribute: return {slots.attribute, slots.attribute_row};
    case RowSlot::Viewport: return {slots.viewport, slots.viewport_row};
    case RowSlot::Dynamic: return {slots.dynamic, slots.dynamic_row};
    case RowSlot::Object: break;
  }
  return {slots.object, slots.object_row};
}

// The row's widget; the committed value, or nothing.
std::optional<RowCommit> row_widget(const ObjectRow& row, ImGuiID id, ObjectRowSlots& slots) {
  switch (row.widget) {
    case RowWidget::ReadOnly:
      read_only_value(row.shown);
      return std::nullopt;
    case RowWidget::Number: {
      std::optional<std::string> typed = palette_text_field(id, row.shown);
      if (!typed) return std::nullopt;
      std::optional<double> v = engine::parse_distance(*typed);
      if (v && row.positive_only && !(*v > 0 && std::isfinite(*v))) v.reset();
      if (v) return *v;
      const std::string trimmed(base::trim_ascii(*typed));
      slots.invalid_text = trimmed;
      set_row_note(id, tr_fill("Not a number or distance: {text}", {{"text", trimmed}}));
      return std::nullopt;
    }
    case RowWidget::Text:
      if (std::optional<std::string> typed = palette_text_field(id, row.shown)) return *typed;
      return std::nullopt;
    case RowWidget::Names: {
      const std::string caption(row.translate_shown ? tr(row.shown) : std::string_view(row.shown));
      if (std::optional<std::string> chosen = picker_button(row.salt.c_str(), caption, row.names, row.translate_names))
        return *chosen;
      return std::nullopt;
    }
    case RowWidget::YesNo:
      if (std::optional<bool> b = yes_no_button(row.salt.c_str(), row.shown)) return *b;
      return std::nullopt;
    case RowWidget::Toggle: {
      const std::string label = fmt::format("{}##{}", tr(row.shown), row.salt);
      if (ImGui::Button(label.c_str(), ImVec2(std::max(1.0f, ImGui::GetContentRegionAvail().x - 10), 20)))
        return !row.flag;
      return std::nullopt;
    }
  }
  return std::nullopt;
}

void draw_rows(std::span<const ObjectRow> rows, RowSlot which, const ObjectRowContext& context, ObjectRowSlots& slots) {
  const ImU32 label_colour = packed(theme_palette()[21]);
  SlotRef slot = slot_of(slots, which);
  for (const ObjectRow& row : rows) {
    const ImGuiID id = row_widget_id(row.salt, context.handles);
    std::optional<RowCommit> committed;
    property_row_frame(row.caption, row.translate_caption, label_colour,
                       [&] { committed = row_widget(row, id, slots); });
    if (committed && row.edit) {
      row_notes().erase(id);
      if (std::optional<base::JsonValue> args = row.edit(*committed)) {
        slot.value = std::move(*args);
        slot.row = id;
      }
    }
    if (auto it = row_notes().find(id); it != row_notes().end()) row_message(it->second);
  }
}

// The context of the current document's selection; none without a drawing or selection.
std::optional<ObjectRowContext> current_context(const AppState& app) {
  const engine::DocumentSlot* slot = app.session.current_document();
  if (!slot || !slot->drawing || slot->selection.empty()) return std::nullopt;
  return object_row_context(*slot->drawing, slot->selection);
}

void geometry_rows_of(const AppState& app, const ObjectRowContext& context, ObjectRowSlots& slots) {
  if (context.handles.size() != 1 || context.selected.size() != 1) return;
  const doc::Entity& entity = *context.selected.front();
  section_band("Geometry");
  const std::vector<ObjectRow> rows = geometry_rows(context, entity);
  draw_rows(rows, RowSlot::Object, context, slots);
  if (!entity.kind.is<doc::Insert>()) return;
  const engine::DocumentSlot& doc = *app.session.current_document();
  if (std::optional<doc::DynamicBlockProperties> custom = dynamic_block_custom_values(app, doc.selection.front())) {
    section_band("Custom");
    draw_rows(dynamic_property_rows(*custom, doc.selection.front()), RowSlot::Dynamic, context, slots);
  }
}

void viewport_rows_of(const ObjectRowContext& context, ObjectRowSlots& slots) {
  if (std::optional<RowSection> s = viewport_section(context)) show_row_section(*s, context, slots);
}

void attdef_rows_of(const ObjectRowContext& context, ObjectRowSlots& slots) {
  for (const RowSection& s : attdef_sections(context)) show_row_section(s, context, slots);
}

bool described_rows_of(const AppState& app, const ObjectRowContext& context, ObjectRowSlots& slots) {
  std::shared_ptr<const engine::PropertyRows> rows = describe_selection_cached(app.session);
  if (!rows) return false;
  return show_described_properties(*context.drawing, *rows, context.handles, slots.described, slots.invalid_text);
}

}  // namespace

void show_row_section(const RowSection& section, const ObjectRowContext& context, ObjectRowSlots& slots) {
  ImGui::PushID(section.title.data(), section.title.data() + section.title.size());
  section_band(section.title);
  draw_rows(section.rows, section.slot, context, slots);
  ImGui::PopID();
}

bool show_described_rows(AppState& app, ObjectRowSlots& slots) {
  std::optional<ObjectRowContext> context = current_context(app);
  return context && described_rows_of(app, *context, slots);
}

void show_geometry_rows(AppState& app, ObjectRowSlots& slots) {
  if (std::optional<ObjectRowContext> context = current_context(app)) geometry_rows_of(app, *context, slots);
}

void show_viewport_rows(AppState& app, ObjectRowSlots& slots) {
  if (std::optional<ObjectRowContext> context = current_context(app)) viewport_rows_of(*context, slots);
}

void show_attdef_rows(AppState& app, ObjectRowSlots& slots) {
  if (std::optional<ObjectRowContext> context = current_context(app)) attdef_rows_of(*context, slots);
}

void show_object_sections(AppState& app, ObjectRowSlots& slots) {
  std::optional<ObjectRowContext> context = current_context(app);
  // The first selected handle must still name an object; otherwise nothing shows.
  if (!context || context->selected.empty() ||
      !doc::entity_by_handle(*context->drawing, app.session.current_document()->selection.front()))
    return;
  ImGui::PushID("object_sections");
  if (!described_rows_of(app, *context, slots)) geometry_rows_of(app, *context, slots);
  viewport_rows_of(*context, slots);
  attdef_rows_of(*context, slots);
  ImGui::PopID();
}

std::optional<doc::DynamicBlockProperties> dynamic_block_custom_values(const AppState& app, doc::Handle reference) {
  const engine::DocumentSlot* slot = app.session.current_document();
  if (!slot || !slot->drawing) return std::nullopt;
  struct Cache {
    std::uint64_t document = 0, counter = 0, handle = 0;
    const doc::Drawing* drawing = nullptr;
    std::optional<doc::DynamicBlockProperties> values;
  };
  thread_local Cache cache;
  if (cache.drawing != slot->drawing.get() || cache.document != slot->id || cache.counter != slot->change_counter ||
      cache.handle != reference.value)
    cache = {slot->id, slot->change_counter, reference.value, slot->drawing.get(),
             doc::dynamic_block_properties(*slot->drawing, reference)};
  return cache.values;
}

namespace {

// The rotation typed relative to ANGBASE in the drawing's sense, as the absolute angle
// in [0, 360) degrees that the command takes.
void absolute_rotation(const AppState& app, nlohmann::json& args) {
  auto it = args.find("rotation");
  if (it == args.end() || !it->is_number()) return;
  const engine::DocumentSlot* slot = app.session.current_document();
  if (!slot || !slot->drawing) return;
  const engine::AngleSettings angles = engine::angle_settings(slot->drawing->header);
  const double typed = it->get<double>() * std::numbers::pi / 180.0;
  double a = std::fmod(angles.clockwise ? angles.angbase - typed : angles.angbase + typed, 2 * std::numbers::pi);
  if (a < 0) a += 2 * std::numbers::pi;
  *it = std::isfinite(a) ? nlohmann::json(a * 180.0 / std::numbers::pi) : nlohmann::json(nullptr);
}

bool ignored_some(const base::JsonValue& result) {
  const nlohmann::json& r = result.get();
  auto it = r.is_object() ? r.find("ignored") : r.end();
  return it != r.end() && it->is_array() && !it->empty();
}

// Runs one slot; the refusal's text, or the sentence for a value nothing took, goes
// under the row. Gives the refusal or nothing.
std::optional<std::string> run_slot(AppState& app, std::string_view id, const base::JsonValue& args, ImGuiID row) {
  std::expected<base::JsonValue, std::string> result = run_command_from_ui(app, id, args);
  if (!result) {
    note_row_refusal(row, result.error());
    return result.error();
  }
  if (ignored_some(*result)) note_row_refusal(row, std::string(tr("That value can't be used here.")));
  return std::nullopt;
}

}  // namespace

void apply_object_row_edits(AppState& app, ObjectRowSlots& slots) {
  if (slots.object) {
    absolute_rotation(app, slots.object->get());
    run_slot(app, "properties.set", *slots.object, slots.object_row);
  }
  if (slots.attribute)
    if (std::optional<std::string> e = run_slot(app, "properties.set", *slots.attribute, slots.attribute_row))
      engine::session_echo(app.session, *e);
  if (slots.viewport)
    if (std::optional<std::string> e = run_slot(app, "viewport.set", *slots.viewport, slots.viewport_row))
      engine::session_echo(app.session, *e);
  if (slots.described) {
    std::expected<base::JsonValue, std::string> result = run_command_from_ui(app, "properties.set", slots.described->args);
    if (result && ignored_some(*result))
      engine::session_echo(app.session, tr_fill("{property}: that value can't be used here.",
                                                {{"property", tr(slots.described->label)}}));
  }
  if (slots.invalid_text)
    engine::session_echo(app.session, tr_fill("Not a number or distance: {text}", {{"text", *slots.invalid_text}}));
  if (slots.dynamic) run_slot(app, "blocks.reference.set", *slots.dynamic, slots.dynamic_row);
}

void note_row_refusal(ImGuiID row, std::string message) {
  if (row != 0) set_row_note(row, std::move(message));
}

std::optional<std::string> row_note(ImGuiID row) {
  auto it = row_notes().find(row);
  if (it == row_notes().end()) return std::nullopt;
  return it->second;
}

}  // namespace quodra::ui
