/*
 * Draws one row of the layer grid, cell by cell, and turns what the user does there into queued
 * commands instead of changing the layer. Each command carries the layer's name and a field key,
 * and when the engine refuses one, the cell with the same key is outlined with the message. Names
 * and descriptions are edited in place, with their text held in the shared manager state between
 * frames. A rename ended by a press in the grid is held back until the mouse is released and is
 * queued after the row's other cells.
 */
#include "ui/managers/layers/layer_grid_row.h"

#include <imgui.h>
#include <imgui_internal.h>

#include <cfloat>

#include <nlohmann/json.hpp>

#include "base/ascii.h"
#include "base/utf8.h"
#include "doc/color_names.h"
#include "ui/look/observed_widgets.h"
#include "ui/look/paint_helpers.h"
#include "ui/look/theme.h"
#include "ui/look/tool_buttons.h"
#include "ui/look/translation.h"
#include "ui/managers/layers/layer_cells.h"
#include "ui/managers/layers/layer_row_menus.h"
#include "ui/menus/menu_actions.h"
#include "ui/observe/observe_ui.h"
#include "ui/pickers/colour_picker.h"
#include "ui/pickers/property_pickers.h"
#include "ui/shell/app_state.h"
#include "ui/shell/text_focus.h"

namespace quodra::ui {

namespace {

// Positions in the theme palette, used beside the named ones of palette_index.
constexpr std::size_t kHoverFill = 13, kWeakText = 22, kStrongText = 23;
constexpr Rgba kCurrentMark{76, 194, 90, 255};
constexpr Rgba kNoPlotCross{224, 80, 80, 255};

// The false turns key repeat off: a held Escape counts only in the frame it goes down.
bool escape_pressed() { return ImGui::IsKeyPressed(ImGui::GetKeyIndex(ImGuiKey_Escape), false); }

// A cell the engine refused a change of: outlined in the warning colour, with the message
// beside it when hovered (the command line holds it too).
void mark_refusal(const LayerRowContext& c, std::string_view field) {
  const std::optional<LayerRefusal>& r = c.state.refusal;
  // The field text must equal the one the command was queued with, or the refusal is never shown
  // at its cell. The outline goes around the last item, so this is called right after the cell's
  // own.
  if (!r || r->field != field || !same_layer_name(r->layer, c.layer.name)) return;
  const Rgba warning = theme_palette()[51];
  ImGui::GetWindowDrawList()->AddRect(ImGui::GetItemRectMin(), ImGui::GetItemRectMax(), packed(warning), 2, 0, 1.5f);
  if (ImGui::IsItemHovered()) ImGui::SetTooltip("%s", r->message.c_str());
}

// The shared lists hand back plain calls; the manager's queue also keeps the row and
// the cell a refusal is shown at.
void queue_for_row(const LayerRowContext& c, MenuActions& chosen, std::string_view field) {
  // Moves the id and parameters out of the chosen calls, so the list is spent afterwards. Actions
  // of another kind are passed over.
  for (MenuAction& a : chosen)
    if (auto* call = std::get_if<RunWithArguments>(&a))
      c.pending.push_back({std::move(call->id), std::move(call->params), c.layer.name, std::string(field)});
}

// The current layer gets a tick; any other gets a tilted outline, stronger when the layer holds
// objects. Making a layer current takes a double click.
void status_cell(const LayerRowContext& c, const Palette& pal, bool current, bool used, bool selected) {
  ImGui::InvisibleButton("lpm_status", ImVec2(22, kLayerCellHeight));
  observe_item_here(tr_string("Status"), "button", true, current);
  const ImVec2 a = ImGui::GetItemRectMin(), b = ImGui::GetItemRectMax();
  const float cx = (a.x + b.x) / 2, cy = (a.y + b.y) / 2;
  ImDrawList* list = ImGui::GetWindowDrawList();
  if (selected) list->AddRectFilled(a, b, packed(scaled_rgba(pal[palette_index::kSelection], 0.35f)), 2);
  if (current) {
    const ImVec2 mark[] = {{a.x + 5, cy}, {a.x + 9, b.y - 6}, {b.x - 5, a.y + 5}};
    list->AddPolyline(mark, 3, packed(kCurrentMark), 0, 2);
  } else {
    const ImVec2 outline[] = {{a.x + 4, cy + 1}, {cx, a.y + 6}, {b.x - 4, cy - 1}, {cx, b.y - 5}};
    list->AddPolyline(outline, 4, packed(pal[used ? kStrongText : kWeakText]), ImDrawFlags_Closed, 1.2f);
  }
  if (ImGui::IsItemHovered()) {
    const char* tip = current ? "Current layer"
                      : used  ? "Layer contains objects (double-click to make current)"
                              : "Layer is empty (double-click to make current)";
    ImGui::SetTooltip("%s", tr(tip));
    if (ImGui::IsMouseDoubleClicked(ImGuiMouseButton_Left))
      c.pending.push_back({"layer.current", nlohmann::json{{"name", c.layer.name}}, c.layer.name, "status"});
  }
  mark_refusal(c, "status");
}

// The keyboard focus goes to an in-place field when it opens, that is while it neither
// has the focus nor lost it in the frame before.
void focus_new_field(const char* id) {
  // Must be computed from the same text, under the same id stack, as the field that follows, or
  // the comparison would never match and the focus would be taken again each frame.
  const ImGuiID field = ImGui::GetID(id);
  const ImGuiContext& g = *GImGui;
  // The request applies to the next item, so it has to come before the field. The previous frame
  // is checked too: otherwise a field that has just lost the focus to a click elsewhere would grab
  // it back instead of ending its edit.
  if (g.ActiveId != field && g.ActiveIdPreviousFrame != field) ImGui::SetKeyboardFocusHere();
}

void rename_field(const LayerRowContext& c) {
  focus_new_field("##lpm_rename");
  // A reference into the state, so typing changes the stored text directly. It must not be used
  // after the reset at the end.
  std::string& text = c.state.rename->second;
  layer_text_field("##lpm_rename", tr("Name"), text, c.name_width);
  keep_escape_in_field(c.app, ImGui::GetItemID());
  // Until the focus leaves, the field simply stays open. After that it closes in every case:
  // Escape drops the text, and so does a text that yields no rename command.
  if (!ImGui::IsItemDeactivated()) return;
  if (!escape_pressed())
    if (auto command = rename_command(c.layer, text)) {
      // The selection moves to the new name before the command has run, so that the renamed row is
      // the selected one. The text is trimmed first.
      c.state.selected_layer = std::string(base::trim_unicode(text));
      // A press elsewhere in the grid takes the focus now, but what it presses acts on the
      // release: the rename waits for it, so the two run together in the order of the rows
      // and the rows do not re-sort under the pointer in between.
      if (ImGui::IsAnyMouseDown() && ImGui::IsWindowHovered(ImGuiHoveredFlags_AllowWhenBlockedByActiveItem))
        c.state.held_rename = std::move(*command);
      else c.pending.push_back(std::move(*command));
    }
  c.state.rename.reset();
}

void name_cell(const LayerRowContext& c, const Palette& pal, bool selected) {
  // Matched by the old name, which stays fixed while the second half of the pair is being typed.
  if (c.state.rename && same_layer_name(c.state.rename->first, c.layer.name)) return rename_field(c);
  // The right button has to be asked for, since an invisible button answers only to the left one
  // by default, and the context menu below opens on it.
  ImGui::InvisibleButton("lpm_name", ImVec2(c.name_width, kLayerCellHeight),
                         ImGuiButtonFlags_MouseButtonLeft | ImGuiButtonFlags_MouseButtonRight);
  observe_item_here(c.layer.name, "listitem", true, selected);
  const ImVec2 a = ImGui::GetItemRectMin(), b = ImGui::GetItemRectMax();
  const bool hovered = ImGui::IsItemHovered();
  ImDrawList* list = ImGui::GetWindowDrawList();
  // Selection takes precedence over hovering, so the two fills are never laid on top of each
  // other.
  if (selected) list->AddRectFilled(a, b, packed(scaled_rgba(pal[palette_index::kSelection], 0.45f)), 2);
  else if (hovered) list->AddRectFilled(a, b, packed(scaled_rgba(pal[kHoverFill], 0.5f)), 2);
  list->PushClipRect(a, b, true);
  list->AddText(ImVec2(a.x + 4, (a.y + b.y - ImGui::GetTextLineHeight()) / 2), packed(pal[palette_index::kText]),
                c.layer.name.c_str());
  list->PopClipRect();
  // The text starts 4 in from the left edge, so that much less of the width is left for it.
  if (hovered && ImGui::CalcTextSize(c.layer.name.c_str()).x > c.name_width - 4)
    ImGui::SetTooltip("%s", c.layer.name.c_str());
  // The first press of a double click already selects the row. The second then opens the rename,
  // if the name allows one, with the old name as the starting text. The field itself appears in
  // the next frame.
  if (ImGui::IsItemClicked(ImGuiMouseButton_Left)) c.state.selected_layer = c.layer.name;
  if (hovered && ImGui::IsMouseDoubleClicked(ImGuiMouseButton_Left) && renamable_by_double_click(c.layer.name))
    c.state.rename = {c.layer.name, c.layer.name};
  if (ImGui::IsItemClicked(ImGuiMouseButton_Right)) ImGui::OpenPopup("lpm_name_menu");
  // A refusal concerning the name may be filed under either key, and both are shown at this cell.
  mark_refusal(c, "newName");
  mark_refusal(c, "name");
  if (ImGui::BeginPopup("lpm_name_menu")) {
    layer_context_menu(c.layer.name, c.state, c.pending);
    ImGui::EndPopup();
  }
}

void toggle_cell(const LayerRowContext& c, const char* key, bool value, std::uint16_t icon, const char* tip) {
  // Sends the opposite of the value shown: a layer that is on queues on = false. The key is both
  // the parameter's name and the field a refusal is matched by, so the two cannot drift apart.
  if (text_button_with_tip(c.app.control, icon, 20, tip, false))
    c.pending.push_back(layer_set(c.layer.name, key, nlohmann::json(!value)));
  mark_refusal(c, key);
}

void plot_cell(const LayerRowContext& c) {
  toggle_cell(c, "plot", c.layer.plot, 6, c.layer.plot ? "Plot (click: do not plot)" : "Do not plot (click: plot)");
  if (c.layer.plot) return;
  // The rectangle is that of the toggle just drawn, over which the cross is laid from the lower
  // left to the upper right corner.
  const ImVec2 a = ImGui::GetItemRectMin(), b = ImGui::GetItemRectMax();
  ImGui::GetWindowDrawList()->AddLine(ImVec2(a.x + 3, b.y - 3), ImVec2(b.x - 3, a.y + 3), packed(kNoPlotCross), 1.6f);
}

// Applies to the next window only, so it is called directly before the popup begins. The width may
// grow freely, while a list taller than the limit scrolls.
void popup_list_limits() { ImGui::SetNextWindowSizeConstraints(ImVec2(64, 64), ImVec2(FLT_MAX, kValueListHeight)); }

void linetype_and_lineweight_cells(const LayerRowContext& c, const Palette& pal) {
  const Rgba hover = pal[kHoverFill], text = pal[palette_index::kText];
  ImGui::TableNextColumn();
  if (linetype_cell(c.linetype_width, hover, text, c.linetypes, c.layer).clicked) ImGui::OpenPopup("lpm_lt");
  mark_refusal(c, "linetype");
  if (ImGui::BeginPopup("lpm_lt")) {
    // This menu writes to the pending commands itself. The lineweight list below hands back
    // general menu actions, which queue_for_row must first tie to this row and cell.
    linetype_menu({c.layer.name, c.layer.linetype, c.linetypes, c.library_linetypes, pal[palette_index::kSecondaryText],
                   text, pal[palette_index::kAccent]},
                  c.pending);
    ImGui::EndPopup();
  }
  ImGui::TableNextColumn();
  if (lineweight_cell(hover, text, c.layer.lineweight).clicked) ImGui::OpenPopup("lpm_lw");
  mark_refusal(c, "lineweight");
  // Set after the refusal mark, whose tooltip is a window too and would otherwise take the limits.
  popup_list_limits();
  if (ImGui::BeginPopup("lpm_lw")) {
    MenuActions chosen;
    layer_lineweight_list(c.layer, text, pal[palette_index::kAccent], chosen);
    queue_for_row(c, chosen, "lineweight");
    ImGui::EndPopup();
  }
}

void transparency_cell(const LayerRowContext& c) {
  // The value being dragged or typed lives in the toolkit's memory until the edit ends,
  // so that a drag sends one command, not one a frame.
  const ImGuiID held_id = ImGui::GetID("lpm_tr");
  ImGuiStorage* storage = ImGui::GetStateStorage();
  // -1 means that no edit is under way. Zero cannot serve for that, being a valid transparency.
  const int held = storage->GetInt(held_id, -1);
  std::uint8_t value = held >= 0 ? static_cast<std::uint8_t>(held) : c.layer.transparency;
  const std::uint8_t low = 0, high = 90;
  ImGui::SetNextItemWidth(60);
  // The clamp flag holds typed values to 0 to 90 as well, not only dragged ones.
  ImGui::DragScalar("##lpm_tr", ImGuiDataType_U8, &value, 0.5f, &low, &high, "%u", ImGuiSliderFlags_AlwaysClamp);
  observe_item_here(tr_string("Transparency"), "spinbutton");
  if (ImGui::IsItemHovered()) ImGui::SetTooltip("%s", tr("Transparency"));
  // Dragging from 20 to 45 stores each value on the way and queues nothing. In the frame the
  // control is let go the held 45 is compared with the layer's 20 and sent once, then the store is
  // cleared. Coming back to 20 sends nothing.
  if (ImGui::IsItemActive()) {
    storage->SetInt(held_id, value);
  } else {
    if (ImGui::IsItemDeactivated() && value != c.layer.transparency)
      c.pending.push_back(layer_set(c.layer.name, "transparency", nlohmann::json(static_cast<int>(value))));
    storage->SetInt(held_id, -1);
  }
  mark_refusal(c, "transparency");
}

void plot_style_cell(const LayerRowContext& c, const Palette& pal) {
  // Without a list of names the plot style follows from the layer's colour, so it is only shown
  // and cannot be chosen.
  if (!c.plot_style_names) {
    color_plot_style_cell(plot_style_color_number(c.layer.color), pal[palette_index::kText]);
    return;
  }
  // A colour of 0 is fully transparent, which makes the button look like plain text. It is popped
  // straight after the button, so the popup's own buttons keep theirs.
  ImGui::PushStyleColor(ImGuiCol_Button, 0);
  const float width = std::max(110.0f, ImGui::CalcTextSize(c.layer.plot_style.c_str()).x + 8);
  if (gui::Button(c.layer.plot_style.c_str(), ImVec2(width, kLayerCellHeight))) ImGui::OpenPopup("lpm_ps");
  ImGui::PopStyleColor();
  mark_refusal(c, "plotStyle");
  popup_list_limits();
  if (ImGui::BeginPopup("lpm_ps")) {
    MenuActions chosen;
    layer_plot_style_list(c.layer, *c.plot_style_names, chosen);
    queue_for_row(c, chosen, "plotStyle");
    ImGui::EndPopup();
  }
}

void viewport_cells(const LayerRowContext& c) {
  // The row must have an active viewport here; layer_grid_row checks that before calling.
  const ActiveViewportView& vp = *c.viewport;
  const bool frozen = frozen_in_viewport(vp, c.layer.name);
  ImGui::TableNextColumn();
  if (text_button_with_tip(c.app.control, frozen ? 93 : 92, 20, "Freeze/Thaw in the current viewport", false)) {
    // The request is the opposite of the present state: a layer frozen in this viewport asks for
    // thaw, any other for freeze.
    nlohmann::json params{{"handle", handle_hex(vp.handle)}, {frozen ? "thaw" : "freeze", {c.layer.name}}};
    c.pending.push_back({"vplayer", std::move(params), c.layer.name, "vpFreeze"});
  }
  mark_refusal(c, "vpFreeze");
  ImGui::TableNextColumn();
  // Grouping makes the swatch and the button that removes the override one item, so the refusal
  // outline encloses both.
  ImGui::BeginGroup();
  viewport_color_cell(c.layer, viewport_color_override(vp, c.layer.name), vp, c.pending);
  ImGui::EndGroup();
  mark_refusal(c, "vpColor");
}

void new_vp_freeze_cell(const LayerRowContext& c, const Palette& pal) {
  toggle_cell(c, "newVpFreeze", c.layer.vp_freeze_new, c.layer.vp_freeze_new ? 93 : 92, "Freeze in new viewports");
  // The small square in the lower right corner tells this column from the other freeze columns,
  // which use the same two icons.
  const ImVec2 b = ImGui::GetItemRectMax();
  ImGui::GetWindowDrawList()->AddRectFilled(ImVec2(b.x - 7, b.y - 7), ImVec2(b.x - 1, b.y - 1),
                                            packed(pal[palette_index::kAccent]), 1);
}

void description_cell(const LayerRowContext& c, const Palette& pal) {
  // Works like the rename: matched by layer name, text kept in the state, closed when the focus
  // leaves. The command is queued only if the text changed and Escape was not pressed.
  if (c.state.description_edit && same_layer_name(c.state.description_edit->first, c.layer.name)) {
    focus_new_field("##lpm_desc");
    std::string& text = c.state.description_edit->second;
    layer_text_field("##lpm_desc", tr("Description"), text, 200);
    keep_escape_in_field(c.app, ImGui::GetItemID());
    if (ImGui::IsItemDeactivated()) {
      // Sent as typed, an emptied description included.
      if (!escape_pressed() && text != c.layer.description)
        c.pending.push_back(layer_set(c.layer.name, "description", nlohmann::json(text)));
      // Ends the edit and with it the text the reference above points to, so the command has to be
      // built first.
      c.state.description_edit.reset();
    }
    return;
  }
  ImGui::InvisibleButton("lpm_desc_cell", ImVec2(200, kLayerCellHeight));
  observe_item_here(c.layer.description.empty() ? tr_string("Description") : c.layer.description, "textbox");
  const ImVec2 a = ImGui::GetItemRectMin(), b = ImGui::GetItemRectMax();
  const bool empty = c.layer.description.empty();
  const char* shown = empty ? "\xE2\x80\x94" : c.layer.description.c_str();  // —
  const ImVec2 size = ImGui::CalcTextSize(shown);
  ImDrawList* list = ImGui::GetWindowDrawList();
  list->PushClipRect(a, b, true);
  // Centred while it fits. For a text 260 wide in the 200 of the cell, centring would start 30
  // left of the edge, so the start is held at the edge and only the end is cut.
  list->AddText(ImVec2(std::max(a.x, (a.x + b.x - size.x) / 2), (a.y + b.y - size.y) / 2),
                packed(pal[empty ? kWeakText : palette_index::kText]), shown);
  list->PopClipRect();
  if (ImGui::IsItemHovered()) {
    ImGui::SetTooltip("%s", tr("Double-click to edit the description"));
    // Starts from the layer's present description. The field replaces this cell from the next
    // frame on.
    if (ImGui::IsMouseDoubleClicked(ImGuiMouseButton_Left))
      c.state.description_edit = {c.layer.name, c.layer.description};
  }
  mark_refusal(c, "description");
}

}  // namespace

void queue_held_rename(LayerManagerState& state, PendingCommands& pending, std::optional<std::string_view> row) {
  // Waits for the release of every mouse button, so that the press which ended the edit can first
  // act on what it hit.
  if (!state.held_rename || ImGui::IsAnyMouseDown()) return;
  // A given row lets only the rename of that layer through; with none given, whichever rename is
  // held is queued.
  if (row && !same_layer_name(state.held_rename->layer, *row)) return;
  pending.push_back(std::move(*state.held_rename));
  // Moving the command out leaves the optional filled, so without this reset the same rename would
  // be queued again.
  state.held_rename.reset();
}

void layer_grid_row(const LayerRowContext& c) {
  const Palette pal = theme_palette();
  const doc::Layer& l = c.layer;
  const bool current = same_layer_name(l.name, c.current_layer);
  // The set is searched with a lower-case name, so whoever fills it must store the names in lower
  // case.
  const bool used = c.used_layers.contains(base::ascii_to_lower(l.name));
  const bool selected = c.state.selected_layer && same_layer_name(*c.state.selected_layer, l.name);
  // The cells use the same ids in every row, so the layer's name is pushed to keep them apart,
  // popups and the held transparency included. Each push needs the pop at the end.
  ImGui::PushID(l.name.c_str());
  // Every cell moves on to its own column first, so the order here must be that of the table's
  // columns.
  ImGui::TableNextColumn();
  status_cell(c, pal, current, used, selected);
  ImGui::TableNextColumn();
  name_cell(c, pal, selected);
  ImGui::TableNextColumn();
  toggle_cell(c, "on", l.on, l.on ? 88 : 89, "On/Off");
  ImGui::TableNextColumn();
  toggle_cell(c, "frozen", l.frozen, l.frozen ? 93 : 92, "Freeze/Thaw in all viewports");
  ImGui::TableNextColumn();
  toggle_cell(c, "locked", l.locked, l.locked ? 90 : 91, "Lock/Unlock");
  ImGui::TableNextColumn();
  plot_cell(c);
  ImGui::TableNextColumn();
  if (auto picked = color_swatch_label("lpm_color", l.color, false, 96))
    c.pending.push_back(layer_set(l.name, "color", nlohmann::json(doc::color_display_name(*picked))));
  mark_refusal(c, "color");
  linetype_and_lineweight_cells(c, pal);
  ImGui::TableNextColumn();
  transparency_cell(c);
  ImGui::TableNextColumn();
  plot_style_cell(c, pal);
  // Adds two columns, freeze and colour. The table has to be set up with them exactly when a
  // viewport is given, or the cells after these land in the wrong columns.
  if (c.viewport) viewport_cells(c);
  ImGui::TableNextColumn();
  new_vp_freeze_cell(c, pal);
  ImGui::TableNextColumn();
  description_cell(c, pal);
  // Last in its row: the row's other cells name the layer by the name it had.
  queue_held_rename(c.state, c.pending, l.name);
  ImGui::PopID();
}

}  // namespace quodra::ui
