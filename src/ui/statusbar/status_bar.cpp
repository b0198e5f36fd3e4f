/*
 * Draws the status bar as a strip at the bottom of a given area and turns its clicks into
 * commands. Each frame show_status_bar opens the window and status_bar_body lays it out from both
 * ends: the toggles and scale controls on the right set the limit that the tabs and the readout,
 * coming from the left, have to keep to. The parts share a Bar with the frame's geometry and note
 * tab, toggle and scale clicks in one BarRequests. carry_out acts on those after the last item is
 * drawn, so that their commands cannot change the document halfway through the drawing.
 */
#include "ui/statusbar/status_bar.h"

#include <imgui.h>
#include <imgui_internal.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdint>
#include <functional>
#include <vector>

#include <nlohmann/json.hpp>

#include "doc/anno_scales.h"
#include "doc/drawing.h"
#include "doc/handle.h"
#include "doc/header_vars.h"
#include "engine/units/unit_format.h"
#include "ui/bars/anno_scale_control.h"
#include "ui/bars/viewport_controls.h"
#include "ui/bars/window_bars.h"
#include "ui/canvas/canvas.h"
#include "ui/cmdline/command_line.h"
#include "ui/look/command_icons.h"
#include "ui/look/elide_text.h"
#include "ui/look/observed_widgets.h"
#include "ui/look/paint_helpers.h"
#include "ui/look/tool_buttons.h"
#include "ui/look/translation.h"
#include "ui/menus/menu_actions.h"
#include "ui/menus/popup_lists.h"
#include "ui/menus/shortcut_menus.h"
#include "ui/observe/observe_ui.h"
#include "ui/shell/app_state.h"
#include "ui/shell/run_commands.h"
#include "ui/shell/ui_commands.h"
#include "ui/menus/entry_lists.h"
#include "ui/statusbar/layout_tabs.h"
#include "ui/statusbar/status_toggles.h"
#include "ui/statusbar/toggle_popup.h"

