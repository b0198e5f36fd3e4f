/*
 * Draws a formatted-text editor's toolbar, its indent and tab ruler, and the modal question asked
 * on Escape, all in immediate mode. The toolbar and ruler read the current format from the
 * SheetTextEdit at the start of a frame and write changes straight back to it, so a change shows
 * in the controls on the next frame. The toolbar runs either in a row that can wrap or, with a
 * null row, along the caller's current line. The panel puts the ruler under that row, then paints
 * its background behind both once their size is known. Its measured row width is kept in the panel
 * state between frames and decides whether the next frame wraps.
 */
#include "ui/textedit/mtext_panel.h"

#include <imgui.h>
#include <imgui_internal.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <variant>

#include <fmt/format.h>

#include "doc/color_names.h"
#include "ui/documents/save_prompts.h"
#include "ui/look/combo_box.h"
#include "ui/look/observed_widgets.h"
#include "ui/look/paint_helpers.h"
#include "ui/look/text_size.h"
#include "ui/look/theme.h"
#include "ui/look/translation.h"
#include "ui/menus/modal_dialog.h"
#include "ui/observe/observe_ui.h"
#include "ui/pickers/dialog_lists.h"
#include "ui/shell/app_state.h"
#include "ui/shell/command_line_state.h"
#include "ui/shell/raw_input.h"
#include "ui/shell/page_command.h"
#include "ui/textedit/mtext_format.h"
#include "ui/textedit/sheet_text_model.h"

