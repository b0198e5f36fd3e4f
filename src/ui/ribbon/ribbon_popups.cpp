/*
 * Draws the contents of the ribbon's popups, each called once a frame between the opener's begin
 * and end of the popup. A pick is appended to the caller's actions and closes the popup; the
 * commands themselves run later. Sizes of scrolling lists are carried from one frame to the next
 * in the popup's storage, and the colour list's picker state lives in a flag owned by the combo.
 * Panels are lent as a width and a draw function, and go through one helper that gives each its
 * own region and id scope.
 */
#include "ui/ribbon/ribbon_popups.h"

#include <imgui.h>
#include <imgui_internal.h>

#include <algorithm>
#include <array>
#include <cfloat>
#include <string>

#include <nlohmann/json.hpp>

#include "doc/drawing.h"
#include "doc/header_vars.h"
#include "ui/look/command_icons.h"
#include "ui/look/observed_widgets.h"
#include "ui/look/paint_helpers.h"
#include "ui/look/tool_buttons.h"
#include "ui/look/translation.h"
#include "ui/menus/popup_lists.h"
#include "ui/observe/observe_ui.h"
#include "ui/ribbon/current_property_rows.h"
#include "ui/shell/app_state.h"
#include "ui/shell/ui_commands.h"

namespace quodra::ui {
namespace {

// Indexed by the numeric value of RibbonListKind, so the rows must stay in the order of that enum
// and grow with it.
constexpr std::array<std::optional<RibbonFooterEntry>, 8> kRibbonFooters = {{
    RibbonFooterEntry{"Layer Properties Manager", "ui.dialog.layers"},
    std::nullopt,  // colours: the picker
    RibbonFooterEntry{"Linetype...", "linetype"},
    std::nullopt,  // lineweights: no footer
    RibbonFooterEntry{"Text Style...", "style"},
    RibbonFooterEntry{"Dimension Style...", "dimstyle"},
    RibbonFooterEntry{"Multileader Style...", "mleaderstyle"},
    RibbonFooterEntry{"Table Style...", "tablestyle"},
}};

// The height limit doubles as the assumed content height before a list has been measured.
constexpr float kRibbonListMaxHeight = 360, kRibbonListMinSide = 64;
constexpr float kSplitRowHeight = 24, kSplitIconSide = 18, kSplitIconCentre = 13, kSplitCaptionLeft = 28;
constexpr float kSplitMeasureSize = 11.5f, kSplitCaptionSize = 12.5f, kSplitMinWidth = 140, kSplitPadding = 40;
constexpr float kPanelPopupHeight = 90;
// Palette index of the ink for a disabled row's caption.
constexpr std::size_t kFaintText = 22;

// The list of choices in a region that scrolls past 360 points. Its size is the one the
// list took in the previous frame (kept in the popup's storage), so the region fits it.
void ribbon_list_region(const std::function<void()>& list) {
  // The popup's storage, not the region's: the child has storage of its own.
  ImGuiStorage* kept = ImGui::GetStateStorage();
  // The ids depend on the current window and id stack, so they are taken before the child begins
  // and reused after it has ended.
  const ImGuiID width_key = ImGui::GetID("ribbon_list_width"), height_key = ImGui::GetID("ribbon_list_height");
  const float content_w = kept->GetFloat(width_key, kRibbonListMinSide);
  // An unmeasured list counts as exactly 360 high, which is not above the limit, so the first
  // frame reserves no scroll bar.
  const float content_h = kept->GetFloat(height_key, kRibbonListMaxHeight);
  // A region that scrolls keeps room for its scroll bar and at least 64 points across;
  // it is as wide as the popup already is, so the rows reach as far as the footer entry.
  const bool scrolls = content_h > kRibbonListMaxHeight;
  // The bar's width is added to the stored content width here and never stored itself; otherwise a
  // scrolling list would grow by one bar each frame.
  const float own_w = scrolls ? std::max(content_w + ImGui::GetStyle().ScrollbarSize, kRibbonListMinSide) : content_w;
  const float w = std::max(own_w, ImGui::GetContentRegionAvail().x);
  const float h = std::min(content_h, kRibbonListMaxHeight);
  if (ImGui::BeginChild("ribbon_list", {w, h}, false, ImGuiWindowFlags_NoSavedSettings)) {
    if (list) list();
    // Taken before EndChild, which makes the popup the current window again. Both cursor positions
    // are shifted by the scroll offset, so it cancels out and the difference is the full content
    // size, even when rows are out of sight.
    const ImGuiWindow* region = ImGui::GetCurrentWindow();
    const float used_w = region->DC.CursorMaxPos.x - region->DC.CursorStartPos.x;
    const float used_h = region->DC.CursorMaxPos.y - region->DC.CursorStartPos.y;
    ImGui::EndChild();
    // The toolkit reads a child size of 0 as "the remaining space", so an empty list is stored as
    // 1 by 1.
    kept->SetFloat(width_key, std::max(used_w, 1.0f));
    kept->SetFloat(height_key, std::max(used_h, 1.0f));
    return;
  }
  // EndChild is due even when BeginChild returns false. The list was not drawn then, so the sizes
  // of the last measured frame stay.
  ImGui::EndChild();
}

// Has two states, told apart by the combo's flag: the button, or the picker in its place. Both
// `more_colours` and `actions` are used unchecked here, so the caller must have tested them.
void ribbon_colour_footer(AppState& app, const RibbonListLoan& loan) {
  if (!*loan.more_colours) {
    const bool enabled = static_cast<bool>(loan.picker);
    ImGui::BeginDisabled(!enabled);
    const bool clicked = gui::Button(tr("More Colors..."));
    ImGui::EndDisabled();
    observe_last_item(app.control, tr_string("More Colors..."), "button", enabled);
    // The picker first appears in the next frame, since this one returns after the button.
    if (clicked && enabled) *loan.more_colours = true;
    return;
  }
  if (!loan.picker) return;
  // With no document or no drawing in its slot, the picker starts on ByLayer.
  const engine::DocumentSlot* slot = app.session.current_document();
  const doc::Color initial =
      slot && slot->drawing ? ribbon_current_colour(slot->drawing->header) : doc::Color::by_layer();
  // The drop-down lays out without padding, so its border would clip the picker's outer
  // columns of pixels, and with them the edge of a swatch's frame: the picker keeps one
  // border width clear of it on both sides.
  const float border = ImGui::GetStyle().PopupBorderSize;
  ImGui::Indent(border);
  // The group turns the picker into one item, so the SameLine below puts the spacer to the right
  // of the whole picker and not of its last widget.
  ImGui::BeginGroup();
  // The id is hashed from the combo's id alone, so it does not depend on the popup's own id stack.
  const std::optional<doc::Color> chosen = loan.picker(ImHashStr("palette", 0, loan.combo_id), initial);
  ImGui::EndGroup();
  ImGui::SameLine(0, 0);
  ImGui::Dummy(ImVec2(border, 0));
  ImGui::Unindent(border);
  if (!chosen) return;
  // The flag is cleared along with the queued choice, so the list opens on the button again next
  // time.
  loan.actions->push_back(RunWithArguments{"color", nlohmann::json{{"color", colour_argument_value(*chosen)}}});
  *loan.more_colours = false;
  ImGui::CloseCurrentPopup();
}

// Draws a lent panel in a region of its width and the popup height on the panel colour.
void ribbon_panel_region(const RibbonPanelLoan& panel, ImGuiID id, Rgba background, MenuActions& actions) {
  // Colour and padding are read when the child begins, so they are pushed before it and popped
  // after EndChild.
  ImGui::PushStyleColor(ImGuiCol_ChildBg, packed(background));
  ImGui::PushStyleVar(ImGuiStyleVar_WindowPadding, {0, 0});
  // A width of 0 would make the region take the remaining space.
  const float w = std::max(panel.width, 1.0f);
  // BeginChild comes first in the condition, so it runs even for a loan without a draw function
  // and the EndChild below always has its match.
  if (ImGui::BeginChild(
          id, {w, kPanelPopupHeight}, false,
          ImGuiWindowFlags_NoScrollbar | ImGuiWindowFlags_NoScrollWithMouse | ImGuiWindowFlags_NoSavedSettings) &&
      panel.draw) {
    // Replaces the id scope instead of adding to it: the panel's widgets get ids that depend on
    // `id`, not on the window they are drawn in.
    ImGui::PushOverrideID(id);
    panel.draw(actions);
    ImGui::PopID();
  }
  ImGui::EndChild();
  ImGui::PopStyleVar();
  ImGui::PopStyleColor();
}

}  // namespace

// A value past the end of the table yields none, the same as a kind without a footer.
std::optional<RibbonFooterEntry> ribbon_footer_entry(RibbonListKind kind) {
  const auto k = static_cast<std::size_t>(kind);
  return k < kRibbonFooters.size() ? kRibbonFooters[k] : std::nullopt;
}

doc::Color ribbon_current_colour(const doc::HeaderMap& header) {
  // CECOLOR_RGB wins over CECOLOR when usable. The casts keep the low 24 bits: 0xFF102030 passes
  // the range test and gives 16, 32, 48.
  if (const doc::HeaderValue* rgb = doc::header_var(header, "CECOLOR_RGB"))
    if (const std::optional<std::int64_t> v = doc::header_value_as_int(*rgb); v && *v >= 0 && *v <= 0xFFFFFFFFLL)
      return doc::Color::rgb(static_cast<std::uint8_t>(*v >> 16), static_cast<std::uint8_t>(*v >> 8),
                             static_cast<std::uint8_t>(*v));
  const doc::HeaderValue* index = doc::header_var(header, "CECOLOR");
  // A missing variable and one that does not read as an integer both end up empty, and so ByLayer.
  const std::optional<std::int64_t> v = index ? doc::header_value_as_int(*index) : std::nullopt;
  // The two range checks leave 1 to 255, so the cast to eight bits below loses nothing.
  if (!v || *v >= 256) return doc::Color::by_layer();
  if (*v < 1) return doc::Color::by_block();
  return doc::Color::index(static_cast<std::uint8_t>(*v));
}

// The list is drawn first so that the footer stays below the scroll region and in view however
// long the list is. Lineweights return before the separator.
void ribbon_list_footer(AppState& app, const RibbonListLoan& loan) {
  ribbon_list_region(loan.list);
  if (loan.kind == RibbonListKind::Lineweights) return;
  ImGui::Separator();
  if (loan.kind == RibbonListKind::Colours) {
    // This test is what lets ribbon_colour_footer use both pointers without checking them.
    if (loan.more_colours && loan.actions) ribbon_colour_footer(app, loan);
    return;
  }
  const std::optional<RibbonFooterEntry> footer = ribbon_footer_entry(loan.kind);
  // The call draws the entry as well as reporting a pick, so it must be reached in every frame.
  if (!footer || !popup_menu_entry(app, footer->label, true)) return;
  if (loan.actions) loan.actions->push_back(RunId{std::string(footer->command)});
  ImGui::CloseCurrentPopup();
}

// Measures the translated captions, the text the rows show. Captions up to 100 points wide leave
// the list at 140; one of 130 gives 170. An empty list also gives 140.
float ribbon_split_list_width(std::span<const RibbonToolEntry> entries) {
  float widest = 0;
  for (const RibbonToolEntry& e : entries) {
    const std::string_view caption = tr(e.caption);
    widest = std::max(
        widest, ImGui::GetFont()
                    ->CalcTextSizeA(kSplitMeasureSize, FLT_MAX, 0, caption.data(), caption.data() + caption.size())
                    .x);
  }
  return std::max(kSplitPadding + widest, kSplitMinWidth);
}

void ribbon_split_list(AppState& app, std::span<const RibbonToolEntry> entries, MenuActions& actions) {
  const float width = ribbon_split_list_width(entries);
  const Palette palette = theme_palette();
  const IconButtonStyle look = tool_button_style(palette);
  ImDrawList* draw = ImGui::GetWindowDrawList();
  // Without vertical spacing the 24-point rows touch, so there is no dead strip between them.
  ImGui::PushStyleVar(ImGuiStyleVar_ItemSpacing, {ImGui::GetStyle().ItemSpacing.x, 0});
  for (const RibbonToolEntry& entry : entries) {
    const bool enabled = ui_command_enabled(app, entry.id);
    const ToggleState state = toggle_state(app, entry.id);
    const bool checked = state == ToggleState::On;
    // Every row's button is called "row", so the command id tells them apart and must be unique in
    // the list. Both ends are passed because a string_view need not end in a null character.
    ImGui::PushID(entry.id.data(), entry.id.data() + entry.id.size());
    ImGui::BeginDisabled(!enabled);
    const bool clicked = ImGui::InvisibleButton("row", {width, kSplitRowHeight});
    const bool hovered = enabled && ImGui::IsItemHovered();
    ImGui::EndDisabled();
    const ImVec2 min = ImGui::GetItemRectMin(), max = ImGui::GetItemRectMax();
    // The hover fill goes over the checked fill, so a checked row still answers the pointer.
    if (checked) draw->AddRectFilled(min, max, packed(look.selected.fill), look.corner_radius);
    if (hovered) draw->AddRectFilled(min, max, packed(look.hovered.fill), look.corner_radius);
    // The icon spans 4 to 22 points from the row's left edge, with 3 points free above and below;
    // the caption begins at 28.
    const float cy = (min.y + max.y) * 0.5f, icon_x = min.x + kSplitIconCentre, half = kSplitIconSide / 2;
    paint_command_icon(draw, icon_x - half, cy - half, icon_x + half, cy + half, entry.icon, !enabled);
    const std::string_view caption = tr(entry.caption);
    const Rgba ink = enabled ? palette[palette_index::kText] : palette[kFaintText];
    draw->AddText(ImGui::GetFont(), kSplitCaptionSize, {min.x + kSplitCaptionLeft, cy - kSplitCaptionSize / 2},
                  packed(ink), caption.data(), caption.data() + caption.size());
    // A command that is no toggle reports no checked state at all, which differs from a toggle
    // that is off.
    icon_tab_button(app.control, clicked, entry.caption,
                    state == ToggleState::NotToggle ? std::nullopt : std::optional(checked), false);
    ImGui::PopID();
    if (clicked && enabled) {
      // Uses the state read at the top of the row, the one the user saw. Closing does not leave
      // the loop, so the remaining rows are still drawn in this frame.
      actions.push_back(toggle_command_action(entry.id, state));
      ImGui::CloseCurrentPopup();
    }
  }
  ImGui::PopStyleVar();
}

void ribbon_collapsed_panel_popup(const RibbonPanelLoan& panel, std::uint32_t parent_id, Rgba background,
                                  MenuActions& actions) {
  // The caller's list may already hold actions, so a pick shows as growth and not as a list that
  // is not empty.
  const std::size_t before = actions.size();
  ribbon_panel_region(panel, ImHashStr("popup", 0, parent_id), background, actions);
  if (actions.size() > before) ImGui::CloseCurrentPopup();
}

void ribbon_overflow_popup(std::span<const RibbonPanelLoan> panels, Rgba background, MenuActions& actions) {
  const std::size_t before = actions.size();
  for (std::size_t i = 0; i < panels.size(); ++i) {
    if (i > 0) ImGui::SameLine();
    // The regions share one name, so the panel's index keeps their ids apart.
    ImGui::PushID(static_cast<int>(i));
    ribbon_panel_region(panels[i], ImGui::GetID("ribbon_overflow_panel"), background, actions);
    ImGui::PopID();
  }
  // Tested after the loop, so that each panel is drawn in the frame of the pick.
  if (actions.size() > before) ImGui::CloseCurrentPopup();
}

// Nothing here closes the popup; that is left to `content`, which may be empty.
void ribbon_more_popup(std::uint32_t parent_id, const std::function<void()>& content) {
  ImGui::PushOverrideID(ImHashStr("more", 0, parent_id));
  if (content) content();
  ImGui::PopID();
}

}  // namespace quodra::ui
