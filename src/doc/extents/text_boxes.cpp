// Estimated text boxes.
#include "doc/extents/text_boxes.h"

#include <algorithm>
#include <cmath>

#include "base/utf8.h"

namespace quodra::doc {

namespace {

// Gives texts a box of four corners by counting characters instead of measuring glyphs. The two
// estimators lay out a rectangle with the anchor at the origin, and place turns it by the rotation
// in radians before moving it to the anchor. The entity and attribute entry points choose which
// string is measured and return nothing for blank text, while the extents functions fold the
// corners without any blank check.
TextBox place(Vec2 at, double rotation, const std::array<Vec2, 4>& local) {
  const double s = std::sin(rotation), c = std::cos(rotation);
  TextBox out;
  for (std::size_t i = 0; i < 4; ++i)
    out[i] = {at.x + local[i].x * c - local[i].y * s, at.y + local[i].x * s + local[i].y * c};
  return out;
}

}  // namespace

// Counts the bytes that do not continue a UTF-8 sequence (10xxxxxx), so a three-byte character
// adds one.
std::size_t text_char_count(std::string_view text) {
  std::size_t n = 0;
  for (unsigned char b : text) n += (b & 0xC0) != 0x80;
  return n;
}

bool text_is_blank(std::string_view text) {
  std::size_t i = 0;
  while (i < text.size()) {
    // A backslash at the very end fails the bounds test and is judged as an ordinary character, so
    // it makes the text not blank.
    if (text[i] == '\\' && i + 1 < text.size() && text[i + 1] == '~') {
      i += 2;
      continue;
    }
    if (!base::is_unicode_space(base::next_code_point(text, i))) return false;
  }
  return true;
}

TextBox estimate_text_box(const Text& t, std::size_t chars) {
  const double h = t.height;
  const double w = double(std::max<std::size_t>(chars, 1)) * 0.9 * h * std::max(std::fabs(t.width_factor), 0.01);
  using H = TextHAlign;
  using V = TextVAlign;
  // These justifications ignore the alignment point even when there is one; the others use it and
  // fall back to the insertion point.
  const bool at_insert = (t.halign == H::Left && t.valign == V::Baseline) || t.halign == H::Aligned || t.halign == H::Fit;
  const Vec2 anchor = at_insert || !t.align_pt ? t.insert.xy() : t.align_pt->xy();
  const double x0 = t.halign == H::Center || t.halign == H::Middle ? -w / 2 : t.halign == H::Right ? -w : 0.0;
  double y0 = 0;
  // Middle is tested first because it overrides the vertical setting.
  if (t.halign == H::Middle) y0 = -h / 2;
  else if (t.valign == V::Bottom) y0 = h / 3;
  else if (t.valign == V::Middle) y0 = -h / 2;
  else if (t.valign == V::Top) y0 = -h;
  const double x1 = x0 + w, y1 = y0 + h;
  return place(anchor, t.rotation, {Vec2{x0, y0}, Vec2{x1, y0}, Vec2{x1, y1}, Vec2{x0, y1}});
}

TextBox estimate_mtext_box(const MText& m) {
  std::size_t lines = 0, widest = 0;
  std::string_view rest = m.contents;
  // Runs at least once, so empty contents count as one line, and a trailing "\P" adds an empty
  // last line.
  for (;;) {
    const std::size_t at = rest.find("\\P");
    widest = std::max(widest, text_char_count(rest.substr(0, at)));
    ++lines;
    if (at == std::string_view::npos) break;
    rest.remove_prefix(at + 2);
  }
  const double estimate = 0.8 * m.height * double(widest);
  double w = estimate;
  if (m.width > 0) w = std::isnan(estimate) ? m.width : std::min(m.width, estimate);
  double h = 1.66 * m.height * double(lines);
  if (m.width > 0 && m.columns) {
    const MTextColumns& c = *m.columns;
    // A count of 0 acts as one column. Two columns of width 10 with gutter 1 give 21.
    const double k = std::max<double>(c.count, 1);
    w = m.width * k + (k - 1) * std::max(c.gutter, 0.0);
    double tallest = c.height;
    for (double x : c.heights)
      if (!std::isnan(x)) tallest = std::max(tallest, x);
    // Without a positive column height the height from the line count stays.
    if (tallest > 0) h = tallest;
  }
  // Values outside 1 to 9 attach like 1, at the top left.
  const std::uint8_t a = m.attach;
  const double x0 = a == 2 || a == 5 || a == 8 ? -w / 2 : a == 3 || a == 6 || a == 9 ? -w : 0.0;
  const double yt = a == 4 || a == 5 || a == 6 ? h / 2 : a == 7 || a == 8 || a == 9 ? h : 0.0;
  const double yb = yt - h;
  return place(m.insert.xy(), m.rotation, {Vec2{x0, yt}, Vec2{x0 + w, yt}, Vec2{x0 + w, yb}, Vec2{x0, yb}});
}

geom::Extents text_box_corners_extents(const TextBox& box) {
  geom::Extents e;
  for (Vec2 p : box) e.add(p);
  return e;
}

geom::Extents text_box_extents(const Text& t, std::size_t chars) {
  return text_box_corners_extents(estimate_text_box(t, chars));
}

geom::Extents mtext_box_extents(const MText& m) { return text_box_corners_extents(estimate_mtext_box(m)); }

std::optional<TextBox> text_entity_extents(const EntityKind& k) {
  if (const auto* t = k.get_if<Text>())
    return text_is_blank(t->value) ? std::nullopt : std::optional(estimate_text_box(*t, text_char_count(t->value)));
  if (const auto* m = k.get_if<MText>()) return mtext_text_extents(*m);
  if (const auto* a = k.get_if<AttDef>()) return estimate_text_box(a->text, text_char_count(a->tag));
  return std::nullopt;
}

std::optional<TextBox> mtext_text_extents(const MText& m) {
  return text_is_blank(m.contents) ? std::nullopt : std::optional(estimate_mtext_box(m));
}

// A multiline attribute with blank contents gives no box; the single-line value is not tried
// instead.
std::optional<TextBox> attrib_extents(const Attrib& a) {
  if (a.invisible) return std::nullopt;
  if (const std::optional<MText> m = attrib_mtext(a))
    return text_is_blank(m->contents) ? std::nullopt : std::optional(estimate_mtext_box(*m));
  if (text_is_blank(a.text.value)) return std::nullopt;
  return estimate_text_box(a.text, text_char_count(a.text.value));
}

}  // namespace quodra::doc
