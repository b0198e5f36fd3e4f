// The built-in single-stroke font: glyph table, stroke decoding and advances.
#include "text/stroke_font.h"

#include <algorithm>
#include <array>

#include "base/ascii.h"
#include "base/utf8.h"
#include "text/font_settings.h"
#include "text/glyph_cache.h"
#include "text/unicode.h"

namespace quodra::text {
namespace {

// Looks up characters of the built-in font, turns their stroke text into polylines and gives their
// pen advances; it also turns font names into the names shown to users. Drawing starts at
// stroke_glyph, which searches a constant table by code point; stroke_glyph_paths then decodes the
// strokes that were found. stroke_char_advance sorts a character as zero width, table glyph,
// space, fallback glyph or missing, in the same order of precedence as the layout in
// text_codes.cpp, so measured and drawn widths agree. The name functions cut directories first,
// then test for the stroke font and for font file endings.
struct Row {
  char32_t ch;
  // Grid units without the letter gap. The space has 2.4 so that 2.4 + 1.6 = 4 units, the same two
  // thirds of the height that other spaces get.
  double advance;
  // Strokes are separated by one space, and each point is a digit for x and a letter for y.
  // "0c2i4c 1f3f" (the letter A) is the line (0,0) (2,6) (4,0) and the bar (1,3) (3,3).
  std::string_view strokes;
};

// Grid: x 0..4, y -2..6 (letters 'a'..'i', 'c' the baseline); sorted by character.
constexpr std::array<Row, 101> STROKE_FONT_GLYPHS{{
    {0x0020, 2.4, ""},
    {0x0021, 1.0, "0i0e 0d0c"},
    {0x0022, 2.0, "0i0g 2i2g"},
    {0x0023, 4.0, "1c1i 3c3i 0e4e 0g4g"},
    {0x0024, 4.0, "4h3i1i0h0g1f3f4e4d3c1c0d 2i2c"},
    {0x0025, 4.0, "0c4i 0i0h1h1i0i 3c3d4d4c3c"},
    {0x0026, 4.0, "4c1h1i2i3h0e0d1c2c4e"},
    {0x0027, 1.0, "0i0g"},
    {0x0028, 2.0, "2i1h0f0e1d2c"},
    {0x0029, 2.0, "0i1h2f2e1d0c"},
    {0x002A, 4.0, "2h2d 0g4e 0e4g"},
    {0x002B, 4.0, "2d2h 0f4f"},
    {0x002C, 1.0, "1d1c0b"},
    {0x002D, 4.0, "0f4f"},
    {0x002E, 1.0, "0c0d"},
    {0x002F, 4.0, "0c4i"},
    {0x0030, 4.0, "1c0d0h1i3i4h4d3c1c"},
    {0x0031, 4.0, "1h2i2c 1c3c"},
    {0x0032, 4.0, "0h1i3i4h4g0c4c"},
    {0x0033, 4.0, "0h1i3i4h4g3f2f 3f4e4d3c1c0d"},
    {0x0034, 4.0, "3c3i0e4e"},
    {0x0035, 4.0, "4i0i0f3f4e4d3c1c0d"},
    {0x0036, 4.0, "4h3i1i0h0d1c3c4d4e3f1f0e"},
    {0x0037, 4.0, "0i4i1c"},
    {0x0038, 4.0, "1f0g0h1i3i4h4g3f1f0e0d1c3c4d4e3f"},
    {0x0039, 4.0, "4f1f0g0h1i3i4h4d3c1c0d"},
    {0x003A, 1.0, "0c0d 0g0h"},
    {0x003B, 1.0, "1d1c0b 1g1h"},
    {0x003C, 4.0, "4h0f4d"},
    {0x003D, 4.0, "0e4e 0g4g"},
    {0x003E, 4.0, "0h4f0d"},
    {0x003F, 4.0, "0h1i3i4h4g2f2e 2d2c"},
    {0x0040, 4.0, "3e3g1g1e3e4f4h3i1i0h0d1c4c"},
    {0x0041, 4.0, "0c2i4c 1f3f"},
    {0x0042, 4.0, "0c0i3i4h4g3f0f 3f4e4d3c0c"},
    {0x0043, 4.0, "4h3i1i0h0d1c3c4d"},
    {0x0044, 4.0, "0c0i3i4h4d3c0c"},
    {0x0045, 4.0, "4i0i0c4c 0f3f"},
    {0x0046, 4.0, "4i0i0c 0f3f"},
    {0x0047, 4.0, "4h3i1i0h0d1c3c4d4f2f"},
    {0x0048, 4.0, "0c0i 4c4i 0f4f"},
    {0x0049, 2.0, "0i2i 1i1c 0c2c"},
    {0x004A, 4.0, "4i4d3c1c0d0e"},
    {0x004B, 4.0, "0c0i 4i0e 1f4c"},
    {0x004C, 4.0, "0i0c4c"},
    {0x004D, 4.0, "0c0i2f4i4c"},
    {0x004E, 4.0, "0c0i4c4i"},
    {0x004F, 4.0, "1c0d0h1i3i4h4d3c1c"},
    {0x0050, 4.0, "0c0i3i4h4g3f0f"},
    {0x0051, 4.0, "1c0d0h1i3i4h4d3c1c 2e4b"},
    {0x0052, 4.0, "0c0i3i4h4g3f0f 2f4c"},
    {0x0053, 4.0, "4h3i1i0h0g1f3f4e4d3c1c0d"},
    {0x0054, 4.0, "0i4i 2i2c"},
    {0x0055, 4.0, "0i0d1c3c4d4i"},
    {0x0056, 4.0, "0i2c4i"},
    {0x0057, 4.0, "0i1c2f3c4i"},
    {0x0058, 4.0, "0i4c 0c4i"},
    {0x0059, 4.0, "0i2f4i 2f2c"},
    {0x005A, 4.0, "0i4i0c4c"},
    {0x005B, 2.0, "2i0i0c2c"},
    {0x005C, 4.0, "0i4c"},
    {0x005D, 2.0, "0i2i2c0c"},
    {0x005E, 4.0, "0g2i4g"},
    {0x005F, 4.0, "0b4b"},
    {0x0060, 1.0, "0i1h"},
    {0x0061, 4.0, "4g4c 4f3g1g0f0d1c3c4d"},
    {0x0062, 4.0, "0i0c 0d1c3c4d4f3g1g0f"},
    {0x0063, 4.0, "4f3g1g0f0d1c3c4d"},
    {0x0064, 4.0, "4i4c 4d3c1c0d0f1g3g4f"},
    {0x0065, 4.0, "0e4e4f3g1g0f0d1c3c4d"},
    {0x0066, 3.0, "3i2i1h1c 0g3g"},
    {0x0067, 4.0, "4g4b3a1a0b 4f3g1g0f0d1c3c4d"},
    {0x0068, 4.0, "0i0c 0f1g3g4f4c"},
    {0x0069, 1.0, "0c0g 0h0i"},
    {0x006A, 2.0, "2g2b1a0a 2h2i"},
    {0x006B, 4.0, "0i0c 3g0d 1e3c"},
    {0x006C, 2.0, "1i1d2c"},
    {0x006D, 4.0, "0c0g 0f1g2f2c 2f3g4f4c"},
    {0x006E, 4.0, "0c0g 0f1g3g4f4c"},
    {0x006F, 4.0, "1c0d0f1g3g4f4d3c1c"},
    {0x0070, 4.0, "0g0a 0f1g3g4f4d3c1c0d"},
    {0x0071, 4.0, "4g4a 4f3g1g0f0d1c3c4d"},
    {0x0072, 3.0, "0c0g 0e2g3g"},
    {0x0073, 4.0, "4f3g1g0f1e3e4d3c1c0d"},
    {0x0074, 3.0, "1i1d2c3c 0g3g"},
    {0x0075, 4.0, "0g0d1c3c4d 4g4c"},
    {0x0076, 4.0, "0g2c4g"},
    {0x0077, 4.0, "0g1c2f3c4g"},
    {0x0078, 4.0, "0g4c 0c4g"},
    {0x0079, 4.0, "0g2c 4g1a0a"},
    {0x007A, 4.0, "0g4g0c4c"},
    {0x007B, 2.0, "2i1h1g0f1e1d2c"},
    {0x007C, 1.0, "0i0a"},
    {0x007D, 2.0, "0i1h1g2f1e1d0c"},
    {0x007E, 4.0, "0g1h3f4g"},
    {0x00B0, 2.0, "1i0h1g2h1i"},
    {0x00B1, 4.0, "2e2i 0g4g 0d4d"},
    {0x00D8, 4.0, "1c0d0h1i3i4h4d3c1c 0c4i"},
    {0x00F8, 4.0, "1c0d0h1i3i4h4d3c1c 0c4i"},
    {0x2022, 2.0, "1d0e1f2e1d 0e2e 1d1f"},
    {0x2300, 4.0, "1c0d0h1i3i4h4d3c1c 0c4i"},
}};

// Accepts both slash kinds on every platform. The result is a view into the argument, and it is
// empty when the name ends in a separator.
std::string_view after_last_separator(std::string_view name) {
  const std::size_t p = name.find_last_of("/\\");
  return p == std::string_view::npos ? name : name.substr(p + 1);
}

}  // namespace

bool is_stroke_font_name(std::string_view name) {
  const std::string_view t = base::trim_unicode(name);
  return base::ascii_iequal(t, "vantel stroke") || base::ascii_iequal(t, "quodra stroke");
}

// An ending is exactly four bytes, dot included. No match gives nullopt, while ".ttf" alone gives
// an empty string, so callers must tell the two apart.
std::optional<std::string> strip_font_file_extension(std::string_view name) {
  if (name.size() < 4) return std::nullopt;
  const auto lead = static_cast<unsigned char>(name[name.size() - 4]);
  // A UTF-8 continuation byte here means the cut would fall inside a character, so no ending can
  // start at this place.
  if ((lead & 0xC0) == 0x80) return std::nullopt;
  const std::string ext = base::ascii_to_lower(name.substr(name.size() - 4));
  if (ext != ".ttf" && ext != ".otf" && ext != ".ttc" && ext != ".otc") return std::nullopt;
  return std::string(name.substr(0, name.size() - 4));
}

// Only a name with a font file ending gets its first character upper-cased; the others come back
// trimmed and without directories, otherwise unchanged.
std::string font_display_name(std::string_view name) {
  const std::string_view part = base::trim_unicode(after_last_separator(name));
  if (is_stroke_font_name(part)) return "Quodra Stroke";
  if (auto stem = strip_font_file_extension(part)) {
    if (stem->empty()) return {};
    std::size_t len = 0;
    // Moves len past the first character, which may take several bytes, so the rest is appended
    // from a character boundary. The empty stem is answered before this because there would be
    // nothing to decode.
    const char32_t c = base::next_code_point(*stem, len);
    std::string first;
    base::append_utf8(first, c);
    return unicode_upper(first) + stem->substr(len);
  }
  return std::string(part);
}

std::string style_font_display_name(std::string_view name) {
  const std::string_view part = base::trim_unicode(after_last_separator(name));
  // Outline font files are settled first, so the alternate font setting never replaces them.
  if (strip_font_file_extension(part)) return font_display_name(part);
  const std::string lower = base::ascii_to_lower(part);
  const bool stroke = is_stroke_font_name(lower);
  if (stroke || lower.ends_with(".shx") || lower == "simplex" || lower == "romans" || lower == "txt") {
    // The alternate font stands in for the stroke font and the SHX names. With "arial.ttf" set,
    // "txt.shx" shows as "Arial"; with nothing set it stays "txt.shx".
    const std::string alt = font_alt_setting();
    if (!alt.empty()) return is_stroke_font_name(alt) ? "Vantel Stroke" : font_display_name(alt);
    return stroke ? "Vantel Stroke" : std::string(part);
  }
  return std::string(part);
}

std::optional<StrokeGlyph> stroke_glyph(char32_t c) {
  // The binary search needs the table in ascending order with its declared size equal to its row
  // count; a size too large would add zero-filled rows at the end and break that order.
  const auto it = std::lower_bound(STROKE_FONT_GLYPHS.begin(), STROKE_FONT_GLYPHS.end(), c,
                                   [](const Row& r, char32_t v) { return r.ch < v; });
  // lower_bound stops at the first row not below c, which may belong to a later character.
  if (it == STROKE_FONT_GLYPHS.end() || it->ch != c) return std::nullopt;
  // The strokes view refers to the constant table, so it stays valid for the whole program.
  return StrokeGlyph{it->advance, it->strokes};
}

void stroke_glyph_paths(std::vector<Path>& out, std::string_view strokes, double x0, double unit, double w,
                        double shear) {
  std::size_t start = 0;
  // Empty stroke text, as for the space, makes one pass with an empty stroke and adds no path.
  while (start <= strokes.size()) {
    std::size_t end = strokes.find(' ', start);
    if (end == std::string_view::npos) end = strokes.size();
    const std::string_view stroke = strokes.substr(start, end - start);
    Path path;
    path.reserve(stroke.size() / 2 + 1);
    // Reads whole pairs only, so an odd last byte is ignored.
    for (std::size_t i = 0; i + 1 < stroke.size(); i += 2) {
      const auto a = static_cast<unsigned char>(stroke[i]);
      const auto b = static_cast<unsigned char>(stroke[i + 1]);
      // Skips the pair but keeps the stroke, so the points on either side of it are joined
      // directly.
      if (a < 0x30 || b < 0x61) continue;
      const double px = double(a) - '0';
      // 'c' gives 0 (the baseline), 'i' gives 6 and 'a' gives -2.
      const double py = double(b) - 'a' - 2;
      // The width factor scales x but not the slant. With unit 2, w 3 and shear 0.5, "1e" lands at
      // x0 + 6 + 2 and y 4. Points below the baseline shift the opposite way.
      path.push_back({x0 + px * unit * w + shear * (py * unit), py * unit});
    }
    if (path.size() == 1) {
      // The dash length depends on the unit alone, not on the width factor or the slant.
      path.push_back(path.front() + geom::Vec2{0.2 * unit, 0.0});
      out.push_back(std::move(path));
    } else if (path.size() > 1) {
      out.push_back(std::move(path));
    }
    if (end == strokes.size()) break;
    start = end + 1;
  }
}

double stroke_char_advance(char32_t c, double height, double w) {
  if (is_zero_width(c)) return 0.0;
  // Six grid units from baseline to cap make up the height: 'A' at height 6 takes (4 + 1.6) / 6 ·
  // 6 = 5.6.
  if (auto g = stroke_glyph(c)) return (g->advance + kStrokeLetterGap) / 6.0 * height * w;
  if (!base::is_unicode_space(c)) {
    if (auto fb = fallback_glyph_for_char(c)) {
      // Wide characters use a fixed 1000 units per height instead of the face's cap height.
      // layout_stroke_text repeats this choice, and the two must change together.
      const double scale = is_wide_char(c) ? height / 1000.0 : height / fb->cap_height;
      return w * fb->advance * scale;
    }
    // Equals (4 + 1.6) / 6, the advance of a four-unit glyph with its gap, which fits the
    // four-cell box.
    return 14.0 / 15.0 * height * w;
  }
  return 2.0 / 3.0 * height * w;
}

bool uses_fallback_face(char32_t c) {
  // Spaces are ruled out before the face lookup, so a trailing space still counts as having a
  // letter gap.
  if (stroke_glyph(c) || base::is_unicode_space(c)) return false;
  return fallback_glyph_for_char(c) != nullptr;
}

void missing_glyph_box(std::vector<Path>& out, double x, double height, double cell) {
  // The first corner is repeated to close the path. The callers' cell already includes the width
  // factor, so x + 4 · cell is the full box width.
  out.push_back({{x, 0.0}, {x + 4.0 * cell, 0.0}, {x + 4.0 * cell, height}, {x, height}, {x, 0.0}});
}

}  // namespace quodra::text
