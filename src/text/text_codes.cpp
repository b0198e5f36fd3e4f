// Percent codes of single-line text and the stroke-font width and layout.
#include "text/text_codes.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "base/utf8.h"
#include "text/glyph_cache.h"
#include "text/shaped_text.h"
#include "text/stroke_font.h"
#include "text/unicode.h"

namespace quodra::text {
namespace {

// Turns percent codes into characters with underline and overline flags, then measures or draws
// them in the stroke font. walk_codes is the only parser; the decode functions differ in whether
// they drop the switch codes or keep them with their source ranges. text_width and
// layout_stroke_text hand right-to-left text to layout_shaped_text first and go on unshaped when
// it returns nothing. Both must treat advances and the trailing gap alike, or measured and drawn
// text would differ in length.
template <typename Emit>
void walk_codes(const std::u32string& s, Emit&& emit) {
  std::uint8_t under = 0;
  std::uint8_t over = 0;
  std::size_t i = 0;
  const std::size_t n = s.size();
  while (i < n) {
    if (s[i] == '%' && i + 1 < n && s[i + 1] == '%') {
      // Text ending in "%%" gets a space here, which matches no code, so both signs come out as
      // plain characters.
      char32_t c = i + 2 < n ? s[i + 2] : U' ';
      if (c >= 'A' && c <= 'Z') c = c - 'A' + 'a';
      char32_t out = 0;
      bool produce = true;
      std::size_t len = 3;
      if (c == 'c') out = 0x2300;
      else if (c == 'd') out = 0x00B0;
      else if (c == 'p') out = 0x00B1;
      else if (c == '%') out = '%';
      else if (c == 'o' || c == 'u') produce = false;
      else if (c >= '0' && c <= '9') {
        std::size_t digits = 0;
        char32_t v = 0;
        // Takes at most three digits: "%%0651" gives character 65 with length 5, and the 1 remains
        // as text.
        while (digits < 3 && i + 2 + digits < n && s[i + 2 + digits] >= '0' && s[i + 2 + digits] <= '9') {
          v = v * 10 + (s[i + 2 + digits] - '0');
          ++digits;
        }
        out = v;
        len = 2 + digits;
      } else {
        // For an unknown code only the first sign is consumed, so scanning resumes at the second
        // and "%%x" comes out unchanged.
        emit(i, i + 1, char32_t('%'), under, over);
        i += 1;
        continue;
      }
      if (produce) {
        emit(i, i + len, out, under, over);
      } else {
        // The switch is emitted with the flags from before it; the change applies from the next
        // item on.
        emit(i, i + len, kSwitchItem, under, over);
        if (c == 'o') over ^= 1;
        else under ^= 1;
      }
      i += len;
      continue;
    }
    emit(i, i + 1, s[i], under, over);
    ++i;
  }
}

}  // namespace

std::vector<CodedChar> decode_text_codes(std::string_view text) {
  std::vector<CodedChar> out;
  decode_text_codes_into(text, out);
  return out;
}

void decode_text_codes_into(std::string_view text, std::vector<CodedChar>& out) {
  out.clear();
  // Kept per thread so that repeated calls reuse its capacity; it must be cleared each time.
  thread_local std::u32string s;
  s.clear();
  for (std::size_t i = 0; i < text.size();) s.push_back(base::next_code_point(text, i));
  out.reserve(s.size());
  walk_codes(s, [&](std::size_t, std::size_t, char32_t c, std::uint8_t u, std::uint8_t o) {
    if (c != kSwitchItem) out.push_back({c, u, o});
  });
}

std::vector<SourcedChar> decode_text_codes_with_sources(std::string_view text) {
  std::vector<SourcedChar> out;
  const std::u32string s = base::utf8_to_u32(text);
  out.reserve(s.size());
  walk_codes(s, [&](std::size_t a, std::size_t b, char32_t c, std::uint8_t u, std::uint8_t o) {
    out.push_back({a, b, c, u, o});
  });
  return out;
}

double text_width(std::string_view text, double height, double w) {
  if (text_has_rtl(text)) {
    if (auto shaped = layout_shaped_text(std::nullopt, text, normalized_height(height), normalized_width_factor(w), 0.0))
      return shaped->advance;
  }
  const auto chars = decode_text_codes(text);
  double sum = 0.0;
  for (const CodedChar& c : chars) sum += stroke_char_advance(c.ch, height, w);
  double gap = kStrokeGapRatio * height * w;
  // The last visible character decides the gap: zero-width ones are passed over, and a fallback
  // glyph leaves none to remove.
  for (auto it = chars.rbegin(); it != chars.rend(); ++it) {
    if (is_zero_width(it->ch)) continue;
    if (uses_fallback_face(it->ch)) gap = 0.0;
    break;
  }
  return std::max(sum - gap, 0.0);
}

TextOutlines layout_stroke_text(std::string_view text, double height, double width_factor, double oblique) {
  const double h = normalized_height(height);
  const double u = h / 6.0;
  const double w = normalized_width_factor(width_factor);
  const double k = normalized_slant(oblique);
  const double g = kStrokeLetterGap * u * w;
  if (text_has_rtl(text)) {
    if (auto shaped = layout_shaped_text(std::nullopt, text, h, w, oblique)) return std::move(*shaped);
  }
  TextOutlines out;
  double x = 0.0;
  // The gap to take off at the end, replaced by each visible character; it is 0 after a fallback
  // glyph.
  double t = g;
  // Start x of the open underline and overline runs; NaN while none is open.
  double under_start = std::numeric_limits<double>::quiet_NaN();
  double over_start = std::numeric_limits<double>::quiet_NaN();
  auto open = [](double v) { return !std::isnan(v); };
  for (const CodedChar& cc : decode_text_codes(text)) {
    const char32_t c = cc.ch;
    // Skipped before the line handling, so a zero-width character neither opens nor closes an
    // underline or overline.
    if (is_zero_width(c)) continue;
    double f = 0.0;
    const auto glyph = stroke_glyph(c);
    if (glyph) {
      f = (glyph->advance + kStrokeLetterGap) / 6.0 * h;
      stroke_glyph_paths(out.strokes, glyph->strokes, x, u, w, k);
      t = g;
    } else if (base::is_unicode_space(c)) {
      f = 2.0 / 3.0 * h;
      t = g;
    } else if (auto fb = fallback_glyph_for_char(c)) {
      const bool wide = is_wide_char(c);
      const double s = wide ? h / 1000.0 : h / fb->cap_height;
      // Wide glyphs are raised by 0.12 of the height; other fallback glyphs stand on the baseline.
      const double y0 = wide ? 0.12 * h : 0.0;
      auto contours = transform_contours(fb->contours, x, y0, s, w, k);
      if (!contours.empty()) {
        push_glyph_fill(out, std::move(contours), glyph_placement(*fb, c, x + k * y0, y0, s, w, k));
      }
      f = s * fb->advance;
      t = 0.0;
    } else {
      f = 14.0 / 15.0 * h;
      missing_glyph_box(out.strokes, x, h, u * w);
      t = g;
    }
    // Runs are opened and closed before x moves on, so a line starts and ends at the left edge of
    // the character where the flag changes.
    if (cc.underline && !open(under_start)) under_start = x;
    if (!cc.underline && open(under_start)) {
      out.strokes.push_back({{under_start, -0.2 * h}, {x, -0.2 * h}});
      under_start = std::numeric_limits<double>::quiet_NaN();
    }
    if (cc.overline && !open(over_start)) over_start = x;
    if (!cc.overline && open(over_start)) {
      out.strokes.push_back({{over_start, 1.2 * h}, {x, 1.2 * h}});
      over_start = std::numeric_limits<double>::quiet_NaN();
    }
    // f leaves out the width factor, which is applied here once for every kind of character.
    x += f * w;
  }
  // 'A' alone at height 6 and width 1 gives 5.6 - 1.6 = 4. Empty text would give -1.6, hence the
  // floor at 0.
  out.advance = std::max(x - t, 0.0);
  // A line still open ends at the trimmed advance, so it does not extend under the trailing gap.
  if (open(under_start)) out.strokes.push_back({{under_start, -0.2 * h}, {out.advance, -0.2 * h}});
  if (open(over_start)) out.strokes.push_back({{over_start, 1.2 * h}, {out.advance, 1.2 * h}});
  return out;
}

}  // namespace quodra::text
