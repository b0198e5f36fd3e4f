/*
 * Draws layers as rows of toggles, swatch and name, together with the toolbar, fields and search
 * box around them. The three row functions share layer_row_parts, which draws the parts and
 * returns what was clicked; they differ in where they put that answer. The panel's rows and its
 * drop-down write to LayerPanelSlots, while the other drop-down appends ready-made calls to a
 * pending list. Both leave the running to the caller. Much is painted straight onto the draw list,
 * which adds no ImGui item, so the order of real items decides what "last item" means.
 */
#include "ui/look/small_rows.h"
#include "ui/palettes/layers/layer_rows.h"

#include <imgui.h>
#include <imgui_internal.h>

#include <algorithm>

#include <nlohmann/json.hpp>

#include "base/ascii.h"
#include "doc/color_names.h"
#include "doc/drawing.h"
#include "doc/header_vars.h"
#include "ui/look/command_icons.h"
#include "ui/look/observed_widgets.h"
#include "ui/look/paint_helpers.h"
#include "ui/look/tool_buttons.h"
#include "ui/look/translation.h"
#include "ui/menus/popup_lists.h"
#include "ui/menus/shortcut_menus.h"
#include "ui/observe/observe_ui.h"
#include "ui/shell/app_state.h"

namespace quodra::ui {

namespace {

constexpr float kFieldTextSize = 12.5f;
constexpr Rgba kSwatchEdge{30, 30, 30, 255};
constexpr std::uint16_t kArrowOpenIcon = 108, kArrowClosedIcon = 111, kSearchIcon = 115;

// The item has no height and the zero spacing on SameLine drops the style's usual gap, so the next
// item starts exactly `width` points further right.
void horizontal_gap(float width) {
  ImGui::Dummy(ImVec2(width, 0));
  ImGui::SameLine(0, 0);
}

// Turns a centre and a side into corners: cx 100 with side 12 spans 94 to 106.
void paint_icon_centred(ImDrawList* list, float cx, float cy, float side, std::uint16_t icon) {
  paint_command_icon(list, cx - side / 2, cy - side / 2, cx + side / 2, cy + side / 2, icon, false);
}

// `mid_y` is the line's middle, so at 12.5 points a middle of 112 puts the top at 105.75. The end
// pointer is passed because a string_view need not end in a null.
void paint_text(ImDrawList* list, float x, float mid_y, Rgba colour, std::string_view text) {
  list->AddText(ImGui::GetFont(), kFieldTextSize, v2(x, mid_y - kFieldTextSize / 2), packed(colour), text.data(),
                text.data() + text.size());
}

// The edge is drawn after the fill, which would otherwise cover it.
void paint_swatch(ImDrawList* list, float x, float y, float side, const doc::Color& color) {
  list->AddRectFilled(v2(x, y), v2(x + side, y + side), packed(layer_swatch_rgba(color)), 1);
  list->AddRect(v2(x, y), v2(x + side, y + side), packed(kSwatchEdge), 1, 0, 1);
}

// A field 24 points high across the room left less 10, after a gap of 8.
ImRect field_rect() {
  horizontal_gap(8);
  const ImVec2 at = ImGui::GetCursorScreenPos();
  // With 300 points left the field is 290 wide. The floor of 1 matters in a very narrow panel,
  // since ImGui's InvisibleButton asserts on a zero size. Only the gap is laid out here; the
  // caller must submit an item of the returned size to take up the room.
  const float width = std::max(1.0f, ImGui::GetContentRegionAvail().x - 10);
  return {at, ImVec2(at.x + width, at.y + 24)};
}

void paint_field(const ImRect& r, Rgba background) {
  ImGui::GetWindowDrawList()->AddRectFilled(r.Min, r.Max, packed(background), 3);
  // The arrow covers the stretch from 18 to 6 points short of the right end, so text in the field
  // has to stop before it.
  paint_icon_centred(ImGui::GetWindowDrawList(), r.Max.x - 12, (r.Min.y + r.Max.y) / 2, 12, kArrowOpenIcon);
}

// What a click on one of a layer row's parts asked for.
struct RowClicks {
  std::optional<LayerFlagChange> flag_change;
  bool name = false;
};

// The three toggles, the swatch and the name, which is left as the toolkit's last item
// (for a context menu). The name is painted by hand, so that a layer name holding "##"
// is shown whole rather than cut there as a toolkit label would be.
RowClicks layer_row_parts(AppState& app, const LayerListEntry& e, std::string_view current_name) {
  RowClicks clicks;
  // `value` is the state being asked for, not the present one: a layer that is on shows icon 88
  // and a click asks for "on" = false.
  const auto toggle = [&](std::uint16_t icon, std::string_view tip, std::string_view key, bool value) {
    if (text_button_with_tip(app.control, icon, 18, tip, false))
      clicks.flag_change = LayerFlagChange{e.name, std::string(key), value};
    ImGui::SameLine();
  };
  toggle(layer_on_icon(e.on), "On/Off", "on", !e.on);
  toggle(layer_freeze_icon(e.frozen), "Freeze/Thaw", "frozen", !e.frozen);
  toggle(layer_lock_icon(e.locked), "Lock/Unlock", "locked", !e.locked);
  const ImVec2 at = ImGui::GetCursorScreenPos();
  ImGui::Dummy(ImVec2(12, 18));
  // The 12-point swatch sits 3 points down to be centred in the 18-point row.
  paint_swatch(ImGui::GetWindowDrawList(), at.x, at.y + 3, 12, e.color);
  ImGui::SameLine();
  const bool selected = base::ascii_iequal(e.name, current_name);
  // The last argument keeps ImGui from leaving out the text after "##", so the width matches the
  // name as painted below.
  const ImVec2 text = ImGui::CalcTextSize(e.name.data(), e.name.data() + e.name.size(), false);
  const ImVec2 name_at = ImGui::GetCursorScreenPos();
  // At least 40 points wide, so a one-letter or empty name can still be clicked. The id is the
  // same in each row, so rows drawn together need id scopes of their own.
  clicks.name = gui::Selectable("##name", selected, 0, ImVec2(std::max(text.x, 40.0f), 18));
  ImGui::GetWindowDrawList()->AddText(v2(name_at.x, name_at.y + (18 - text.y) / 2), ImGui::GetColorU32(ImGuiCol_Text),
                                      e.name.data(), e.name.data() + e.name.size());
  // Still refers to the selectable, because the text painted in between is not an item.
  observe_last_item(app.control, e.name, "listitem", true, selected);
  return clicks;
}

}  // namespace

std::vector<LayerListEntry> layer_list(const doc::Drawing& drawing) {
  std::vector<LayerListEntry> out;
  out.reserve(drawing.layers.size());
  // The fields are matched by position, and the flags could be swapped without a compile error, so
  // keep this order in step with LayerListEntry.
  for (const doc::Layer& l : drawing.layers) out.push_back({l.name, l.on, l.frozen, l.locked, l.color});
  return out;
}

std::string current_layer_name(const doc::Drawing& drawing) {
  const doc::HeaderValue* v = doc::header_var(drawing.header, "CLAYER");
  // get_if gives null for a value of another type, so that case and a missing variable both end in
  // "0" below.
  const std::string* text = v ? std::get_if<std::string>(v) : nullptr;
  // An empty name is the current layer as stored (new objects go on it), which no row matches.
  return text ? *text : std::string("0");
}

// The result points into `entries` and lasts no longer than they do. "walls" finds "WALLS".
const LayerListEntry* find_layer_entry(std::span<const LayerListEntry> entries, std::string_view name) {
  for (const LayerListEntry& e : entries)
    if (base::ascii_iequal(e.name, name)) return &e;
  return nullptr;
}

RunWithArguments layer_current_call(std::string_view name) {
  return {"layer.current", base::JsonValue(nlohmann::json{{"name", name}})};
}

RunWithArguments layer_flag_call(const LayerFlagChange& change) {
  // Both inner pairs start with a string, so the JSON library builds an object, such as {"name":
  // "Walls", "frozen": true}.
  return {"layer.set", base::JsonValue(nlohmann::json{{"name", change.name}, {change.key, change.value}})};
}

std::uint16_t layer_on_icon(bool on) { return on ? 88 : 89; }
std::uint16_t layer_lock_icon(bool locked) { return locked ? 90 : 91; }
// Here the true state has the higher number, the reverse of the two functions above.
std::uint16_t layer_freeze_icon(bool frozen) { return frozen ? 93 : 92; }

Rgba layer_swatch_rgba(const doc::Color& color) {
  const doc::Color seven = doc::Color::index(7);
  // Seven also fills both fallback arguments, so no colour of another layer or block is needed to
  // resolve this one.
  const doc::Rgb c = doc::color_to_rgb(color.is_by_layer() || color.is_by_block() ? seven : color, seven, seven);
  return {c.r, c.g, c.b, 255};
}

// Array order is the order on screen, and the index serves as the button's ImGui id. The last tool
// shares icon 91 with the unlocked state.
const std::array<LayerTool, 9> LAYER_TOOLS = {{
    {"ui.dialog.layers", 80, "Layer Properties"},
    {"laymcur", 86, "Make Object's Layer Current"},
    {"laymch", 85, "Match Layer"},
    {"layerp", 87, "Previous Layer"},
    {"layiso", 82, "Isolate"},
    {"layoff", 81, "Turn Off Layer"},
    {"layfrz", 83, "Freeze Layer"},
    {"laylck", 84, "Lock Layer"},
    {"layulk", 91, "Unlock Layer"},
}};

void layer_toolbar_row(AppState& app, std::optional<std::string>& clicked) {
  horizontal_gap(8);
  // Only the horizontal spacing changes: nine 26-point buttons with eight gaps of 3 take 258
  // points. The pop after the loop must stay paired with this push.
  ImGui::PushStyleVar(ImGuiStyleVar_ItemSpacing, ImVec2(3, ImGui::GetStyle().ItemSpacing.y));
  for (std::size_t i = 0; i < LAYER_TOOLS.size(); ++i) {
    if (i > 0) ImGui::SameLine();
    const LayerTool& t = LAYER_TOOLS[i];
    ImGui::PushID(static_cast<int>(i));
    if (text_button_with_tip(app.control, t.icon, 26, t.tip, false)) clicked = std::string(t.command);
    ImGui::PopID();
  }
  ImGui::PopStyleVar();
}

void current_layer_field(AppState& app, Rgba background, Rgba text, const LayerListEntry* current,
                         std::span<const LayerListEntry> entries, std::string_view current_name,
                         LayerPanelSlots& slots) {
  const ImRect r = field_rect();
  // Computed once, as the open test, OpenPopupEx and BeginPopupEx must all name the same id.
  const ImGuiID popup = ImGui::GetID("layer_dropdown");
  const bool open = ImGui::IsPopupOpen(popup, ImGuiPopupFlags_None);
  // Pressed as the button goes down, as a combo box is: an open drop-down closes on that
  // same press, so a second click on the field closes what the first one opened.
  if (ImGui::InvisibleButton("current_layer", r.GetSize(), ImGuiButtonFlags_PressedOnClick) && !open)
    ImGui::OpenPopupEx(popup, ImGuiPopupFlags_None);
  observe_last_item(app.control, current ? current->name : std::string(), "combobox");
  paint_field(r, background);
  ImDrawList* list = ImGui::GetWindowDrawList();
  if (current) {
    // The order is on, lock, freeze, whereas the rows have freeze before lock.
    const std::uint16_t icons[3] = {layer_on_icon(current->on), layer_lock_icon(current->locked),
                                    layer_freeze_icon(current->frozen)};
    for (int i = 0; i < 3; ++i) {
      // The icons start at 6, 24 and 42 and are 16 wide, so the last ends at 58, short of the
      // swatch at 62; the name follows at 80.
      const float x = r.Min.x + 6 + 18.0f * static_cast<float>(i);
      paint_command_icon(list, x, r.Min.y + 4, x + 16, r.Min.y + 20, icons[i], false);
    }
    paint_swatch(list, r.Min.x + 62, r.Min.y + 7, 10, current->color);
    // A long name is clipped 20 points from the right end, just before the arrow.
    list->PushClipRect(r.Min, ImVec2(r.Max.x - 20, r.Max.y), true);
    paint_text(list, r.Min.x + 80, (r.Min.y + r.Max.y) / 2, text, current->name);
    list->PopClipRect();
  }
  ImGui::SetNextWindowPos(ImVec2(r.Min.x, r.Max.y));
  // Equal minimum and maximum widths hold the list to the field's width, while its height follows
  // the rows up to 320 points.
  ImGui::SetNextWindowSizeConstraints(ImVec2(r.GetWidth(), 0), ImVec2(r.GetWidth(), 320));
  if (ImGui::BeginPopupEx(popup, ImGuiWindowFlags_AlwaysAutoResize | ImGuiWindowFlags_NoTitleBar |
                                     ImGuiWindowFlags_NoSavedSettings)) {
    layer_dropdown_list(app, entries, current_name, slots);
    ImGui::EndPopup();
  }
}

void layer_state_field(Rgba background, Rgba text) {
  const ImRect r = field_rect();
  // Takes up the room field_rect measured, without reacting to the mouse.
  ImGui::Dummy(r.GetSize());
  paint_field(r, background);
  paint_text(ImGui::GetWindowDrawList(), r.Min.x + 8, (r.Min.y + r.Max.y) / 2, text, tr("Unsaved Layer State"));
}

void layer_list_toggle(AppState& app, bool& shown, std::string_view caption, Rgba text) {
  horizontal_gap(8);
  const ImVec2 at = ImGui::GetCursorScreenPos();
  // Flipped before the arrow is painted, so the new state shows in the same frame.
  if (ImGui::InvisibleButton("layer_list_toggle", ImVec2(160, 20))) shown = !shown;
  observe_last_item(app.control, tr_string(caption), "button");
  ImDrawList* list = ImGui::GetWindowDrawList();
  paint_icon_centred(list, at.x + 7, at.y + 10, 11, shown ? kArrowOpenIcon : kArrowClosedIcon);
  paint_text(list, at.x + 20, at.y + 10, text, tr(caption));
}

void layer_list_row(AppState& app, const LayerListEntry& entry, std::string_view current_name,
                    LayerPanelSlots& slots) {
  horizontal_gap(14);
  const RowClicks clicks = layer_row_parts(app, entry, current_name);
  // Written only on a click, so a row without one does not wipe out what another row stored this
  // frame.
  if (clicks.flag_change) slots.flag_change = clicks.flag_change;
  if (clicks.name) slots.new_current = entry.name;
  // Has to come straight after the row's parts, while the name is still the last item the menu
  // attaches to.
  layer_context_menu(app, entry, slots);
}

void layer_dropdown_row(AppState& app, const LayerListEntry& entry, std::string_view current_name,
                        std::optional<LayerFlagChange>& flag_change, std::optional<std::string>& new_current) {
  const RowClicks clicks = layer_row_parts(app, entry, current_name);
  if (clicks.flag_change) flag_change = clicks.flag_change;
  if (clicks.name) new_current = entry.name;
}

void layer_list_rows(AppState& app, std::span<const LayerListEntry> entries, std::string_view current_name,
                     LayerPanelSlots& slots) {
  layer_menu_rows(entries, [&](const LayerListEntry& e) { layer_list_row(app, e, current_name, slots); });
}

void layer_dropdown_list(AppState& app, std::span<const LayerListEntry> entries, std::string_view current_name,
                         LayerPanelSlots& slots) {
  bool chosen = false;
  layer_menu_rows(entries, [&](const LayerListEntry& e) {
    // A fresh value for each row tells a click made now from a name already waiting in
    // `slots.new_current`.
    std::optional<std::string> name;
    layer_dropdown_row(app, e, current_name, slots.flag_change, name);
    if (name) {
      slots.new_current = std::move(name);
      chosen = true;
    }
  });
  // Closing waits until the rows are drawn, and happens only for a name.
  if (chosen) ImGui::CloseCurrentPopup();
}

void show_layer_drop_down_rows(AppState& app, std::span<const LayerListEntry> rows, std::string_view current_name,
                               std::vector<RunWithArguments>& pending) {
  layer_menu_rows(rows, [&](const LayerListEntry& row) { layer_drop_down_row(app, row, current_name, pending); });
}

// Calls are appended, so unlike the slots the list keeps earlier ones. CloseCurrentPopup acts on
// the popup being drawn, so the row belongs inside one.
void layer_drop_down_row(AppState& app, const LayerListEntry& row, std::string_view current_name,
                         std::vector<RunWithArguments>& pending) {
  const RowClicks clicks = layer_row_parts(app, row, current_name);
  if (clicks.flag_change) pending.push_back(layer_flag_call(*clicks.flag_change));
  if (clicks.name) {
    pending.push_back(layer_current_call(row.name));
    ImGui::CloseCurrentPopup();
  }
}

void show_layer_search_field(AppState& app, std::string& search) {
  // The row is filled from its right end, so the field's 18 points of room come before it
  // on screen; the magnifier stands over the field's right end.
  ImGui::Dummy(ImVec2(18, 0));
  ImGui::SameLine(0, 0);
  ImGui::SetNextItemWidth(160);
  edit_text_field("##layer_search", search, 0, tr("Search for layer"));
  observe_last_item(app.control, tr_string("Search for layer"), "textbox");
  // The text goes through "%s" so that a percent sign in a translation is not read as a format.
  if (ImGui::IsItemHovered()) ImGui::SetTooltip("%s", tr("Search for layer"));
  const ImVec2 max = ImGui::GetItemRectMax(), min = ImGui::GetItemRectMin();
  paint_icon_centred(ImGui::GetWindowDrawList(), max.x - 8, (min.y + max.y) / 2, 14, kSearchIcon);
}

void layer_context_menu(AppState& app, const LayerListEntry& entry, LayerPanelSlots& slots) {
  // The slot is touched only when an entry was picked; other rows' calls leave an earlier pick in
  // place.
  if (auto picked = show_shortcut_menu(app, "layer_menu", [&] { return layer_menu(app, entry.name); }))
    slots.menu_action = std::move(picked);
}

}  // namespace quodra::ui
