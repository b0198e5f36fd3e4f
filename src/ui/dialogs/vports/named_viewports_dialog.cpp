/*
 * Draws the Named Viewports window: a list of saved configurations, a preview of the chosen one,
 * and buttons to restore, delete or close. Each frame takes a view from the engine and settles the
 * selected name, then the body draws and only notes what was asked for. The dialog acts on those
 * requests after the window has ended. In model space Restore runs `vports.named`; in a layout it
 * starts `mview` and answers its prompts.
 */
#include "ui/dialogs/vports/named_viewports_dialog.h"

#include <imgui.h>

#include <algorithm>
#include <cmath>

#include <nlohmann/json.hpp>

#include "engine/cmd/view/vports.h"
#include "engine/session/operations.h"
#include "engine/session/session.h"
#include "ui/look/observed_widgets.h"
#include "ui/look/theme.h"
#include "ui/look/translation.h"
#include "ui/observe/observe_ui.h"
#include "ui/shell/app_state.h"
#include "ui/shell/run_commands.h"

namespace quodra::ui {

namespace {

// The selection kept for the run, also after the window closes.
std::optional<std::string>& remembered_vports_selection() {
  // One name for the whole process, whatever drawing is current, so it may be unknown to this one.
  // named_viewports_selection looks it up before using it.
  static std::optional<std::string> kept;
  return kept;
}

ImU32 vports_colour(const Rgba& c) { return IM_COL32(c.r, c.g, c.b, c.a); }

// The preview's height is also the limit for the list beside it.
constexpr float kPreviewWidth = 180, kPreviewHeight = 120;
constexpr float kListWidth = 180;

// The title in the interface language, under one window id whatever the language; the
// texts inside the window stay as written in every language. The window without a drawing
// has an id of its own, so that each keeps its own starting size.
std::string window_title(bool with_drawing = true) {
  return tr_string("Named Viewports") + (with_drawing ? "###namedvp" : "###namedvp_nodoc");
}

void paint_vports_preview(std::span<const doc::VportTile> tiles) {
  const ImVec2 size(kPreviewWidth, kPreviewHeight);
  // Read before Dummy, which moves the cursor on.
  const ImVec2 at = ImGui::GetCursorScreenPos();
  // Reserves the space and becomes the last item, which the caller then reports as the image. The
  // drawing below goes straight to the draw list and adds no item.
  ImGui::Dummy(size);
  ImDrawList* draw = ImGui::GetWindowDrawList();
  const Palette& palette = theme_palette();
  // The palette's preview background and frame colours.
  draw->AddRectFilled(at, ImVec2(at.x + size.x, at.y + size.y), vports_colour(palette[palette_index::kPanelFill]));
  for (const PreviewRect& r : vports_preview_rects(tiles, at.x, at.y, size.x, size.y))
    draw->AddRect(ImVec2(r.left, r.top), ImVec2(r.right, r.bottom), vports_colour(palette[palette_index::kSecondaryText]));
  // Drawn last, so the border covers tile edges that lie on the frame.
  draw->AddRect(at, ImVec2(at.x + size.x, at.y + size.y), vports_colour(palette[palette_index::kBorder]));
}

// MVIEW's Restore, answered as typed, then the configuration's name as one text.
void place_in_layout(AppState& app, const std::string& name) {
  engine::Session& s = app.session;
  start_command_from_ui(app, "mview");
  // The answers below may only go to a running `mview`; otherwise they would reach the prompt of
  // some other command.
  if (!s.running || s.running->name != "mview") return;
  engine::Outcome r = engine::submit_typed_line(s, "Restore");
  // Sent only if Restore was accepted. Whichever of the two steps fails first has its error
  // echoed.
  if (r) r = engine::submit_input(s, engine::CommandInput::text(name));
  if (!r) engine::session_echo(s, r.error().text());
}

}  // namespace

std::optional<std::string> named_viewports_selection(std::span<const doc::ViewportConfig> saved,
                                                     const std::optional<std::string>& remembered,
                                                     const std::optional<std::string>& current) {
  // False for an empty optional as well as for a name that is not saved.
  const auto has = [&](const std::optional<std::string>& name) {
    return name && std::any_of(saved.begin(), saved.end(), [&](const doc::ViewportConfig& c) { return c.name == *name; });
  };
  // The remembered name wins while it is saved here. With A and B saved and C remembered, the
  // result is the current name if there is one, otherwise A; with nothing saved and no current
  // name it is empty.
  if (has(remembered)) return remembered;
  if (current) return current;
  if (!saved.empty()) return saved.front().name;
  return std::nullopt;
}

std::vector<PreviewRect> vports_preview_rects(std::span<const doc::VportTile> tiles, float left, float top, float width,
                                              float height) {
  std::vector<PreviewRect> out;
  // Tiles measure 0 to 1 from the lower left with y upwards, while the screen's y runs down, so
  // heights are taken off the bottom. In a 180 by 120 area at 0,0 the tile from (0.5, 0) to (1,
  // 0.5) becomes left 90, top 60, right 180, bottom 120.
  const float bottom = top + height;
  for (const doc::VportTile& t : tiles) {
    const double v[] = {t.lower_left.x, t.lower_left.y, t.upper_right.x, t.upper_right.y};
    // Clamping lets NaN through, so a tile with such a corner is dropped here. The result can
    // therefore be shorter than the input.
    if (!std::all_of(std::begin(v), std::end(v), [](double x) { return std::isfinite(x); })) continue;
    // Corners outside the area are pulled to its edge: -0.2 becomes 0 and 1.3 becomes 1.
    const auto c = [](double x) { return static_cast<float>(std::clamp(x, 0.0, 1.0)); };
    out.push_back({left + c(v[0]) * width, bottom - c(v[3]) * height, left + c(v[2]) * width, bottom - c(v[1]) * height});
  }
  return out;
}

namespace {

// What the body asks for; the dialog acts on it after the body returns.
struct NamedViewportsOutputs {
  // Set by the button or by a double-click in the list.
  bool restore = false;
  bool close = false;
  std::optional<nlohmann::json> pending_call;  ///< the arguments of one `vports.named` call
};

void open_drawing_first_line() { ImGui::TextUnformatted("Open a drawing first."); }

void named_viewports_buttons(AppState& app, bool model_space, const std::optional<std::string>& selected,
                             NamedViewportsOutputs& out) {
  // Covers Restore and Delete, which need a name. Close comes after EndDisabled and so works
  // without one.
  ImGui::BeginDisabled(!selected);
  if (gui::Button("Restore")) out.restore = true;
  // A disabled item normally does not report hovering; the flag keeps the tooltip available
  // without a selection.
  if (ImGui::IsItemHovered(ImGuiHoveredFlags_AllowWhenDisabled))
    ImGui::SetTooltip("%s", model_space ? "Show this configuration's viewports"
                                        : "Place this configuration's viewports in the layout");
  observe_last_item(app.control, "Restore", "button", selected.has_value());
  ImGui::SameLine();
  // The test of `selected` guards the dereference on its own, without relying on the disabled
  // state.
  if (gui::Button("Delete") && selected) out.pending_call = nlohmann::json{{"name", *selected}, {"delete", true}};
  if (ImGui::IsItemHovered(ImGuiHoveredFlags_AllowWhenDisabled)) ImGui::SetTooltip("Delete the saved configuration");
  observe_last_item(app.control, "Delete", "button", selected.has_value());
  ImGui::EndDisabled();
  ImGui::SameLine();
  out.close = gui::Button("Close");
  observe_last_item(app.control, "Close", "button");
}

void named_viewports_body(AppState& app, const engine::NamedVportsView& view, std::optional<std::string>& selected,
                          NamedViewportsOutputs& out) {
  if (view.model_space) {
    ImGui::TextUnformatted((std::string("Current name: ") + view.current.value_or("*Active")).c_str());
  } else {
    const Rgba c = theme_palette()[palette_index::kSecondaryText];
    ImGui::PushStyleColor(ImGuiCol_Text, vports_colour(c));
    ImGui::TextUnformatted("Saved model space configurations to place in this layout");
    ImGui::PopStyleColor();
  }
  ImGui::Separator();
  if (view.saved.empty()) ImGui::TextUnformatted("This drawing has no named viewport configurations.");
  // The names in a list at most 120 points high, the chosen configuration's preview beside it.
  const ImGuiStyle& style = ImGui::GetStyle();
  // An empty list counts as one row. With none the height would be negative, which ImGui takes as
  // the space left minus that amount.
  const float rows = static_cast<float>(std::max<std::size_t>(view.saved.size(), 1));
  // The last row has no gap below it: three rows with 13-point text and a spacing of 4 need 3 * 17
  // - 4 = 47.
  const float content = rows * ImGui::GetTextLineHeightWithSpacing() - style.ItemSpacing.y;
  const bool scrolled = content > kPreviewHeight;
  // Starts at 180 and grows with the widest name. The scroll bar's width is added only when the
  // rows exceed the height limit, so it does not cover the names.
  float column = kListWidth;
  for (const doc::ViewportConfig& c : view.saved)
    column = std::max(column, ImGui::CalcTextSize(c.name.c_str()).x + style.ItemSpacing.x);
  const doc::ViewportConfig* chosen = nullptr;
  if (ImGui::BeginChild("namedvp_list",
                        ImVec2(column + (scrolled ? style.ScrollbarSize : 0), std::min(content, kPreviewHeight)))) {
    for (const doc::ViewportConfig& c : view.saved) {
      ImGui::PushID(c.name.c_str());
      const bool is_selected = selected && *selected == c.name;
      // A double-click restores the configuration at once, as Restore does.
      if (gui::Selectable(c.name.c_str(), is_selected, ImGuiSelectableFlags_AllowDoubleClick)) {
        // Set before the double-click test, so the configuration restored is the one under the
        // pointer. The highlight follows in the next frame, as is_selected was taken earlier.
        selected = c.name;
        if (ImGui::IsMouseDoubleClicked(ImGuiMouseButton_Left)) out.restore = true;
      }
      observe_last_item(app.control, c.name, "option", true, is_selected);
      ImGui::PopID();
    }
  }
  // Called whatever BeginChild returned, as ImGui requires for child windows.
  ImGui::EndChild();
  // Looked up after the list, so the preview shows a newly clicked name in the same frame. The
  // pointer leads into `view`, which outlives this call.
  for (const doc::ViewportConfig& c : view.saved)
    if (selected && *selected == c.name) chosen = &c;
  ImGui::SameLine();
  // With nothing chosen the empty span still paints background and border at full size, so the
  // layout does not shift.
  paint_vports_preview(chosen ? std::span<const doc::VportTile>(chosen->tiles) : std::span<const doc::VportTile>());
  observe_last_item(app.control, chosen ? "Preview of " + chosen->name : std::string("Preview"), "image");
  ImGui::Separator();
  named_viewports_buttons(app, view.model_space, selected, out);
}

}  // namespace

void show_named_viewports(AppState& app, UiState&, bool& keep_open) {
  const engine::DocumentSlot* doc = app.session.current_document();
  if (!doc || !doc->drawing) {
    ImGui::SetNextWindowSize({340, 420}, ImGuiCond_FirstUseEver);
    if (gui::Begin(window_title(false).c_str(), &keep_open, ImGuiWindowFlags_NoCollapse)) {
      observe_current_window(app.control, tr_string("Named Viewports"), "dialog");
      open_drawing_first_line();
    }
    ImGui::End();
    // Leaves before the remembered name is touched, so it is still there once a drawing is open.
    return;
  }
  const engine::NamedVportsView view = engine::named_vports_view(app.session);
  std::optional<std::string>& remembered = remembered_vports_selection();
  // Settled anew in each frame. Once Delete has removed the remembered name, the choice moves on
  // to the current or the first saved one.
  std::optional<std::string> selected = named_viewports_selection(view.saved, remembered, view.current);
  NamedViewportsOutputs out;
  ImGui::SetNextWindowSize({400, 420}, ImGuiCond_FirstUseEver);
  if (gui::Begin(window_title().c_str(), &keep_open, ImGuiWindowFlags_NoCollapse)) {
    observe_current_window(app.control, tr_string("Named Viewports"), "dialog");
    named_viewports_body(app, view, selected, out);
  }
  ImGui::End();
  // Without a selection the older remembered name is kept rather than wiped.
  if (selected) remembered = selected;
  if (out.close) keep_open = false;
  // The commands run after End, when the body no longer reads `view` to draw. Restore comes before
  // a pending delete, so at most one of them runs in a frame.
  if (out.restore && selected) {
    keep_open = false;
    if (view.model_space) (void)run_command_from_ui(app, "vports.named", base::JsonValue(nlohmann::json{{"name", *selected}}));
    else place_in_layout(app, *selected);
  } else if (out.pending_call) {
    (void)run_command_from_ui(app, "vports.named", base::JsonValue(std::move(*out.pending_call)));
  }
}

}  // namespace quodra::ui
