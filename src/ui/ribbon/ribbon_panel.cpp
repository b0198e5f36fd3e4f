/*
 * Measures and paints the ribbon's panels in immediate mode, as full or compact columns, as one
 * collapsed button, or as a list of further tools. The width functions and the drawing functions
 * share their constants and the same text measure, so a change of spacing in one has to be made in
 * the other. Positions are absolute screen coordinates, and pushed IDs keep repeated names such as
 * "main" and "entries" apart. A click on a command runs nothing at once: it appends an action to
 * the list handed down through the calls. A collapsed panel's popup borrows the full panel and
 * draws it through the same code as the ribbon.
 */
#include "ui/ribbon/ribbon_panel.h"

#include <imgui.h>

#include <algorithm>
#include <cfloat>

#include "ui/look/command_icons.h"
#include "ui/look/interface_helpers.h"
#include "ui/look/observed_widgets.h"
#include "ui/look/paint_helpers.h"
#include "ui/look/translation.h"
#include "ui/observe/observe_ui.h"
#include "ui/ribbon/current_property_control.h"
#include "ui/ribbon/ribbon_popups.h"
#include "ui/shell/app_state.h"
#include "ui/shell/ui_commands.h"

namespace quodra::ui {

namespace {

// Labels are both measured and drawn at this size; two different values would push centred labels
// and chevrons off their places.
constexpr float kLabelSize = 11.5f;
constexpr std::uint16_t kPanelChevronIcon = 108;
constexpr std::uint16_t kNoPanelIcon = 116;
// Palette entries of the ribbon's looks.
constexpr std::size_t kCheckedFill = 11, kTitleFill = 12, kHoverFill = 13, kOutline = 14;

// Checked wins over pressed, and pressed over hovered, so a checked button keeps one look under
// the pointer. With none of the three nothing is painted.
void paint_ribbon_button_background(ImDrawList* dl, ImVec2 a, ImVec2 b, bool hovered, bool pressed, bool checked) {
  if (checked) {
    dl->AddRectFilled(a, b, ribbon_color(kCheckedFill), 3);
    dl->AddRect(a, b, ribbon_color(palette_index::kSelection, 0.8f), 3);
  } else if (pressed) {
    dl->AddRectFilled(a, b, ribbon_color(kHoverFill), 3);
  } else if (hovered) {
    dl->AddRectFilled(a, b, ribbon_color(kHoverFill, 0.6f), 3);
  }
}

void label_text(ImDrawList* dl, float x, float y_middle, std::string_view text, bool enabled) {
  dl->AddText(ImGui::GetFont(), kLabelSize, v2(x, y_middle - kLabelSize / 2),
              ribbon_color(enabled ? palette_index::kText : palette_index::kSecondaryText), text.data(),
              text.data() + text.size());
}

void centred_label(ImDrawList* dl, float centre_x, float y_middle, std::string_view text, bool enabled,
                   const RibbonTextWidth& width) {
  label_text(dl, centre_x - width(text) / 2, y_middle, text, enabled);
}

void icon_at(ImDrawList* dl, float cx, float cy, float side, std::uint16_t icon, bool disabled) {
  paint_command_icon(dl, cx - side / 2, cy - side / 2, cx + side / 2, cy + side / 2, icon, disabled);
}

// A button over a rectangle: true when clicked (or activated by keyboard).
bool ribbon_hit_area(const char* id, ImVec2 a, ImVec2 b) {
  // The invisible button becomes ImGui's last item, so a caller must ask for hover, press and
  // tooltip before it submits another one. ImGui rejects a button of zero size, hence the minimum
  // of one pixel each way.
  ImGui::SetCursorScreenPos(a);
  return ImGui::InvisibleButton(id, ImVec2(std::max(b.x - a.x, 1.0f), std::max(b.y - a.y, 1.0f)));
}

// Counts a disabled item as hovered too, so that the tooltip still explains a command that can't
// run now.
bool hovered_any() { return ImGui::IsItemHovered(ImGuiHoveredFlags_AllowWhenDisabled); }

void ribbon_tooltip(std::string_view id, std::string_view label) {
  if (hovered_any()) ImGui::SetTooltip("%s", command_tooltip_text(id, label).c_str());
}

// Names the menu half of a button apart from its main half: "Ellipse" gives "Ellipse options"
// before translation.
std::string options_name(std::string_view label) { return tr_fill("{name} options", {{"name", tr(label)}}); }

// Opens on a click of the part just drawn; shows the split button's tools while open.
void entry_popup(AppState& app, bool clicked, float x, float y, const std::vector<RibbonEntry>& entries,
                 MenuActions& actions) {
  // OpenPopup and BeginPopup find each other by name within the current ID scope, so both must run
  // under the same pushed IDs. The function has to be called on each frame, not just on the click,
  // or an open list would vanish.
  if (clicked) ImGui::OpenPopup("entries");
  ImGui::SetNextWindowPos(v2(x, y), ImGuiCond_Appearing);
  // The ribbon lays out its own window without padding; a list opened from it keeps the
  // toolkit's, or its first entry sits flush on the edge, half over the panel's title.
  ImGui::PushStyleVar(ImGuiStyleVar_WindowPadding, ImGuiStyle().WindowPadding);
  const bool open = ImGui::BeginPopup("entries");
  ImGui::PopStyleVar();
  if (open) {
    std::vector<RibbonToolEntry> tools;
    tools.reserve(entries.size());
    for (const RibbonEntry& e : entries) tools.push_back({e.id, e.label, e.icon});
    ribbon_split_list(app, tools, actions);
    ImGui::EndPopup();
  }
}

void chevron(ImDrawList* dl, float cx, float cy, bool disabled) { icon_at(dl, cx, cy, 9, kPanelChevronIcon, disabled); }

// Draws one large button in one of three forms. With an id alone the whole area runs the command;
// with entries alone the whole area opens the list; with both, the part above y0 + 40 runs the
// command and the part below opens the list.
void show_large_column(AppState& app, const RibbonColumn& c, float x0, float x1, float y0, const RibbonTextWidth& tw,
                       MenuActions& actions) {
  ImDrawList* dl = ImGui::GetWindowDrawList();
  const bool enabled = ui_command_enabled(app, c.id);
  const std::optional<bool> checked = ui_command_checked_state(app, c.id);
  const bool split = !c.id.empty() && !c.entries.empty();
  const bool drop_only = c.id.empty() && !c.entries.empty();
  const ImVec2 top(x0, y0 + 1), bottom(x1, y0 + 71), middle_l(x0, y0 + 40), middle_r(x1, y0 + 40);
  const std::string label(tr(c.label));
  ImGui::BeginDisabled(!enabled);
  bool upper_clicked = false, lower_clicked = false, upper_hover = false, lower_hover = false;
  bool upper_held = false, lower_held = false;
  if (split) {
    upper_clicked = ribbon_hit_area("main", top, middle_r);
    upper_hover = ImGui::IsItemHovered();
    upper_held = ImGui::IsItemActive();
    observe_last_item(app.control, label, "button", enabled, checked);
    ribbon_tooltip(c.id, c.label);
    lower_clicked = ribbon_hit_area("menu", middle_l, bottom);
    lower_hover = ImGui::IsItemHovered();
    lower_held = ImGui::IsItemActive();
    observe_last_item(app.control, options_name(c.label), "button", enabled);
  } else {
    // The single area's click is booked as lower for a pure drop-down, which opens the list, and
    // as upper otherwise, which queues the command. Hover and press are booked as upper in both
    // cases, because the upper background then covers the whole button.
    const bool clicked = ribbon_hit_area("main", top, bottom);
    (drop_only ? lower_clicked : upper_clicked) = clicked;
    upper_hover = ImGui::IsItemHovered();
    upper_held = ImGui::IsItemActive();
    observe_last_item(app.control, label, "button", enabled, checked);
    ribbon_tooltip(c.id, c.label);
  }
  ImGui::EndDisabled();
  // Painted after the hit areas, which supply the hover state, and before the icon and label,
  // which must lie on top.
  if (enabled && (upper_hover || lower_hover)) {
    dl->AddRect(top, bottom, ribbon_color(kOutline), 3);
    paint_ribbon_button_background(dl, top, split ? middle_r : bottom, upper_hover, upper_held, checked.value_or(false));
    if (split) paint_ribbon_button_background(dl, middle_l, bottom, lower_hover, lower_held, false);
  }
  const float cx = (x0 + x1) / 2;
  icon_at(dl, cx, y0 + 21, 32, c.icon, !enabled);
  const std::vector<std::string> lines = split_ribbon_label(c.label, tw);
  for (std::size_t i = 0; i < lines.size(); ++i) centred_label(dl, cx, y0 + 47.5f + 13 * i, lines[i], enabled, tw);
  if (!c.entries.empty()) {
    // A second label line is centred at y0 + 47.5 + 13 = 60.5, and the chevron sits beside it at
    // that height. With a single line the space below is free and the chevron goes there.
    if (lines.size() == 2)
      chevron(dl, cx + tw(lines[1]) / 2 + 7, y0 + 60.5f, !enabled);
    else
      chevron(dl, cx, y0 + 58.5f, !enabled);
  }
  if (upper_clicked && !c.id.empty()) actions.push_back(toggle_command_action(c.id, toggle_state(app, c.id)));
  if (!c.entries.empty()) entry_popup(app, lower_clicked, x0, y0 + 71, c.entries, actions);
}

void show_more_popup(AppState& app, const RibbonPanel& panel, bool clicked, float x, float y, MenuActions& actions) {
  if (clicked) ImGui::OpenPopup("more");
  // Taken before BeginPopup, which switches to the popup's own window and ID stack; the same name
  // would give another ID inside.
  const ImGuiID parent = ImGui::GetID("more_parent");
  ImGui::SetNextWindowPos(v2(x, y), ImGuiCond_Appearing);
  if (ImGui::BeginPopup("more")) {
    ribbon_more_popup(parent, [&] { show_ribbon_item_list(app, panel, "more_list", actions); });
    ImGui::EndPopup();
  }
}

}  // namespace

// Opacity scales the entry's own alpha rather than replacing it: an alpha of 200 at 0.6 becomes
// 120. The index is not checked and must lie within the palette.
std::uint32_t ribbon_color(std::size_t index, float opacity) {
  Rgba c = theme_palette()[index];
  c.a = static_cast<std::uint8_t>(std::clamp(c.a * opacity, 0.0f, 255.0f));
  return packed(c);
}

RibbonTextWidth ribbon_font_width() {
  // The font is looked up when the width is asked for, not when the function is made, so the
  // result must be called while ImGui has a current font.
  return [](std::string_view t) {
    return ImGui::GetFont()->CalcTextSizeA(kLabelSize, FLT_MAX, 0, t.data(), t.data() + t.size()).x;
  };
}

// Splits a translated label into at most two lines. Text up to 64 wide stays whole; otherwise the
// space that makes the wider half narrowest is taken, the first one on a tie. At 6 per character
// "Turn Off Layer" is 84 wide: splitting after "Turn" leaves 54, after "Off" 48, so the lines are
// "Turn Off" and "Layer". A long label without a space stays on one line and widens its column.
std::vector<std::string> split_ribbon_label(std::string_view label, const RibbonTextWidth& width) {
  if (label.empty()) return {};
  const std::string text(tr(label));
  if (width(text) <= 64) return {text};
  std::size_t best = std::string::npos;
  float best_width = FLT_MAX;
  for (std::size_t at = text.find(' '); at != std::string::npos; at = text.find(' ', at + 1)) {
    const float wider =
        std::max(width(std::string_view(text).substr(0, at)), width(std::string_view(text).substr(at + 1)));
    if (wider < best_width) {
      best_width = wider;
      best = at;
    }
  }
  if (best == std::string::npos) return {text};
  return {text.substr(0, best), text.substr(best + 1)};
}

// Compact shortens commands only, by dropping their label; icon rows and controls keep their
// width. A command with a label 40 wide and a drop-down takes 40 + 26 + 6 + 13 = 85, or 24 + 13 =
// 37 when compact. The 26 is where show_ribbon_item starts the label and the 13 is the menu part
// it cuts off at the right.
float ribbon_item_width(const RibbonItem& item, bool compact, const RibbonTextWidth& width) {
  switch (item.kind) {
    case RibbonItem::Kind::IconRow: return 24.0f * static_cast<float>(item.entries.size());
    case RibbonItem::Kind::Control: return item.control == 0 ? 190.0f : 150.0f;
    case RibbonItem::Kind::Command: break;
  }
  const float drop = item.entries.empty() ? 0 : 13;
  if (compact) return 24 + drop;
  return width(tr(item.label)) + 26 + 6 + drop;
}

float ribbon_column_width(const RibbonColumn& column, bool compact, const RibbonTextWidth& width) {
  if (column.stack) {
    float w = 0;
    for (const RibbonItem& item : column.items) w = std::max(w, ribbon_item_width(item, compact, width));
    return w;
  }
  const std::vector<std::string> lines = split_ribbon_label(column.label, width);
  if (lines.empty()) return 46;
  float widest = 0;
  // The 28 makes room for the chevron beside a second line. The line is centred, so the room
  // counts on both sides: the chevron ends 7 + 4.5 = 11.5 past the text, which takes 23. Lines of
  // 50 and 40 with entries give max(50, 68) + 12 = 80.
  for (std::size_t i = 0; i < lines.size(); ++i)
    widest = std::max(widest, width(lines[i]) + (i == 1 && !column.entries.empty() ? 28 : 0));
  return std::max(widest + 12, 46.0f);
}

// Returns the panel's width and the least width its title needs; the first is never below the
// second. Columns of 46 and 80 take 4 + 46 + 3 + 80 + 4 = 137, the same margins and gaps by which
// show_ribbon_panel steps from column to column.
std::pair<float, float> ribbon_panel_width(const RibbonPanel& panel, bool compact, const RibbonTextWidth& width) {
  float content = 4;
  for (std::size_t i = 0; i < panel.columns.size(); ++i)
    content += ribbon_column_width(panel.columns[i], compact, width) + (i > 0 ? 3 : 0);
  if (!panel.columns.empty()) content += 4;
  const float title =
      width(tr(panel.name)) + (panel.more.empty() ? 16 : 30) + (ribbon_group_launcher(panel.name) ? 32 : 0);
  return {std::max(content, title), title};
}

float collapsed_panel_width(const RibbonPanel& panel, const RibbonTextWidth& width) {
  float widest = 0;
  for (const std::string& line : split_ribbon_label(panel.name, width)) widest = std::max(widest, width(line));
  return std::max(widest + 14, 58.0f);
}

// Takes the first picture met from left to right: a large button's, a command's, or the first of
// an icon row. Property controls and empty icon rows have none and are passed over; if nothing is
// left the fallback icon is used.
std::uint16_t collapsed_panel_icon(const RibbonPanel& panel) {
  for (const RibbonColumn& c : panel.columns) {
    if (!c.stack) return c.icon;
    for (const RibbonItem& item : c.items) {
      if (item.kind == RibbonItem::Kind::Command) return item.icon;
      if (item.kind == RibbonItem::Kind::IconRow && !item.entries.empty()) return item.entries.front().icon;
    }
  }
  return kNoPanelIcon;
}

void show_ribbon_item(AppState& app, const RibbonItem& item, float x0, float y0, float x1, float y1, bool compact,
                      std::string_view id, MenuActions& actions) {
  ImGui::PushID(id.data(), id.data() + id.size());
  ImDrawList* dl = ImGui::GetWindowDrawList();
  const float cy = (y0 + y1) / 2;
  if (item.kind == RibbonItem::Kind::IconRow) {
    for (std::size_t j = 0; j < item.entries.size(); ++j) {
      const RibbonEntry& e = item.entries[j];
      const bool enabled = ui_command_enabled(app, e.id);
      const std::optional<bool> checked = ui_command_checked_state(app, e.id);
      const ImVec2 a(x0 + 24.0f * j, y0), b(x0 + 24.0f * (j + 1), y1);
      // The buttons of a row share the name "icon", so the index is what gives each its own ID.
      ImGui::PushID(static_cast<int>(j));
      ImGui::BeginDisabled(!enabled);
      const bool clicked = ribbon_hit_area("icon", a, b);
      const bool hovered = ImGui::IsItemHovered(), held = ImGui::IsItemActive();
      observe_last_item(app.control, std::string(tr(e.label)), "button", enabled, checked);
      ribbon_tooltip(e.id, e.label);
      ImGui::EndDisabled();
      ImGui::PopID();
      paint_ribbon_button_background(dl, a, b, hovered && enabled, held, checked.value_or(false));
      icon_at(dl, (a.x + b.x) / 2, cy, 16, e.icon, !enabled);
      if (clicked) actions.push_back(toggle_command_action(e.id, toggle_state(app, e.id)));
    }
  } else if (item.kind == RibbonItem::Kind::Control) {
    // A control number past the last kind is brought down to the last one before the cast, so the
    // cast always yields an existing kind.
    current_property_control(app, static_cast<CurrentPropertyKind>(std::min<std::uint8_t>(item.control, kCurrentPropertyKinds - 1)), x0, y0, x1, y1,
                             "control", ui_command_enabled(app, {}), actions);
  } else {
    const bool enabled = ui_command_enabled(app, item.id);
    const std::optional<bool> checked = ui_command_checked_state(app, item.id);
    const bool has_menu = !item.entries.empty();
    const float main_x1 = has_menu ? x1 - 13 : x1;
    const std::string label(tr(item.label));
    ImGui::BeginDisabled(!enabled);
    const bool main_clicked = ribbon_hit_area("main", v2(x0, y0), v2(main_x1, y1));
    const bool main_hover = ImGui::IsItemHovered(), main_held = ImGui::IsItemActive();
    observe_last_item(app.control, label, "button", enabled, checked);
    ribbon_tooltip(item.id, item.label);
    bool menu_clicked = false, menu_hover = false, menu_held = false;
    if (has_menu) {
      menu_clicked = ribbon_hit_area("menu", v2(main_x1, y0), v2(x1, y1));
      menu_hover = ImGui::IsItemHovered();
      menu_held = ImGui::IsItemActive();
      observe_last_item(app.control, options_name(item.label), "button", enabled);
    }
    ImGui::EndDisabled();
    if (enabled && (main_hover || menu_hover)) {
      dl->AddRect(v2(x0, y0), v2(x1, y1), ribbon_color(kOutline), 3);
      paint_ribbon_button_background(dl, v2(x0, y0), v2(main_x1, y1), main_hover, main_held, checked.value_or(false));
      if (has_menu) paint_ribbon_button_background(dl, v2(main_x1, y0), v2(x1, y1), menu_hover, menu_held, false);
    }
    if (has_menu) chevron(dl, (main_x1 + x1) / 2, cy, !enabled);
    // Without the label the icon moves to the middle of the main part; the tooltip and the
    // observed name still identify the command.
    if (compact) {
      icon_at(dl, (x0 + main_x1) / 2, cy, 16, item.icon, !enabled);
    } else {
      icon_at(dl, x0 + 13, cy, 16, item.icon, !enabled);
      label_text(dl, x0 + 26, cy, label, enabled);
    }
    if (main_clicked) actions.push_back(toggle_command_action(item.id, toggle_state(app, item.id)));
    if (has_menu) entry_popup(app, menu_clicked, x0, y1, item.entries, actions);
  }
  ImGui::PopID();
}

// Draws the columns from left to right, then the title strip and its launcher over the panel's
// bottom edge. `x1` bounds the title only: columns take their own measured widths, so the caller
// should pass a width from ribbon_panel_width for the same `compact`.
void show_ribbon_panel(AppState& app, const RibbonPanel& panel, float x0, float y0, float x1, bool compact,
                       std::string_view id, MenuActions& actions) {
  const RibbonTextWidth tw = ribbon_font_width();
  ImGui::PushID(id.data(), id.data() + id.size());
  ImDrawList* dl = ImGui::GetWindowDrawList();
  float x = x0 + 4;
  for (std::size_t i = 0; i < panel.columns.size(); ++i) {
    const RibbonColumn& c = panel.columns[i];
    const float w = ribbon_column_width(c, compact, tw);
    ImGui::PushID(static_cast<int>(i));
    if (!c.stack) {
      show_large_column(app, c, x, x + w, y0, tw, actions);
    } else {
      for (std::size_t k = 0; k < c.items.size(); ++k) {
        const RibbonItem& item = c.items[k];
        // A property control fills the column, while other items end at their own width, so the
        // blank space beside a short item does not react to clicks.
        const float right = item.kind == RibbonItem::Kind::Control ? x + w : x + ribbon_item_width(item, compact, tw);
        const float top = y0 + 3 + kRibbonItemHeight * k;
        show_ribbon_item(app, item, x, top, right, top + kRibbonItemHeight, compact, std::to_string(k), actions);
      }
    }
    ImGui::PopID();
    x += w + 3;
  }
  // The title strip, which opens the further tools, and the launcher beside it.
  const std::optional<RibbonLauncher> launcher = ribbon_group_launcher(panel.name);
  const float title_x1 = launcher ? x1 - 17 : x1;
  const ImVec2 ta(x0, y0 + kRibbonTitleTop), tb(title_x1, y0 + kRibbonPanelHeight);
  dl->AddRectFilled(ta, tb, ribbon_color(kTitleFill));
  const std::string name(tr(panel.name));
  float text_x = (ta.x + tb.x) / 2 - tw(name) / 2;
  // The title reacts to the pointer only when there are further tools. The text then moves 7 to
  // the left, so that text and chevron together look centred.
  if (!panel.more.empty()) {
    const bool clicked = ribbon_hit_area("title", ta, tb);
    if (ImGui::IsItemHovered()) {
      dl->AddRectFilled(ta, tb, ribbon_color(kHoverFill, 0.5f));
      ImGui::SetTooltip("%s", tr_fill("More {name} tools", {{"name", name}}).c_str());
    }
    observe_last_item(app.control, options_name(panel.name), "button");
    text_x -= 7;
    chevron(dl, text_x + tw(name) + 9, (ta.y + tb.y) / 2, false);
    show_more_popup(app, panel, clicked, x0, tb.y, actions);
  }
  // Comes after both fills of the strip, since the hover fill would otherwise cover the name.
  label_text(dl, text_x, (ta.y + tb.y) / 2, name, true);
  if (launcher) {
    const bool enabled = ui_command_enabled(app, launcher->command_id);
    const ImVec2 a(x1 - 17, y0 + kRibbonTitleTop), b(x1 - 1, y0 + kRibbonPanelHeight);
    ImGui::BeginDisabled(!enabled);
    const bool clicked = ribbon_hit_area("launcher", a, b);
    const bool hovered = ImGui::IsItemHovered();
    observe_last_item(app.control, std::string(tr(launcher->title)), "button", enabled);
    ribbon_tooltip(launcher->command_id, launcher->title);
    ImGui::EndDisabled();
    if (hovered && enabled) dl->AddRectFilled(v2(a.x + 1, a.y + 1), v2(b.x - 1, b.y - 1), ribbon_color(kHoverFill), 2);
    // The glyph: two sides of a square and an arrow from the middle to its corner.
    const ImU32 ink = ribbon_color(enabled ? palette_index::kText : palette_index::kSecondaryText);
    const float cx = (a.x + b.x) / 2, cy = (a.y + b.y) / 2;
    dl->AddLine(v2(cx - 4, cy + 4), v2(cx - 4, cy - 4), ink);
    dl->AddLine(v2(cx - 4, cy - 4), v2(cx + 4, cy - 4), ink);
    dl->AddLine(v2(cx, cy), v2(cx + 3, cy + 3), ink);
    dl->AddTriangleFilled(v2(cx + 4, cy + 4), v2(cx + 1, cy + 4), v2(cx + 4, cy + 1), ink);
    if (clicked)
      actions.push_back(toggle_command_action(launcher->command_id, toggle_state(app, launcher->command_id)));
  }
  ImGui::PopID();
}

// The returned function keeps references to `app` and `panel`, so both must outlive it. The width
// is measured once and captured, which keeps the width reported to the popup and the width drawn
// the same. The panel appears at the cursor of whichever window is current when the function is
// called.
RibbonPanelLoan ribbon_panel_loan(AppState& app, const RibbonPanel& panel) {
  const float w = ribbon_panel_width(panel, false, ribbon_font_width()).first;
  return {w, [&app, &panel, w](MenuActions& actions) {
            const ImVec2 at = ImGui::GetCursorScreenPos();
            show_ribbon_panel(app, panel, at.x, at.y, at.x + w, false, "full", actions);
          }};
}

Rgba ribbon_popup_background() {
  // The popup's own background, so that a lent panel looks as it does on the ribbon.
  const ImVec4 c = ImGui::GetStyleColorVec4(ImGuiCol_PopupBg);
  // Adding 0.5 rounds to the nearest byte instead of down: 0.5 becomes 128. The clamp keeps values
  // outside 0 to 1 from wrapping around.
  auto byte = [](float f) { return static_cast<std::uint8_t>(std::clamp(f, 0.0f, 1.0f) * 255.0f + 0.5f); };
  return {byte(c.x), byte(c.y), byte(c.z), byte(c.w)};
}

void show_collapsed_ribbon_panel(AppState& app, const RibbonPanel& panel, float x0, float y0, float x1,
                                 std::string_view id, MenuActions& actions) {
  const RibbonTextWidth tw = ribbon_font_width();
  ImGui::PushID(id.data(), id.data() + id.size());
  ImDrawList* dl = ImGui::GetWindowDrawList();
  const ImVec2 a(x0 + 2, y0 + 2), b(x1 - 2, y0 + kRibbonPanelHeight - 2);
  const bool clicked = ribbon_hit_area("collapsed", a, b);
  const bool hovered = ImGui::IsItemHovered(), held = ImGui::IsItemActive();
  const std::string name(tr(panel.name));
  observe_last_item(app.control, name, "button");
  if (hovered) {
    ImGui::SetTooltip("%s", name.c_str());
    dl->AddRect(a, b, ribbon_color(kOutline), 3);
    paint_ribbon_button_background(dl, a, b, hovered, held, false);
  }
  const float cx = (a.x + b.x) / 2;
  icon_at(dl, cx, a.y + 20, 26, collapsed_panel_icon(panel), false);
  const std::vector<std::string> lines = split_ribbon_label(panel.name, tw);
  for (std::size_t i = 0; i < lines.size(); ++i) centred_label(dl, cx, a.y + 44 + 13 * i, lines[i], true, tw);
  // The chevron sits 12 below the last line: at a.y + 56 for one line, at a.y + 69 for two. The
  // test for no lines keeps the unsigned size from wrapping below zero.
  chevron(dl, cx, a.y + 44 + 13 * (lines.empty() ? 0 : lines.size() - 1) + 12, false);
  if (clicked) ImGui::OpenPopup("panel");
  // Opens at the panel's lower edge, as b.y + 2 undoes the inset of the button. The condition sets
  // the place only when the popup appears.
  ImGui::SetNextWindowPos(v2(x0, b.y + 2), ImGuiCond_Appearing);
  const ImGuiID parent = ImGui::GetID("panel_parent");
  if (ImGui::BeginPopup("panel")) {
    ribbon_collapsed_panel_popup(ribbon_panel_loan(app, panel), parent, ribbon_popup_background(), actions);
    ImGui::EndPopup();
  }
  ImGui::PopID();
}

// Lists the panel's further tools in rows 24 apart, at full width whatever level the ribbon shows
// the panel at. It must be called inside a popup, because it closes the current one after a pick.
// An empty list still takes one row of 168.
void show_ribbon_item_list(AppState& app, const RibbonPanel& panel, std::string_view id, MenuActions& actions) {
  const RibbonTextWidth tw = ribbon_font_width();
  float w = 168;
  if (!panel.more.empty()) {
    float widest = 160;
    for (const RibbonItem& item : panel.more) widest = std::max(widest, ribbon_item_width(item, false, tw));
    w = widest + 8;
  }
  ImGui::PushID(id.data(), id.data() + id.size());
  const ImVec2 at = ImGui::GetCursorScreenPos();
  // Comparing the count before and after catches an action from any row, whichever kind of item
  // queued it.
  const std::size_t before = actions.size();
  for (std::size_t i = 0; i < panel.more.size(); ++i) {
    const RibbonItem& item = panel.more[i];
    const float top = at.y + 24.0f * i;
    const float right = item.kind == RibbonItem::Kind::Control ? at.x + w : at.x + ribbon_item_width(item, false, tw);
    show_ribbon_item(app, item, at.x, top, right, top + kRibbonItemHeight, false, std::to_string(i), actions);
  }
  // The rows were placed by absolute position, so the cursor goes back to the start and a dummy
  // item claims the whole area; this gives the popup its size.
  ImGui::SetCursorScreenPos(at);
  ImGui::Dummy(ImVec2(w, 24.0f * static_cast<float>(std::max<std::size_t>(panel.more.size(), 1))));
  if (actions.size() != before) ImGui::CloseCurrentPopup();
  ImGui::PopID();
}

}  // namespace quodra::ui
