#include "ui/textedit/sheet_text_layout.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <string>
#include <variant>

#include "base/utf8.h"
#include "engine/cmd/text/text_edit_helpers.h"
#include "render/style_font.h"
#include "render/text_boxes.h"
#include "text/mtext_layout.h"
#include "text/text_outlines.h"
#include "text/text_placement.h"
#include "text/text_shown.h"
#include "ui/textedit/sheet_text_model.h"

namespace quodra::ui {

namespace {

using geom::Vec2;
using geom::dot;
using geom::length;

// Texts longer than this get their caret spots spread evenly between measured ends:
// measuring every prefix costs a layout each.
constexpr std::size_t kMeasuredTextChars = 128;


bool blank(char32_t c) { return c == U' ' || c == 0xA0 || c == 0x3000; }
bool placeholder(char32_t c) { return c >= text::kCodePlaceholder && c < text::kCodePlaceholder + text::kMaxEditCodes; }

// The width of a TEXT's first characters: measured with an "x" after them, so that
// trailing blanks count, and with the text left-aligned, so that alignment plays no part.
double text_prefix_width(const doc::Drawing& drawing, doc::Text t, const std::u32string& chars, std::size_t n,
                         double x_width) {
  if (n == 0) return 0.0;
  t.halign = doc::TextHAlign::Left;
  t.valign = doc::TextVAlign::Baseline;
  t.align_pt.reset();
  t.value = base::u32_to_utf8(std::u32string_view(chars).substr(0, n)) + "x";
  const std::optional<render::TextCorners> c = render::text_corners(drawing, t);
  return c ? std::fmax(length((*c)[1] - (*c)[0]) - x_width, 0.0) : 0.0;
}

// One laid-out character of an MText line: its left and right ends along the line, and
// the lean of its glyphs (an inline obliquing code leans a run of its own).
struct Slot {
  std::size_t line = 0;
  double x0 = 0, x1 = 0;
  char32_t c = 0;
  bool stack = false;
  double lean = 0;
};

std::vector<Slot> layout_slots(const text::MTextLayout& layout) {
  std::vector<Slot> out;
  for (std::size_t k = 0; k < layout.lines.size(); ++k) {
    for (const text::LayoutRun& run : layout.lines[k].runs) {
      const double x = run.origin.x + run.x;
      const text::MTextStyle& style = run.style < layout.styles.size() ? layout.styles[run.style] : layout.base_style;
      const double lean = text::normalized_slant(style.oblique);
      if (run.kind != text::LayoutRunKind::Piece) {
        out.push_back({k, x, x + run.width, run.kind == text::LayoutRunKind::Tab ? U'\t' : U' ', false, lean});
        continue;
      }
      if (std::holds_alternative<text::StackContent>(run.content)) {
        out.push_back({k, x, x + run.width, 0, true, lean});
        continue;
      }
      const std::u32string* piece = std::get_if<std::u32string>(&run.content);
      if (!piece || piece->empty()) continue;
      const bool measure = piece->size() <= kMeasuredTextChars;
      double left = 0.0;
      for (std::size_t j = 0; j < piece->size(); ++j) {
        const double right = measure ? text::measure_text_piece(piece->substr(0, j + 1), style)
                                     : run.width * double(j + 1) / double(piece->size());
        out.push_back({k, x + left, x + right, (*piece)[j], false, lean});
        left = right;
      }
    }
  }
  return out;
}

bool slot_matches(char32_t c, const Slot& s) {
  if (s.stack) return placeholder(c);
  if (s.c == U' ') return blank(c);
  return c == s.c;
}

}  // namespace

Vec2 SheetTextLayout::frame_point(std::size_t k, double x, double y) const { return frame_point(k, x, y, lean_); }

Vec2 SheetTextLayout::frame_point(std::size_t k, double x, double y, double lean) const {
  // The frame shears by the style's lean; a run that leans otherwise adds the difference.
  const double b = line(k).baseline;
  return {(x - lean_ * b + (lean - lean_) * (y - b)) / width_, y};
}

double SheetTextLayout::edge_lean(std::size_t k, bool last) const {
  const std::optional<std::pair<std::size_t, std::size_t>> span = line_span(k);
  return span ? spots_[last ? span->second : span->first].lean : lean_;
}

Vec2 SheetTextLayout::place(std::size_t k, double x, double y) const {
  return text_frame_to_world(transform_, frame_point(k, x, y));
}

SheetTextLayout::Line SheetTextLayout::line(std::size_t k) const {
  if (lines_.empty()) return {};
  if (k < lines_.size()) return lines_[k];
  // Below the last laid-out line (an empty last paragraph): one line pitch further on.
  Line last = lines_.back();
  const double pitch = (last.top - last.bottom) * 1.34 * double(k - lines_.size() + 1);
  return {last.bottom - pitch, last.top - pitch, last.start, last.start, last.baseline - pitch};
}

doc::EntityKind scaled_text_geometry(doc::EntityKind kind, double factor) {
  doc::Entity e;
  e.kind = std::move(kind);
  return engine::scale_for_annotation(e, factor).kind;
}

void SheetTextLayout::update(const doc::Drawing& drawing, const SheetTextEdit& edit, double factor) {
  if (laid_ && edit_ == &edit && revision_ == edit.revision() && factor_ == factor) return;
  laid_ = true;
  edit_ = &edit;
  revision_ = edit.revision();
  factor_ = factor;
  lines_.clear();
  spots_.assign(edit.size() + 1, Spot{});
  frame_.reset();
  const doc::EntityKind kind = scaled_text_geometry(edit.geometry(), factor);
  const std::u32string& chars = edit.chars();

  if (const doc::Text* t = kind.get_if<doc::Text>()) {
    // The frame's origin is the start of the baseline, as the glyphs are placed.
    const text::TextLayout placed = text::layout_text_outlines(
        render::style_font(drawing, t->style), text::text_shown(t->value).text, render::text_layout_params(drawing, *t),
        false);
    width_ = text::normalized_width_factor(t->width_factor);
    lean_ = text::normalized_slant(t->oblique);
    for (Spot& spot : spots_) spot.lean = lean_;
    transform_ = {text::place_point(placed, {0, 0}), placed.rotation, placed.mirror.x * width_, placed.mirror.y,
                  placed.mirror.x * lean_};
    const double h = placed.height > 0 ? placed.height : (t->height > 0 ? t->height : 1.0);
    const double descent = placed.descent > 0 ? placed.descent : h / 3;
    const bool shown = render::text_corners(drawing, *t).has_value();
    doc::Text x = *t;
    x.value = "x";
    x.halign = doc::TextHAlign::Left;
    x.valign = doc::TextVAlign::Baseline;
    x.align_pt.reset();
    const std::optional<render::TextCorners> xc = render::text_corners(drawing, x);
    const double x_width = xc ? length((*xc)[1] - (*xc)[0]) : 0.0;
    const std::size_t n = chars.size();
    const double full = text_prefix_width(drawing, *t, chars, n, x_width);
    for (std::size_t i = 0; i <= n; ++i)
      spots_[i].x = n <= kMeasuredTextChars ? (i == n ? full : text_prefix_width(drawing, *t, chars, i, x_width))
                                            : full * double(i) / double(n);
    if (!shown) {
      // Nothing visible yet: the caret stands on the insertion point, a text high.
      transform_.origin = t->insert.xy();
      lines_.push_back({0.0, h, 0.0, full, 0.0});
      return;
    }
    lines_.push_back({-descent, h, 0.0, full, 0.0});
    const double w = placed.outlines.advance;
    frame_ = TextQuad{frame_point(0, 0, h), frame_point(0, w, h), frame_point(0, w, -descent),
                      frame_point(0, 0, -descent)};
    return;
  }

  const doc::MText* m = kind.get_if<doc::MText>();
  if (!m) return;
  const text::MTextLayoutInput input = render::mtext_layout_params(drawing, *m);
  const text::MTextLayout layout = text::layout_mtext(m->contents, input);
  // The style's lean; the lines already hold the widths of their runs.
  width_ = 1.0;
  lean_ = text::normalized_slant(input.oblique);
  for (Spot& spot : spots_) spot.lean = lean_;
  transform_ = {layout.insert, layout.rotation, 1.0, 1.0, lean_};
  const Vec2 up{-std::sin(layout.rotation), std::cos(layout.rotation)};
  std::optional<TextQuad> corners = render::mtext_corners(drawing, *m);
  if (const std::optional<double> box = edit.box_height()) {
    // The frame the user drew for the text, grown to the text where it runs past it.
    const double laid = corners ? dot((*corners)[0] - (*corners)[3], up) : 0.0;
    const double shown = std::isfinite(factor) && factor > 0 ? factor : 1.0;
    if (auto drawn = engine::mtext_frame_corners(kind, std::fmax(*box * shown, laid))) corners = *drawn;
  }
  // The box does not lean: it is the text's column, not its glyphs.
  if (corners) {
    frame_.emplace();
    for (std::size_t i = 0; i < 4; ++i) (*frame_)[i] = world_to_text_frame(transform_, (*corners)[i]);
  }
  for (const text::LayoutLine& l : layout.lines) {
    const double h = l.height > 0 ? l.height : input.height;
    lines_.push_back({l.baseline - 0.25 * h, l.baseline + h, std::fmin(l.start_x, l.end_x), std::fmax(l.start_x, l.end_x),
                      l.baseline});
  }
  if (lines_.empty()) {
    // Nothing laid out yet: the caret stands at the insertion point, on the side of the
    // attachment.
    const double h = input.height > 0 ? input.height : 1.0;
    const unsigned row = (std::clamp<unsigned>(m->attach == 0 ? 1 : m->attach, 1, 9) - 1) / 3;
    const double top = row == 0 ? 0.0 : row == 1 ? h / 2 : h;
    lines_.push_back({top - 1.25 * h, top, 0.0, 0.0, top - h});
  }
  if (!frame_) {
    // An empty text still shows the box it will fill: its width, one line high.
    const Line l = lines_.front();
    const double w = input.width > 0 ? input.width : 4 * (l.top - l.bottom);
    const unsigned col = (std::clamp<unsigned>(m->attach == 0 ? 1 : m->attach, 1, 9) - 1) % 3;
    const double left = col == 0 ? 0.0 : col == 1 ? -w / 2 : -w;
    frame_ = TextQuad{frame_point(0, left, l.top), frame_point(0, left + w, l.top), frame_point(0, left + w, l.bottom),
                      frame_point(0, left, l.bottom)};
  }

  // Walk the edited characters along the laid-out ones. Codes that show nothing, and a
  // blank where a line was wrapped, stand where the walk is.
  const std::vector<Slot> slots = layout_slots(layout);
  std::size_t cur = 0, k = 0;
  double x = line(0).start, lean = lean_;
  for (std::size_t i = 0; i < chars.size(); ++i) {
    const char32_t c = chars[i];
    if (c == U'\n') {
      spots_[i] = {k, x, lean};
      ++k;
      while (cur < slots.size() && slots[cur].line < k) ++cur;
      x = cur < slots.size() && slots[cur].line == k ? slots[cur].x0 : line(k).start;
      continue;
    }
    bool take = cur < slots.size() && slot_matches(c, slots[cur]);
    // A code the layout shows as a character of its own (a Unicode escape, a symbol).
    if (!take && cur < slots.size() && placeholder(c))
      take = i + 1 == chars.size() || chars[i + 1] == U'\n' ||
             (cur + 1 < slots.size() && slot_matches(chars[i + 1], slots[cur + 1]));
    if (!take) {
      spots_[i] = {k, x, lean};
      continue;
    }
    const Slot& s = slots[cur++];
    k = std::max(k, s.line);
    lean = s.lean;
    spots_[i] = {k, s.x0, lean};
    x = s.x1;
  }
  spots_[chars.size()] = {k, x, lean};
}

std::array<Vec2, 2> SheetTextLayout::caret_in_frame(std::size_t index) const {
  if (spots_.empty()) return {Vec2{0, 0}, Vec2{0, 1}};
  const Spot s = spots_[std::min(index, spots_.size() - 1)];
  const Line l = line(s.line);
  return {frame_point(s.line, s.x, l.bottom, s.lean), frame_point(s.line, s.x, l.top, s.lean)};
}

CaretSpot SheetTextLayout::caret(std::size_t index) const {
  const std::array<Vec2, 2> c = caret_in_frame(index);
  return {text_frame_to_world(transform_, c[0]), text_frame_to_world(transform_, c[1])};
}

std::size_t SheetTextLayout::index_at(Vec2 point) const {
  if (spots_.empty()) return 0;
  const Vec2 f = world_to_text_frame(transform_, point);
  const double py = f.y;
  // The nearest line first, then the nearest boundary on it.
  std::size_t best_line = 0;
  double best = std::numeric_limits<double>::infinity();
  for (const Spot& s : spots_) {
    const Line l = line(s.line);
    const double dy = py < l.bottom ? l.bottom - py : py > l.top ? py - l.top : 0.0;
    if (dy < best) best = dy, best_line = s.line;
  }
  // Along that line, where the pointer's leaning column meets its baseline; a caret that
  // leans otherwise than the style is met at the pointer's height.
  const double b = line(best_line).baseline;
  const double px = f.x * width_ + lean_ * b;
  std::size_t index = 0;
  best = std::numeric_limits<double>::infinity();
  for (std::size_t i = 0; i < spots_.size(); ++i) {
    if (spots_[i].line != best_line) continue;
    const double d = std::abs(spots_[i].x + (spots_[i].lean - lean_) * (py - b) - px);
    if (d < best) best = d, index = i;
  }
  return index;
}

std::size_t SheetTextLayout::line_of(std::size_t index) const {
  return spots_.empty() ? 0 : spots_[std::min(index, spots_.size() - 1)].line;
}

double SheetTextLayout::x_of(std::size_t index) const {
  return spots_.empty() ? 0.0 : spots_[std::min(index, spots_.size() - 1)].x;
}

std::optional<std::pair<std::size_t, std::size_t>> SheetTextLayout::line_span(std::size_t line) const {
  // The spots run line by line in text order.
  const auto first = std::ranges::find_if(spots_, [&](const Spot& s) { return s.line == line; });
  if (first == spots_.end()) return std::nullopt;
  auto last = first;
  while (last + 1 != spots_.end() && (last + 1)->line == line) ++last;
  return std::pair{std::size_t(first - spots_.begin()), std::size_t(last - spots_.begin())};
}

std::optional<std::size_t> SheetTextLayout::nearest_on_line(std::size_t line, double x) const {
  const std::optional<std::pair<std::size_t, std::size_t>> span = line_span(line);
  if (!span) return std::nullopt;
  std::size_t best = span->first;
  double distance = std::numeric_limits<double>::infinity();
  for (std::size_t i = span->first; i <= span->second; ++i)
    if (const double d = std::abs(spots_[i].x - x); d <= distance) distance = d, best = i;
  return best;
}

std::vector<TextQuad> SheetTextLayout::selection_bands_in_frame(std::size_t a, std::size_t b) const {
  std::vector<TextQuad> out;
  if (spots_.empty() || a >= b) return out;
  const Spot from = spots_[std::min(a, spots_.size() - 1)], to = spots_[std::min(b, spots_.size() - 1)];
  for (std::size_t k = from.line; k <= to.line; ++k) {
    const Line l = line(k);
    const double x0 = k == from.line ? from.x : l.start;
    double x1 = k == to.line ? to.x : l.end;
    // A selected line break shows as a sliver at the line's end.
    if (k != to.line) x1 = std::fmax(x1, x0 + (l.top - l.bottom) * 0.3);
    if (x1 <= x0) continue;
    // Each end leans with the selected character beside it.
    const double a0 = k == from.line ? from.lean : edge_lean(k, false);
    const std::size_t end = std::min(b, spots_.size() - 1);
    const double a1 = k != to.line ? edge_lean(k, true) : end > 0 ? spots_[end - 1].lean : to.lean;
    out.push_back({frame_point(k, x0, l.top, a0), frame_point(k, x1, l.top, a1), frame_point(k, x1, l.bottom, a1),
                   frame_point(k, x0, l.bottom, a0)});
  }
  return out;
}

namespace {

TextQuad quad_in_drawing(const TextFrameTransform& transform, const TextQuad& q) {
  return {text_frame_to_world(transform, q[0]), text_frame_to_world(transform, q[1]),
          text_frame_to_world(transform, q[2]), text_frame_to_world(transform, q[3])};
}

}  // namespace

std::vector<TextQuad> SheetTextLayout::selection_bands(std::size_t a, std::size_t b) const {
  std::vector<TextQuad> out = selection_bands_in_frame(a, b);
  for (TextQuad& q : out) q = quad_in_drawing(transform_, q);
  return out;
}

std::optional<TextQuad> SheetTextLayout::frame() const {
  if (!frame_) return std::nullopt;
  return quad_in_drawing(transform_, *frame_);
}

}  // namespace quodra::ui
