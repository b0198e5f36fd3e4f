/*
 * Draws the layer manager's window once per frame: filters, a sortable grid, a toolbar and a
 * status line. Each frame builds a view from the current drawing and the manager's state, and the
 * widgets read that view. Clicks on filters and the sort header go straight into the state and
 * show in the next frame's view. Edits to the drawing are queued instead and run after the window
 * has ended, when nothing on screen still has to be drawn from the view.
 */
#include "ui/managers/layers/layer_manager.h"

#include <imgui.h>
#include <imgui_internal.h>

#include <algorithm>
#include <cfloat>

#include <nlohmann/json.hpp>

#include "doc/drawing.h"
#include "engine/session/session.h"
#include "ui/look/command_icons.h"
#include "ui/look/grid_columns.h"
#include "ui/look/observed_widgets.h"
#include "ui/look/paint_helpers.h"
#include "ui/look/text_size.h"
#include "ui/look/theme.h"
#include "ui/look/translation.h"
#include "ui/managers/layers/layer_grid_row.h"
#include "ui/managers/layers/layer_manager_toolbar.h"
#include "ui/shell/app_state.h"
#include "ui/shell/run_commands.h"

namespace quodra::ui {

namespace {

constexpr float kMainHeight = 330, kFiltersWidth = 150, kRowHeight = 22;
constexpr std::size_t kTitleText = 23;

// What the drawing helpers share during one frame. Apart from the palette these are references,
// several to locals of show_layer_manager, so a Frame must not be kept past that call.
struct Frame {
  AppState& app;
  const doc::Drawing& drawing;
  const LayerManagerView& view;
  LayerManagerState& state;
  PendingCommands& pending;
  Palette palette;
};

// The two entries are one switch, used_only, shown from both sides. The rows of this frame were
// filtered before the click, so the grid follows one frame later.
void show_layer_filters(Frame& f) {
  const Rgba heading = f.palette[palette_index::kSecondaryText];
  ImGui::PushStyleColor(ImGuiCol_Text, packed(heading));
  ImGui::TextUnformatted(tr("Filters"));
  ImGui::PopStyleColor();
  if (gui::Selectable(tr("All"), !f.state.used_only)) f.state.used_only = false;
  ImGui::Indent(14);
  if (gui::Selectable(tr("All Used Layers"), f.state.used_only)) f.state.used_only = true;
  ImGui::Unindent(14);
  ImGui::Dummy(ImVec2(0, 8));
  if (f.view.viewport) {
    const std::string id = handle_hex(f.view.viewport->handle);
    ImGui::PushStyleColor(ImGuiCol_Text, packed(heading));
    ImGui::TextUnformatted(tr_fill("Viewport {id}", {{"id", id}}).c_str());
    ImGui::PopStyleColor();
  }
}

// The "Name" caption with the arrow of the sort direction; either flips it.
void name_sort_header(bool& descending, Rgba colour) {
  strong_text(tr("Name"), colour, StrongWrap::None);
  // IsItemClicked asks about the item drawn last, so the caption's click has to be read before the
  // arrow's button is added.
  bool clicked = ImGui::IsItemClicked(ImGuiMouseButton_Left);
  ImGui::SameLine(0, 4);
  const float y = ImGui::GetCursorPosY();
  ImGui::SetCursorPosY(y + (ImGui::GetTextLineHeight() - 12) / 2);
  ImGui::InvisibleButton("lpm_sort", ImVec2(12, 12));
  clicked = clicked || ImGui::IsItemClicked(ImGuiMouseButton_Left);
  paint_command_icon(ImGui::GetWindowDrawList(), ImGui::GetItemRectMin().x, ImGui::GetItemRectMin().y,
                     ImGui::GetItemRectMax().x, ImGui::GetItemRectMax().y, descending ? 108 : 109, false);
  // Flipped after painting, so the arrow matches the order of the rows drawn in this frame; the
  // new order comes with the next view.
  if (clicked) descending = !descending;
  fit_header_cell();
}

// Column widths are measured over all listed rows, not just the visible ones, so columns do not
// change width while scrolling. With no rows the measured width is 0 and the column functions give
// their minimum.
void show_layer_grid(Frame& f, float height) {
  const bool viewport = f.view.viewport.has_value();
  const std::vector<const char*> labels = layer_column_labels(viewport);
  std::vector<std::string_view> names, linetypes;
  names.reserve(f.view.rows.size());
  linetypes.reserve(f.view.rows.size());
  for (const doc::Layer& l : f.view.rows) {
    names.push_back(l.name);
    linetypes.push_back(l.linetype);
  }
  const float name_width = name_column_width(max_text_width(names, 0));
  const float linetype_width = linetype_column_width(max_text_width(linetypes, 0));

  // Popped after the table's block, since the pop is due whether or not BeginTable returns true;
  // EndTable is due only when it does.
  ImGui::PushStyleVar(ImGuiStyleVar_CellPadding, ImVec2(5, 1.5f));
  const ImGuiTableFlags flags = ImGuiTableFlags_RowBg | ImGuiTableFlags_ScrollX | ImGuiTableFlags_ScrollY |
                                ImGuiTableFlags_SizingFixedFit;
  if (ImGui::BeginTable("lpm_grid", static_cast<int>(labels.size()), flags, ImVec2(0, height))) {
    // Keeps the header row in place while the layers scroll under it.
    ImGui::TableSetupScrollFreeze(0, 1);
    const Rgba strong = f.palette[kTitleText];
    ImGui::TableNextRow(ImGuiTableRowFlags_Headers, kRowHeight);
    for (std::size_t i = 0; i < labels.size(); ++i) {
      ImGui::TableSetColumnIndex(static_cast<int>(i));
      // Compared with the untranslated label, so the sort header and the column widths work in any
      // interface language.
      if (std::string_view(labels[i]) == "Name") {
        name_sort_header(f.state.sort_descending, strong);
        reserve_column_width(name_width);
        continue;
      }
      strong_text(tr(labels[i]), strong, StrongWrap::None);
      fit_header_cell();
      if (std::string_view(labels[i]) == "Linetype") reserve_column_width(linetype_width);
    }
    // Only the rows in sight are drawn: thousands of layers scroll at the cost of a page.
    ImGuiListClipper clipper;
    clipper.Begin(static_cast<int>(f.view.rows.size()), kRowHeight + ImGui::GetStyle().CellPadding.y * 2);
    while (clipper.Step())
      for (int i = clipper.DisplayStart; i < clipper.DisplayEnd; ++i) {
        ImGui::TableNextRow(0, kRowHeight);
        // The optional parts become pointers into the view, null when absent. They hold for this
        // call only.
        layer_grid_row({f.app, f.view.rows[static_cast<std::size_t>(i)], f.view.current_layer, f.view.used_layers,
                        f.view.linetypes, f.view.library_linetypes, f.state, f.pending,
                        f.view.viewport ? &*f.view.viewport : nullptr,
                        f.view.plot_style_names ? &*f.view.plot_style_names : nullptr, name_width, linetype_width});
      }
    ImGui::EndTable();
  }
  ImGui::PopStyleVar();
}

void show_layer_manager_body(Frame& f) {
  const Rgba secondary = f.palette[palette_index::kSecondaryText];
  // The toolbar gets the drawing's whole layer list, not the filtered rows of the grid.
  show_layer_manager_toolbar({f.app, f.drawing.layers, f.pending, f.state, f.view.state_names, secondary});
  ImGui::Separator();
  // The main area takes the room the window leaves above the separator and the status
  // line row, never less than 330 points, so the status line stays at the window's foot;
  // the filters and the grid in it keep 330 points and scroll what does not fit.
  const float spacing = ImGui::GetStyle().ItemSpacing.y;
  const float status_row = spacing + spacing + ImGui::GetTextLineHeight();
  // With spacing 4 and a text line of 13, status_row is 21; 400 points of room then give an area
  // of 379, and the cursor below goes to top + 383.
  const float area = std::max(kMainHeight, ImGui::GetContentRegionAvail().y - status_row);
  const float top = ImGui::GetCursorPosY();
  ImGui::BeginChild("lpm_filters", ImVec2(kFiltersWidth, kMainHeight));
  show_layer_filters(f);
  ImGui::EndChild();
  ImGui::SameLine();
  ImGui::SeparatorEx(ImGuiSeparatorFlags_Vertical);
  ImGui::SameLine();
  show_layer_grid(f, kMainHeight);
  if (area > kMainHeight) ImGui::SetCursorPosY(top + area + spacing);
  ImGui::Separator();
  show_layer_status_line(f.view.rows.size(), f.view.total, f.view.current_layer, secondary);
}

}  // namespace

LayerManagerState& layer_manager_state(AppState& app) {
  if (!app.layer_manager) app.layer_manager = std::make_shared<LayerManagerState>();
  return *app.layer_manager;
}

float max_text_width(std::span<const std::string_view> texts, float start) {
  float widest = start;
  for (std::string_view t : texts) {
    // The end pointer is passed because a string_view need not end in a null character.
    const float w = ImGui::CalcTextSize(t.data(), t.data() + t.size()).x;
    // Only NaN differs from itself, so this test skips it.
    if (w == w) widest = std::max(widest, w);
  }
  return widest;
}

void run_layer_commands(AppState& app, const PendingCommands& pending, LayerManagerState& state) {
  // An idle frame leaves the refusal alone; otherwise the message would vanish one frame after it
  // appeared.
  if (pending.empty()) return;
  state.refusal.reset();
  for (const PendingCommand& c : pending) {
    auto result = run_command_from_ui(app, c.id, c.params);
    // A refusal does not stop the queue: later commands still run, and a later refusal replaces an
    // earlier one.
    if (result) continue;
    state.refusal = LayerRefusal{c.layer, c.field, result.error()};
    // A layer that was not made has no row to rename.
    if (c.id == "layer.new") state.rename.reset();
  }
}

void show_layer_manager(AppState& app, UiState&, bool& keep_open) {
  LayerManagerState& state = layer_manager_state(app);
  const engine::DocumentSlot* slot = app.session.current_document();
  // Returns before Begin, so no End is owed.
  if (!slot || !slot->drawing) {
    keep_open = false;
    return;
  }
  // The frame works on its own snapshot of the drawing: the commands run below replace it.
  const std::shared_ptr<const doc::Drawing> drawing = slot->drawing;
  const LayerManagerView view = build_layer_manager_view(*slot, state);
  PendingCommands pending;
  const char* title = view.viewport ? "Layer Properties Manager \xE2\x80\x94 current viewport" : "Layer Properties Manager";
  // ImGui takes the window's identity from the part after ###, so the title can change with the
  // viewport or the language without the window losing its place and size.
  const std::string window = std::string(tr(title)) + "###lpm_window";
  ImGui::SetNextWindowSize(ImVec2(1180, 440), ImGuiCond_FirstUseEver);
  ImGui::SetNextWindowSizeConstraints(ImVec2(640, 32), ImVec2(FLT_MAX, FLT_MAX));
  if (gui::Begin(window.c_str(), &keep_open)) {
    Frame f{app, *drawing, view, state, pending, theme_palette()};
    show_layer_manager_body(f);
  }
  // ImGui wants End after every Begin, even one that returned false for a collapsed window.
  ImGui::End();
  // A held rename whose row was not drawn this frame (filtered out or scrolled away).
  queue_held_rename(state, pending, std::nullopt);
  run_layer_commands(app, pending, state);
}

}  // namespace quodra::ui
