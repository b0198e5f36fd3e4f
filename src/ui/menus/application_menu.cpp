/*
 * Draws the application button's drop-down and turns clicks into command ids on the caller's
 * queue. Each frame the left column is handled first, because the entry under the pointer decides
 * whether the right pane lists that entry's commands or the recent drawings. That entry is
 * remembered per thread between frames, so its commands stay up while the pointer travels into the
 * pane. Everything is painted at fixed offsets from the menu's corner, with invisible buttons laid
 * over the painted rows to sense the pointer. A choice made during the frame forgets the
 * remembered entry and closes the popup, so the drawing must happen inside an open one.
 */
#include "ui/menus/application_menu.h"

#include <imgui.h>

#include <filesystem>
#include <vector>

#include <fmt/format.h>

#include "base/utf8.h"
#include "ui/icons/icon_canvas.h"
#include "ui/look/command_icons.h"
#include "ui/look/paint_helpers.h"
#include "ui/look/translation.h"
#include "ui/observe/observe_ui.h"
#include "ui/shell/app_state.h"
#include "ui/shell/ui_commands.h"

namespace quodra::ui {

namespace {

// The entry table further down holds spans over these arrays, not copies. They must keep static
// storage, or the spans would dangle.
constexpr RibbonEntry kNewChildren[] = {{"new", "Drawing", 0}, {"ui.newtemplate", "New from Template...", 0}};
constexpr RibbonEntry kExportChildren[] = {{"export", "Export...", 11}, {"exportpdf", "Export to PDF...", 254}};
constexpr RibbonEntry kPublishChildren[] = {{"publish", "Batch Publish...", 7}, {"pdfbook", "Sheet Books to PDF...", 255}};
constexpr RibbonEntry kPrintChildren[] = {{"plot", "Plot", 6},
                                          {"preview", "Plot Preview", 9},
                                          {"pagesetup", "Page Setup Manager", 8},
                                          {"plottermanager", "Plotter Manager", 252},
                                          {"stylesmanager", "Plot Style Manager...", 253}};
constexpr RibbonEntry kUtilityChildren[] = {{"audit", "Audit", 247},
                                            {"recover", "Recover", 248},
                                            {"purge", "Purge", 246},
                                            {"units", "Units", 249},
                                            {"drawingrecovery", "Drawing Recovery Manager...", 248},
                                            {"compare", "Compare Drawings...", 264}};
constexpr RibbonEntry kCloseChildren[] = {{"close", "Current Drawing", 114}, {"closeall", "All Drawings", 114}};

// Palette roles of the menu.
constexpr std::size_t kMenuPane = 9, kMenuHover = 13, kMenuText = 20, kMenuMutedText = 21, kMenuSeparator = 14,
                      kMenuButton = 10;

// The ten left rows end at 4 + 10 * 34 = 344 and the pane at 348. The remaining 34 points up to
// 382 hold the footer buttons, so a new entry means changing these figures together.
constexpr float kMenuWidth = 510, kMenuHeight = 382;
constexpr std::uint16_t kChevronIcon = 111;

// The entry whose commands the right pane shows; the menu lives on the UI thread.
thread_local std::optional<AppMenuHover> t_app_menu_hover;

// `mid_y` is the line's vertical centre, not its top: text 16 high at `mid_y` 100 starts at 92.
// The end pointer is passed throughout, so the view need not end in a null character.
void menu_text(ImDrawList* list, float size, float x, float mid_y, Rgba colour, std::string_view text) {
  ImFont* font = ImGui::GetFont();
  const ImVec2 extent = font->CalcTextSizeA(size, FLT_MAX, 0, text.data(), text.data() + text.size());
  list->AddText(font, size, {x, mid_y - extent.y / 2}, packed(colour), text.data(), text.data() + text.size());
}

struct MenuRow {
  bool clicked = false;
  bool hovered = false;
};

// A rectangle that senses clicks only while enabled, and the pointer always.
MenuRow menu_row(const char* id, int n, ImVec2 min, ImVec2 max, bool enabled) {
  // The button's own label is the same for every row, so the group name and the row number
  // together make its id unique. Without both, rows would share one id and their clicks would be
  // confused.
  ImGui::PushID(id);
  ImGui::PushID(n);
  ImGui::SetCursorScreenPos(min);
  ImGui::BeginDisabled(!enabled);
  MenuRow row;
  row.clicked = ImGui::InvisibleButton("##row", {max.x - min.x, max.y - min.y}) && enabled;
  // Hover has to be reported for disabled rows too, because resting on a disabled entry still
  // switches the right pane. The button is the last item when this function returns, so callers
  // must call observe_last_item before submitting another.
  row.hovered = ImGui::IsItemHovered(ImGuiHoveredFlags_AllowWhenDisabled);
  ImGui::EndDisabled();
  ImGui::PopID();
  ImGui::PopID();
  return row;
}

// Must be called before the row's icon and text, since the draw list paints in order and a later
// fill would cover them.
void highlight(ImDrawList* list, ImVec2 min, ImVec2 max, const Palette& palette) {
  list->AddRectFilled(min, max, packed(straight_alpha(icon_tint(palette[kMenuHover], 0.6f))), 3);
}

void right_pane_commands(AppState& app, ImDrawList* list, const Palette& palette, std::span<const RibbonEntry> commands,
                         float x0, float y0, float x1, MenuActions& actions) {
  for (std::size_t k = 0; k < commands.size(); ++k) {
    const RibbonEntry& c = commands[k];
    // Rows are 30 high at steps of 32, leaving a gap of 2. The third command (k = 2) runs from 102
    // to 132 below the top; the longest list, six commands, ends at 228, well inside the pane.
    const float top = y0 + 38 + 32 * static_cast<float>(k), bottom = top + 30, mid = (top + bottom) / 2;
    const bool enabled = ui_command_enabled(app, c.id);
    const MenuRow row = menu_row("ribbon_app_child", static_cast<int>(k), {x0 + 216, top}, {x1 - 6, bottom}, enabled);
    observe_last_item(app.control, std::string(tr(c.label)), "button", enabled);
    // A disabled command gets no highlight, unlike a disabled entry in the left column, which is
    // highlighted while the pointer is on it.
    if (row.hovered && enabled) highlight(list, {x0 + 216, top}, {x1 - 6, bottom}, palette);
    paint_command_icon(list, x0 + 222, mid - 10, x0 + 242, mid + 10, c.icon, !enabled);
    menu_text(list, kTextBodySize, x0 + 250, mid, palette[enabled ? kMenuText : kMenuMutedText], tr(c.label));
    if (row.clicked) actions.push_back(RunId{std::string(c.id)});
  }
}

void right_pane_recent(AppState& app, ImDrawList* list, const Palette& palette, const std::vector<std::string>& recent,
                       float x0, float y0, float x1, MenuActions& actions) {
  if (recent.empty()) {
    menu_text(list, kTextSmallSize, x0 + 222, y0 + 48, palette[kMenuMutedText], tr(std::string_view("No recent drawings")));
    return;
  }
  // Drawings beyond this count are not shown at all; the pane does not scroll.
  const std::size_t rows = app_menu_recent_rows(recent.size());
  for (std::size_t n = 0; n < rows; ++n) {
    // The 38, 34 and 32 are the same figures app_menu_recent_rows counts with. Change them in both
    // places, or the last row runs past the pane or space is left unused.
    const float top = y0 + 38 + 34 * static_cast<float>(n), bottom = top + 32;
    const auto [name, folder] = app_menu_recent_texts(recent[n]);
    const MenuRow row = menu_row("ribbon_app_recent", static_cast<int>(n), {x0 + 216, top}, {x1 - 6, bottom}, true);
    observe_last_item(app.control, name, "listitem");
    if (row.hovered) {
      highlight(list, {x0 + 216, top}, {x1 - 6, bottom}, palette);
      // The path goes in as an argument rather than as the format, so a percent sign in a file
      // name is shown as it is.
      ImGui::SetTooltip("%s", recent[n].c_str());
    }
    // Cuts a long name or folder at the row's edge. The rectangle is intersected with the popup's
    // own clipping and must be popped before the next row.
    list->PushClipRect({x0 + 218, top + 2}, {x1 - 8, bottom - 2}, true);
    menu_text(list, kTextBodySize, x0 + 224, top + 10, palette[kMenuText], name);
    menu_text(list, kTextSmallSize, x0 + 224, top + 24, palette[kMenuMutedText], folder);
    list->PopClipRect();
    // The id carries the position in this frame's list, not the path: the second row queues
    // "ui.recent.1". It means the right drawing only while the list keeps its order.
    if (row.clicked) actions.push_back(RunId{fmt::format("ui.recent.{}", n)});
  }
}

void footer_buttons(AppState& app, ImDrawList* list, const Palette& palette, float x1, float y1, MenuActions& actions) {
  float right = x1 - 6;
  // Counts down with an unsigned index: the test comes before the decrement, so the body sees 1,
  // then 0, and the loop ends without using a wrapped value.
  for (std::size_t i = APP_MENU_FOOTER.size(); i-- > 0;) {
    const AppMenuFooterButton& b = APP_MENU_FOOTER[i];
    const std::string_view label = tr(b.label);
    // Buttons fit their translated label plus 8 points on each side. With the menu's left edge at
    // 0, a label 60 wide gives a button from 428 to 504, and the next one ends at 422.
    const float width =
        ImGui::GetFont()->CalcTextSizeA(kTextButtonSize, FLT_MAX, 0, label.data(), label.data() + label.size()).x + 16;
    const ImVec2 min{right - width, y1 - 29}, max{right, y1 - 5};
    const MenuRow row = menu_row("ribbon_app_footer", static_cast<int>(i), min, max, true);
    observe_last_item(app.control, std::string(label), "button");
    list->AddRectFilled(min, max, packed(row.hovered ? palette[kMenuHover] : palette[kMenuButton]), 3);
    const ImVec2 extent =
        ImGui::GetFont()->CalcTextSizeA(kTextButtonSize, FLT_MAX, 0, label.data(), label.data() + label.size());
    menu_text(list, kTextButtonSize, (min.x + max.x - extent.x) / 2, (min.y + max.y) / 2, palette[kMenuText], label);
    if (row.clicked) actions.push_back(RunId{std::string(b.id)});
    right = min.x - 6;
  }
}

}  // namespace

// The order is significant: AppMenuHover stores a position in this table. An entry with commands
// can still have an id of its own, which a click on the entry runs; the empty id of "Drawing
// Utilities" makes a click there queue nothing.
const std::array<AppMenuEntry, 10> APP_MENU_ENTRIES = {{
    {"new", "New", kNewChildren, 0},
    {"open", "Open", {}, 1},
    {"qsave", "Save", {}, 2},
    {"saveas", "Save As", {}, 3},
    {"import", "Import", {}, 10},
    {"export", "Export", kExportChildren, 11},
    {"publish", "Publish", kPublishChildren, 7},
    {"plot", "Print", kPrintChildren, 6},
    {"", "Drawing Utilities", kUtilityChildren, 247},
    {"close", "Close", kCloseChildren, 114},
}};

const std::array<AppMenuFooterButton, 2> APP_MENU_FOOTER = {{{"options", "Options"}, {"ui.quit", "Exit Quodra"}}};

std::optional<AppMenuHover> app_menu_hover() { return t_app_menu_hover; }

void clear_app_menu_hover() { t_app_menu_hover.reset(); }

std::optional<std::span<const RibbonEntry>> app_menu_pane_commands(std::optional<AppMenuHover> hover) {
  // The range check guards the lookup below, since a caller may pass a hover it made up: index 10
  // gives no commands rather than reading past the table.
  if (!hover || !hover->has_commands || hover->index >= APP_MENU_ENTRIES.size()) return std::nullopt;
  return APP_MENU_ENTRIES[hover->index].children;
}

std::size_t app_menu_recent_rows(std::size_t count) {
  // Rows 34 points apart from 38 below the top, each 32 high, while they end at or above
  // 344 points.
  std::size_t n = 0;
  while (n < count && 38 + 34 * n + 32 <= 344) ++n;
  // Nine at most: the ninth row ends at 38 + 34 * 8 + 32 = 342, and a tenth would end at 376.
  return n;
}

std::pair<std::string, std::string> app_menu_recent_texts(std::string_view path) {
  const std::filesystem::path p{std::string(path)};
  std::string name = base::utf8_lossy(p.filename().string());
  // A path ending in a separator has no file name, and without this its row would have a blank
  // first line.
  if (name.empty()) name = std::string(path);
  return {std::move(name), base::utf8_lossy(p.parent_path().string())};
}

void show_application_menu(AppState& app, MenuActions& actions) {
  // The queue may already hold actions from elsewhere, so a choice made here is recognised by
  // growth, not by the queue being non-empty.
  const std::size_t queued = actions.size();
  const Palette palette = theme_palette();
  ImDrawList* list = ImGui::GetWindowDrawList();
  // Saved because each row moves the cursor, and the final size has to be claimed from the same
  // corner.
  const ImVec2 origin = ImGui::GetCursorScreenPos();
  const float x0 = origin.x, y0 = origin.y, x1 = x0 + kMenuWidth, y1 = y0 + kMenuHeight;
  list->AddRectFilled({x0 + 210, y0}, {x1, y0 + 348}, packed(palette[kMenuPane]), 2);

  // Starts from last frame's entry. If the pointer is on no left row, for instance inside the
  // pane, it stays as it was and so does the pane.
  std::optional<AppMenuHover> hover = t_app_menu_hover;
  for (std::size_t i = 0; i < APP_MENU_ENTRIES.size(); ++i) {
    const AppMenuEntry& e = APP_MENU_ENTRIES[i];
    const float top = y0 + 4 + 34 * static_cast<float>(i), bottom = top + 34, mid = (top + bottom) / 2;
    const bool enabled = ui_command_enabled(app, e.id);
    const bool has_commands = !e.children.empty();
    const MenuRow row = menu_row("ribbon_app_entry", static_cast<int>(i), {x0, top}, {x0 + 204, bottom}, enabled);
    observe_last_item(app.control, std::string(tr(e.label)), "button", enabled);
    // Entries without commands are remembered too, and that is what brings the recent drawings
    // back.
    if (row.hovered) hover = AppMenuHover{has_commands, i};
    // The second half keeps the entry lit while the pointer is among its commands, showing where
    // they belong.
    if (row.hovered || (hover && hover->index == i && hover->has_commands))
      highlight(list, {x0, top}, {x0 + 204, bottom}, palette);
    paint_command_icon(list, x0 + 8, mid - 12, x0 + 32, mid + 12, e.icon, !enabled);
    menu_text(list, kTextBodySize, x0 + 42, mid, palette[enabled ? kMenuText : kMenuMutedText], tr(e.label));
    if (has_commands) paint_command_icon(list, x0 + 189, mid - 5, x0 + 199, mid + 5, kChevronIcon, !enabled);
    if (row.clicked && !e.id.empty()) actions.push_back(RunId{std::string(e.id)});
  }
  t_app_menu_hover = hover;

  const std::optional<std::span<const RibbonEntry>> commands = app_menu_pane_commands(hover);
  // Reading `hover` here is valid because `commands` has a value only when `hover` has one with an
  // index in range.
  const std::string_view title = commands ? tr(APP_MENU_ENTRIES[hover->index].label) : tr(std::string_view("Recent Documents"));
  menu_text(list, kTextBodySize, x0 + 222, y0 + 18, palette[kMenuText], title);
  list->AddLine({x0 + 220, y0 + 32}, {x1 - 10, y0 + 32}, packed(palette[kMenuSeparator]), 1);
  if (commands) {
    right_pane_commands(app, list, palette, *commands, x0, y0, x1, actions);
  } else {
    // Stands in when no recent-files service is installed, so the pane shows its "No recent
    // drawings" line.
    static const std::vector<std::string> kNone;
    right_pane_recent(app, list, palette, app.services.recent_files ? app.services.recent_files(app) : kNone, x0, y0,
                      x1, actions);
  }
  footer_buttons(app, list, palette, x1, y1, actions);

  // The popup takes the menu's whole size.
  ImGui::SetCursorScreenPos(origin);
  ImGui::Dummy({kMenuWidth, kMenuHeight});
  // Must come after the remembered entry is stored above; clearing it earlier would let that store
  // bring it back, and the menu would reopen on the old commands.
  if (actions.size() > queued) {
    clear_app_menu_hover();
    ImGui::CloseCurrentPopup();
  }
}

}  // namespace quodra::ui
