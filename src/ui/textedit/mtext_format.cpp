/*
 * Turns toolbar and ruler actions into changes of a SheetTextEdit. Character changes pass through
 * one helper that picks the selected characters or the typing format, and most paragraph changes
 * through another that finds the paragraphs the selection touches. Whatever depends on the old
 * state is read before the document is changed. The ruler functions are plain arithmetic from
 * pixels to ruler units to drawing distances, and the distance they give is what the indent and
 * tab stop functions take.
 */
#include "ui/textedit/mtext_format.h"

#include <algorithm>
#include <array>
#include <cmath>

#include "text/stroke_font.h"
#include "ui/textedit/sheet_text_model.h"

namespace quodra::ui {

namespace {

constexpr double kMaxIndent = 1000000.0;

// Gives a reference, so one lookup serves both reading and writing. Overline leaves the switch to
// share the final return.
bool& style_flag(text::CharFormat& f, MTextStyleFlag flag) {
  switch (flag) {
    case MTextStyleFlag::Bold: return f.bold;
    case MTextStyleFlag::Italic: return f.italic;
    case MTextStyleFlag::Underline: return f.underline;
    case MTextStyleFlag::Overline: break;
  }
  return f.overline;
}

// Takes a copy because style_flag needs a format it could modify.
bool has_flag(text::CharFormat f, MTextStyleFlag flag) { return style_flag(f, flag); }

// The selected characters, cut to the document; empty without a selection.
std::pair<std::size_t, std::size_t> selected_formats(const SheetTextEdit& edit) {
  const auto [a, b] = edit.selection();
  const std::size_t n = edit.document().formats.size();
  return {std::min(a, n), std::min(b, n)};
}

// Changes the format of every selected character, or the typing format when nothing is
// selected.
template <class F>
void change_formats(SheetTextEdit& edit, F&& change) {
  const auto [a, b] = edit.selection();
  if (a == b) {
    text::CharFormat f = edit.typing_format();
    change(f);
    edit.set_typing_format(std::move(f));
    return;
  }
  const auto [from, to] = selected_formats(edit);
  edit.change_document([&](text::MTextEditDoc& d) {
    for (std::size_t i = from; i < to; ++i) change(d.formats[i]);
  });
}

// The paragraphs of the selection; none when the range is empty or runs past the list.
template <class F>
void change_paragraphs(SheetTextEdit& edit, F&& change) {
  // There is no typing format for paragraphs: with only a caret, a equals b and the lookup still
  // gets that position.
  const auto [a, b] = edit.selection();
  edit.change_document([&](text::MTextEditDoc& d) {
    const auto [first, past] = text::mtext_edit_doc_paragraph_range(d, a, b);
    if (first >= past || past > d.paragraphs.size()) return;
    for (std::size_t k = first; k < past; ++k) change(d.paragraphs[k]);
  });
}

// Null when the document has no paragraphs. The pointer leads into the document, so callers copy
// what they need from it before making a change.
const text::ParagraphFormat* current_paragraph(const SheetTextEdit& edit) {
  const auto& paras = edit.document().paragraphs;
  return paras.empty() ? nullptr : &paras[edit.current_paragraph()];
}

}  // namespace

void mtext_toggle_flag(SheetTextEdit& edit, MTextStyleFlag flag) {
  const auto [from, to] = selected_formats(edit);
  const auto& formats = edit.document().formats;
  // Decided once, before anything changes: with one bold character among three, all three become
  // bold, and the next call clears them. On an empty range all_of gives true, which is why
  // `selected` is tested separately below.
  const bool all = std::all_of(formats.begin() + std::ptrdiff_t(from), formats.begin() + std::ptrdiff_t(to),
                               [&](const text::CharFormat& f) { return has_flag(f, flag); });
  const bool selected = edit.selection().first != edit.selection().second;
  change_formats(edit, [&](text::CharFormat& f) { style_flag(f, flag) = selected ? !all : !style_flag(f, flag); });
}

void mtext_set_height(SheetTextEdit& edit, double height, double reference) {
  if (!std::isfinite(height) || height <= 0) return;
  const auto [a, b] = edit.selection();
  if (a == b) return edit.choose_height(height);
  // With a reference of 2, a height of 5 is stored on each character, while 2 + 1e-10 removes the
  // character's own height.
  const bool reset = std::fabs(height - reference) <= 1e-9;
  change_formats(edit, [&](text::CharFormat& f) {
    if (reset)
      f.height.reset();
    else
      f.height = height;
  });
}

void set_selection_font(SheetTextEdit& edit, const std::string& font) {
  change_formats(edit, [&](text::CharFormat& f) { f.font = font; });
}

void mtext_set_color(SheetTextEdit& edit, const text::CharColor& color) {
  change_formats(edit, [&](text::CharFormat& f) { f.color = color; });
}

// The current paragraph alone decides for the whole selection: if it is centred and another is
// not, choosing Center clears both.
void mtext_align(SheetTextEdit& edit, text::ParagraphAlignment alignment) {
  const text::ParagraphFormat* current = current_paragraph(edit);
  const text::ParagraphAlignment to =
      current && current->alignment == alignment ? text::ParagraphAlignment::None : alignment;
  change_paragraphs(edit, [&](text::ParagraphFormat& p) { p.alignment = to; });
}

void mtext_make_list(SheetTextEdit& edit, text::ListKind kind, double reference) {
  const auto [a, b] = edit.selection();
  // A copy, since the old text is needed to work out the new positions after the change.
  const std::u32string before = edit.chars();
  const std::size_t anchor = edit.anchor(), caret = edit.caret();
  if (!edit.change_document(
          [&](text::MTextEditDoc& d) { text::mtext_edit_doc_apply_list(d, a, b, kind, 3 * reference); }))
    return;
  // Markers only go in at paragraph starts, and the paragraphs stay the same: an index
  // moves by what went in up to the end of its own paragraph, so the caret of an empty
  // line that became a list item stands after its marker, where the item is typed.
  const std::u32string& after = edit.chars();
  // Example: "ab\ncd" becomes "1.\tab\n2.\tcd". Index 1 is in the first paragraph, whose end goes
  // from 2 to 5, so it becomes 4; index 4 is in the second, whose end goes from 5 to 11, so it
  // becomes 10.
  auto moved = [&](std::size_t i) {
    const std::size_t paragraph = std::size_t(std::count(before.begin(), before.begin() + std::ptrdiff_t(i), U'\n'));
    auto end_of = [&](const std::u32string& s) {
      // Steps from break to break up to the one that ends the paragraph; the last paragraph ends
      // with the text. The loop must stop at npos, because npos + 1 wraps to 0 and would start the
      // search over.
      std::size_t at = 0;
      for (std::size_t k = 0; k <= paragraph && at != std::u32string::npos; ++k)
        at = s.find(U'\n', k == 0 ? 0 : at + 1);
      return at == std::u32string::npos ? s.size() : at;
    };
    return i + (end_of(after) - end_of(before));
  };
  // The anchor goes first and drops the selection, then the caret extends it, so a selection made
  // backwards keeps its direction.
  edit.move_to(moved(anchor), false);
  edit.move_to(moved(caret), true);
}

std::vector<std::string> mtext_font_menu_rows(const std::optional<std::string>& current) {
  std::vector<std::string> rows{"Arial", "Times New Roman", "Courier New", "Verdana", "Georgia", "Calibri"};
  if (current && !text::is_stroke_font_name(*current) && std::ranges::find(rows, *current) == rows.end())
    rows.push_back(*current);
  return rows;
}

std::string mtext_font_label(const text::CharFormat& format, std::string_view default_font) {
  // The default is filled in before the stroke font check, so a stroke font that comes from the
  // default gets the same label.
  const std::string name = format.font.value_or(std::string(default_font));
  return text::is_stroke_font_name(name) ? "Quodra Stroke" : name;
}

std::string editor_font_for_style_font(std::string_view style_font) {
  std::string family = text::style_font_display_name(style_font);
  return family.empty() ? text::mtext_edit_doc_default().default_font : family;
}

// The ruler functions divide by this result, so it must not be zero, negative or NaN.
float ruler_scale_or_default(float scale) { return std::isfinite(scale) && scale > 0 ? scale : 13.0f; }

// At 2 pixels a unit, one unit is too narrow and five take 10 pixels, so the step is 5.
long long ruler_tick_step(float scale) {
  for (long long k : {1LL, 5LL, 25LL, 125LL, 625LL})
    if (double(k) * scale >= 4.0) return k;
  return 3125;
}

std::vector<RulerTick> ruler_ticks(float left, float right, float scale) {
  scale = ruler_scale_or_default(scale);
  const long long k = ruler_tick_step(scale);
  const double span = std::floor((double(right) - double(left)) / scale);
  // A column of negative width gives 0, leaving just the first tick. The finite check and the
  // clamp keep the conversion to an integer defined.
  const long long n = std::isfinite(span) ? static_cast<long long>(std::clamp(span, 0.0, 1000000.0)) : 0;
  std::vector<RulerTick> out;
  // From 0 to 200 at scale 2 there are 100 units in steps of 5: 21 ticks, long ones every 25
  // units. Each x is computed from its unit, so rounding errors do not add up.
  for (long long unit = 0; unit <= n && out.size() < 400; unit += k) {
    const bool long_tick = unit % (5 * k) == 0;
    out.push_back({left + float(unit) * scale, long_tick,
                   long_tick && unit != 0 ? std::optional<long long>(unit) : std::nullopt});
  }
  return out;
}

double ruler_position(float x, float left, float scale, double h) {
  const double units = (double(x) - double(left)) / ruler_scale_or_default(scale);
  // With x 32, left 10 and scale 10 the pointer is at 2.2 units, which rounds to 2.25 and gives
  // 4.5 for h 2. The limit of 400 applies before h is multiplied in.
  return std::clamp(std::round(units * 4.0) / 4.0, 0.0, 400.0) * h;
}

void mtext_drag_indent(SheetTextEdit& edit, int marker, double position) {
  const text::ParagraphFormat* current = current_paragraph(edit);
  if (!current || !std::isfinite(position)) return;
  const double l = current->left_indent, f = current->first_indent;
  if (!std::isfinite(l) || !std::isfinite(f)) return;
  // The first-line indent is stored relative to the left indent, so dragging marker 0 subtracts l,
  // and moving the left indent takes the first line along. The lower bound -left stops the first
  // line at the ruler's 0: with l 2 and f -2, dragging the left marker to 0 makes both 0.
  const double left = std::clamp(marker == 0 ? l : position, 0.0, kMaxIndent);
  const double first = std::clamp(marker == 0 ? position - l : f, -left, kMaxIndent);
  // Both values come from the current paragraph, so selected paragraphs with other indents end up
  // the same.
  change_paragraphs(edit, [&](text::ParagraphFormat& p) {
    p.left_indent = left;
    p.first_indent = first;
  });
}

void mtext_add_tab_stop(SheetTextEdit& edit, double position) {
  const auto [a, b] = edit.selection();
  edit.change_document(
      [&](text::MTextEditDoc& d) { text::mtext_edit_doc_add_tab_stop(d, a, b, position, text::TabKind::Left); });
}

void mtext_remove_tab_stop(SheetTextEdit& edit, double position, double h) {
  change_paragraphs(edit, [&](text::ParagraphFormat& p) {
    // Takes the first match in list order and removes at most one stop per paragraph. With h 2 the
    // reach is 1.2: at 5.5, a stop at 4 is too far and one at 4.5 goes.
    auto near = std::ranges::find_if(p.tab_stops, [&](const text::TabStop& t) {
      return std::fabs(t.position - position) <= 0.6 * h;
    });
    if (near != p.tab_stops.end()) p.tab_stops.erase(near);
  });
}

}  // namespace quodra::ui
