// Unshaped outline-font runs: one glyph per character from the shared glyph cache.
#include "text/outline_runs.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "base/utf8.h"
#include "text/ft_face.h"
#include "text/glyph_cache.h"
#include "text/shaped_text.h"
#include "text/text_codes.h"
#include "text/unicode.h"

namespace quodra::text {
namespace {

// Sets the glyphs of text that needs no shaping into `out`, when given, and returns the
// width that line breaking measures: the measure and the drawing of a word share one pass
// over its characters.
double set_unshaped_run(const FontFace& face, std::string_view text, double height, double width_factor,
                        double oblique, GlyphContours contours, TextOutlines* out) {
  const double w = normalized_width_factor(width_factor);
  // The thread's own arrays, not a pair for every word.
  thread_local std::vector<GlyphSpan> spans;
  thread_local std::vector<CodedChar> chars;
  decode_text_codes_into(text, chars);
  double sum = 0.0;
  if (!out) {
    for (const CodedChar& cc : chars) {
      if (is_zero_width(cc.ch)) continue;
      const GlyphOutline& g = glyph_for_char_here(face, cc.ch);
      sum += g.advance * height / g.cap_height * w;
    }
    return sum;
  }
  const double h = normalized_height(height);
  const double k = normalized_slant(oblique);
  spans.clear();
  // Spans are only needed for underlines and overlines, which most words have none of.
  const bool decorated =
      std::any_of(chars.begin(), chars.end(), [](const CodedChar& cc) { return cc.underline || cc.overline; });
  double x = 0.0;
  std::size_t budget = kTextPointBudget;
  out->fills.reserve(chars.size());
  out->placements.reserve(chars.size());
  for (const CodedChar& cc : chars) {
    if (is_zero_width(cc.ch)) continue;
    const GlyphOutline& g = glyph_for_char_here(face, cc.ch);
    sum += g.advance * height / g.cap_height * w;
    const double s = h / g.cap_height;
    if (!base::is_unicode_space(cc.ch) && budget >= g.point_count) {
      budget -= g.point_count;
      auto placement = glyph_placement(g, cc.ch, x, 0.0, s, w, k);
      const bool placed = placement && placement->face_data && placement->glyph_id != 0;
      std::vector<Path> fill;
      if (contours == GlyphContours::All || !placed) fill = transform_contours(g.contours, x, 0.0, s, w, k);
      push_glyph_fill(*out, std::move(fill), std::move(placement));
    } else if (!base::is_unicode_space(cc.ch)) {
      ++out->glyphs_left_out;
    }
    const double adv = g.advance * s * w;
    if (decorated) spans.push_back({x, x + adv, cc.underline, cc.overline});
    x += adv;
  }
  for (Path& p : decoration_lines(spans, h)) out->strokes.push_back(std::move(p));
  out->advance = x;
  return sum;
}

}  // namespace

// Only right-to-left text goes to the shaper, for its order. A combining mark is set like
// any other glyph, with a placement of its own, so output that embeds the font keeps it as
// text.
std::optional<TextOutlines> layout_run_in_face(const FontFace& face, std::string_view text, double height,
                                               double width_factor, double oblique, GlyphContours contours) {
  if (!detail::ft_face_opens(face)) return std::nullopt;
  if (text_has_rtl(text)) {
    if (auto shaped = layout_shaped_text(face, text, height, width_factor, oblique)) return shaped;
  }
  TextOutlines out;
  set_unshaped_run(face, text, height, width_factor, oblique, contours, &out);
  return out;
}

std::optional<std::pair<TextOutlines, double>> layout_and_measure_run(const FontFace& face, std::string_view text,
                                                                      double height, double width_factor,
                                                                      double oblique, GlyphContours contours) {
  if (!detail::ft_face_opens(face) || text_has_rtl(text)) return std::nullopt;
  std::pair<TextOutlines, double> out;
  out.second = set_unshaped_run(face, text, height, width_factor, oblique, contours, &out.first);
  return out;
}

std::optional<double> text_width_in_font(const FontFace& face, std::string_view text, double height,
                                         double width_factor) {
  if (!detail::ft_face_opens(face)) return std::nullopt;
  if (text_has_rtl(text)) {
    if (auto shaped = layout_shaped_text(face, text, height, width_factor, 0.0)) return shaped->advance;
  }
  return set_unshaped_run(face, text, height, width_factor, 0.0, GlyphContours::All, nullptr);
}

std::optional<double> text_descent_ratio(const FontFace& face, std::string_view text) {
  if (!detail::open_ft_face(face) || text_has_rtl(text)) return std::nullopt;
  const auto chars = decode_text_codes(text);
  for (const CodedChar& cc : chars)
    if (cc.underline) return std::nullopt;
  double best = 0.0;
  for (const CodedChar& cc : chars) {
    if (base::is_unicode_space(cc.ch) || is_zero_width(cc.ch)) continue;
    const GlyphOutlinePtr g = glyph_for_char(face, cc.ch);
    double lowest = 0.0;
    for (const Contour& c : g->contours)
      for (const geom::Vec2& p : c)
        if (std::isfinite(p.y)) lowest = std::min(lowest, p.y);
    best = std::max(best, -lowest / g->cap_height);
  }
  return best;
}

std::pair<bool, double> face_descent_ratio(const FontFace& face) {
  detail::FtFace ft = detail::open_ft_face(face);
  if (!ft) return {false, 0.0};
  const double r = -ft.info().descent / ft.info().cap_height;
  return {r > 0.0 && r < 2.0, r};
}

}  // namespace quodra::text
