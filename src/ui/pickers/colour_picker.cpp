/*
 * Draws a colour picker in immediate mode, and a compact control that opens it in a pop-up. The
 * control hands its id and current colour on to the picker body, which draws the mode tabs and
 * then either the palette swatches or the true-colour editor. A pick travels back up as the return
 * value; the current colour is taken by const reference, so the caller has to store the pick
 * itself. Between frames the mode and the packed triple live in the toolkit's storage, under keys
 * that depend on the id pushed first.
 */
#include "ui/pickers/colour_picker.h"

#include <imgui.h>

#include <cmath>
#include <string>

#include <fmt/format.h>

#include "doc/color_names.h"
#include "ui/bars/bar_popups.h"
#include "ui/look/observed_widgets.h"
#include "ui/look/paint_helpers.h"
#include "ui/look/translation.h"
#include "ui/observe/observe_ui.h"

namespace quodra::ui {

namespace {

constexpr Rgba kWhite{255, 255, 255, 255};
constexpr Rgba kSwatchOutline{25, 25, 25, 255};
constexpr float kComboHeight = 20;

Rgba opaque(doc::Rgb c) { return {c.r, c.g, c.b, 255}; }

doc::Rgb display_rgb(const doc::Color& c) {
  const doc::Color white = doc::Color::index(7);
  return doc::color_to_rgb(c, white, white);
}

// Rounds to the nearest byte: 0.5 gives floor(127.5 + 0.5) = 128. The clamp comes before the cast,
// because converting a float outside the byte's range is undefined.
std::uint8_t byte_of(float f) {
  const float x = std::floor(f * 255.0f + 0.5f);
  return static_cast<std::uint8_t>(x < 0 ? 0 : x > 255 ? 255 : x);
}

// The toolkit's hue, saturation and value chooser on the triple; the triple changes only
// when the user moves it, so bytes do not drift through the conversion.
void hsv_chooser(doc::Rgb& rgb) {
  float f[3] = {rgb.r / 255.0f, rgb.g / 255.0f, rgb.b / 255.0f};
  ImGui::SetNextItemWidth(200);
  if (ImGui::ColorPicker3("##hsv", f,
                          ImGuiColorEditFlags_NoAlpha | ImGuiColorEditFlags_NoSidePreview |
                              ImGuiColorEditFlags_NoInputs | ImGuiColorEditFlags_NoLabel |
                              ImGuiColorEditFlags_PickerHueBar))
    rgb = {byte_of(f[0]), byte_of(f[1]), byte_of(f[2])};
}

}  // namespace

// The bytes widen to int before the shifts, so {10, 20, 30} becomes 0x0A141E. The result lies
// between 0 and 0xFFFFFF and so cannot collide with kNoPackedRgb.
int pack_rgb(doc::Rgb c) { return (c.r << 16) | (c.g << 8) | c.b; }
// Undoes pack_rgb. Test for kNoPackedRgb first: -1 has all bits set and would come out as white.
doc::Rgb unpack_rgb(int v) {
  return {static_cast<std::uint8_t>((v >> 16) & 0xff), static_cast<std::uint8_t>((v >> 8) & 0xff),
          static_cast<std::uint8_t>(v & 0xff)};
}

float index_swatch_frame_width(const doc::Color& current, std::uint8_t index, bool hovered) {
  // Only the index alternative of the variant can match, so a true colour that looks like the
  // swatch gets no selection frame. Selection is tested before hover, which keeps the current
  // swatch at 2 under the pointer.
  if (const auto* i = std::get_if<doc::Color::Index>(&current.v); i && i->value == index) return 2;
  return hovered ? 1 : 0;
}

void index_color_swatch(const doc::Color& current, std::uint8_t index, float size, ColorResult& result) {
  // The swatches share the button name "swatch"; the pushed index tells them apart, so one index
  // must not be drawn twice under the same id.
  ImGui::PushID(index);
  const ImVec2 a = ImGui::GetCursorScreenPos();
  const bool clicked = ImGui::InvisibleButton("swatch", ImVec2(size, size));
  observe_item_here(doc::color_display_name(doc::Color::index(index)), "swatch");
  const bool hovered = ImGui::IsItemHovered();
  const ImVec2 b(a.x + size, a.y + size);
  ImDrawList* dl = ImGui::GetWindowDrawList();
  // Half a point is left free on each side, so touching cells show a 1-point gap: an 11-point cell
  // has a 10-point fill.
  dl->AddRectFilled(v2(a.x + 0.5f, a.y + 0.5f), v2(b.x - 0.5f, b.y - 0.5f), packed(opaque(doc::ACI_PALETTE[index])));
  // The marker's stroke covers exactly the cell's outer w points. The toolkit already
  // centres a rectangle's stroke half a point inside the corners it is given, so the
  // corners move in only by what is left of half the stroke.
  if (const float w = index_swatch_frame_width(current, index, hovered); w > 0) {
    const float in = (w - 1) / 2;
    dl->AddRect(v2(a.x + in, a.y + in), v2(b.x - in, b.y - in), packed(kWhite), 0, 0, w);
  }
  if (hovered) {
    const std::string tip = tr_fill("Index color: {index}", {{"index", std::to_string(index)}});
    ImGui::SetTooltip("%s", tip.c_str());
  }
  // Written for the current index too, so picking it again still counts as a pick.
  if (clicked) result = doc::Color::index(index);
  ImGui::PopID();
}

void index_grid_row(const doc::Color& current, std::uint8_t offset, ColorResult& result) {
  for (int k = 1; k <= 24; ++k) {
    if (k > 1) ImGui::SameLine(0, 0);
    index_color_swatch(current, static_cast<std::uint8_t>(10 * k + offset), kIndexGridCell, result);
  }
}

void standard_color_row(const doc::Color& current, ColorResult& result) {
  for (std::size_t k = 0; k < kStandardRowIndices.size(); ++k) {
    // 2 points after each cell, and 10 more between the two groups.
    if (k > 0) ImGui::SameLine(0, k == 9 ? 12 : 2);
    index_color_swatch(current, kStandardRowIndices[k], kStandardCell, result);
  }
}

void by_layer_block_buttons(ColorResult& result) {
  if (gui::Button(tr("ByLayer"))) result = doc::Color::by_layer();
  ImGui::SameLine();
  if (gui::Button(tr("ByBlock"))) result = doc::Color::by_block();
}

void rgb_fields(doc::Rgb& rgb) {
  std::uint8_t* bytes[3] = {&rgb.r, &rgb.g, &rgb.b};
  const char* letters[3] = {"R", "G", "B"};
  for (int i = 0; i < 3; ++i) {
    if (i > 0) ImGui::SameLine();
    ImGui::AlignTextToFramePadding();
    ImGui::TextUnformatted(letters[i]);
    observe_text_here(letters[i]);
    const std::uint64_t letter = text_id_here(letters[i]);
    ImGui::SameLine();
    int v = *bytes[i];
    ImGui::PushID(i);
    ImGui::SetNextItemWidth(52);
    // AlwaysClamp also holds typed values to the range, so 300 typed in becomes 255.
    if (ImGui::DragInt("##byte", &v, 1.0f, 0, 255, "%d", ImGuiSliderFlags_AlwaysClamp))
      *bytes[i] = static_cast<std::uint8_t>(v < 0 ? 0 : v > 255 ? 255 : v);
    // Assistive technology and the control channel find each field by its letter.
    observe_item_here(letters[i], "spinbutton");
    observe_labelled_by_here(letter);
    ImGui::PopID();
  }
}

void color_mode_tabs(bool& true_colour) {
  // Switching the mode must not close the pop-up the picker stands in.
  constexpr ImGuiSelectableFlags kStayOpen = ImGuiSelectableFlags_DontClosePopups;
  const char* index_label = tr("Index Color");
  // The text's own size is passed because a Selectable of zero width fills the row and would leave
  // the second tab no room.
  if (gui::Selectable(index_label, !true_colour, kStayOpen, ImGui::CalcTextSize(index_label))) true_colour = false;
  observe_item_here("Index Color", "tab", true, !true_colour);
  ImGui::SameLine();
  const char* true_label = tr("True Color");
  if (gui::Selectable(true_label, true_colour, kStayOpen, ImGui::CalcTextSize(true_label))) true_colour = true;
  observe_item_here("True Color", "tab", true, true_colour);
}

std::optional<doc::Color> show_color_picker(std::string_view id, const doc::Color& current, bool by_layer_block,
                                            doc::Rgb* editing) {
  ColorResult result;
  ImGui::PushID(id.data(), id.data() + id.size());
  ImGuiStorage* storage = ImGui::GetStateStorage();
  // The keys are hashed with the pushed id, so they must be taken after PushID; that keeps two
  // pickers in one window apart.
  const ImGuiID tab_key = ImGui::GetID("tab"), rgb_key = ImGui::GetID("rgb");
  const bool given_true = std::holds_alternative<doc::Color::True>(current.v);
  // given_true counts only until a mode is stored, which happens on the first showing; a later
  // change of current does not switch tabs.
  bool true_colour = storage->GetBool(tab_key, given_true);
  color_mode_tabs(true_colour);
  storage->SetBool(tab_key, true_colour);
  ImGui::Separator();
  if (!true_colour) {
    ImGui::PushStyleVar(ImGuiStyleVar_ItemSpacing, ImVec2(0, 0));
    for (std::uint8_t offset : kIndexGridOffsets) index_grid_row(current, offset, result);
    ImGui::Dummy(ImVec2(0, 6));
    standard_color_row(current, result);
    ImGui::PopStyleVar();
    constexpr float kRowGap = 4;
    ImGui::PushStyleVar(ImGuiStyleVar_ItemSpacing, ImVec2(6, kRowGap));
    // 6 points below the standard row in all: the spacer's own height plus the row gap after it.
    ImGui::Dummy(ImVec2(0, 6 - kRowGap));
    if (by_layer_block) by_layer_block_buttons(result);
    const std::string name = doc::color_display_name(current);
    const std::string line = tr_fill("Current: {color}", {{"color", tr(std::string_view(name))}});
    ImGui::PushStyleColor(ImGuiCol_Text, packed(theme_palette()[palette_index::kSecondaryText]));
    ImGui::TextUnformatted(line.c_str());
    ImGui::PopStyleColor();
    ImGui::PopStyleVar();
  } else {
    const int kept = storage->GetInt(rgb_key, kNoPackedRgb);
    doc::Rgb rgb = kept == kNoPackedRgb ? display_rgb(current) : unpack_rgb(kept);
    hsv_chooser(rgb);
    rgb_fields(rgb);
    // Stored on each frame, touched or not, so a later change of current does not reach an editor
    // that already holds a triple.
    storage->SetInt(rgb_key, pack_rgb(rgb));
    if (editing) *editing = rgb;
    // Applies an untouched triple as well: index 5 opened here and applied gives the true colour
    // (0, 0, 255).
    if (gui::Button(tr("Apply true color"))) {
      result = doc::Color::rgb(rgb.r, rgb.g, rgb.b);
      // Must follow the SetInt above, which would otherwise keep the applied triple; the next
      // frame then starts from current.
      storage->SetInt(rgb_key, kNoPackedRgb);
    }
  }
  ImGui::PopID();
  return result;
}

std::optional<doc::Color> color_swatch_combo(std::string_view id, const doc::Color& current,
                                             std::optional<doc::Rgb> rgb, std::string_view name, bool by_layer_block,
                                             float width) {
  std::optional<doc::Color> picked;
  ImGui::PushID(id.data(), id.data() + id.size());
  // A width that is not a positive number takes the room left, so the control can
  // always be clicked.
  if (!(width > 0) || !std::isfinite(width)) width = std::max(ImGui::GetContentRegionAvail().x, 1.0f);
  const ImVec2 a = ImGui::GetCursorScreenPos();
  const bool clicked = ImGui::InvisibleButton("swatch", ImVec2(width, kComboHeight));
  const bool hovered = ImGui::IsItemHovered();
  const ImVec2 b(a.x + width, a.y + kComboHeight);
  ImDrawList* dl = ImGui::GetWindowDrawList();
  const Palette palette = theme_palette();
  if (hovered) dl->AddRectFilled(a, b, packed(straight_alpha(scaled_colour(palette[13], 0.5f))), 2);
  const float cy = (a.y + b.y) / 2;
  if (rgb) {
    const ImVec2 s0(a.x + 3, cy - 6), s1(a.x + 15, cy + 6);
    dl->AddRectFilled(s0, s1, packed(opaque(*rgb)), 1);
    // The painter draws the 1-point line half a point inside the corners, so on the outer ring.
    dl->AddRect(s0, s1, packed(kSwatchOutline), 1);
  }
  const std::string_view shown = tr(name);
  const float text_size = 12.5f;
  dl->PushClipRect(a, b, true);
  // The text starts at 20 points with or without a swatch, so names in stacked controls line up.
  // Its end is passed since a string_view need not end in a null.
  dl->AddText(nullptr, text_size, v2(a.x + 20, cy - text_size / 2), packed(palette[palette_index::kText]),
              shown.data(), shown.data() + shown.size());
  dl->PopClipRect();
  // Applies to the next window begun, so it has to stay directly before the pop-up. The huge
  // maximum leaves the pop-up free to grow.
  ImGui::SetNextWindowSizeConstraints(ImVec2(kColorPickerMinWidth, 0), ImVec2(1e9f, 1e9f));
  if (begin_anchored_popup("picker_popup", clicked)) {
    picked = show_color_picker(id, current, by_layer_block);
    // Closing must happen before EndPopup. Switching tabs or editing the triple returns nothing,
    // so the pop-up stays open.
    if (picked) ImGui::CloseCurrentPopup();
    ImGui::EndPopup();
  }
  ImGui::PopID();
  return picked;
}

std::optional<doc::Color> color_swatch_label(std::string_view id, const doc::Color& current, bool by_layer_block,
                                             float width) {
  return color_swatch_combo(id, current, display_rgb(current), doc::color_display_name(current), by_layer_block,
                            width);
}

}  // namespace quodra::ui
