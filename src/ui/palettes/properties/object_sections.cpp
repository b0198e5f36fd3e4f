// The palette's object sections for a selection.
#include "ui/palettes/properties/object_sections.h"

#include <algorithm>

#include <imgui.h>
#include <nlohmann/json.hpp>

#include "doc/header_vars.h"
#include "ui/look/observed_widgets.h"
#include "ui/look/theme.h"
#include "ui/look/translation.h"
#include "ui/observe/observe_ui.h"
#include "ui/palettes/properties/described_view.h"
#include "ui/palettes/properties/picker_lists.h"
#include "ui/palettes/properties/row_contents.h"
#include "ui/palettes/properties/row_frame.h"
#include "ui/palettes/properties/row_refusal.h"
#include "ui/palettes/properties/row_widgets.h"
#include "ui/palettes/properties/value_editors.h"
#include "ui/shell/app_state.h"

namespace quodra::ui {

namespace {

// Returns the slot itself, so assigning to the result replaces whatever an earlier row put there.
// Object leaves the switch and shares the final return, which also gives the function a result for
// a value outside the enum.
std::optional<base::JsonValue>& slot_of(PropertyEditSlots& slots, RowSlot which) {
  switch (which) {
    case RowSlot::Attribute: return slots.attribute_params;
    case RowSlot::Viewport: return slots.viewport_params;
    case RowSlot::Dynamic: return slots.dynamic_params;
    case RowSlot::Object: break;
  }
  return slots.object_params;
}

// A drop-down over names shown translated: the chosen name as given.
std::optional<std::string> translated_picker(std::string_view id, std::string_view caption,
                                             std::span<const std::string> names) {
  // Must keep the order and length of `names`, because the chosen text is mapped back by its
  // index.
  std::vector<std::string> shown;
  for (const std::string& n : names) shown.emplace_back(tr(n));
  std::optional<std::string> chosen = picker_button(id, caption, shown);
  if (!chosen) return std::nullopt;
  // Edits expect the untranslated name, so the translated choice is looked up again. If two names
  // translate to the same text, the first one is returned.
  for (std::size_t i = 0; i < shown.size(); ++i)
    if (shown[i] == *chosen) return names[i];
  return std::nullopt;
}

// The row's widget; the committed value, or nothing.
std::optional<RowCommit> row_widget(const SelectionRows& rows, const ObjectRow& row, std::span<const std::string> handles) {
  // Built from the salt and the selected handles, so a half-typed text belongs to one row of one
  // selection and does not carry over when the selection changes.
  const std::uint32_t id = row_widget_id(row.salt, handles);
  const std::string shown(row.translate_shown ? tr(row.shown) : std::string_view(row.shown));
  switch (row.widget) {
    case RowWidget::ReadOnly:
      read_only_value(row.shown);
      return std::nullopt;
    case RowWidget::Number: {
      std::optional<double> v = number_value_field(id, row.shown, rows.slots.invalid_text, row.positive_only);
      observe_row_widget(tr_string(row.caption), "field");
      if (v) return *v;
      return std::nullopt;
    }
    // The test is whether a text was committed, not whether it has content, so clearing the field
    // commits an empty string.
    case RowWidget::Text: {
      std::optional<std::string> typed = text_value_field(id, row.shown);
      observe_row_widget(tr_string(row.caption), "field");
      if (typed) return *typed;
      return std::nullopt;
    }
    case RowWidget::Names: {
      std::optional<std::string> chosen = row.translate_names ? translated_picker(row.salt, shown, row.names)
                                                              : picker_button(row.salt, shown, row.names);
      if (chosen) return *chosen;
      return std::nullopt;
    }
    case RowWidget::Patterns: {
      std::optional<std::string> picked;
      ImGui::SetNextItemWidth(-1);
      // The text after "##" is not drawn but still gives the combo its ID. BeginCombo returns true
      // only while the list is open, and EndCombo may be called only in that case.
      if (gui::BeginCombo(("##" + row.salt).c_str(), shown.c_str(), ImGuiComboFlags_HeightLargest)) {
        picked = hatch_pattern_list(rows.app, row.shown);
        ImGui::EndCombo();
      }
      observe_row_widget(tr_string(row.caption), "combo");
      if (picked) return *picked;
      return std::nullopt;
    }
    // translated_picker returns the English entry in any language, so comparing with "Yes" works.
    // Choosing "No" returns a present false, which differs from the empty result for no choice.
    case RowWidget::YesNo: {
      static const std::string kYesNo[] = {"Yes", "No"};
      if (std::optional<std::string> chosen = translated_picker(row.salt, shown, kYesNo)) return *chosen == "Yes";
      return std::nullopt;
    }
    case RowWidget::Toggle: {
      const std::string label = shown + "##" + row.salt;
      // ImGui reads a width of zero as automatic and a negative one as a distance from the right
      // edge, so a narrow palette is held at 1: with 6 pixels available, 6 - 10 = -4 becomes 1.
      if (gui::Button(label.c_str(), ImVec2(std::max(1.0f, ImGui::GetContentRegionAvail().x - 10), 20)))
        return !row.flag;
      return std::nullopt;
    }
  }
  return std::nullopt;
}

// Draws each row and, when its widget commits, lets the row's edit function turn the value into
// arguments for the slot `which`. The slot is only filled here; nothing in this function changes
// the drawing.
void draw_rows(const SelectionRows& rows, std::span<const ObjectRow> list, RowSlot which) {
  const Rgba label = theme_palette()[palette_index::kSecondaryText];
  const std::vector<std::string>& handles = rows.selection.handle_texts;
  for (const ObjectRow& row : list) {
    // Scopes the widget IDs to the row, since rows often have the same kind of widget. It must be
    // matched by the PopID after the row.
    ImGui::PushID(row.salt.c_str());
    property_row(row.caption, label, [&](std::uint32_t) {
      std::optional<RowCommit> committed = row_widget(rows, row, handles);
      // A row may have no edit function, and calling an empty std::function would throw. An edit
      // that returns nothing leaves the slot as it was, so a choice equal to the current value
      // does not wipe out another row's pending edit.
      if (committed && row.edit)
        if (std::optional<base::JsonValue> args = row.edit(*committed)) slot_of(rows.slots, which) = std::move(*args);
    });
    ImGui::PopID();
  }
}

// Takes the entities, handles and units already gathered for the frame instead of looking the
// handles up again. The context points to the drawing in `rows`, so it must not be kept beyond it.
ObjectRowContext object_row_context(const SelectionRows& rows) {
  ObjectRowContext c;
  c.drawing = &rows.drawing;
  c.selected = rows.selection.found;
  c.handles = rows.selection.handle_texts;
  c.lunits = rows.units.lunits;
  c.luprec = rows.units.luprec;
  c.angles = rows.angles;
  // A drawing without MEASUREMENT counts as 0, which is not metric.
  c.metric = doc::header_int_or(rows.drawing.header, "MEASUREMENT", 0) == 1;
  return c;
}

void show_row_section(const SelectionRows& rows, const RowSection& section) {
  // The title is a string_view that need not end in a null character, so both ends are passed. The
  // ID also keeps rows with equal salts in different sections apart.
  ImGui::PushID(section.title.data(), section.title.data() + section.title.size());
  section_band(section.title);
  draw_rows(rows, section.rows, section.slot);
  ImGui::PopID();
}

}  // namespace

bool show_described_groups(const SelectionRows& rows) {
  // Holding the shared pointer keeps the described rows alive while they are drawn. With no
  // description the function returns false and draws nothing.
  std::shared_ptr<const engine::PropertyRows> described = describe_selection_cached(rows.app.session);
  return described && show_described_properties(rows.drawing, *described, rows.selection.handle_texts,
                                                 rows.slots.described, rows.slots.invalid_text);
}

void show_geometry_rows(const SelectionRows& rows) {
  const ObjectRowContext context = object_row_context(rows);
  ImGui::PushID("geometry");
  section_band("Geometry");
  draw_rows(rows, geometry_rows(context, rows.reference), RowSlot::Object);
  ImGui::PopID();
}

void show_custom_rows(const SelectionRows& rows) {
  // front() on an empty list is undefined, so this check must come first. The Custom rows then
  // describe the first selected handle only.
  if (rows.selection.handles.empty()) return;
  const doc::Handle reference = rows.selection.handles.front();
  std::optional<doc::DynamicBlockProperties> custom = dynamic_block_custom_values(rows.document, reference);
  // Returns before the band is drawn, so an object without dynamic properties gets no empty
  // "Custom" band.
  if (!custom) return;
  ImGui::PushID("custom");
  section_band("Custom");
  draw_rows(rows, dynamic_property_rows(*custom, reference), RowSlot::Dynamic);
  ImGui::PopID();
}

void show_viewport_rows(const SelectionRows& rows) {
  if (std::optional<RowSection> s = viewport_section(object_row_context(rows))) show_row_section(rows, *s);
}

void show_attdef_rows(const SelectionRows& rows) {
  for (const RowSection& s : attdef_sections(object_row_context(rows))) show_row_section(rows, s);
}

// Remembers the last answer, since the palette asks every frame. It is worked out again when the
// drawing object, document, change counter or handle differs; alternating between two references
// therefore recomputes each time.
std::optional<doc::DynamicBlockProperties> dynamic_block_custom_values(const engine::DocumentSlot& document,
                                                                       doc::Handle reference) {
  if (!document.drawing) return std::nullopt;
  struct Cache {
    std::uint64_t document = 0, counter = 0, handle = 0;
    // A weak pointer, so the cache does not keep a closed drawing in memory. Once the drawing is
    // gone, lock() gives null, which never equals the non-null drawing checked above, even if a
    // new one reuses the address.
    std::weak_ptr<const doc::Drawing> drawing;
    std::optional<doc::DynamicBlockProperties> values;
  };
  thread_local Cache cache;
  if (cache.drawing.lock() != document.drawing || cache.document != document.id ||
      cache.counter != document.change_counter || cache.handle != reference.value)
    cache = {document.id, document.change_counter, reference.value, document.drawing,
             doc::dynamic_block_properties(*document.drawing, reference)};
  // Returns a copy, so a later refresh of the cache does not change what the caller holds. An
  // empty result is cached as well, which spares repeated lookups for a reference that has no such
  // properties.
  return cache.values;
}

}  // namespace quodra::ui
