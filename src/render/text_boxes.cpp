// Text frames from the layouts alone: no glyph outlines are built for a TEXT's box.
#include "render/text_boxes.h"

#include <cmath>

#include "base/ascii.h"
#include "doc/drawing_lookup.h"
#include "render/style_font.h"
#include "text/mtext_codes.h"
#include "text/outline_runs.h"
#include "text/text_shown.h"

namespace quodra::render {

using geom::Vec2;

const doc::TextStyle& text_style_or_standard(const doc::Drawing& d, std::string_view name) {
  static const doc::TextStyle standard = doc::standard_text_style();
  const doc::TextStyle* style = doc::text_style_by_name(d, name);
  return style ? *style : standard;
}

text::TextParams text_layout_params(const doc::Drawing& d, const doc::Text& t) {
  const doc::TextStyle& style = text_style_or_standard(d, t.style);
  text::TextParams p;
  p.insert = t.insert.xy();
  if (t.align_pt) p.align_point = t.align_pt->xy();
  // The entity's own height, whatever its style fixes: a height of none lays out at 1.
  p.height = t.height;
  p.rotation = t.rotation;
  p.width_factor = t.width_factor;
  p.oblique = t.oblique;
  p.halign = static_cast<std::uint8_t>(t.halign);
  p.valign = static_cast<std::uint8_t>(t.valign);
  p.backwards = style.backwards;
  p.upside_down = style.upside_down;
  return p;
}

text::MTextLayoutInput mtext_layout_params(const doc::Drawing& d, const doc::MText& m) {
  text::MTextLayoutInput in;
  in.insert = m.insert.xy();
  in.height = m.height;
  in.width = m.width;
  in.rotation = m.rotation;
  in.line_spacing = m.line_spacing;
  in.line_spacing_exact = m.line_spacing_exact;
  in.attach = m.attach;
  in.font = style_font(d, m.style);
  const doc::TextStyle& style = text_style_or_standard(d, m.style);
  in.width_factor = style.width_factor;
  in.oblique = style.oblique;
  if (m.columns) {
    in.column_count = m.columns->count;
    in.gutter = m.columns->gutter;
    in.column_height = m.columns->height;
    in.column_kind = static_cast<std::uint8_t>(m.columns->kind);
    // Only dynamic columns sized by hand keep a height per column; the others share one.
    const bool manual = m.columns->kind == doc::MTextColumnKind::Dynamic && !m.columns->auto_height;
    in.column_heights = manual ? m.columns->heights : std::vector<double>{};
    in.flow_reversed = m.columns->flow_reversed;
  }
  return in;
}

// The boxes are those of the characters drawn (text::text_shown). The bottom edge is the
// font's descender, whatever the string: "Hello" and "gy" in one style get one box depth.
std::optional<TextCorners> text_corners(const doc::Drawing& d, const doc::Text& t) {
  const std::string_view value = text::text_shown(t.value).text;
  if (base::trim_ascii(value).empty()) return std::nullopt;
  const std::optional<text::FontFace> face = style_font(d, t.style);
  const text::TextLayout l = text::layout_text_outlines(face, value, text_layout_params(d, t), false);
  const double w = l.outlines.advance, h = l.height;
  const auto [has_descender, ratio] = face ? text::face_descent_ratio(*face) : std::pair{false, 0.0};
  const double descent = has_descender ? ratio * h : h / 3;
  TextCorners out{Vec2{0, h}, Vec2{w, h}, Vec2{w, -descent}, Vec2{0, -descent}};
  for (Vec2& c : out) c = text::place_point(l, c);
  return out;
}

std::optional<TextCorners> mtext_corners(const doc::Drawing& d, const doc::MText& m) {
  const std::string_view contents = text::text_shown(m.contents).text;
  if (base::trim_ascii(text::mtext_to_plain_text(contents)).empty()) return std::nullopt;
  const text::MTextLayout l = text::layout_mtext(contents, mtext_layout_params(d, m));
  const double c = std::cos(l.rotation), s = std::sin(l.rotation);
  TextCorners out;
  for (std::size_t i = 0; i < 4; ++i) {
    const Vec2 q = l.corners[i];
    out[i] = l.insert + Vec2{q.x * c - q.y * s, q.x * s + q.y * c};
  }
  return out;
}

std::pair<std::size_t, double> mtext_max_line_width(const doc::Drawing& d, const doc::MText& m) {
  const text::MTextLayout l = text::layout_mtext(m.contents, mtext_layout_params(d, m));
  double widest = 0;
  for (const auto& line : l.lines)
    if (!std::isnan(line.width)) widest = std::max(widest, line.width);
  return {l.lines.size(), widest};
}

}  // namespace quodra::render
