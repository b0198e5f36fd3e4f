// Assembly of a dimension's record: metrics from its style, the layout of its kind,
// then what every kind shares (rotation, breaks, frames, background, box, plain text).
#include "render/dimension_graphics.h"

#include <algorithm>
#include <cmath>

#include "base/utf8.h"
#include "doc/dim_overrides.h"
#include "doc/drawing_lookup.h"
#include "doc/header_vars.h"
#include "render/dim/dim_kind_layouts.h"
#include "render/dim/dim_linear_layout.h"
#include "render/style_font.h"
#include "text/mtext_codes.h"
#include "text/mtext_outlines.h"
#include "text/text_shown.h"
#include "text/text_codes.h"

namespace quodra::render {

using geom::Vec2;

namespace {

// At most this many breaks are cut per dimension: each rebuilds the polyline list.
constexpr std::size_t kMaxBreaks = 1000;

// NaN fails the comparison, so it is refused together with zero, negative and infinite values.
bool positive_finite(double v) { return v > 0 && std::isfinite(v); }

// A block name set for one end wins over the name shared by both ends.
ArrowKind end_kind(const std::string& own, const std::string& shared) {
  return arrow_kind_from_name(own.empty() ? shared : own);
}

// Switch items stand for a change of state and not for a character, so they add nothing to the
// text.
std::string decode_percent_codes(std::string_view s) {
  std::string out;
  for (const text::CodedChar& c : text::decode_text_codes(s))
    if (c.ch != text::kSwitchItem) base::append_utf8(out, c.ch);
  return out;
}

// Draws the frame around an inspection text: `c` is its centre, `t` and `v` the unit directions
// along and across it, `tw` the full width, and `d` and `e` half the width and height, each with
// the gap added. The separators rely on the label, measurement and rate being joined by two
// blanks, as add_inspection_texts does.
void inspection_frame(const DimMetrics& m, DimGraphics& g, const doc::Inspection& insp, Vec2 c, Vec2 t, Vec2 v,
                      double tw, double d, double e) {
  // The width of the two joining blanks, found by measuring them between letters and taking the
  // letters off again.
  const double sep = std::max(0.0, measure_dim_text(m, "x  x").first - 2 * measure_dim_text(m, "x").first);
  auto separator = [&](double x) { push_after_text_polyline(g, {c + t * x - v * e, c + t * x + v * e}); };
  const double lw = insp.label.empty() ? 0.0 : measure_dim_text(m, insp.label).first;
  const double rw = insp.rate.empty() ? 0.0 : measure_dim_text(m, insp.rate).first;
  const int parts = (insp.label.empty() ? 0 : 1) + (insp.rate.empty() ? 0 : 1);
  // Positions run along the text from its centre, so the left edge is at -tw / 2. `start` becomes
  // the left edge of the measurement once a label and its blanks are passed.
  double start = -tw / 2;
  if (!insp.label.empty()) {
    separator(-tw / 2 + lw + sep / 2);
    start = -tw / 2 + lw + sep;
  }
  // What remains after label, rate and joints is the measurement's width. With tw 100, label 10,
  // rate 20 and sep 4, the first separator is at -38 and start at -36; the measurement takes 62,
  // so the second lies at 28, in the middle of the blanks before the rate at 30.
  if (!insp.rate.empty()) separator(start + std::max(0.0, tw - lw - rw - parts * sep) + sep / 2);
  push_after_text_polyline(g, {c - t * d + v * e, c + t * d + v * e});
  push_after_text_polyline(g, {c - t * d - v * e, c + t * d - v * e});
  for (double sigma : {-1.0, 1.0}) {
    std::vector<Vec2> end;
    // Shape 1 closes each end with a point at d + e. Otherwise a half circle of radius e is drawn
    // in twelve chords; both begin and end on the corners of the long edges, so the outline
    // closes.
    if (insp.shape == 1) {
      end = {c + t * (sigma * d) + v * e, c + t * (sigma * (d + e)), c + t * (sigma * d) - v * e};
    } else {
      for (int k = 0; k <= 12; ++k) {
        const double a = k * geom::kPi / 12;
        end.push_back(c + t * (sigma * (d + e * std::sin(a))) + v * (e * std::cos(a)));
      }
    }
    push_after_text_polyline(g, std::move(end));
  }
}

// The text middle-centred on its position, turned with it, as a multiline text of the
// text style draws. Placed glyphs keep no contours: drawing fills them from the glyph
// caches. A text past the drawn length is laid out as far as it is drawn.
void lay_out_text(DimGraphics& g, const DimTextContext& text) {
  // Position, height and angle are read from the record, so they must be final before this call.
  text::MTextLayoutInput in;
  in.insert = g.text_position;
  in.height = g.text_height;
  in.rotation = g.text_angle;
  in.attach = 5;
  in.font = text.font;
  in.width_factor = text.width_factor;
  in.oblique = text.oblique;
  text::MTextOutlines laid =
      text::layout_mtext_outlines(text::text_shown(g.text).text, in, text::GlyphContours::Unplaced);
  g.text_outlines = std::move(laid.groups);
}

}  // namespace

// The layout of the kind fills the record and may move `pos` and `angle`; the steps after it
// measure the finished text and build on those values. Their order matters: breaks come before
// frames, and glyph layout comes last.
DimGraphics build_dimension_graphics(const doc::Dimension& dim, const doc::DimStyle& named_style, double dimscale,
                                     const DimTextContext& text) {
  DimMetrics m;
  m.style = doc::dim_style_with_overrides(named_style, dim.overrides);
  const doc::DimStyle& s = m.style;
  m.dimension = dim;
  // The style's own scale comes first, then the drawing's, then 1, so a zero or NaN scale cannot
  // collapse the sizes multiplied by it.
  m.scale = positive_finite(s.scale) ? s.scale : positive_finite(dimscale) ? dimscale : 1.0;
  m.arrow_size = s.arrow_size * m.scale;
  // The sign of the gap is a switch, with a negative one asking for a box around the text further
  // down, so distances use its magnitude.
  m.gap = std::abs(s.text_gap) * m.scale;
  m.tick_size = s.tick_size * m.scale;
  m.ticks = m.tick_size > 0;
  // A fixed height from the text style is used as it is, without the dimension scale.
  m.text_height = text.fixed_height > 0 ? text.fixed_height : s.text_height * m.scale;
  m.width_factor = positive_finite(text.width_factor) ? text.width_factor : 1.0;
  m.font = text.font;
  m.arrow1 = end_kind(s.arrow_block1, s.arrow_block);
  m.arrow2 = end_kind(s.arrow_block2, s.arrow_block);

  DimGraphics g;
  g.text_height = m.text_height;
  Vec2 pos = dim.text_mid.xy();
  double angle = 0.0;
  std::visit(
      [&](const auto& k) {
        using K = std::decay_t<decltype(k)>;
        if constexpr (std::is_same_v<K, doc::DimKind::Linear> || std::is_same_v<K, doc::DimKind::Aligned>)
          layout_linear_dimension(m, g, angle, pos);
        else if constexpr (std::is_same_v<K, doc::DimKind::Angular> || std::is_same_v<K, doc::DimKind::Angular3P>)
          layout_angular_dimension(m, g, angle, pos);
        else if constexpr (std::is_same_v<K, doc::DimKind::Diameter>)
          layout_radial_dimension(m, g, angle, pos);
        else if constexpr (std::is_same_v<K, doc::DimKind::Radius>)
          dim.marks.jogged ? layout_jogged_radius_dimension(m, g, angle, pos) : layout_radial_dimension(m, g, angle, pos);
        else if constexpr (std::is_same_v<K, doc::DimKind::Ordinate>)
          layout_ordinate_dimension(m, g, k.x_type, angle, pos);
        else
          layout_arc_length_dimension(m, g, angle, pos);
      },
      dim.kind.v);
  // A rotation of its own replaces the layout's angle and is not added to it; zero means none is
  // set. The lines are already laid out, so only the text and its frames turn.
  if (std::isfinite(dim.text_rotation) && dim.text_rotation != 0) angle = dim.text_rotation;

  // Cutting happens before any frame or box is added, so a break does not open those.
  for (std::size_t i = 0; i < dim.marks.breaks.size() && i < kMaxBreaks; ++i)
    cut_graphics_at_point(g, dim.marks.breaks[i].at.xy(), dim.marks.breaks[i].size * 0.5, 2);

  const auto [tw, th] = measure_dim_text(m, g.text);
  const Vec2 c = pos, t{std::cos(angle), std::sin(angle)}, v{-t.y, t.x};
  const double d = tw / 2 + m.gap, e = th / 2 + m.gap;
  const bool has_text = !g.text.empty();
  const auto& insp = dim.marks.inspect;
  const bool framed = insp && insp->shape <= 1;
  if (framed && has_text) inspection_frame(m, g, *insp, c, t, v, tw, d, e);
  // The corners go around the text in order, with the gap on every side. The fill does not depend
  // on whether a frame or box is drawn as well.
  if (s.text_fill != 0 && has_text) g.text_background = {c - t * d - v * e, c + t * d - v * e, c + t * d + v * e, c - t * d + v * e};
  if (s.text_gap < 0 && has_text && !framed) {
    double f = tw / 2, lower = th / 2, upper = th / 2;
    // This arc symbol setting needs room above the text and a box at least one text height wide.
    // With text height 2, gap 1 and th 2 the upper half grows from 1 to 0.7 + 0.5 + 1 = 2.2, and
    // to 3.2 with the gap added below.
    if (std::holds_alternative<doc::DimKind::ArcLength>(dim.kind.v) && s.arc_symbol == 1) {
      f = std::max(f, m.text_height / 2);
      upper = std::max(upper, 0.35 * m.text_height + 0.5 * m.gap + th / 2);
    }
    f += m.gap;
    lower += m.gap;
    upper += m.gap;
    const std::array<Vec2, 4> q{c - t * f - v * lower, c + t * f - v * lower, c + t * f + v * upper, c - t * f + v * upper};
    for (std::size_t i = 0; i < 4; ++i) push_after_text_polyline(g, {q[i], q[(i + 1) % 4]});
  }
  // Formatting codes are removed first, then percent codes become their characters.
  g.display_text = decode_percent_codes(text::mtext_to_plain_text(g.text));
  g.text_position = pos;
  g.text_angle = angle;
  if (has_text && text.geometry == DimTextGeometry::Laid) lay_out_text(g, text);
  return g;
}

doc::DimStyle named_dim_style(const doc::Drawing& drawing, const doc::Dimension& dim) {
  if (const doc::DimStyle* s = doc::dim_style_by_name(drawing, dim.style)) return *s;
  return doc::standard_dim_style();
}

// Resolves what the drawing holds, then leaves the geometry to build_dimension_graphics. That
// function applies the overrides itself, so it is handed the named style; the effective one serves
// here to find the text style and to answer the caller.
DimGraphics dimension_graphics(const doc::Drawing& drawing, const doc::Dimension& dim, doc::DimStyle* effective_out,
                               DimTextGeometry geometry) {
  const doc::DimStyle named = named_dim_style(drawing, dim);
  // The text style comes from the effective style, since an override may name another.
  const doc::DimStyle effective = doc::dim_style_with_overrides(named, dim.overrides);
  DimTextContext text;
  const doc::TextStyle* ts = doc::text_style_by_name(drawing, effective.text_style);
  // Without a matching text style the defaults of the context stay: no fixed height, width factor
  // 1 and no slant.
  if (ts) {
    text.fixed_height = ts->height;
    text.width_factor = ts->width_factor;
    text.oblique = ts->oblique;
  }
  text.geometry = geometry;
  text.font = style_font(drawing, effective.text_style);
  if (effective_out) *effective_out = effective;
  return build_dimension_graphics(dim, named, doc::header_real_or(drawing.header, "DIMSCALE", 1.0), text);
}

// Takes `effective` from the caller because the record does not carry the text style's name;
// dimension_graphics can supply it through its output parameter.
doc::MText dimension_text_mtext(const DimGraphics& g, const doc::DimStyle& effective) {
  doc::MText m;
  m.insert = {g.text_position.x, g.text_position.y, 0};
  m.height = g.text_height;
  m.attach = 5;
  m.rotation = g.text_angle;
  m.contents = g.text;
  m.style = effective.text_style;
  return m;
}

}  // namespace quodra::render
