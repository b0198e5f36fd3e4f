// The described properties view.
#include "ui/palettes/properties/described_view.h"

#include <array>
#include <cmath>
#include <numbers>

#include <imgui.h>
#include <nlohmann/json.hpp>

#include "doc/drawing.h"
#include "engine/session/session.h"
#include "engine/properties/selection_rows.h"
#include "engine/units/unit_parse.h"
#include "ui/look/observed_widgets.h"
#include "ui/look/theme.h"
#include "ui/look/translation.h"
#include "ui/pickers/dialog_lists.h"
#include "ui/palettes/properties/row_contents.h"
#include "ui/palettes/properties/row_frame.h"
#include "ui/palettes/properties/row_refusal.h"
#include "ui/palettes/properties/row_widgets.h"
#include "ui/palettes/properties/property_value_texts.h"

namespace quodra::ui {

using nlohmann::json;
using engine::RowKind;

namespace {

// FNV-1a over the words that decide the rows: any change of one builds them again.
std::uint64_t mix(std::uint64_t h, std::uint64_t word) {
  // Feeds in the word's eight bytes, lowest first, each by an XOR and then a multiplication that
  // wraps modulo 2^64, as unsigned arithmetic allows. The result depends on the order of the
  // calls, so the same handles in another order normally give another key.
  for (int i = 0; i < 8; ++i) h = (h ^ ((word >> (8 * i)) & 0xFF)) * 0x100000001B3ull;
  return h;
}

// Holds a single result, with null rows meaning that nothing has been built yet. The context
// pointer is only compared, not followed.
struct DescribedCache {
  const void* context = nullptr;
  std::uint64_t key = 0;
  std::shared_ptr<const engine::PropertyRows> rows;
};

// The row's value cell; a finished edit's new value, or nothing.
std::optional<base::JsonValue> value_cell(const doc::Drawing& drawing, const engine::PropertyRow& row,
                                          std::span<const std::string> handles, const engine::AngleSettings& angles,
                                          std::optional<std::string>& pending) {
  const std::string text = described_value_text(row);
  // Row keys make the widget identifiers, for example "described.textHeight". The identifier
  // scopes pushed by show_described_properties keep equal keys in different groups apart.
  const std::string salt = "described." + std::string(row.key);
  switch (row.kind) {
    case RowKind::Text: case RowKind::Contents: case RowKind::Number: case RowKind::Distance:
    case RowKind::Angle: case RowKind::Direction: {
      // The handles are part of the identifier, so text being typed for one selection does not
      // carry over to the next.
      std::optional<std::string> typed = text_value_field(row_widget_id(salt, handles), text);
      // The field is named by its row, as the palette's own fields are.
      observe_row_widget(tr_string(row.label), "field");
      if (!typed) return std::nullopt;
      std::optional<base::JsonValue> v = described_typed_value(row, *typed, angles);
      // Text that cannot be read goes back to the caller as typed, and the empty result keeps it
      // from becoming an edit.
      if (!v) pending = *typed;
      return v;
    }
    // The list writes into the local result while menu_button runs. On a pass without a choice it
    // stays empty, which the caller takes as no edit.
    case RowKind::Bool: {
      FieldResult chosen;
      menu_button(salt, text, [&] { field_yes_no_list(chosen); });
      return chosen;
    }
    case RowKind::Choice: case RowKind::TextStyle: case RowKind::DimStyle: {
      // The first kind's labels are words of the interface; style names stand as they are.
      PickerField field{row.value, row.varies, {}};
      // The label is what the list shows and the value is what an edit writes, so the two may
      // differ.
      for (const engine::PropertyChoice& c : row.options) field.choices.push_back({std::string(c.label), c.value});
      FieldResult chosen;
      menu_button(salt, text, [&] { field_choice_list(field, row.kind == RowKind::Choice, chosen); });
      return chosen;
    }
    case RowKind::Color: {
      FieldResult chosen;
      menu_button(salt, "\xE2\x96\xA0 " + text, [&] { field_color_list(PickerField{row.value, row.varies, {}}, chosen); });
      return chosen;
    }
    case RowKind::Linetype: {
      std::vector<std::string> names;
      for (const doc::Linetype& l : drawing.linetypes) names.push_back(l.name);
      FieldResult chosen;
      menu_button(salt, text, [&] { field_linetype_list(names, chosen); });
      return chosen;
    }
    // These kinds show their text only, even in a row marked editable.
    case RowKind::Layer: case RowKind::Lineweight: case RowKind::Transparency:
      ImGui::TextUnformatted(text.c_str());
      return std::nullopt;
  }
  // The switch has no default, so a compiler that checks enum switches can point out a newly added
  // kind; until it is handled, such a row yields no edit.
  return std::nullopt;
}

// The label cell of a row whose value overrides the dimension style, run at the start of
// the row's editor: the cell lies the label column's width to its left.
void overridden_label(const engine::PropertyRow& row, std::span<const std::string> handles,
                      std::optional<DescribedEdit>& edit) {
  // Must run before anything is drawn in the value cell, because the cursor still marks that
  // cell's top left corner and the label's rectangle is measured back from it. With the cursor at
  // y 100, the rectangle spans 99 to 121.
  const ImVec2 at = ImGui::GetCursorScreenPos();
  const bool hovered = ImGui::IsMouseHoveringRect(ImVec2(at.x - kLabelColumnWidth, at.y - 1), ImVec2(at.x, at.y + 21));
  if (hovered) {
    ImGui::SetTooltip("%s", tr("Overrides the dimension style. Right-click to use the style's value."));
    if (ImGui::IsMouseClicked(ImGuiMouseButton_Right)) ImGui::OpenPopup("##override");
  }
  // Stands outside the hover test because an open popup has to be submitted on every frame, also
  // once the mouse has left the label for the menu. EndPopup belongs only to a BeginPopup that
  // returned true.
  if (ImGui::BeginPopup("##override")) {
    if (gui::Selectable(tr("Use the style's value"))) {
      // Builds the edit directly, without described_edit, since there is no new value to compare.
      // For the text height it carries the handles and "clear": ["textHeight"].
      edit = DescribedEdit{json{{"handles", json(std::vector<std::string>(handles.begin(), handles.end()))},
                                {"clear", json::array({std::string(row.key)})}},
                           std::string(row.label)};
      ImGui::CloseCurrentPopup();
    }
    ImGui::EndPopup();
  }
}

}  // namespace

// Returns the rows for the current selection, rebuilt only when the key or the ImGui context
// changes, and null without a document or drawing. It depends on change_counter moving with every
// change to the drawing; otherwise old rows would be returned.
std::shared_ptr<const engine::PropertyRows> describe_selection_cached(const engine::Session& session) {
  const engine::DocumentSlot* slot = session.current_document();
  if (!slot || !slot->drawing) return nullptr;
  std::uint64_t key = 0xCBF29CE484222325ull;
  key = mix(key, slot->id);
  key = mix(key, slot->change_counter);
  key = mix(key, slot->selection.size());
  for (doc::Handle h : slot->selection) key = mix(key, h.value);
  // One cache per thread, so no lock is needed. It remembers only the latest selection, and
  // switching back to an earlier one builds the rows again.
  thread_local DescribedCache cache;
  const void* context = ImGui::GetCurrentContext();
  if (cache.rows && cache.key == key && cache.context == context) return cache.rows;
  std::vector<std::uint64_t> handles;
  for (doc::Handle h : slot->selection) handles.push_back(h.value);
  // Replaces the whole entry at once. A caller still holding the previous shared pointer keeps its
  // rows alive.
  cache = {context, key, std::make_shared<const engine::PropertyRows>(engine::property_rows(*slot->drawing, handles))};
  return cache.rows;
}

// A varying row shows the common text for that, whatever its display holds. Only words of the
// interface are translated; for linetypes that means "ByBlock", while names from the drawing stay
// as they are.
std::string described_value_text(const engine::PropertyRow& row) {
  if (row.varies) return std::string(tr(kVaries));
  switch (row.kind) {
    case RowKind::Bool: case RowKind::Choice: case RowKind::Color:
      return std::string(tr(row.display));
    case RowKind::Linetype:
      return row.display == "ByBlock" ? std::string(tr(row.display)) : row.display;
    default:
      return row.display;
  }
}

std::string described_read_only_tip(const engine::PropertyRow& row, const std::optional<std::string>& text_style) {
  if (!row.note) return std::string(tr("Read-only"));
  // This key replaces the note's own text with a more helpful one. The style can be named only if
  // the caller found a single one; otherwise the general sentence is used.
  if (row.key == "textHeight") {
    if (text_style)
      return tr_fill("Set by text style \"{style}\", which has a fixed height. Give the style a height of 0 to use "
                     "the dimension text height.",
                     {{"style", *text_style}});
    return std::string(tr("Some of these dimensions take their text height from a fixed-height text style."));
  }
  return std::string(tr(*row.note));
}

// Gives the first text style outside the "General" group that does not vary, or nothing.
// show_described_properties uses it for the tooltip of a read-only text height.
std::optional<std::string> described_text_style(const engine::PropertyRows& rows) {
  for (const engine::PropertyGroup& g : rows.groups) {
    if (g.name == "General") continue;
    for (const engine::PropertyRow& r : g.rows)
      if (r.key == "textStyle" && !r.varies) return r.display;
  }
  return std::nullopt;
}

std::optional<base::JsonValue> described_typed_value(const engine::PropertyRow& row, std::string_view text,
                                                     const engine::AngleSettings& angles) {
  std::optional<double> radians;
  switch (row.kind) {
    case RowKind::Text: case RowKind::Contents:
      return json(std::string(text));
    case RowKind::Number: case RowKind::Distance:
      if (std::optional<double> d = engine::parse_distance(text)) return number_or_null(*d);
      return std::nullopt;
    // Angles need only the angular unit format, while directions are read with the complete angle
    // settings. Both leave radians for the shared conversion at the end.
    case RowKind::Angle:
      if (std::optional<engine::AngleReading> a = engine::parse_angle(text, angles.aunits)) radians = a->radians;
      break;
    case RowKind::Direction:
      radians = engine::parse_angle_text(angles, text);
      break;
    default:
      return std::nullopt;
  }
  if (!radians) return std::nullopt;
  // Brings the angle into one turn and then converts it to degrees. fmod keeps the sign, so a
  // reading of -90 degrees stays at about -1.571 radians, gains a full turn to 4.712 and comes out
  // as 270; 450 degrees comes out as 90.
  double r = std::fmod(*radians, 2 * std::numbers::pi);
  if (r < 0) r += 2 * std::numbers::pi;
  return number_or_null(r * 57.29577951308232);
}

std::optional<DescribedEdit> described_edit(const engine::PropertyRow& row, const base::JsonValue& value,
                                            std::span<const std::string> handles) {
  // Committing the value already set is no edit. When the objects differ, the row's value does not
  // speak for all of them, so any committed value goes through.
  if (!row.varies && value == row.value) return std::nullopt;
  // The property is named by its row key next to the handles, for instance {"handles": ["2F"],
  // "textHeight": 2.5}.
  json args{{"handles", json(std::vector<std::string>(handles.begin(), handles.end()))},
            {std::string(row.key), value.get()}};
  return DescribedEdit{base::JsonValue(std::move(args)), std::string(row.label)};
}

// Returns false without drawing anything when there is no group besides "General", so the caller
// can tell that nothing was shown. `edit` and `pending` are written only when the user does
// something.
bool show_described_properties(const doc::Drawing& drawing, const engine::PropertyRows& rows,
                               std::span<const std::string> handles, std::optional<DescribedEdit>& edit,
                               std::optional<std::string>& pending) {
  std::vector<const engine::PropertyGroup*> groups;
  for (const engine::PropertyGroup& g : rows.groups)
    if (g.name != "General") groups.push_back(&g);
  if (groups.empty()) return false;
  const std::optional<std::string> text_style = described_text_style(rows);
  const engine::AngleSettings angles = engine::angle_settings(drawing.header);
  const Palette palette = theme_palette();
  for (const engine::PropertyGroup* g : groups) {
    // Passing the start and end of the name needs no terminating zero. Each PushID here and in the
    // row loop needs its PopID, so an early exit from either loop would unbalance ImGui's
    // identifier stack.
    ImGui::PushID(g->name.data(), g->name.data() + g->name.size());
    section_band(g->name);
    for (const engine::PropertyRow& row : g->rows) {
      ImGui::PushID(row.key.data(), row.key.data() + row.key.size());
      std::optional<base::JsonValue> produced;
      property_row(row.label, palette[row.overridden ? 26 : 21], [&](std::uint32_t) {
        // Also offered on rows that cannot be edited, so an override can be cleared there too.
        if (row.overridden) overridden_label(row, handles, edit);
        if (row.editable) {
          produced = value_cell(drawing, row, handles, angles, pending);
        } else {
          ImGui::TextUnformatted(described_value_text(row).c_str());
          if (ImGui::IsItemHovered()) ImGui::SetTooltip("%s", described_read_only_tip(row, text_style).c_str());
        }
      });
      // `edit` is replaced only when described_edit accepts the value, so an unchanged value
      // leaves an earlier edit in place. If two are made in one pass, the later one is kept.
      if (produced)
        if (std::optional<DescribedEdit> e = described_edit(row, *produced, handles)) edit = std::move(e);
      ImGui::PopID();
    }
    ImGui::PopID();
  }
  return true;
}

}  // namespace quodra::ui