namespace quodra::ui {

// Lays the controls of a row out one after another, or, when the row is wrapped, starts
// a new line before a control that would pass the right edge.
struct MTextToolbarRow {
  bool wrapped = false;
  float width = 0;
  // Window-local x of the row's left edge, in the same coordinates as GetCursorPosX, which next()
  // compares it with.
  float start_x = 0;
  // True until something stands in the row; the first control must not call SameLine, or it would
  // join whatever was drawn before the row.
  bool first = true;
  void next(float item_width) {
    if (first) {
      first = false;
      return;
    }
    // SameLine comes before the test because it moves the cursor to where the control would start.
    // With start_x 8, width 300 and the cursor at 290, a 22 wide control would end at 312, past
    // 308, so it goes to a new line.
    ImGui::SameLine();
    if (wrapped && ImGui::GetCursorPosX() + item_width > start_x + width) ImGui::NewLine();
  }
};

// Builds the printf format that shows as many decimals as format_field_number gives for this
// height. "2.5" has its dot at 1 and size 3, so 3 - 1 - 1 = 1 and the result is "%.1f"; "3" has no
// dot and gives "%.0f".
std::string mtext_height_field_format(double height) {
  const std::string shown = format_field_number(height);
  const std::size_t dot = shown.find('.');
  return fmt::format("%.{}f", dot == std::string::npos ? 0 : shown.size() - dot - 1);
}

namespace {

// The toolkit shows the part before ### as the title and takes the id from the rest. The next
// constant must stay equal to that rest, since is_mtext_escape_question matches window names by
// it.
constexpr const char* kEscapeQuestion = "Quodra###cc_mtext_escape_question";
constexpr std::string_view kEscapeQuestionKey = "###cc_mtext_escape_question";
constexpr float kIconButtonWidth = 22.0f;

// Reads the style in force at the moment of the call, so a pushed text colour changes the result.
ImU32 text_colour() { return ImGui::GetColorU32(ImGuiCol_Text); }


// The controls go into the panel's row, or one after another on the current line.
void next_in_row(MTextToolbarRow* row, float item_width) {
  if (row)
    row->next(item_width);
  else
    ImGui::SameLine();
}

float button_height() { return ImGui::GetFrameHeight(); }

// The letter of a style toggle, centred on the button from `a` to `b` as the toolkit
// centres a label, in the style it switches: drawn twice for bold (the interface's faces
// have no bold cut), leaning for italic, with a line under it or through its middle.
void paint_style_letter(ImDrawList& dl, const char* letter, MTextStyleFlag flag, ImVec2 a, ImVec2 b, ImU32 col) {
  ImFont* font = ImGui::GetFont();
  const float size = ImGui::GetFontSize();
  const ImVec2 extent = ImGui::CalcTextSize(letter);
  const ImVec2 at(std::floor((a.x + b.x - extent.x) / 2), std::floor((a.y + b.y - extent.y) / 2));
  // Remembers where the letter's vertices begin, so that the italic case moves those and nothing
  // drawn earlier in the window.
  const int from = dl.VtxBuffer.Size;
  dl.AddText(font, size, at, col, letter);
  // Looks the glyph up by the first byte alone, so the letter has to be a single ASCII character.
  const ImFontGlyph* glyph = font->FindGlyph(ImWchar(static_cast<unsigned char>(letter[0])));
  // Without a glyph there are no ink bounds to place a mark by; the plain letter has already been
  // drawn.
  if (!glyph) return;
  // The marks follow the letter's own ink, not the line's box.
  const float scale = size / font->FontSize;
  // Glyph bounds are stored for the font's own size, and scale brings them to the size drawn here.
  const float left = at.x + glyph->X0 * scale, right = at.x + glyph->X1 * scale;
  const float top = at.y + glyph->Y0 * scale, bottom = at.y + glyph->Y1 * scale;
  switch (flag) {
    case MTextStyleFlag::Bold:
      thicken_text(dl, at, col, letter);
      break;
    // A vertex 5 pixels above the middle moves 1 pixel right and one 5 pixels below moves 1 pixel
    // left.
    case MTextStyleFlag::Italic:
      // No italic face is loaded: the letter leans about its middle, so it stays centred.
      for (int i = from; i < dl.VtxBuffer.Size; ++i)
        dl.VtxBuffer[i].pos.x += 0.2f * ((top + bottom) / 2 - dl.VtxBuffer[i].pos.y);
      break;
    case MTextStyleFlag::Underline:
      dl.AddLine(ImVec2(left, bottom + 1.5f), ImVec2(right, bottom + 1.5f), col, 1.0f);
      break;
    case MTextStyleFlag::Overline:
      dl.AddLine(ImVec2(left, (top + bottom) / 2), ImVec2(right, (top + bottom) / 2), col, 1.0f);
      break;
  }
}

bool toggle_label(AppState& app, MTextToolbarRow* row, const char* letter, const char* tooltip, MTextStyleFlag flag,
                  bool selected) {
  next_in_row(row, kIconButtonWidth);
  // Taken before the text colour is pushed as transparent; read later, the styled letter would be
  // invisible too.
  const ImU32 ink = text_colour();
  if (selected) ImGui::PushStyleColor(ImGuiCol_Button, ImGui::GetColorU32(ImGuiCol_ButtonActive));
  // The button keeps the letter as its label (its id and listing), but the toolkit's
  // plain copy of it stays unseen under the styled one.
  ImGui::PushStyleColor(ImGuiCol_Text, IM_COL32(0, 0, 0, 0));
  ImGui::PushID(tooltip);
  const bool clicked = gui::Button(letter, ImVec2(kIconButtonWidth, button_height()));
  ImGui::PopID();
  // A selected button has pushed two colours, the highlight and the transparent text, and the pops
  // must match the pushes.
  ImGui::PopStyleColor(selected ? 2 : 1);
  // Painted after the button so that it lies over the button's frame, and while the button is
  // still the last item, whose rectangle it uses.
  paint_style_letter(*ImGui::GetWindowDrawList(), letter, flag, ImGui::GetItemRectMin(), ImGui::GetItemRectMax(), ink);
  observe_last_item(app.control, tr_string(tooltip), "button", true, selected);
  // Assistive technology reads the letter; the name stays a tooltip.
  observe_spoken_name(app.control, letter);
  if (ImGui::IsItemHovered()) ImGui::SetTooltip("%s", tr(tooltip));
  return clicked;
}

// Draws an icon around the centre c. Numbers 1 to 4 are lines of text set left, centred, right and
// justified, 6 and 7 are bulleted and numbered rows, and 8 is an arrow running to a bar. Any other
// number draws nothing.
void paint_icon(ImDrawList& dl, int icon, ImVec2 c, ImU32 col) {
  auto line = [&](float x0, float y0, float x1, float y1) {
    dl.AddLine(ImVec2(c.x + x0, c.y + y0), ImVec2(c.x + x1, c.y + y1), col, 1.2f);
  };
  if (icon >= 1 && icon <= 4) {
    // The middle line is short so that the alignment shows; for justified text all three are
    // equally long.
    const float lengths[3] = {14, icon == 4 ? 14.0f : 8.0f, 14};
    for (int i = 0; i < 3; ++i) {
      const float y = -4.0f + 4.0f * float(i), w = lengths[i];
      // For the 8 wide middle line this gives -4 to 4 when centred, -1 to 7 when set right and -7
      // to 1 when set left.
      const float x0 = icon == 2 ? -w / 2 : icon == 3 ? 7 - w : -7;
      line(x0, y, x0 + w, y);
    }
  } else if (icon == 6 || icon == 7) {
    for (int i = 0; i < 3; ++i) {
      const float y = -5.0f + 5.0f * float(i);
      if (icon == 6) {
        dl.AddCircleFilled(ImVec2(c.x - 6, c.y + y), 1.2f, col);
      } else {
        // A one-character string with its terminator: "1", "2" and "3" from the top row down.
        const char digit[2] = {char('1' + i), 0};
        const ImVec2 size = ImGui::GetFont()->CalcTextSizeA(7.0f, 100, 0, digit);
        dl.AddText(ImGui::GetFont(), 7.0f, ImVec2(c.x - 6 - size.x / 2, c.y + y - size.y / 2), col, digit);
      }
      line(-2, y, 7, y);
    }
  } else if (icon == 8) {
    line(-7, 0, 4, 0);
    line(0, -4, 4, 0);
    line(0, 4, 4, 0);
    line(7, -5, 7, 5);
  }
}

bool mtext_toolbar_icon_button(AppState& app, MTextToolbarRow* row, int icon, const char* tooltip, bool selected) {
  next_in_row(row, kIconButtonWidth);
  if (selected) ImGui::PushStyleColor(ImGuiCol_Button, ImGui::GetColorU32(ImGuiCol_ButtonActive));
  // All these buttons share the label "##icon", so the tooltip supplies the id. Two buttons with
  // the same tooltip in one window would collide.
  ImGui::PushID(tooltip);
  const bool clicked = gui::Button("##icon", ImVec2(kIconButtonWidth, button_height()));
  ImGui::PopID();
  if (selected) ImGui::PopStyleColor();
  const ImVec2 a = ImGui::GetItemRectMin(), b = ImGui::GetItemRectMax();
  paint_icon(*ImGui::GetWindowDrawList(), icon, ImVec2((a.x + b.x) / 2, (a.y + b.y) / 2), text_colour());
  observe_last_item(app.control, tr_string(tooltip), "button", true, selected);
  if (ImGui::IsItemHovered()) ImGui::SetTooltip("%s", tr(tooltip));
  return clicked;
}

bool diameter_button(AppState& app, MTextToolbarRow* row) {
  next_in_row(row, kIconButtonWidth);
  const bool clicked = gui::Button("##diameter", ImVec2(kIconButtonWidth, button_height()));
  const ImVec2 a = ImGui::GetItemRectMin(), b = ImGui::GetItemRectMax();
  const ImVec2 c((a.x + b.x) / 2, (a.y + b.y) / 2);
  // 0.7071 is the cosine of 45 degrees, so the stroke ends on the circle itself. A button 20 high
  // gives r = 6 and d of about 4.24.
  const float r = 0.3f * (b.y - a.y), d = 0.7071f * r;
  ImDrawList& dl = *ImGui::GetWindowDrawList();
  dl.AddCircle(c, r, text_colour(), 0, 1.4f);
  dl.AddLine(ImVec2(c.x - d, c.y + d), ImVec2(c.x + d, c.y - d), text_colour(), 1.4f);
  observe_last_item(app.control, tr_string("Diameter"), "button");
  if (ImGui::IsItemHovered()) ImGui::SetTooltip("%s", tr("Diameter"));
  return clicked;
}

// A character without a colour of its own takes the interface's text colour; any other is shown
// fully opaque.
ImU32 shown_colour(const text::CharColor& c) {
  if (std::holds_alternative<std::monostate>(c)) return text_colour();
  const doc::Rgb rgb = editor_color_rgb(c);
  return IM_COL32(rgb.r, rgb.g, rgb.b, 255);
}

// The colour menu; true when a choice hands the keyboard back.
bool colour_menu(SheetTextEdit& edit) {
  EditorColorState menu{edit.current_format().color};
  mtext_color_list(menu);
  // The edit is touched just when the list reports a chosen colour; the returned flag is separate
  // from that.
  if (menu.chosen) mtext_set_color(edit, *menu.chosen);
  return menu.changed;
}

void separator_in_row(MTextToolbarRow* row) {
  next_in_row(row, 9);
  // Read after the row has placed the separator, which may have wrapped it, and before Dummy moves
  // the cursor on. The Dummy reserves the space, as drawing a line does not.
  const ImVec2 p = ImGui::GetCursorScreenPos();
  ImGui::GetWindowDrawList()->AddLine(ImVec2(p.x + 4, p.y + 2), ImVec2(p.x + 4, p.y + button_height() - 2),
                                      ImGui::GetColorU32(ImGuiCol_Separator));
  ImGui::Dummy(ImVec2(9, button_height()));
}

// Screen x of the text column's two edges. A column that is absent, not finite, empty or reversed
// is replaced by the whole ruler.
std::pair<float, float> ruler_column(const MTextPanelState& panel, float ruler_left, float ruler_right) {
  if (panel.column) {
    const auto [l, r] = *panel.column;
    if (std::isfinite(l) && std::isfinite(r) && l < r) return {l, r};
  }
  return {ruler_left, ruler_right};
}

// Handles input before it draws the scale: indent markers, then the ruler strip, then ticks and
// tab stops. The value h is the text height that one scale step s stands for; positions are
// divided by it, so it must not be zero.
void show_ruler(AppState& app, SheetTextEdit& edit, const MTextPanelState& panel, double h, float width) {
  const ImVec2 origin = ImGui::GetCursorScreenPos();
  const float top = origin.y, bottom = origin.y + 20;
  const auto [left, right] = ruler_column(panel, origin.x, origin.x + width);
  const float s = ruler_scale_or_default(panel.ruler_scale);
  ImDrawList& dl = *ImGui::GetWindowDrawList();
  const Palette pal = theme_palette();
  const ImU32 scale_ink = packed(pal[palette_index::kLabelText]);
  const ImU32 marker_ink = packed(pal[palette_index::kIconInk]);
  const ImU32 highlight = packed(pal[palette_index::kAccent]);

  const auto& paras = edit.document().paragraphs;
  // A copy, so the marks drawn below keep this frame's starting values even when a drag or click
  // edits the paragraph meanwhile. A document without paragraphs gets the default format.
  const text::ParagraphFormat para = paras.empty() ? text::ParagraphFormat{} : paras[edit.current_paragraph()];
  // Turns a position in the text into screen x. With h = 2.5 and s = 20, position 5 lies 40 pixels
  // right of the column's left edge.
  const auto at = [&](double position) { return left + float(position / h) * s; };

  // The indent markers come first: the first item under the pointer takes it. Each
  // takes the pointer within 5 pixels of the middle of its base, and the bases lie on
  // the ruler's top and bottom, so the markers show and take the pointer up to that far
  // beyond the ruler, within the host window: a marker at 0 stays whole and within reach.
  bool dragging = false;
  const ImVec2 window_min = ImGui::GetWindowPos();
  const ImVec2 window_max(window_min.x + ImGui::GetWindowSize().x, window_min.y + ImGui::GetWindowSize().y);
  // The last argument, false, replaces the current clip rectangle instead of intersecting with it,
  // which lets the markers stick out. That is why the host window's bounds are applied by hand.
  ImGui::PushClipRect(ImVec2(std::fmax(origin.x - 5, window_min.x), std::fmax(top - 4, window_min.y)),
                      ImVec2(std::fmin(origin.x + width + 5, window_max.x), std::fmin(bottom + 4, window_max.y)),
                      false);
  // The first-line indent is relative to the left indent: with -1 and 2 the first-line marker
  // stands at 1.
  const float first_x = at(para.first_indent + para.left_indent), left_x = at(para.left_indent);
  for (int marker = 0; marker < 2; ++marker) {
    const float x = marker == 0 ? first_x : left_x;
    const float base_y = marker == 0 ? top + 1 : bottom - 1;
    ImGui::SetCursorScreenPos(ImVec2(x - 5, base_y - 5));
    // Both markers use the same button label, so the loop index keeps their ids apart.
    ImGui::PushID(marker);
    ImGui::InvisibleButton("mtext_indent", ImVec2(10, 10));
    ImGui::PopID();
    // An item stays active while the mouse button is held, even when the pointer leaves its 10
    // pixel box, so a drag goes on across the ruler.
    const bool active = ImGui::IsItemActive();
    // With no mouse the toolkit reports a huge negative position, which must not become an indent.
    if (active && ImGui::IsMousePosValid()) {
      dragging = true;
      mtext_drag_indent(edit, marker, ruler_position(ImGui::GetIO().MousePos.x, left, s, h));
    }
    const ImU32 col = active || ImGui::IsItemHovered() ? highlight : marker_ink;
    if (marker == 0)
      dl.AddTriangleFilled(ImVec2(x - 4, base_y), ImVec2(x + 4, base_y), ImVec2(x, base_y + 8), col);
    else
      dl.AddTriangleFilled(ImVec2(x - 4, base_y), ImVec2(x + 4, base_y), ImVec2(x, base_y - 8), col);
  }
  ImGui::PopClipRect();
  observe_area(app.control, "mtext_ruler", "Ruler", "slider", origin.x, top, origin.x + width, bottom);

  // Goes back over the strip the markers were placed on. This button is also the last item
  // submitted here, and the panel reads its bottom edge to size the background.
  ImGui::SetCursorScreenPos(origin);
  ImGui::InvisibleButton("##mtext_ruler", ImVec2(width, 20), ImGuiButtonFlags_MouseButtonLeft | ImGuiButtonFlags_MouseButtonRight);
  const bool hovered = ImGui::IsItemHovered();
  if (hovered) ImGui::SetTooltip("%s", tr("Click the ruler to add a tab stop, right-click to remove one"));
  // During a marker drag the ruler ignores the pointer, so moving an indent cannot add or remove a
  // tab stop as well.
  if (!dragging && hovered && ImGui::IsMousePosValid()) {
    // Clicks count where the drawn ruler and the text column overlap. A ruler from 100 to 400 with
    // a column from 150 to 500 accepts 150 to 400.
    const float low = std::fmax(origin.x, left), high = std::fmin(origin.x + width, right);
    const float px = ImGui::GetIO().MousePos.x;
    if (px >= low && px <= high) {
      const double v = ruler_position(px, left, s, h);
      if (ImGui::IsItemClicked(ImGuiMouseButton_Left)) mtext_add_tab_stop(edit, v);
      if (ImGui::IsItemClicked(ImGuiMouseButton_Right)) mtext_remove_tab_stop(edit, v, h);
    }
    // A long touch stands for the right click; the shell put the pointer on the finger.
    for (const RawEvent& e : command_line_state(app).frame_events)
      if (const auto* t = std::get_if<LongTouchEvent>(&e))
        if (t->x >= low && t->x <= high && t->y >= top && t->y <= bottom)
          mtext_remove_tab_stop(edit, ruler_position(float(t->x), left, s, h), h);
  }

  for (const RulerTick& t : ruler_ticks(left, right, s)) {
    dl.AddLine(ImVec2(t.x, bottom - (t.long_tick ? 7.0f : 3.0f)), ImVec2(t.x, bottom), scale_ink, 1.0f);
    if (t.label) {
      const std::string label = fmt::format("{}", *t.label);
      dl.AddText(ImGui::GetFont(), 8.0f, ImVec2(t.x + 2, top + 1), scale_ink, label.c_str());
    }
  }
  // A tab stop is drawn as an L whose upright stands exactly at the stop's position.
  for (const text::TabStop& tab : para.tab_stops) {
    const float x = at(tab.position);
    const ImVec2 path[3] = {ImVec2(x, bottom - 9), ImVec2(x, bottom - 2), ImVec2(x + 4, bottom - 2)};
    dl.AddPolyline(path, 3, highlight, 0, 1.5f);
  }
}

// Returns true when a button or menu choice was made. A new height is applied to the edit but does
// not count in the result.
bool toolbar_controls(AppState& app, SheetTextEdit& edit, double reference, MTextToolbarRow* row) {
  bool changed = false;
  const text::CharFormat format = edit.current_format();
  const std::string default_font = edit.document().default_font;

  // Puts a 4 pixel margin at the left of a fresh row. The margin is the row's first item, so the
  // flag is cleared by hand and the font box continues on the same line.
  if (row && row->first) {
    ImGui::Dummy(ImVec2(4, 0));
    row->first = false;
  }
  next_in_row(row, 120);
  const std::string font = mtext_font_label(format, default_font);
  if (begin_combo_box("mtext_font", font.c_str(), ComboBoxOptions{120.0f, std::nullopt})) {
    // Inside this loop row is a font name and hides the toolbar row of the same name.
    for (const std::string& row : mtext_font_menu_rows(format.font)) {
      if (gui::Selectable(row.c_str(), row == font)) {
        set_selection_font(edit, row);
        changed = true;
      }
      observe_last_item(app.control, row, "menuitem", true, row == font);
    }
    end_combo_box();
  }
  // Stands outside the block above so that the box is reported while its list is closed too.
  observe_last_item(app.control, tr_string("Font"), "combobox");

  next_in_row(row, 70);
  ImGui::SetNextItemWidth(70);
  // The field edits this local copy; text without a height of its own shows the reference height.
  double height = format.height.value_or(reference);
  // Limits follow the reference: for 2.5 the field runs from 0.125 to 125, and a drag changes it
  // by 0.05 a pixel. AlwaysClamp holds typed values to the same limits, and NoRoundToFormat keeps
  // decimals that the field does not show.
  const double low = 0.05 * reference, high = 50 * reference;
  const std::string shown = mtext_height_field_format(height);
  if (ImGui::DragScalar("##mtext_height", ImGuiDataType_Double, &height, float(0.02 * reference), &low, &high,
                        shown.c_str(), ImGuiSliderFlags_AlwaysClamp | ImGuiSliderFlags_NoRoundToFormat))
    mtext_set_height(edit, height, reference);
  observe_last_item(app.control, tr_string("Text height"), "spinbutton");
  if (ImGui::IsItemHovered()) ImGui::SetTooltip("%s", tr("Text height"));

  separator_in_row(row);
  struct Style {
    const char* letter;
    const char* tooltip;
    MTextStyleFlag flag;
    bool on;
  };
  const Style styles[] = {{"B", "Bold", MTextStyleFlag::Bold, format.bold},
                          {"I", "Italic", MTextStyleFlag::Italic, format.italic},
                          {"U", "Underline", MTextStyleFlag::Underline, format.underline},
                          {"O", "Overline", MTextStyleFlag::Overline, format.overline}};
  for (const Style& st : styles)
    if (toggle_label(app, row, st.letter, st.tooltip, st.flag, st.on)) {
      mtext_toggle_flag(edit, st.flag);
      changed = true;
    }

  next_in_row(row, kIconButtonWidth);
  ImGui::PushStyleColor(ImGuiCol_Text, shown_colour(format.color));
  // The part after ## is the id and is not displayed. The popup must be opened and begun at the
  // same id level, so no PushID may stand around one of the two calls alone.
  if (gui::Button("A##mtext_color", ImVec2(kIconButtonWidth, button_height()))) ImGui::OpenPopup("mtext_color_menu");
  ImGui::PopStyleColor();
  observe_last_item(app.control, tr_string("Text color"), "button");
  if (ImGui::IsItemHovered()) ImGui::SetTooltip("%s", tr("Text color"));
  if (ImGui::BeginPopup("mtext_color_menu")) {
    // The menu call comes first because || would skip it once changed is true, and the open menu
    // would then not be drawn in that frame.
    changed = colour_menu(edit) || changed;
    ImGui::EndPopup();
  }

  separator_in_row(row);
  // The paragraph index is used only when there are paragraphs. None matches no entry of the table
  // below, so no alignment button lights up.
  const text::ParagraphAlignment current =
      edit.document().paragraphs.empty() ? text::ParagraphAlignment::None
                                         : edit.document().paragraphs[edit.current_paragraph()].alignment;
  struct Align {
    int icon;
    const char* tooltip;
    text::ParagraphAlignment value;
  };
  const Align aligns[] = {{1, "Left", text::ParagraphAlignment::Left},
                          {2, "Center", text::ParagraphAlignment::Center},
                          {3, "Right", text::ParagraphAlignment::Right},
                          {4, "Justify", text::ParagraphAlignment::Justify}};
  for (const Align& a : aligns)
    if (mtext_toolbar_icon_button(app, row, a.icon, a.tooltip, current == a.value)) {
      mtext_align(edit, a.value);
      changed = true;
    }

  separator_in_row(row);
  if (mtext_toolbar_icon_button(app, row, 6, "Bulleted list", false)) {
    mtext_make_list(edit, text::ListKind::Bullet, reference);
    changed = true;
  }
  if (mtext_toolbar_icon_button(app, row, 7, "Numbered list", false)) {
    mtext_make_list(edit, text::ListKind::Number, reference);
    changed = true;
  }
  if (mtext_toolbar_icon_button(app, row, 8, "Insert tab", false)) {
    (void)edit.insert(U"\t");
    changed = true;
  }
  // The label is the sign in UTF-8 for the toolkit, and text is the same sign in UTF-32 for the
  // edit.
  struct Symbol {
    const char* label;
    const char* tooltip;
    const char32_t* text;
  };
  for (const Symbol& sym : {Symbol{"\xC2\xB0", "Degree", U"\u00B0"}, Symbol{"\xC2\xB1", "Plus/minus", U"\u00B1"}}) {
    next_in_row(row, kIconButtonWidth);
    ImGui::PushID(sym.tooltip);
    const bool clicked = gui::Button(sym.label, ImVec2(kIconButtonWidth, button_height()));
    ImGui::PopID();
    observe_last_item(app.control, tr_string(sym.tooltip), "button");
    observe_spoken_name(app.control, sym.label);
    if (ImGui::IsItemHovered()) ImGui::SetTooltip("%s", tr(sym.tooltip));
    if (clicked) {
      (void)edit.insert(sym.text);
      changed = true;
    }
  }
  if (diameter_button(app, row)) {
    (void)edit.insert(U"\u2300");
    changed = true;
  }
  return changed;
}

}  // namespace

// With a null row the first control calls SameLine, so the caller needs to have drawn an item on
// that line already.
bool show_mtext_toolbar(AppState& app, SheetTextEdit& edit, double reference, MTextToolbarRow* row) {
  return toolbar_controls(app, edit, reference, row);
}

MTextPanelAnswer show_mtext_editor_panel(AppState& app, SheetTextEdit& edit, MTextPanelState& panel, double reference,
                                         float width) {
  MTextPanelAnswer answer = MTextPanelAnswer::None;
  // A width that is not finite, or is below one pixel, becomes 1, so the rectangles and the ruler
  // below get usable numbers.
  width = std::isfinite(width) ? std::fmax(width, 1.0f) : 1.0f;
  const Palette pal = theme_palette();
  const ImVec2 start = ImGui::GetCursorScreenPos();
  ImDrawList& dl = *ImGui::GetWindowDrawList();
  // The background's height is known only after the controls are laid out, so they go into channel
  // 1 and the fill later into channel 0 beneath. The split must be merged before this function
  // returns, and the toolkit does not allow another split of the same list inside it.
  dl.ChannelsSplit(2);
  dl.ChannelsSetCurrent(1);

  MTextToolbarRow flow;
  // Uses the width measured while the row was last on one line. If that was 640 and the panel is
  // 600 wide, the row wraps; back at 640 it is a single line again. Without a measurement it is
  // laid out unwrapped.
  flow.wrapped = panel.top_row_width > 0 && panel.top_row_width > width + 0.5f;
  flow.width = width;
  flow.start_x = ImGui::GetCursorPosX();
  MTextToolbarRow* row = &flow;
  (void)show_mtext_toolbar(app, edit, reference, row);
  separator_in_row(row);
  // The widths 40 and 60 serve the wrapping test; the buttons take their real size from their
  // translated labels.
  next_in_row(row, 40);
  if (gui::Button(tr("OK"))) answer = MTextPanelAnswer::Ok;
  observe_last_item(app.control, tr_string("OK"), "button");
  next_in_row(row, 60);
  if (gui::Button(tr("Cancel"))) answer = MTextPanelAnswer::Cancel;
  observe_last_item(app.control, tr_string("Cancel"), "button");
#if defined(__APPLE__)
  const char* hint = tr("\xE2\x8C\x98\xE2\x86\xA9 to finish");
#else
  const char* hint = tr("Ctrl+Enter to finish");
#endif
  next_in_row(row, ImGui::CalcTextSize(hint).x);
  ImGui::AlignTextToFramePadding();
  ImGui::PushStyleColor(ImGuiCol_Text, packed(pal[palette_index::kSecondaryText]));
  ImGui::TextUnformatted(hint);
  ImGui::PopStyleColor();
  // Zero spacing puts the 4 pixel right margin directly after the hint, so the measured width
  // below includes it.
  ImGui::SameLine(0, 0);
  ImGui::Dummy(ImVec2(4, button_height()));
  const float used = ImGui::GetItemRectMax().x - start.x;
  // A wrapped row is not measured: its end lies further left, and storing that would make the row
  // switch between wrapped and unwrapped from frame to frame.
  if (!flow.wrapped) panel.top_row_width = used;

  // The ruler below the row, from the panel's left edge.
  ImGui::SetCursorScreenPos(ImVec2(start.x, ImGui::GetCursorScreenPos().y));
  // The ruler divides by this height, so a reference that is zero, negative or not finite is
  // replaced by 1.
  show_ruler(app, edit, panel, reference > 0 && std::isfinite(reference) ? reference : 1.0, width);

  // The last item is the ruler's own button, so its bottom edge is the panel's.
  const ImVec2 end(start.x + width, ImGui::GetItemRectMax().y);
  dl.ChannelsSetCurrent(0);
  dl.AddRectFilled(start, end, packed(pal[palette_index::kPanelFill]));
  dl.AddRect(start, end, packed(pal[palette_index::kAccent]), 0, 0, 1.0f);
  dl.ChannelsMerge();
  // The text keeps the keyboard after a toolbar click: the editor takes the keys while
  // no text field wants them, and the toolbar has none but the height's.
  return answer;
}

// Meant to be called each frame until it returns something other than None. shown becomes true
// while the question is up and false with the answer; while another modal is in the way it is left
// as it was.
EscapeAnswer ask_mtext_escape_question(AppState& app, bool& shown, std::vector<RawEvent>& keys) {
  // The toolkit keeps one modal at a level, so another one opened meanwhile took the
  // question's place: it waits, unanswered, until that one is gone.
  if (!ImGui::IsPopupOpen(kEscapeQuestion))
    if (const ImGuiWindow* other = ImGui::GetTopMostPopupModal(); other && (other->Active || other->WasActive))
      return EscapeAnswer::None;
  EscapeAnswer answer = EscapeAnswer::None;
  shown = true;
  if (new_modal(kEscapeQuestion)) {
    observe_current_window(app.control, "Quodra", "dialog");
    const std::optional<RowAnswer> row = draw_prompt_body(app, text_save_question_layout());
    if (row == RowAnswer::Save) answer = EscapeAnswer::Save;
    if (row == RowAnswer::Cancel) answer = EscapeAnswer::Cancel;
    if (row == RowAnswer::DontSave) answer = EscapeAnswer::DontSave;
    // The order of these tests matters: consume_escape runs last, so the key is left for others
    // when a button has already answered or another modal lies on top. Escape counts as Cancel.
    if (answer == EscapeAnswer::None && ImGui::GetTopMostPopupModal() == ImGui::GetCurrentWindow() &&
        consume_escape(keys))
      answer = EscapeAnswer::Cancel;
    // Reached only when new_modal returned true; the argument is true in the frame that brings an
    // answer.
    end_modal_dialog(answer != EscapeAnswer::None);
  }
  if (answer != EscapeAnswer::None) shown = false;
  return answer;
}

bool is_mtext_escape_question(std::string_view window_name) {
  // Compares the end of the name, so the title in front of the ### does not matter.
  return window_name.ends_with(kEscapeQuestionKey);
}

// Takes the question away without giving an answer; the caller's shown flag is not reset here.
void drop_mtext_escape_question() { drop_modal_dialog(kEscapeQuestion); }

}  // namespace quodra::ui