namespace quodra::ui {

namespace {

constexpr float kBarText = 12.5f;
constexpr float kTabLabelMax = 150;

// Palette entries of the bar.
constexpr std::size_t kCurrentTab = 11, kTabHover = 12, kButtonHover = 13, kSeparator = 14, kStrongText = 20,
                      kTabText = 21, kBarAccent = 41, kNoticeText = 51;

// Scales alpha together with the colour channels. Adding 0.5 before the cut to a whole number
// rounds to nearest: 101 at 0.5 gives 51. The cap at 255 keeps a factor above 1 from wrapping
// round.
Rgba at_strength(Rgba c, float f) {
  auto ch = [f](std::uint8_t v) { return static_cast<std::uint8_t>(std::min(255.0f, v * f + 0.5f)); };
  return {ch(c.r), ch(c.g), ch(c.b), ch(c.a)};
}

// Reads ImGui's internal item flags, which BeginDisabled sets, so icons can be greyed together
// with the items around them.
bool toolkit_disabled() { return GImGui->CurrentItemFlags & ImGuiItemFlags_Disabled; }

// The text goes in as a begin and end pointer, because a string_view need not end in a null
// character.
float bar_text_width(std::string_view text, float size) {
  return ImGui::GetFont()->CalcTextSizeA(size, FLT_MAX, 0, text.data(), text.data() + text.size()).x;
}

// `cy` is the middle of the line. The top is rounded down to a whole coordinate: cy 12 and size
// 12.5 give 5.75, so the text starts at 5.
void draw_bar_text(ImDrawList* list, float x, float cy, float size, Rgba colour, std::string_view text) {
  list->AddText(ImGui::GetFont(), size, ImVec2(x, std::floor(cy - size / 2)), packed(colour), text.data(),
                text.data() + text.size());
}

// The hover text of the last item, which stays the last item for what follows (its
// popup, its context menu).
void tooltip(std::string_view text) {
  if (!ImGui::IsItemHovered()) return;
  // The text in the tooltip is an item of its own and overwrites LastItemData, so a copy is taken
  // first and put back at the end.
  const ImGuiLastItemData item = GImGui->LastItemData;
  ImGui::BeginTooltip();
  ImGui::TextUnformatted(text.data(), text.data() + text.size());
  ImGui::EndTooltip();
  GImGui->LastItemData = item;
}

// A hit area at a place of the bar, under an id made of `key` (and `index`).
bool hit_area(std::string_view key, int index, float x0, float y0, float x1, float y1) {
  ImGui::SetCursorScreenPos(ImVec2(x0, y0));
  // The button's own label is the same everywhere, so only `key` and `index` tell two areas apart.
  // Areas with equal pairs under the same parent id would answer to each other's clicks.
  ImGui::PushID(key.data(), key.data() + key.size());
  ImGui::PushID(index);
  // ImGui asserts on a button of zero size, so both sides stay at least one point long, even when
  // x1 lies left of x0.
  const bool clicked = ImGui::InvisibleButton("##hit", ImVec2(std::max(x1 - x0, 1.0f), std::max(y1 - y0, 1.0f)));
  ImGui::PopID();
  ImGui::PopID();
  return clicked;
}

// One frame's bar in screen coordinates, with cy halfway between top and bottom. It holds a
// reference to the app and borrows the window's draw list, so it is built anew for each frame and
// must not be kept.
struct Bar {
  AppState& app;
  Palette pal;
  ImDrawList* list;
  float left, right, top, bottom, cy;
  bool toolsets;
};

// What the bar's clicks ask for; carried out after it is drawn.
struct BarRequests {
  // A name as layout_tab_names gives it, with "Model" untranslated for model space. A later pick
  // in the same frame replaces an earlier one.
  std::optional<std::string> switch_to;
  bool new_layout = false;
  std::optional<std::string> model_paper;  ///< "mspace" or "pspace"
  std::optional<std::string> annotation_scale;
  bool edit_scale_list = false;
  bool lock_viewport = false;
  std::optional<double> viewport_scale;
  // The id of a toggle, whether it was clicked in the row or in the overflow list.
  std::optional<std::string> toggle;
  std::optional<ToggleMenuAction> menu_choice;
  MenuActions workspace;
  std::optional<std::string> menu_action;  ///< picked in a layout tab's menu
};

// A square button of `side` points at (x, y) carrying a command icon 2 inside it, with a
// hover fill.
bool bar_icon_button(Bar& b, std::string_view key, float x, float y, float side, std::uint16_t icon,
                     std::string_view tip) {
  // The hit area comes before the painting because IsItemHovered asks about the last item
  // submitted.
  const bool clicked = hit_area(key, 0, x, y, x + side, y + side);
  if (ImGui::IsItemHovered())
    b.list->AddRectFilled(ImVec2(x, y), ImVec2(x + side, y + side), packed(at_strength(b.pal[kButtonHover], 0.5f)), 3);
  paint_command_icon(b.list, x + 2, y + 2, x + side - 2, y + side - 2, icon, toolkit_disabled());
  icon_tab_button(b.app.control, clicked, tip, std::nullopt, false);
  tooltip(tr(tip));
  return clicked;
}

bool small_icon_button(Bar& b, std::string_view key, float x, std::uint16_t icon, std::string_view tip) {
  return bar_icon_button(b, key, x, b.top + 5, 16, icon, tip);
}

// The New layout button among the layout tabs: the layout it makes becomes current.
void new_layout_tab_button(Bar& b, float& x, BarRequests& req) {
  std::optional<std::string> made;
  new_layout_button(b.app, x, b.top, made);
  if (made) req.switch_to = std::move(made);
}

// The tool-sets interface's two buttons at the left end.
void toolset_buttons(Bar& b, BarRequests& req, std::span<const std::string> names, std::optional<std::size_t> current) {
  // The buttons cover 8 to 26 and 30 to 48 points from the left edge. status_bar_body starts the
  // tabs at 60 in this interface, so wider buttons here need a later start there.
  ImGui::PushID("sb");
  if (bar_icon_button(b, "New layout", b.left + 8, b.top + 4, 18, 112, "New layout")) req.new_layout = true;
  const bool list = bar_icon_button(b, "Layout list", b.left + 30, b.top + 4, 18, 116, "Layout list");
  // Called on each frame and not only after a click, since an ImGui popup stays up only while it
  // is submitted again every frame.
  show_toggle_popup(list, [&] { layout_list_popup(names, current, req.switch_to); });
  ImGui::PopID();
}

// The MODEL/PAPER switch of a paper layout, ending at `x_end`.
void model_paper_switch(Bar& b, BarRequests& req, float x_end, bool in_viewport) {
  const float x0 = x_end - 54;
  const std::string_view label = in_viewport ? "MODEL" : "PAPER";
  const bool clicked = hit_area("mspace_toggle", 0, x0, b.cy - 9, x_end, b.cy + 9);
  const bool hovered = ImGui::IsItemHovered();
  b.list->AddRectFilled(ImVec2(x0, b.cy - 9), ImVec2(x_end, b.cy + 9),
                        packed(hovered ? b.pal[kButtonHover] : at_strength(b.pal[kBarAccent], 0.25f)), 3);
  const std::string_view shown = tr(label);
  draw_bar_text(b.list, (x0 + x_end - bar_text_width(shown, 11.5f)) / 2, b.cy, 11.5f, b.pal[kStrongText], shown);
  icon_tab_button(b.app.control, clicked, label, std::nullopt, false);
  tooltip(tr("Switch between model space in a viewport and paper space"));
  // The label names the space that is active now, while the click asks for the other one: MODEL
  // requests "pspace".
  if (clicked) req.model_paper = in_viewport ? "pspace" : "mspace";
}

// A drop-down face ending at `right`: the current value and the list's arrow; its left edge.
float picker_face(Bar& b, std::string_view key, float right, std::string_view value, std::string_view tip,
                  const std::function<void()>& list) {
  // The 24 points are 4 before the text, 5 after it and 15 from the arrow to the right edge. A
  // text of 20 would give 44 and is raised to 50; as the right edge is fixed, the face grows to
  // the left.
  const float w = std::max(50.0f, bar_text_width(value, kBarText) + 24);
  const float x = right - w;
  const bool clicked = hit_area(key, 0, x, b.cy - 10, right, b.cy + 10);
  if (ImGui::IsItemHovered())
    b.list->AddRectFilled(ImVec2(x, b.cy - 10), ImVec2(right, b.cy + 10), packed(at_strength(b.pal[kButtonHover], 0.5f)),
                          3);
  draw_bar_text(b.list, x + 4, b.cy, kBarText, b.pal[kStrongText], value);
  paint_command_icon(b.list, right - 15, b.cy - 5.5f, right - 4, b.cy + 5.5f, 108, toolkit_disabled());
  icon_tab_button(b.app.control, clicked, tip, std::nullopt, false);
  tooltip(tr(tip));
  show_toggle_popup(clicked, list);
  return x;
}

// Model space's annotation scale picker, right-aligned to `right`; its left edge, or
// `right` outside model space.
float annotation_scale_control(Bar& b, BarRequests& req, const engine::DocumentSlot* slot, float right) {
  // An empty current_layout stands for model space, so a paper layout leaves here and the caller's
  // limit stays where it was.
  if (!slot || slot->current_layout) return right;
  const doc::Drawing& d = *slot->drawing;
  std::vector<std::string> names;
  // A drawing without scales of its own offers the default list.
  for (const doc::AnnoScale& s : d.scales.empty() ? doc::default_anno_scales() : d.scales) names.push_back(s.name);
  const std::string current = doc::current_anno_scale(d).name;
  // The list refers to locals of this function, so picker_face has to run it before it returns and
  // must not store it.
  return picker_face(b, "anno_scale", right, current, "Annotation scale",
                     [&] { annotation_scale_choice_list(b.app, names, current, req.annotation_scale, req.edit_scale_list); });
}

// The lock and scale of the status viewport, right-aligned to `right`; their left edge,
// or `right` while there is none.
float viewport_status_controls(Bar& b, BarRequests& req, const engine::DocumentSlot* slot, float right) {
  const std::optional<ViewportInUse> vp = status_viewport(b.app);
  if (!slot || !vp) return right;
  const bool metric = doc::header_int_or(slot->drawing->header, "MEASUREMENT", 0) == 1;
  // Paper units per model unit: a viewport 100 high on paper that shows 200 units has scale 0.5. A
  // view height of zero or less gives 0 and avoids the division.
  const double scale = vp->view_height > 0 ? vp->paper_height / vp->view_height : 0;
  std::optional<double> chosen;
  const float x = picker_face(b, "vp_scale", right, viewport_scale_label(scale, metric), "Viewport scale", [&] {
    scroll_list_360([&] { viewport_scale_choice_list(b.app, metric, scale, chosen); });
  });
  if (chosen) req.viewport_scale = *chosen;
  // The lock is 20 points wide and ends 4 points before the picker.
  const float lx = x - 24;
  const bool clicked = hit_area("vp_lock", 0, lx, b.cy - 10, lx + 20, b.cy + 10);
  // The locked fill takes precedence, so a locked viewport's button looks the same with the cursor
  // over it.
  if (vp->locked)
    b.list->AddRectFilled(ImVec2(lx, b.cy - 10), ImVec2(lx + 20, b.cy + 10),
                          packed(at_strength(b.pal[kBarAccent], 0.35f)), 3);
  else if (ImGui::IsItemHovered())
    b.list->AddRectFilled(ImVec2(lx, b.cy - 10), ImVec2(lx + 20, b.cy + 10),
                          packed(at_strength(b.pal[kButtonHover], 0.5f)), 3);
  paint_command_icon(b.list, lx + 2.5f, b.cy - 7.5f, lx + 17.5f, b.cy + 7.5f, vp->locked ? 90 : 91, toolkit_disabled());
  icon_tab_button(b.app.control, clicked, "Viewport locked", vp->locked, false);
  tooltip(tr("Viewport locked"));
  // Only the wish is noted, without a handle or a wanted state; carry_out looks the viewport up
  // for itself.
  if (clicked) req.lock_viewport = true;
  return lx;
}

// The layout tabs from `x`; returns x after them and their buttons.
float layout_tabs(Bar& b, BarRequests& req, float x, float limit, std::span<const std::string> names,
                  std::optional<std::size_t> current) {
  // "Model" is shown translated; layouts as they are named.
  auto shown_name = [&](std::size_t i) { return i == 0 ? std::string_view(tr("Model")) : std::string_view(names[i]); };
  std::vector<ElidedText> labels;
  for (std::size_t i = 0; i < names.size(); ++i) labels.push_back(elide_single_line(shown_name(i), kBarText, kTabLabelMax));
  std::vector<float> widths;
  // The label has 13 points of padding on either side and a gap of 2, so 40 points of text take up
  // 68. Entry 0 is left out, which makes widths[0] the width of names[1].
  for (std::size_t i = 1; i < labels.size(); ++i) widths.push_back(labels[i].width + 26 + 2);
  const TabFit fit = fit_layout_tabs(x, labels[0].width + 26 + 2, widths, limit, b.left, current, b.toolsets);

  auto draw_tab = [&](std::size_t i) {
    ElidedText label = labels[i];
    const float full = x + label.width + 26;
    const float end = std::min(full, fit.clip_edge);
    // Only a tab that crosses the clip edge is shortened again. With x 300, a label of 60 and the
    // edge at 350, the full end is 386, the tab stops at 350 and the text gets 350 - 300 - 26 = 24
    // points.
    if (full > fit.clip_edge) label = elide_single_line(shown_name(i), kBarText, fit.clip_edge - x - 26);
    const bool clicked = hit_area("lt", static_cast<int>(i), x, b.top + 1, std::max(end, x + 1), b.bottom - 1);
    // An empty `current` equals no index, so then no tab is marked.
    const bool selected = current == i;
    if (selected)
      b.list->AddRectFilled(ImVec2(x, b.top + 1), ImVec2(end, b.bottom - 1), packed(b.pal[kCurrentTab]), 2);
    else if (ImGui::IsItemHovered())
      b.list->AddRectFilled(ImVec2(x, b.top + 1), ImVec2(end, b.bottom - 1),
                            packed(at_strength(b.pal[kTabHover], 0.5f)), 2);
    // The right side never goes left of x, so a tab that starts past the clip edge gets an empty
    // clip rectangle and not an inverted one.
    b.list->PushClipRect(ImVec2(x, b.top), ImVec2(std::max(end, x), b.bottom), true);
    draw_bar_text(b.list, x + 13, b.cy, kBarText, b.pal[selected ? kStrongText : kTabText], label.text);
    b.list->PopClipRect();
    icon_tab_button(b.app.control, clicked, names[i], selected, true);
    if (label.cut) tooltip(shown_name(i));
    // The request carries the stored name and not the translated label, because layout.set looks
    // for the former.
    if (clicked) req.switch_to = names[i];
    // The menus of all tabs have the same name; the pushed index keeps them apart.
    ImGui::PushID(static_cast<int>(i));
    if (auto picked = show_shortcut_menu(b.app, "##layout_tab_menu", [&] { return layout_tab_menu(b.app, names[i]); }))
      req.menu_action = std::move(picked);
    ImGui::PopID();
    // Moves on by the uncut label's width, the same figure that fit_layout_tabs was given, even if
    // the tab was shortened.
    x += labels[i].width + 26 + 2;
  };

  draw_tab(0);
  // With tool sets the New layout button follows "Model", otherwise it comes after the last tab.
  // fit_layout_tabs counts on this: it adds the slot to the clip edge's lower bound in the first
  // case and keeps it free at the end in the second.
  if (b.toolsets) {
    new_layout_tab_button(b, x, req);
  } else {
    b.list->AddLine(ImVec2(x - 1, b.top + 6), ImVec2(x - 1, b.bottom - 6), packed(b.pal[kSeparator]), 1);
  }
  for (std::size_t k = 0; k < fit.count; ++k) {
    // fit.first counts layouts from 0 and `names` has "Model" in front, hence the + 1.
    draw_tab(fit.first + k + 1);
    if (!b.toolsets) b.list->AddLine(ImVec2(x - 1, b.top + 6), ImVec2(x - 1, b.bottom - 6), packed(b.pal[kSeparator]), 1);
  }
  if (fit.overflow) {
    const bool clicked = small_icon_button(b, "layout_more", x + 2, 108, "Layout list");
    show_toggle_popup(clicked, [&] { layout_list_popup(names, current, req.switch_to); });
    // Has to match kButtonSlot in layout_tabs.cpp, the room set aside there for this button.
    x += 22;
  }
  if (!b.toolsets) new_layout_tab_button(b, x, req);
  return x;
}

// The cursor's coordinates in the drawing's length units (decimal, four places with no
// drawing), none while it is not known.
std::optional<std::string> coordinates_text(AppState& app) {
  // The canvas's own cursor point comes first; the command line's is used only when the canvas has
  // none.
  std::optional<std::pair<double, double>> at;
  if (app.canvas && app.canvas->cursor_point)
    at = std::pair{app.canvas->cursor_point->x, app.canvas->cursor_point->y};
  else if (app.command_line)
    at = app.command_line->cursor_world;
  if (!at) return std::nullopt;
  std::int64_t lunits = 2, luprec = 4;
  if (const engine::DocumentSlot* slot = app.session.current_document()) {
    // A variable that is absent or not a whole number leaves the default in place, so one of the
    // two can come from the drawing and the other from here.
    auto read = [&](std::string_view name, std::int64_t& out) {
      if (const doc::HeaderValue* v = doc::header_var(slot->drawing->header, name))
        if (auto n = doc::header_value_as_int(*v)) out = *n;
    };
    read("LUNITS", lunits);
    read("LUPREC", luprec);
  }
  // The third coordinate is a constant zero, as the cursor is known in two dimensions only.
  return engine::format_distance(at->first, lunits, luprec) + ", " + engine::format_distance(at->second, lunits, luprec) +
         ", " + engine::format_distance(0, lunits, luprec);
}

void readout(Bar& b, float x, float limit, double now) {
  const std::string* notice = shown_status_message(b.app, now);
  // A message takes the place of the coordinates, which are then not worked out at all.
  const std::optional<std::string> coordinates = notice ? std::nullopt : coordinates_text(b.app);
  const std::string* text = notice ? notice : coordinates ? &*coordinates : nullptr;
  // With 4 points or less between the tabs and the limit nothing is drawn, and no hit area is left
  // behind.
  if (!text || !(limit - x > 4)) return;
  const ElidedText shown = elide_single_line(*text, kBarText, limit - x);
  // The click is ignored; the area is there to give the observer and the tooltip an item to refer
  // to.
  hit_area("status_readout", 0, x, b.top + 1, limit, b.bottom - 1);
  // A message starts at the left, next to the tabs, while coordinates end at the limit.
  if (notice)
    draw_bar_text(b.list, x, b.cy, kBarText, b.pal[kNoticeText], shown.text);
  else
    draw_bar_text(b.list, limit - shown.width, b.cy, kBarText, b.pal[kStrongText], shown.text);
  // The observer and the tooltip get the whole text, even where the bar shows it shortened.
  observe_last_item(b.app.control, *text, notice ? "status" : "text");
  tooltip(*text);
}

// The items of a toggle's context menu; the picked one goes into `choice`.
void show_toggle_menu(AppState& app, const ToggleMenu& sections, std::optional<ToggleMenuAction>& choice) {
  for (std::size_t s = 0; s < sections.size(); ++s) {
    if (s > 0) ImGui::Separator();
    for (const ToggleMenuItem& item : sections[s]) {
      const char* label = tr(item.label.c_str());
      const bool on = item.check == MenuCheck::On;
      // An item without a check mark is drawn as a plain entry whatever its action's kind; a pick
      // still hands on its own action.
      switch (item.check == MenuCheck::None ? ToggleMenuAction::Kind::Settings : item.action.kind) {
        case ToggleMenuAction::Kind::SnapMode: {
          // The menu stays open so that several modes can be switched in a row.
          bool ticked = on;
          // `ticked` is a throwaway copy. Ticking and unticking both request the same action, and
          // the new state shows once carry_out has run it and the menu is built again.
          if (gui::Checkbox(label, &ticked)) choice = item.action;
          observe_last_item(app.control, tr_string(item.label), "checkbox", true, on);
          break;
        }
        case ToggleMenuAction::Kind::PolarAngle:
          if (gui::RadioButton(label, on)) {
            choice = item.action;
            // Only one angle can be chosen, so the menu closes with the pick, unlike the snap
            // modes above.
            ImGui::CloseCurrentPopup();
          }
          observe_last_item(app.control, tr_string(item.label), "radio", true, on);
          break;
        case ToggleMenuAction::Kind::Settings:
          if (gui::Selectable(label)) choice = item.action;
          observe_last_item(app.control, tr_string(item.label), "menuitem");
          break;
      }
    }
  }
}

// The overflow list of a narrow bar: a checkbox per toggle.
void more_status_buttons_menu(AppState& app, std::span<const StatusToggle> overflow, std::optional<std::string>& clicked) {
  for (const StatusToggle& t : overflow) {
    // The checkbox may flip this copy, while the observer below is still told the state from
    // before the click.
    bool on = t.on;
    if (gui::Checkbox(tr(std::string(t.tooltip).c_str()), &on)) {
      clicked = std::string(t.id);
      ImGui::CloseCurrentPopup();
    }
    observe_last_item(app.control, tr_string(t.tooltip), "checkbox", true, t.on);
  }
}

void toggle_row(Bar& b, BarRequests& req, const ToggleSplit& split, float x0) {
  const Rgba accent = b.pal[kBarAccent];
  const bool disabled = toolkit_disabled();
  float x = x0;
  for (const StatusToggle& t : split.shown) {
    ImGui::PushID("tg");
    // The tooltip serves as the id, so two toggles with equal tooltips would clash.
    const bool clicked = hit_area(t.tooltip, 0, x, b.cy - 10, x + 20, b.cy + 10);
    ImGui::PopID();
    const bool hovered = ImGui::IsItemHovered();
    if (t.on) {
      b.list->AddRectFilled(ImVec2(x, b.cy - 10), ImVec2(x + 20, b.cy + 10), packed(at_strength(accent, 0.35f)), 3);
      b.list->AddLine(ImVec2(x + 4, b.cy + 9), ImVec2(x + 16, b.cy + 9), packed(accent), 1.5f);
    } else if (hovered) {
      b.list->AddRectFilled(ImVec2(x, b.cy - 10), ImVec2(x + 20, b.cy + 10),
                            packed(at_strength(b.pal[kButtonHover], 0.5f)), 3);
    }
    paint_command_icon(b.list, x + 2.5f, b.cy - 7.5f, x + 17.5f, b.cy + 7.5f, t.icon, disabled);
    icon_tab_button(b.app.control, clicked, t.tooltip, t.on, false);
    tooltip(tr(t.tooltip));
    // This button opens a choice of workspaces and never fills req.toggle, so from the row it is
    // not run as a toggle.
    if (t.id == "ui.workspace") {
      const WorkspaceKind current = b.app.flags.ribbon_workspace ? WorkspaceKind::Ribbon : WorkspaceKind::Toolsets;
      show_toggle_popup(clicked, [&] { show_workspace_choice(current, req.workspace); });
    } else if (clicked) {
      req.toggle = std::string(t.id);
    }
    if (t.id == "polar" || t.id == "osnap" || t.id == "otrack") {
      ImGui::PushID(t.id.data(), t.id.data() + t.id.size());
      // Opens on a right click on the last item, which is still the toggle's hit area because
      // tooltip restores it.
      if (ImGui::BeginPopupContextItem("##toggle_menu")) {
        // Built from the settings on each frame, so an open menu shows the result of the previous
        // pick.
        show_toggle_menu(b.app, toggle_menu_items(b.app.session.settings, t.id), req.menu_choice);
        ImGui::EndPopup();
      }
      ImGui::PopID();
    }
    // A 20-point button and a gap of 4. status_bar_body multiplies by the same 24 to find x0, so
    // the two must change together.
    x += 24;
  }
  if (split.overflow.empty()) return;
  const bool clicked = hit_area("tg_more", 0, x, b.cy - 10, x + 20, b.cy + 10);
  if (ImGui::IsItemHovered())
    b.list->AddRectFilled(ImVec2(x, b.cy - 10), ImVec2(x + 20, b.cy + 10), packed(at_strength(b.pal[kButtonHover], 0.5f)),
                          3);
  // Three dots, 5, 10 and 15 points into the 20-point button.
  for (float dx : {-5.0f, 0.0f, 5.0f}) b.list->AddCircleFilled(ImVec2(x + 10 + dx, b.cy), 1.5f, packed(b.pal[kStrongText]));
  icon_tab_button(b.app.control, clicked, "More status bar buttons", std::nullopt, false);
  tooltip(tr("More status bar buttons"));
  show_toggle_popup(clicked, [&] { more_status_buttons_menu(b.app, split.overflow, req.toggle); });
}

// Runs the noted requests in a fixed order and drops the commands' results. An absent request
// costs nothing, so this is called on every frame.
void carry_out(AppState& app, BarRequests& req) {
  if (req.new_layout) (void)run_command_from_ui(app, "layout.new", nlohmann::json::object());
  if (req.switch_to) (void)run_command_from_ui(app, "layout.set", nlohmann::json{{"name", *req.switch_to}});
  if (req.annotation_scale)
    (void)run_command_from_ui(app, "setvar", nlohmann::json{{"name", "CANNOSCALE"}, {"value", *req.annotation_scale}});
  if (req.edit_scale_list) start_command_from_ui(app, "scalelistedit");
  // Looked up here and not carried over from the drawing, since a layout switch above may have
  // changed which viewport is meant. If there is none now, a lock or scale request lapses.
  if (const std::optional<ViewportInUse> vp = status_viewport(app)) {
    const std::string handle = doc::handle_hex(vp->handle);
    if (req.lock_viewport) (void)run_command_from_ui(app, "viewport.lock", nlohmann::json{{"handle", handle}});
    if (req.viewport_scale)
      (void)run_command_from_ui(app, "viewport.set", nlohmann::json{{"handle", handle}, {"scale", *req.viewport_scale}});
  }
  if (req.model_paper) {
    (void)run_command_from_ui(app, *req.model_paper, nlohmann::json::object());
    // The slot is fetched after the command has run, and its counter goes up whether or not the
    // command succeeded.
    if (engine::DocumentSlot* slot = app.session.current_document()) ++slot->display_generation;
  }
  if (req.toggle) run_status_toggle(app, *req.toggle);
  if (req.menu_choice) run_toggle_menu_action(app, *req.menu_choice);
  run_menu_actions(app, req.workspace);
  if (req.menu_action) run_menu_action(app, *req.menu_action);
}

void status_bar_body(AppState& app) {
  ImGuiWindow* window = ImGui::GetCurrentWindow();
  // The values follow the order of Bar's fields: left, right, top, bottom, cy, then toolsets. Most
  // are plain floats, so a swapped pair would still compile.
  Bar b{app, theme_palette(), window->DrawList, window->Pos.x, window->Pos.x + window->Size.x, window->Pos.y,
        window->Pos.y + window->Size.y, window->Pos.y + window->Size.y / 2, !app.flags.ribbon_workspace};
  // The bar is disabled during an assistant's turn, except inside a nested command or a control
  // request. The value is taken once so that BeginDisabled and EndDisabled stay paired.
  const bool blocked = app.assistant_turn && !nested_command_flag() && !app.inside_control_request;
  if (blocked) ImGui::BeginDisabled();

  // A message stays for a few seconds; a frame is asked for when it goes, so that the
  // coordinates come back without waiting for input.
  const double now = program_ms();
  // The delay is rounded up: with 1200.4 ms left the frame is due after 1201 ms, as one at 1200
  // would still find the message showing. The callback may be empty and is tested first.
  if (shown_status_message(app, now) && app.window.request_repaint_after)
    app.window.request_repaint_after(std::chrono::milliseconds(
        static_cast<std::int64_t>(std::ceil(app.status_notice.set_at_ms + kNoticeMillis - now))));

  const engine::DocumentSlot* slot = app.session.current_document();
  const std::vector<std::string> names = layout_tab_names(slot ? slot->drawing.get() : nullptr);
  const std::optional<std::size_t> current = current_layout_tab(names, slot);
  const ToggleSplit split =
      plan_status_toggles(status_toggles(app.session.settings, slot ? slot->drawing.get() : nullptr), b.right - b.left);
  // Each button takes 24 points and 8 stay free at the edge, so three buttons start 80 points from
  // the right.
  const float x0 = b.right - 8 - 24 * static_cast<float>(status_row_buttons(split));

  BarRequests req;
  // The right-hand controls go first because the tabs and the readout need the limit they leave.
  // In model space this is the picker's left edge; in a paper layout it is replaced below.
  float limit = annotation_scale_control(b, req, slot, x0 - 8);
  if (slot && slot->current_layout) {
    model_paper_switch(b, req, x0 - 6, slot->active_viewport_handle.has_value());
    // The switch above covers x0 - 60 to x0 - 6, so these controls end 6 points before it. Another
    // 10 points separate them from the readout.
    limit = viewport_status_controls(b, req, slot, x0 - 66) - 10;
  }
  if (b.toolsets) toolset_buttons(b, req, names, current);
  const float after_tabs = layout_tabs(b, req, b.left + (b.toolsets ? 60 : 8), limit, names, current);
  readout(b, after_tabs + 8, limit, now);
  toggle_row(b, req, split, x0);

  if (blocked) ImGui::EndDisabled();
  // Placed after EndDisabled and after the last use of `slot` and `names`, which a command may
  // make out of date.
  carry_out(app, req);
}

}  // namespace

void layout_list_popup(std::span<const std::string> names, std::optional<std::size_t> current,
                       std::optional<std::string>& target) {
  // A drawing with many layouts scrolls its list rather than filling the screen; the
  // popup around the list is 200 points wide, however long a name.
  const ImGuiStyle& style = ImGui::GetStyle();
  // The label is for display only; the pick below returns names[i], so "Model" stays untranslated
  // in the request.
  const auto label = [&](std::size_t i) { return i == 0 ? tr("Model") : names[i].c_str(); };
  // The last row has no spacing under it: three rows of 20 with a spacing of 4 make 56. An empty
  // list would come out negative, hence the max below.
  const float rows = ImGui::GetTextLineHeightWithSpacing() * static_cast<float>(names.size()) - style.ItemSpacing.y;
  const float content = std::max(rows, 0.0f) + 2 * style.WindowPadding.y;
  const float height = std::min(kLayoutListMaxHeight, content);
  // A child window without a border drops its padding unless the flag asks for it, and the height
  // above has counted that padding in.
  ImGui::BeginChild("layout_list", ImVec2(kLayoutListWidth - 2 * style.WindowPadding.x, height), false,
                    ImGuiWindowFlags_AlwaysUseWindowPadding);
  for (std::size_t i = 0; i < names.size(); ++i) {
    ImGui::PushID(static_cast<int>(i));
    if (gui::Selectable(label(i), current == i)) {
      target = names[i];
      // The rows sit in a child window, where an ImGui selectable does not close the surrounding
      // popup by itself.
      ImGui::CloseCurrentPopup();
    }
    ImGui::PopID();
  }
  // EndChild is due whatever BeginChild returned.
  ImGui::EndChild();
}

// `bottom` is the y of the bar's lower edge. The result is the height taken up: 0 while the bar is
// switched off, otherwise the full height, even if Begin reports nothing to draw.
float show_status_bar(AppState& app, float left, float bottom, float width) {
  if (!app.flags.show_status_bar) return 0;
  ImGui::SetNextWindowPos(ImVec2(left, bottom - kStatusBarHeight));
  ImGui::SetNextWindowSize(ImVec2(width, kStatusBarHeight));
  // An edge bar: no frame border or rounding, a separator along the edge facing the drawings.
  ImGui::PushStyleVar(ImGuiStyleVar_WindowPadding, ImVec2(0, 0));
  ImGui::PushStyleVar(ImGuiStyleVar_WindowMinSize, ImVec2(1, 1));
  ImGui::PushStyleVar(ImGuiStyleVar_WindowBorderSize, 0);
  ImGui::PushStyleVar(ImGuiStyleVar_WindowRounding, 0);
  const bool open = gui::Begin("cc_status", nullptr, kBarFlags);
  // Popped right after Begin, which has already read the values, so that popups and tooltips
  // opened from the bar keep their normal padding and borders. The count must equal the pushes
  // above.
  ImGui::PopStyleVar(4);
  if (open) {
    const ImVec2 o = ImGui::GetWindowPos();
    ImGui::GetWindowDrawList()->AddLine(o, ImVec2(o.x + width, o.y), ImGui::GetColorU32(ImGuiCol_Separator));
    observe_current_window(app.control, "Status Bar", "statusbar");
    status_bar_body(app);
  }
  // ImGui wants End for every Begin, also when that returned false.
  ImGui::End();
  return kStatusBarHeight;
}

}  // namespace quodra::ui
