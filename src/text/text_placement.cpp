// Justification, fit and aligned text, and placing outlines into the drawing.
#include "text/text_placement.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "base/utf8.h"
#include "text/outline_runs.h"
#include "text/stroke_font.h"
#include "text/unicode.h"
#include "text/text_codes.h"

namespace quodra::text {
namespace {

// Without a face, or when the face gives no width, the stroke font measures the text, so callers
// get a number in either case.
double measure(const std::optional<FontFace>& face, std::string_view text, double h, double w) {
  if (face) {
    if (auto width = text_width_in_font(*face, text, h, w)) return *width;
  }
  return text_width(text, h, w);
}

// Prefers the face and falls back to the stroke font as `measure` does, but returns full outlines
// with their advance.
TextOutlines build(const std::optional<FontFace>& face, std::string_view text, double h, double w, double oblique) {
  if (face) {
    if (auto out = layout_run_in_face(*face, text, h, w, oblique)) return std::move(*out);
  }
  return layout_stroke_text(text, h, w, oblique);
}

// Visits stroke and fill points but not placements, so a glyph whose fill entry is empty
// contributes nothing.
template <typename F>
void for_each_point(const TextOutlines& o, F&& f) {
  for (const Path& p : o.strokes)
    for (const geom::Vec2& v : p) f(v);
  for (const auto& fill : o.fills)
    for (const Path& p : fill)
      for (const geom::Vec2& v : p) f(v);
}

// The lowest y of the stroke layout at oblique 0 (none when it has no point), found
// without building the paths: the descent of every placed text needs it.
std::optional<double> stroke_text_lowest_y(std::string_view text, double height, double width_factor) {
  const double h = normalized_height(height);
  // Right-to-left text needs shaping, which the character loop below does not do, so here the real
  // layout is built and scanned.
  if (text_has_rtl(text)) {
    const TextOutlines flat = layout_stroke_text(text, h, width_factor, 0.0);
    double lowest = std::numeric_limits<double>::infinity();
    for_each_point(flat, [&](geom::Vec2 v) {
      if (std::isfinite(v.y)) lowest = std::min(lowest, v.y);
    });
    return std::isfinite(lowest) ? std::optional(lowest) : std::nullopt;
  }
  const double u = h / 6.0;
  double lowest = std::numeric_limits<double>::infinity();
  bool underline = false;
  bool overline = false;
  for (const CodedChar& cc : decode_text_codes(text)) {
    const char32_t c = cc.ch;
    if (is_zero_width(c)) continue;
    // The flags stick: one underlined character is enough to count the line. Spaces set them too,
    // because they are skipped only further down, while zero-width characters are skipped before
    // this point.
    underline = underline || cc.underline;
    overline = overline || cc.overline;
    if (const auto g = stroke_glyph(c)) {
      // Pairs are read from the start of each stroke, as the path builder reads them.
      const std::string_view s = g->strokes;
      std::size_t start = 0;
      while (start < s.size()) {
        std::size_t end = s.find(' ', start);
        if (end == std::string_view::npos) end = s.size();
        for (std::size_t i = start; i + 1 < end; i += 2) {
          const auto a = static_cast<unsigned char>(s[i]);
          const auto b = static_cast<unsigned char>(s[i + 1]);
          // The second byte of a pair holds y, counted in sixths of the height with 'c' on the
          // baseline: 'a' gives -2·u, 'c' gives 0 and 'i' gives 6·u, the full height. Pairs with
          // bytes below the two limits carry no point.
          if (a >= 0x30 && b >= 0x61) lowest = std::min(lowest, (double(b) - 'a' - 2) * u);
        }
        start = end + 1;
      }
    } else if (base::is_unicode_space(c)) {
      continue;
    } else if (auto fb = fallback_glyph_for_char(c)) {
      const bool wide = is_wide_char(c);
      // Wide glyphs are scaled by thousandths of the height and raised by 0.12·h; others are
      // scaled so that their cap height becomes h. At h = 6 a wide contour point at y = -120 lands
      // at 0.72 - 0.72 = 0.
      const double sc = wide ? h / 1000.0 : h / fb->cap_height;
      const double y0 = wide ? 0.12 * h : 0.0;
      for (const Contour& contour : fb->contours)
        for (const geom::Vec2& v : contour)
          if (std::isfinite(v.y)) lowest = std::min(lowest, y0 + sc * v.y);
    } else {
      // A character with neither a stroke glyph nor a fallback counts as standing on the baseline.
      lowest = std::min(lowest, 0.0);
    }
  }
  if (underline) lowest = std::min(lowest, -0.2 * h);
  // This matters only when nothing lies lower: an overlined space alone gives 1.2·h, which the
  // caller turns into a descent of 0.
  if (overline) lowest = std::min(lowest, 1.2 * h);
  return std::isfinite(lowest) ? std::optional(lowest) : std::nullopt;
}

// Takes the cosine and sine rather than the angle, so loops over many points compute them once.
geom::Vec2 rotate(geom::Vec2 p, double c, double s) { return {p.x * c - p.y * s, p.x * s + p.y * c}; }

}  // namespace

// Works in a fixed order: fit or aligned text first settles height, width factor and rotation,
// then the advance is found with those values, and base, offset and descent follow from the
// advance and the final height.
TextLayout layout_text_outlines(const std::optional<FontFace>& face, std::string_view text, const TextParams& params,
                                bool with_outlines) {
  TextLayout L;
  double h = normalized_height(params.height);
  double rotation = std::isfinite(params.rotation) ? params.rotation : 0.0;
  double w = params.width_factor;
  const std::uint8_t ha = params.halign;
  // The direction between the two points replaces the given rotation. With a natural width of 3
  // and points 6 apart, aligned text doubles its height and fit text doubles its width factor.
  // Without an align point the given rotation and sizes stay.
  if ((ha == 3 || ha == 5) && params.align_point) {
    const geom::Vec2 d = *params.align_point - params.insert;
    const double a = std::atan2(d.y, d.x);
    rotation = std::isfinite(a) ? geom::normalize_angle(a) : 0.0;
    const double len = geom::length(d);
    const double natural = measure(face, text, h, w);
    // Coincident points or a text without width would give a zero size or a division by zero, so
    // the sizes are then left as they are.
    if (len > 1e-12 && natural > 1e-12) {
      if (ha == 3) h *= len / natural;
      else w *= len / natural;
    }
  }
  // Middle alignment centres on the drawn points, so it needs the outlines even when the caller
  // asked only for the width.
  if (with_outlines || ha == 4) {
    L.outlines = build(face, text, h, w, params.oblique);
  } else {
    L.outlines.advance = measure(face, text, h, normalized_width_factor(w));
  }
  const double advance = L.outlines.advance;
  // Plain left baseline, aligned and fit text start at the insertion point. Other justifications
  // hang from the align point, or from the insertion point when there is none.
  if ((ha == 0 && params.valign == 0) || ha == 3 || ha == 5) L.base = params.insert;
  else L.base = params.align_point.value_or(params.insert);

  double ox = 0.0;
  if (ha == 1 || ha == 4) ox = -advance / 2.0;
  else if (ha == 2) ox = -advance;

  double oy = 0.0;
  const auto descent_ratio = face ? std::optional(face_descent_ratio(*face)) : std::nullopt;
  // Middle alignment ignores `valign` and centres the finite points vertically; a text that draws
  // nothing, such as spaces, uses half the height instead.
  if (ha == 4) {
    double lo = std::numeric_limits<double>::infinity();
    double hi = -std::numeric_limits<double>::infinity();
    for_each_point(L.outlines, [&](geom::Vec2 v) {
      if (!std::isfinite(v.x) || !std::isfinite(v.y)) return;
      lo = std::min(lo, v.y);
      hi = std::max(hi, v.y);
    });
    oy = lo <= hi ? -(lo + hi) / 2.0 : -h / 2.0;
  } else if (params.valign == 1) {
    // The pair's first member tells whether its ratio can be used; otherwise the descent is taken
    // as a third of the height, 2 for a height of 6.
    oy = descent_ratio && descent_ratio->first ? descent_ratio->second * h : h / 3.0;
  } else if (params.valign == 2) {
    oy = -h / 2.0;
  } else if (params.valign == 3) {
    oy = -h;
  }

  if (face) {
    // The ratio for this very text comes first, then the one for the whole face, then a third of
    // the height.
    const auto r = text_descent_ratio(*face, text);
    if (r && std::isfinite(*r)) L.descent = std::max(*r * h, 0.0);
    else if (descent_ratio && descent_ratio->first) L.descent = descent_ratio->second * h;
    else L.descent = h / 3.0;
  } else {
    const std::optional<double> lowest = stroke_text_lowest_y(text, h, w);
    // A lowest point of -2 gives a descent of 2; text lying wholly above the baseline gives 0,
    // never a negative descent.
    L.descent = lowest ? std::max(-*lowest, 0.0) : h / 3.0;
  }
  L.offset = {ox, oy};
  L.rotation = rotation;
  // The mirror acts after the offset and before the rotation, so text flips about its
  // justification point, not about its own left end.
  L.mirror = {params.backwards ? -1.0 : 1.0, params.upside_down ? -1.0 : 1.0};
  L.height = h;
  L.width_factor = w;
  return L;
}

geom::Vec2 place_point(const TextLayout& L, geom::Vec2 p) {
  const geom::Vec2 q{(p.x + L.offset.x) * L.mirror.x, (p.y + L.offset.y) * L.mirror.y};
  return L.base + rotate(q, std::cos(L.rotation), std::sin(L.rotation));
}

PlacedText text_outlines_with_box(const std::optional<FontFace>& face, std::string_view text,
                                  const TextParams& params) {
  TextLayout L = layout_text_outlines(face, text, params, true);
  PlacedText out;
  out.advance = L.outlines.advance;
  const double c = std::cos(L.rotation);
  const double s = std::sin(L.rotation);
  auto map = [&](geom::Vec2 p) {
    const geom::Vec2 q{(p.x + L.offset.x) * L.mirror.x, (p.y + L.offset.y) * L.mirror.y};
    return L.base + rotate(q, c, s);
  };
  auto map_vec = [&](geom::Vec2 v) { return rotate({v.x * L.mirror.x, v.y * L.mirror.y}, c, s); };
  const double ox = L.offset.x;
  const double oy = L.offset.y;
  const double adv = L.outlines.advance;
  // These corners already include the offset, so they skip `map`, which would add it a second
  // time.
  for (geom::Vec2 corner : {geom::Vec2{ox, oy - L.descent}, geom::Vec2{ox + adv, oy - L.descent},
                            geom::Vec2{ox + adv, oy + L.height}, geom::Vec2{ox, oy + L.height}}) {
    const geom::Vec2 q{corner.x * L.mirror.x, corner.y * L.mirror.y};
    out.extents.add(L.base + rotate(q, c, s));
  }
  for (Path& p : L.outlines.strokes)
    for (geom::Vec2& v : p) v = map(v);
  for (auto& fill : L.outlines.fills)
    for (Path& p : fill)
      for (geom::Vec2& v : p) v = map(v);
  for (GlyphPlacement& g : L.outlines.placements) {
    const geom::Vec2 o = map({g.x, g.y});
    // The matrix columns are directions, so they are mirrored and rotated but not shifted.
    const geom::Vec2 ab = map_vec({g.a, g.b});
    const geom::Vec2 cd = map_vec({g.c, g.d});
    g.x = o.x;
    g.y = o.y;
    g.a = ab.x;
    g.b = ab.y;
    g.c = cd.x;
    g.d = cd.y;
  }
  // Moved last, since the loops above still work on the layout's own outlines.
  out.outlines = std::move(L.outlines);
  return out;
}

// Fills and placements move together, so a placement keeps describing the same glyph as its fill
// entry. Unlike `text_outlines_with_box`, this applies no mirror.
void place_text_outlines(TextOutlines& outlines, geom::Vec2 offset, geom::Vec2 origin, double angle) {
  const double c = std::cos(angle);
  const double s = std::sin(angle);
  auto map = [&](geom::Vec2 p) { return origin + rotate(p + offset, c, s); };
  for (Path& p : outlines.strokes)
    for (geom::Vec2& v : p) v = map(v);
  for (auto& fill : outlines.fills)
    for (Path& p : fill)
      for (geom::Vec2& v : p) v = map(v);
  for (GlyphPlacement& g : outlines.placements) {
    const geom::Vec2 o = map({g.x, g.y});
    const geom::Vec2 ab = rotate({g.a, g.b}, c, s);
    const geom::Vec2 cd = rotate({g.c, g.d}, c, s);
    g.x = o.x;
    g.y = o.y;
    g.a = ab.x;
    g.b = ab.y;
    g.c = cd.x;
    g.d = cd.y;
  }
}

}  // namespace quodra::text
