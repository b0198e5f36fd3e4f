/*
 * Draws the contents of the pop-up lists: toolbar overflow, alias form, layer rows, selection by
 * type and plain menu entries. The functions do not run commands themselves; a click is handed
 * back through a reference, a form flag or the return value, and the caller acts on it. Most
 * widgets are reported to app.control straight after they are drawn, because observe_last_item
 * concerns the last item.
 */
#include "ui/look/small_rows.h"
#include "ui/menus/popup_lists.h"

#include <imgui.h>
#include <imgui_internal.h>

#include <algorithm>
#include <cmath>

#include <fmt/format.h>
#include <nlohmann/json.hpp>

#include "base/ascii.h"
#include "engine/session/catalog.h"
#include "ui/look/observed_widgets.h"
#include "ui/look/scroll_area.h"
#include "ui/look/translation.h"
#include "ui/observe/observe_ui.h"
#include "ui/shell/app_state.h"

namespace quodra::ui {

namespace {

constexpr ToolbarCommand kFileGroup[] = {
    {"new", "New Drawing", 0, "Cmd+N"}, {"open", "Open", 1, "Cmd+O"}, {"qsave", "Save", 2, "Cmd+S"}, {"saveas", "Save As", 3, ""}};
constexpr ToolbarCommand kUndoGroup[] = {{"u", "Undo", 4, "Cmd+Z"}, {"redo", "Redo", 5, "Cmd+Shift+Z"}};
constexpr ToolbarCommand kPrintGroup[] = {{"plot", "Print", 6, ""},
                                          {"publish", "Batch Publish", 7, ""},
                                          {"pagesetup", "Page Setup Manager", 8, ""},
                                          {"preview", "Plot Preview", 9, ""}};
constexpr ToolbarCommand kExchangeGroup[] = {
    {"import", "Import", 10, ""}, {"export", "Export", 11, ""}, {"attach", "Attach", 12, ""}, {"share", "Share", 13, ""}};
constexpr ToolbarCommand kNavigateGroup[] = {{"zoom.window", "Zoom Window", 14, ""}, {"pan", "Pan", 15, ""}};
constexpr ToolbarCommand kPanelGroup[] = {{"zoom.extents", "Zoom Extents", 17, ""},
                                          {"ui.toggle.palettes", "Properties", 18, ""},
                                          {"ui.dialog.layers", "Layer Properties Manager", 20, ""},
                                          {"ui.dialog.blocks", "Blocks", 19, ""}};
constexpr ToolbarCommand kMeasureGroup[] = {
    {"dist", "Measure Distance", 132, ""}, {"list", "List", 135, ""}, {"area", "Area", 134, ""}};
constexpr ToolbarCommand kHelpGroup[] = {{"ui.dialog.about", "Help", 21, ""}};

constexpr std::size_t kAliasSuggestionLimit = 8;

// False for an empty rectangle and for NaN or infinite corners, so such a button is not reported.
bool rect_shown(ImVec2 min, ImVec2 max) {
  return std::isfinite(min.x) && std::isfinite(min.y) && std::isfinite(max.x) && std::isfinite(max.y) && max.x > min.x &&
         max.y > min.y;
}



}  // namespace

// The position in this array is the group number that toolbar_overflow_list receives, so
// reordering changes what a number means. The spans point at the static arrays above.
const std::array<std::span<const ToolbarCommand>, 8> TOOLBAR_GROUPS = {
    kFileGroup, kUndoGroup, kPrintGroup, kExchangeGroup, kNavigateGroup, kPanelGroup, kMeasureGroup, kHelpGroup};

void toolbar_overflow_list(AppState& app, std::span<const std::size_t> groups, std::optional<std::string>& chosen) {
  for (std::size_t k = 0; k < groups.size(); ++k) {
    const std::size_t g = groups[k];
    // A group number past the end is skipped rather than read.
    if (g >= TOOLBAR_GROUPS.size()) continue;
    if (k > 0) ImGui::Separator();
    for (const ToolbarCommand& c : TOOLBAR_GROUPS[g]) {
      // The command id keeps two buttons apart when their labels translate to the same text. Both
      // ends are passed because a string_view need not end in a null.
      ImGui::PushID(c.id.data(), c.id.data() + c.id.size());
      const std::string_view label = tr(c.label);
      const bool clicked = gui::Button(std::string(label).c_str());
      ImGui::PopID();
      if (rect_shown(ImGui::GetItemRectMin(), ImGui::GetItemRectMax()))
        observe_last_item(app.control, std::string(label), "button");
      // Without a click chosen keeps its earlier value.
      if (clicked) {
        chosen = std::string(c.id);
        ImGui::CloseCurrentPopup();
      }
    }
  }
}

std::string alias_command_lookup_name(std::string_view command_text) {
  // Trimming comes first so that leading stars are found behind spaces: "  *LINE " becomes "line".
  command_text = base::trim_ascii(command_text);
  while (command_text.starts_with('*')) command_text.remove_prefix(1);
  std::string name(command_text);
  // Only A to Z are changed, so the result does not depend on the locale.
  for (char& c : name)
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  return name;
}

std::vector<std::string_view> alias_command_suggestions(const engine::Catalog& catalog, std::string_view command_text,
                                                        std::size_t limit) {
  const std::string name = alias_command_lookup_name(command_text);
  std::vector<std::string_view> out;
  // Nothing typed, or a name that is already a full command, needs no suggestions.
  if (name.empty() || engine::find_command(catalog, name)) return out;
  for (const engine::CommandSpec& c : catalog.entries) {
    // Tested before adding, so a limit of 0 gives an empty list.
    if (out.size() >= limit) break;
    if (c.id.starts_with(name)) out.push_back(c.id);
  }
  return out;
}

void alias_form_body(AppState& app, AliasFormState& form) {
  // Cleared on each call, so both flags tell only of clicks in this frame and must be read after
  // it.
  form.save = form.discard = false;
  if (ImGui::BeginTable("alias_form", 2)) {
    ImGui::TableNextColumn();
    ImGui::TextUnformatted(tr("Alias"));
    ImGui::TableNextColumn();
    ImGui::SetNextItemWidth(-1);
    edit_text_field("##alias", form.alias);
    observe_last_item(app.control, tr_string("Alias"), "textbox");
    ImGui::TableNextColumn();
    ImGui::TextUnformatted(tr("Command"));
    ImGui::TableNextColumn();
    ImGui::SetNextItemWidth(-1);
    edit_text_field("##command", form.command);
    observe_last_item(app.control, tr_string("Command"), "textbox");
    ImGui::EndTable();
  }
  // Worked out after the text fields, so the names match what was typed in this same frame.
  const std::vector<std::string_view> names =
      alias_command_suggestions(engine::command_catalog(), form.command, kAliasSuggestionLimit);
  // A wrapping row: a name goes on the next line when it would pass the right edge.
  const float right = ImGui::GetWindowPos().x + ImGui::GetWindowContentRegionMax().x;
  for (std::size_t i = 0; i < names.size(); ++i) {
    const std::string name = base::ascii_to_upper(names[i]);
    // A small button is as wide as its text plus the frame padding on both sides. With the right
    // edge at 300 and the cursor at 250, a width of 60 would reach 310, so the button goes on a
    // new line.
    const float width = ImGui::CalcTextSize(name.c_str()).x + 2 * ImGui::GetStyle().FramePadding.x;
    if (i > 0) {
      ImGui::SameLine();
      if (ImGui::GetCursorScreenPos().x + width > right) ImGui::NewLine();
    }
    // The upper-case name still resolves, since the lookup lowers it again; the suggestions then
    // vanish in the next frame.
    if (gui::SmallButton(name.c_str())) form.command = name;
    observe_last_item(app.control, name, "button");
  }
  if (gui::Button(tr("Save alias"))) form.save = true;
  observe_last_item(app.control, tr_string("Save alias"), "button");
  ImGui::SameLine();
  if (gui::Button(tr("Discard"))) form.discard = true;
  observe_last_item(app.control, tr_string("Discard"), "button");
}

void layer_menu_rows(std::span<const LayerListEntry> layers, const std::function<void(const LayerListEntry&)>& row) {
  ImGuiListClipper clipper;
  // Only rows in view are built, so row is not called for the rest. The clipper takes all rows to
  // be equally high, which row must keep to.
  clipper.Begin(static_cast<int>(layers.size()));
  while (clipper.Step())
    for (int i = clipper.DisplayStart; i < clipper.DisplayEnd; ++i) {
      ImGui::PushID(i);
      // The group makes everything row draws count as one item.
      ImGui::BeginGroup();
      row(layers[static_cast<std::size_t>(i)]);
      ImGui::EndGroup();
      ImGui::PopID();
    }
}

// A "Circle" entry with 12 handles reads "Circle (12)", with the label translated.
std::string select_type_button_text(const SelectTypeEntry& entry) {
  return fmt::format("{} ({})", tr(entry.label), entry.handles.size());
}

void select_by_type_list(AppState& app, std::span<const SelectTypeEntry> entries, std::optional<RunWithArguments>& chosen) {
  for (std::size_t i = 0; i < entries.size(); ++i) {
    const std::string text = select_type_button_text(entries[i]);
    // The index serves as the id, so entries with the same text stay separate buttons.
    ImGui::PushID(static_cast<int>(i));
    const bool clicked = gui::Button(text.c_str());
    ImGui::PopID();
    observe_last_item(app.control, text, "button");
    if (clicked) chosen = RunWithArguments{"select", nlohmann::json{{"handles", entries[i].handles}}};
  }
}

void scroll_list_360(const std::function<void()>& body) { scroll_area("scroll_list_360", 360, body); }

void properties_layer_menu_scroll(const std::function<void()>& body) {
  scroll_area("properties_layer_menu", 300, body);
}

bool popup_menu_entry(AppState& app, std::string_view label, bool enabled) {
  const std::string shown(tr(label));
  ImGui::BeginDisabled(!enabled);
  // A click leaves the pop-up open, so closing it is up to the caller.
  const bool clicked = gui::Selectable(shown.c_str(), false, ImGuiSelectableFlags_DontClosePopups);
  ImGui::EndDisabled();
  observe_last_item(app.control, shown, "menuitem", enabled);
  return clicked && enabled;
}

}  // namespace quodra::ui
