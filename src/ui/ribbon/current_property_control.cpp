/*
 * Draws a ribbon box with the drawing's current value for one property and, when it is clicked, a
 * pop-up list under it. On each call current_property_control looks up the open drawing, has
 * current_property_face turn the header into text, swatch and layer states, paints these and runs
 * the pop-up. The list comes from current_property_rows, or from layer_choice_list for the layer
 * kind, and a clicked row appends its prepared call to the caller's MenuActions. Besides ImGui's
 * own pop-up state, a flag in the window's storage lasts between frames: whether the colour picker
 * is unfolded.
 */
#include "ui/ribbon/current_property_control.h"

#include <fmt/format.h>
#include <imgui.h>

#include <algorithm>
#include <array>
#include <cfloat>
#include <nlohmann/json.hpp>

#include "base/ascii.h"
#include "doc/color_names.h"
#include "doc/drawing.h"
#include "doc/header_vars.h"
#include "engine/properties/dim_style_fields.h"
#include "ui/look/command_icons.h"
#include "ui/look/observed_widgets.h"
#include "ui/look/paint_helpers.h"
#include "ui/look/tool_buttons.h"
#include "ui/look/translation.h"
#include "ui/palettes/properties/picker_lists.h"
#include "ui/pickers/colour_picker.h"
#include "ui/ribbon/current_property_rows.h"
#include "ui/ribbon/ribbon_popups.h"
#include "ui/shell/app_state.h"

namespace quodra::ui {

namespace {

// `missing` is the text shown when the header variable holds no text. Colour and lineweight leave
// it empty because their values are read as numbers, not through header_text_of.
struct KindInfo {
  std::string_view caption;
  std::uint16_t icon;  // 0: none
  std::string_view variable;
  std::string_view missing;
};
// Entries stand in the order of CurrentPropertyKind, since info() indexes by the enum's number:
// CurrentDimStyle is 5 and finds DIMSTYLE. Reordering one without the other gives controls the
// wrong caption and variable.
constexpr std::array<KindInfo, kCurrentPropertyKinds> kKinds = {{
    {"Layer", 0, "CLAYER", "0"},
    {"Color", 256, "CECOLOR", ""},
    {"Linetype", 257, "CELTYPE", "ByLayer"},
    {"Lineweight", 100, "CELWEIGHT", ""},
    {"Text style", 210, "TEXTSTYLE", "Standard"},
    {"Dimension style", 220, "DIMSTYLE", "Standard"},
    {"Multileader style", 225, "CMLEADERSTYLE", "Standard"},
    {"Table style", 226, "CTABLESTYLE", "Standard"},
}};

const KindInfo& info(CurrentPropertyKind kind) { return kKinds[static_cast<std::size_t>(kind)]; }

constexpr std::uint16_t kArrowIcon = 108;
constexpr std::size_t kBoxFill = 12, kBoxHover = 13, kBoxBorder = 14, kValueText = 20, kDimText = 22;
constexpr Rgba kSwatchBorder{30, 30, 30, 255};
constexpr float kListHeight = 360;

std::string header_text_of(const doc::Drawing& d, const KindInfo& k) {
  return doc::header_text_or(d.header, k.variable, k.missing);
}

// Empty both when the variable is absent and when its value has no integer reading, so callers
// need one fallback for the two: a CELWEIGHT of "thick" ends as ByLayer.
std::optional<std::int64_t> int_var(const doc::Drawing& d, std::string_view name) {
  const doc::HeaderValue* v = doc::header_var(d.header, name);
  return v ? doc::header_value_as_int(*v) : std::nullopt;
}

// Zero counts as a true colour (black), hence the test for presence and not for a nonzero value. A
// negative number or one beyond 32 bits counts as none.
bool has_true_colour(const doc::Drawing& d) {
  const std::optional<std::int64_t> rgb = int_var(d, "CECOLOR_RGB");
  return rgb && *rgb >= 0 && *rgb <= 0xFFFFFFFFll;
}

// Absent or -1 is ByLayer, -2 ByBlock, -3 and anything lower the default, the rest hundredths of a
// millimetre. Widths are capped at 211 while still 64 bits wide, so 500 becomes 2.11 mm; casting
// first would wrap 65561 round to 25.
doc::Lineweight current_lineweight(const doc::Drawing& d) {
  const std::optional<std::int64_t> w = int_var(d, "CELWEIGHT");
  if (!w || *w == -1) return doc::Lineweight::by_layer();
  if (*w == -2) return doc::Lineweight::by_block();
  if (*w <= -3) return doc::Lineweight::default_weight();
  return doc::Lineweight::mm100(static_cast<std::uint16_t>(std::min<std::int64_t>(*w, 211)));
}

// Index 7 is given as the colour behind both ByLayer and ByBlock, so their swatches look like that
// of index 7.
Rgba opaque_rgba(const doc::Color& c) {
  const doc::Rgb rgb = doc::color_to_rgb(c, doc::Color::index(7), doc::Color::index(7));
  return {rgb.r, rgb.g, rgb.b, 255};
}

template <class Table>
void style_rows(std::vector<CurrentPropertyRow>& out, const Table& table, std::string_view current,
                std::string_view command, bool by_current_flag) {
  for (const auto& record : table) {
    nlohmann::json params{{"name", record.name}};
    // Multileader and table styles go through their general commands, which get `current` beside
    // the name; text and dimension styles have a `.current` command that takes the name alone.
    if (by_current_flag) params["current"] = true;
    out.push_back({record.name, std::nullopt, base::ascii_iequal(record.name, current),
                   {std::string(command), base::JsonValue(std::move(params))}});
  }
}

bool is_by_word(std::string_view name) {
  return base::ascii_iequal(name, "ByLayer") || base::ascii_iequal(name, "ByBlock");
}

void swatch(ImDrawList* dl, float cx, float cy, float side, Rgba colour) {
  const ImVec2 a(cx - side / 2, cy - side / 2), b(cx + side / 2, cy + side / 2);
  dl->AddRectFilled(a, b, packed(colour), 1);
  dl->AddRect(a, b, packed(kSwatchBorder), 1);  // the toolkit strokes half a point inside
}

void icon_in(ImDrawList* dl, float x0, float cy, float side, std::uint16_t icon, bool dimmed) {
  paint_command_icon(dl, x0, cy - side / 2, x0 + side, cy + side / 2, icon, dimmed);
}

// The list part of the pop-up; the footer's scroll region holds it.
void popup_list(AppState& app, CurrentPropertyKind kind, const doc::Drawing& d, std::string_view current,
                MenuActions& actions, float width) {
  // Layer rows carry toggles and queue their own calls, so they bypass the generic rows;
  // current_property_rows gives an empty list for this kind.
  if (kind == CurrentPropertyKind::CurrentLayer) {
    layer_choice_list(app, d, current, actions);
    return;
  }
  const std::vector<CurrentPropertyRow> rows = current_property_rows(kind, d, current);
  for (std::size_t i = 0; i < rows.size(); ++i) {
    const CurrentPropertyRow& row = rows[i];
    // The index keeps ImGui ids apart where two rows have the same label.
    ImGui::PushID(static_cast<int>(i));
    bool clicked;
    if (row.swatch) {
      clicked = colour_choice_row(app, *row.swatch, row.label, row.selected, width).clicked;
    } else {
      // The automatic close is turned off because the click branch below closes the pop-up for
      // both sorts of row, after queuing the call.
      clicked = gui::Selectable(row.label.c_str(), row.selected, ImGuiSelectableFlags_DontClosePopups);
      icon_tab_button(app.control, clicked, row.label, row.selected, false);
    }
    ImGui::PopID();
    if (clicked) {
      actions.push_back(row.pick);
      ImGui::CloseCurrentPopup();
    }
  }
}

}  // namespace

std::string_view current_property_caption(CurrentPropertyKind kind) { return info(kind).caption; }

// The test ignores case but the canonical spelling is translated, so BYLAYER and bylayer give the
// same text.
std::string linetype_display_text(std::string_view name) {
  return is_by_word(name) ? tr_string(base::ascii_iequal(name, "ByLayer") ? "ByLayer" : "ByBlock")
                          : std::string(name);
}

CurrentPropertyFace current_property_face(CurrentPropertyKind kind, const doc::Drawing& d) {
  CurrentPropertyFace face;
  switch (kind) {
    case CurrentPropertyKind::CurrentLayer: {
      face.value = header_text_of(d, info(kind));
      // CLAYER may name a layer the table lacks: the name is still shown, has_layer stays false
      // and the swatch stays empty, which is why the control checks has_layer before reading the
      // swatch.
      const auto found = std::find_if(d.layers.begin(), d.layers.end(),
                                      [&](const doc::Layer& l) { return base::ascii_iequal(l.name, face.value); });
      if (found != d.layers.end()) {
        face.has_layer = true;
        face.layer_on = found->on;
        face.layer_frozen = found->frozen;
        face.layer_locked = found->locked;
        face.swatch = found->color;
      }
      break;
    }
    case CurrentPropertyKind::CurrentColor:
      face.swatch = ribbon_current_colour(d.header);
      face.value = tr_string(doc::color_display_name(*face.swatch));
      break;
    case CurrentPropertyKind::CurrentLinetype: face.value = linetype_display_text(header_text_of(d, info(kind))); break;
    case CurrentPropertyKind::CurrentLineweight:
      face.value = tr_string(doc::lineweight_display_name(current_lineweight(d)));
      break;
    default: face.value = header_text_of(d, info(kind)); break;
  }
  return face;
}

std::vector<CurrentPropertyRow> current_property_rows(CurrentPropertyKind kind, const doc::Drawing& d,
                                                      std::string_view current) {
  std::vector<CurrentPropertyRow> out;
  switch (kind) {
    case CurrentPropertyKind::CurrentLayer: break;  // drawn with their toggles by layer_choice_list
    case CurrentPropertyKind::CurrentColor: {
      // A true colour overrides CECOLOR in the list: -1 equals no choice's value, so no row is
      // marked. Without CECOLOR the fallback 256 marks ByLayer.
      const std::int64_t now = has_true_colour(d) ? -1 : int_var(d, "CECOLOR").value_or(256);
      for (const ColorChoice& s : COLOR_CHOICES) {
        // 256 and 0 need their own constructors: the index is cast to 8 bits, which would turn 256
        // into 0.
        const doc::Color c = s.value == 256 ? doc::Color::by_layer()
                             : s.value == 0 ? doc::Color::by_block()
                                            : doc::Color::index(static_cast<std::uint8_t>(s.value));
        out.push_back({std::string(s.label), opaque_rgba(c), s.value == now,
                       {"color", base::JsonValue(nlohmann::json{{"color", s.value}})}});
      }
      break;
    }
    case CurrentPropertyKind::CurrentLinetype: {
      // Read from the header and not taken from `current`, which is the box's text and may be
      // translated; a translated ByLayer would not match the stored name.
      const std::string now = header_text_of(d, info(kind));
      // A by-word is translated as it is written; any other name is shown as stored.
      const auto add = [&](const std::string& name) {
        out.push_back({is_by_word(name) ? tr_string(name) : name, std::nullopt, base::ascii_iequal(name, now),
                       {"linetype", base::JsonValue(nlohmann::json{{"current", name}})}});
      };
      add("ByLayer");
      add("ByBlock");
      // Only records named exactly as the two rows above are left out: a record written
      // BYLAYER is a record of its own and keeps its row.
      for (const doc::Linetype& lt : d.linetypes)
        if (lt.name != "ByLayer" && lt.name != "ByBlock") add(lt.name);
      break;
    }
    case CurrentPropertyKind::CurrentLineweight: {
      // In hundredths of a millimetre, like the standard widths: 25 marks the row "0.25 mm", whose
      // call carries 0.25. A missing or non-numeric value marks ByLayer.
      const std::int64_t now = int_var(d, "CELWEIGHT").value_or(-1);
      for (const auto& [label, code] : {std::pair<std::string_view, int>{"ByLayer", -1}, {"ByBlock", -2}, {"Default", -3}})
        out.push_back({tr_string(label), std::nullopt, code == now,
                       {"lweight", base::JsonValue(nlohmann::json{{"lineweight", label}})}});
      for (const std::uint16_t w : engine::STANDARD_LINEWEIGHTS)
        out.push_back({fmt::format("{:.2f} mm", w / 100.0), std::nullopt, w == now,
                       {"lweight", base::JsonValue(nlohmann::json{{"lineweight", w / 100.0}})}});
      break;
    }
    // The style kinds can compare with `current`, since their box text is the header's name
    // untranslated.
    case CurrentPropertyKind::CurrentTextStyle: style_rows(out, d.text_styles, current, "style.current", false); break;
    case CurrentPropertyKind::CurrentDimStyle: style_rows(out, d.dim_styles, current, "dimstyle.current", false); break;
    case CurrentPropertyKind::CurrentMLeaderStyle: style_rows(out, d.mleader_styles, current, "mleaderstyle", true); break;
    case CurrentPropertyKind::CurrentTableStyle: style_rows(out, d.table_styles, current, "tablestyle", true); break;
  }
  return out;
}

void current_property_control(AppState& app, CurrentPropertyKind kind, float x0, float y0, float x1, float y1,
                              std::string_view id, bool enabled, MenuActions& actions) {
  const Palette palette = theme_palette();
  const KindInfo& k = info(kind);
  const float ix0 = x0 + 2, ix1 = x1 - 2, iy0 = y0 + 1.5f, iy1 = y1 - 1.5f, cy = (iy0 + iy1) / 2;
  ImDrawList* dl = ImGui::GetWindowDrawList();
  if (k.icon != 0) icon_in(dl, ix0, cy, 16, k.icon, !enabled);
  const float bx0 = k.icon != 0 ? ix0 + 20 : ix0;
  const engine::DocumentSlot* slot = app.session.current_document();
  const doc::Drawing* drawing = slot && slot->drawing ? slot->drawing.get() : nullptr;
  const bool active = enabled && drawing;

  // Scopes the names "box", "more_colors" and "popup" to this control, so that several can share a
  // window. Both ends are passed because a string_view need not end in a null.
  ImGui::PushID(id.data(), id.data() + id.size());
  ImGui::SetCursorScreenPos(v2(bx0, iy0));
  ImGui::BeginDisabled(!active);
  // Placed before painting so that the fill can follow the hover state. ImGui asserts on a
  // zero-sized button, hence the minimum of 1.
  const bool clicked = ImGui::InvisibleButton("box", ImVec2(std::max(ix1 - bx0, 1.0f), std::max(iy1 - iy0, 1.0f)));
  const bool hovered = ImGui::IsItemHovered(ImGuiHoveredFlags_AllowWhenDisabled);
  icon_tab_button(app.control, clicked, k.caption, std::nullopt, false);
  ImGui::EndDisabled();
  if (hovered) ImGui::SetTooltip("%s", tr_string(k.caption).c_str());
  const ImVec2 b0(bx0, iy0), b1(ix1, iy1);
  dl->AddRectFilled(b0, b1, packed(palette[hovered ? kBoxHover : kBoxFill]), 2);
  dl->AddRect(b0, b1, packed(palette[kBoxBorder]), 2);  // the toolkit strokes half a point inside

  const CurrentPropertyFace face = drawing ? current_property_face(kind, *drawing) : CurrentPropertyFace{};
  float x = bx0 + 5;
  // Three 14-point icons at steps of 16, then a swatch spanning x + 49 to x + 59, with the text 5
  // points after it.
  if (drawing && kind == CurrentPropertyKind::CurrentLayer && face.has_layer) {
    icon_in(dl, x, cy, 14, face.layer_on ? 88 : 89, !active);
    icon_in(dl, x + 16, cy, 14, face.layer_frozen ? 93 : 92, !active);
    icon_in(dl, x + 32, cy, 14, face.layer_locked ? 90 : 91, !active);
    swatch(dl, x + 54, cy, 10, opaque_rgba(*face.swatch));
    x += 64;
  } else if (drawing && kind == CurrentPropertyKind::CurrentColor) {
    swatch(dl, x + 6, cy, 10, opaque_rgba(*face.swatch));
    x += 16;
  }
  // Cuts long text 16 points before the box's right edge, clear of the arrow that starts 13 before
  // it. The max keeps the rectangle from turning inside out in a very narrow box.
  const ImVec4 clip(x, b0.y, std::max(x, ix1 - 16), b1.y);
  dl->PushClipRect(v2(clip.x, clip.y), v2(clip.z, clip.w), true);
  dl->AddText(ImGui::GetFont(), 11.5f, v2(x, cy - 11.5f / 2), packed(palette[active ? kValueText : kDimText]),
              face.value.c_str());
  dl->PopClipRect();
  icon_in(dl, ix1 - 13, cy, 10, kArrowIcon, !active);

  if (drawing) {
    ImGuiStorage* memory = ImGui::GetStateStorage();
    // Hashed under the id pushed above, so the flag belongs to this control. It is read before
    // OpenPopup runs: on the opening click the pop-up isn't open yet, which resets the flag to
    // false.
    const ImGuiID flag_id = ImGui::GetID("more_colors");
    // The picker lasts while the pop-up stays open: a closed one opens again on the short list.
    bool more_colours = ImGui::IsPopupOpen("popup") && memory->GetBool(flag_id, false);
    const float width = std::max(ix1 - bx0, more_colours ? kColorPickerMinWidth : 200.0f);
    if (clicked) ImGui::OpenPopup("popup");
    ImGui::SetNextWindowPos(v2(bx0, iy1));
    // The picker's rows are wider than its least width; the short list keeps the box's.
    ImGui::SetNextWindowSizeConstraints(ImVec2(width, 0), ImVec2(more_colours ? FLT_MAX : width, FLT_MAX));
    if (ImGui::BeginPopup("popup", ImGuiWindowFlags_AlwaysAutoResize)) {
      // `loan` holds pointers and a by-reference lambda into this call's locals, so it must not be
      // used after this block.
      RibbonListLoan loan;
      // Relies on RibbonListKind numbering the kinds as CurrentPropertyKind does.
      loan.kind = static_cast<RibbonListKind>(kind);
      loan.list = [&] { popup_list(app, kind, *drawing, face.value, actions, width); };
      loan.actions = &actions;
      loan.more_colours = &more_colours;
      loan.combo_id = ImGui::GetID("popup");
      loan.picker = [](std::uint32_t picker_id, const doc::Color& initial) {
        return show_color_picker(fmt::format("{:08x}", picker_id), initial, false);
      };
      ribbon_list_footer(app, loan);
      ImGui::EndPopup();
    }
    // Written after the footer, which was given the flag's address. The width was worked out
    // earlier, so a switch alters the pop-up's size from the next frame.
    memory->SetBool(flag_id, more_colours);
  }
  ImGui::PopID();
}

}  // namespace quodra::ui
