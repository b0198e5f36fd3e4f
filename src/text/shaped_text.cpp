// Bidirectional runs (ICU), font runs per character, shaping of face runs (HarfBuzz) with
// an Arabic presentation-form fallback for faces without joining features.
#include "text/shaped_text.h"

#include <hb-ot.h>
#include <hb.h>
#include <unicode/ubidi.h>
#include <unicode/uchar.h>
#include <unicode/unorm2.h>

#include <algorithm>
#include <cmath>
#include <map>
#include <memory>
#include <mutex>

#include "base/utf8.h"
#include "text/font_catalog.h"
#include "text/glyph_cache.h"
#include "text/outline_runs.h"
#include "text/stroke_font.h"
#include "text/text_codes.h"
#include "text/unicode.h"

namespace quodra::text {
namespace {

// UTF-16 text for ICU with the way back to the decoded characters. Both vectors have the same
// length, so a unit offset that ICU reports can be looked up directly.
struct Utf16 {
  std::vector<UChar> units;
  std::vector<std::size_t> char_of_unit;  // code point index of each UTF-16 unit
};

// Surrogate values and values above 0x10FFFF become U+FFFD, so the result is well-formed UTF-16
// and each input character still owns at least one unit. A character past 0xFFFF takes two units
// with the same index: U+1E800 becomes 0xD83A 0xDC00, and both map to i.
Utf16 to_utf16(const std::u32string& chars) {
  Utf16 u;
  u.units.reserve(chars.size());
  for (std::size_t i = 0; i < chars.size(); ++i) {
    char32_t c = chars[i];
    if (c > 0x10FFFF || (c >= 0xD800 && c <= 0xDFFF)) c = 0xFFFD;
    if (c >= 0x10000) {
      c -= 0x10000;
      u.units.push_back(static_cast<UChar>(0xD800 + (c >> 10)));
      u.units.push_back(static_cast<UChar>(0xDC00 + (c & 0x3FF)));
      u.char_of_unit.push_back(i);
      u.char_of_unit.push_back(i);
    } else {
      u.units.push_back(static_cast<UChar>(c));
      u.char_of_unit.push_back(i);
    }
  }
  return u;
}

struct BidiCloser {
  void operator()(UBiDi* b) const { ubidi_close(b); }
};

// Swaps paired signs for right-to-left stroke runs, where "(" has to appear as ")". Face runs
// don't come through here, because HarfBuzz mirrors characters itself when the buffer direction is
// right to left.
char32_t mirror_char(char32_t c) {
  switch (c) {
    case '(': return ')';
    case ')': return '(';
    case '<': return '>';
    case '>': return '<';
    case '[': return ']';
    case ']': return '[';
    case '{': return '}';
    case '}': return '{';
    case 0x00AB: return 0x00BB;
    case 0x00BB: return 0x00AB;
    case 0x2039: return 0x203A;
    case 0x203A: return 0x2039;
    case 0x2264: return 0x2265;
    case 0x2265: return 0x2264;
    default: return c;
  }
}

// How a run gets drawn: strokes from the stroke font, a box for a character that no font covers,
// nothing at all, or glyphs of an outline face through the shaper.
enum class RunKind : std::uint8_t { Stroke = 0, Missing = 1, Invisible = 2, Face = 3 };

// A half-open range [start, end) of decoded characters that share one source. The face is set for
// RunKind::Face alone and stays default for the other kinds.
struct FontRun {
  RunKind kind = RunKind::Stroke;
  FontFace face;
  std::size_t start = 0;
  std::size_t end = 0;
};

bool same_source(const FontRun& r, RunKind kind, const FontFace* face) {
  if (r.kind != kind) return false;
  return kind != RunKind::Face || (face != nullptr && r.face == *face);
}

// Splits a directional run into font runs in logical order, choosing a source for each character.
// With a requested face the order is that face, the face of the run before, a fallback face, and
// finally the requested face even though it lacks the character, so no boxes arise. Without one
// the stroke font comes first and a character found nowhere becomes Missing.
std::vector<FontRun> font_runs(const std::vector<CodedChar>& chars, const DirectionalRun& dr,
                               const std::optional<FontFace>& requested) {
  std::vector<FontRun> runs;
  for (std::size_t i = dr.start; i < dr.end; ++i) {
    const char32_t c = chars[i].ch;
    // Fetched anew in every round, since the push_back below can move the vector's elements.
    const FontRun* prev = runs.empty() ? nullptr : &runs.back();
    const bool prev_face = prev != nullptr && prev->kind == RunKind::Face;
    RunKind kind = RunKind::Stroke;
    std::optional<FontFace> face;
    // A mark or joiner stays in the face run before it even if that face doesn't cover it.
    // Splitting there would send the letter and its mark to the shaper separately, and it could
    // neither position nor join them.
    if (prev_face && (is_zero_width(c) || is_nonspacing_mark(c))) {
      kind = RunKind::Face;
      face = prev->face;
    } else if (is_zero_width(c)) {
      kind = RunKind::Invisible;
    } else if (requested) {
      kind = RunKind::Face;
      if (base::is_unicode_space(c) || face_covers_char(*requested, c)) face = requested;
      else if (prev_face && face_covers_char(prev->face, c)) face = prev->face;
      else if (auto fb = fallback_face_for_char(c)) face = fb;
      else face = requested;
    } else if (base::is_unicode_space(c) || stroke_glyph(c)) {
      kind = RunKind::Stroke;
    } else if (prev_face && face_covers_char(prev->face, c)) {
      // Keeping the face of the run before, while it covers the character, avoids needless splits
      // and lets neighbouring letters be shaped together.
      kind = RunKind::Face;
      face = prev->face;
    } else if (auto fb = fallback_face_for_char(c)) {
      kind = RunKind::Face;
      face = fb;
    } else {
      kind = RunKind::Missing;
    }
    if (prev != nullptr && same_source(*prev, kind, face ? &*face : nullptr)) {
      runs.back().end = i + 1;
    } else {
      FontRun r;
      r.kind = kind;
      if (face) r.face = *face;
      r.start = i;
      r.end = i + 1;
      runs.push_back(std::move(r));
    }
  }
  return runs;
}

// One glyph out of the shaper, its positions in units of 1000 per em.
struct ShapedGlyph {
  std::uint64_t cluster = 0;  // the decoded character it comes from
  double x_advance = 0;
  double x_offset = 0;
  double y_offset = 0;
  // HarfBuzz replaces the code point in hb_glyph_info_t with the glyph index during shaping, which
  // is why this is filled from info[i].codepoint.
  std::uint32_t glyph_id = 0;
};

// HarfBuzz objects are reference counted, and each destroy call gives up one reference. A face
// keeps its own reference to its blob and a font to its face, so the local handles may go in any
// order.
struct HbDeleter {
  void operator()(hb_blob_t* p) const { hb_blob_destroy(p); }
  void operator()(hb_face_t* p) const { hb_face_destroy(p); }
  void operator()(hb_font_t* p) const { hb_font_destroy(p); }
  void operator()(hb_buffer_t* p) const { hb_buffer_destroy(p); }
};
template <typename T>
using HbPtr = std::unique_ptr<T, HbDeleter>;

// The blob points into the font bytes without copying them, so face.data has to outlive the
// returned face. HarfBuzz answers unusable data with an empty face instead of null, hence the test
// of the glyph count.
HbPtr<hb_face_t> make_hb_face(const FontFace& face) {
  if (!face.data || face.data->empty()) return nullptr;
  HbPtr<hb_blob_t> blob(hb_blob_create(reinterpret_cast<const char*>(face.data->data()),
                                       static_cast<unsigned>(face.data->size()), HB_MEMORY_MODE_READONLY,
                                       nullptr, nullptr));
  HbPtr<hb_face_t> f(hb_face_create(blob.get(), face.index));
  if (hb_face_get_glyph_count(f.get()) == 0) return nullptr;
  return f;
}

// A coarse test on the range 0x0600 to 0x08FF, which also holds digits, marks and other scripts.
// Those pass through the fallback unchanged, since they get no joining form or have no
// presentation form.
bool has_arabic_letters(const std::vector<CodedChar>& chars, std::size_t a, std::size_t b) {
  for (std::size_t i = a; i < b; ++i)
    if (chars[i].ch >= 0x0600 && chars[i].ch <= 0x08FF) return true;
  return false;
}

// The state that all runs of one text share: the pen x, the remaining point budget, the output and
// the spans for underlines and overlines. The five doubles without a default must be set before
// the first run is drawn.
struct Layout {
  double h, w, k, u, b;
  double x = 0.0;
  std::size_t budget = kTextPointBudget;
  bool last_stroke = false;
  TextOutlines out;
  std::vector<GlyphSpan> spans;
};

// Shapes one face run and sets its glyphs from the pen rightwards. A face that HarfBuzz can't use
// leaves the output and the pen as they were.
void draw_face_run(Layout& L, const std::vector<CodedChar>& chars, const FontRun& run, bool rtl) {
  HbPtr<hb_face_t> hbface = make_hb_face(run.face);
  if (!hbface) return;
  HbPtr<hb_font_t> font(hb_font_create(hbface.get()));
  HbPtr<hb_buffer_t> buf(hb_buffer_create());
  // (character, cluster) pairs, after the Arabic fallback when the face needs it.
  std::vector<std::pair<char32_t, std::size_t>> items;
  // A face without joining features would show Arabic letters isolated, so the joined shapes are
  // picked here as presentation-form characters. Joining is worked out within this run, so letters
  // in a neighbouring run have no influence.
  if (has_arabic_letters(chars, run.start, run.end) && !face_has_joining_features(run.face)) {
    std::u32string s;
    for (std::size_t i = run.start; i < run.end; ++i) s.push_back(chars[i].ch);
    const auto forms = arabic_joining_forms(s);
    for (std::size_t i = 0; i < s.size(); ++i) {
      const char32_t c = s[i];
      const std::uint8_t form = forms[i];
      // Lam followed directly by an alef becomes a single ligature. Each code is the isolated
      // shape and the next one the final shape: lam and 0x0627 give 0xFEFB, or 0xFEFC when a
      // letter before joins to the lam. If the face lacks the ligature, both letters go on
      // separately.
      if (c == 0x0644 && form != 255 && i + 1 < s.size()) {
        char32_t lig = 0;
        switch (s[i + 1]) {
          case 0x0622: lig = 0xFEF5; break;
          case 0x0623: lig = 0xFEF7; break;
          case 0x0625: lig = 0xFEF9; break;
          case 0x0627: lig = 0xFEFB; break;
          default: break;
        }
        if (lig != 0) {
          if (form == 1 || form == 3) ++lig;
          if (face_covers_char(run.face, lig)) {
            // The ligature carries the lam's index as its cluster, so underline and overline
            // follow the lam; the extra ++i skips the alef it has absorbed.
            items.emplace_back(lig, run.start + i);
            ++i;
            continue;
          }
        }
      }
      if (form != 255) {
        if (auto p = arabic_presentation_form(c, form); p && face_covers_char(run.face, *p)) {
          items.emplace_back(*p, run.start + i);
          continue;
        }
      }
      items.emplace_back(c, run.start + i);
    }
  } else {
    for (std::size_t i = run.start; i < run.end; ++i) items.emplace_back(chars[i].ch, i);
  }
  // The cluster is the index into chars, which is how a shaped glyph finds its underline and
  // overline again further down. Characters go in logical order for both directions.
  for (const auto& [c, cluster] : items) hb_buffer_add(buf.get(), c, static_cast<unsigned>(cluster));
  // hb_buffer_add doesn't set the content type, and the guessing below needs it. The direction is
  // set first too, because guessing fills in just the properties still unset, here script and
  // language.
  hb_buffer_set_content_type(buf.get(), HB_BUFFER_CONTENT_TYPE_UNICODE);
  hb_buffer_set_direction(buf.get(), rtl ? HB_DIRECTION_RTL : HB_DIRECTION_LTR);
  hb_buffer_guess_segment_properties(buf.get());
  hb_shape(font.get(), buf.get(), nullptr, 0);
  unsigned n = 0;
  const hb_glyph_info_t* info = hb_buffer_get_glyph_infos(buf.get(), &n);
  const hb_glyph_position_t* pos = hb_buffer_get_glyph_positions(buf.get(), &n);
  unsigned upem = hb_face_get_upem(hbface.get());
  // A new HarfBuzz font is scaled to its units per em, so positions arrive in font units. With
  // 2048 units per em an advance of 1024 becomes 500.
  const double k1000 = 1000.0 / (upem == 0 ? 1.0 : double(upem));
  std::vector<ShapedGlyph> glyphs;
  glyphs.reserve(n);
  for (unsigned i = 0; i < n; ++i)
    glyphs.push_back({info[i].cluster, pos[i].x_advance * k1000, pos[i].x_offset * k1000, pos[i].y_offset * k1000,
                      info[i].codepoint});
  // HarfBuzz returns the glyphs of a right-to-left run in visual order, so the pen moves the same
  // way for both directions.
  for (const ShapedGlyph& shaped : glyphs) {
    const double x_adv = shaped.x_advance;
    const double x_off = shaped.x_offset;
    const double y_off = shaped.y_offset;
    // The flag true makes this a lookup by glyph index, not by character: the shaper's result may
    // be a glyph that no character maps to.
    const GlyphOutlinePtr g = glyph_outline(run.face, true, shaped.glyph_id);
    // Scales the cap height to the text height: at height 2 and a cap height of 700, an advance of
    // 700 becomes 2 before the width factor.
    const double s = L.h / g->cap_height;
    if (L.budget >= g->point_count) {
      std::vector<Path> contours;
      contours.reserve(g->contours.size());
      for (const Contour& c : g->contours) {
        Path p = transform_contour(c, L.x + x_off * s * L.w, 0.0, s, L.w, L.k);
        // The vertical offset also shifts the glyph sideways by the slant, so a raised mark stays
        // over its slanted letter. With a slant of 0.2, a rise of 1 moves it 0.2 along.
        for (geom::Vec2& v : p) v = v + geom::Vec2{L.k * y_off * s, y_off * s};
        contours.push_back(std::move(p));
      }
      push_glyph_fill(L.out, std::move(contours), std::nullopt);
      L.budget -= g->point_count;
    } else {
      // A glyph over the budget is counted but still advances the pen below, so the width doesn't
      // depend on the budget. Later glyphs with fewer points may still fit.
      ++L.out.glyphs_left_out;
    }
    const std::uint64_t cl = shaped.cluster;
    const std::uint8_t under = cl < chars.size() ? chars[cl].underline : 0;
    const std::uint8_t over = cl < chars.size() ? chars[cl].overline : 0;
    const double adv = x_adv * s * L.w;
    L.spans.push_back({L.x, L.x + adv, under, over});
    L.x += adv;
  }
  // A run that yielded no glyphs leaves the flag alone, so a stroke run before it still counts as
  // the last one when the trailing gap is removed.
  if (n > 0) L.last_stroke = false;
}

// Draws stroke glyphs or boxes one by one. A right-to-left run is walked from its end, so a run
// [3, 6) is set as 5, 4, 3 while the pen still moves rightwards.
void draw_stroke_run(Layout& L, const std::vector<CodedChar>& chars, const FontRun& run, bool rtl) {
  const std::size_t count = run.end - run.start;
  for (std::size_t j = 0; j < count; ++j) {
    const std::size_t i = rtl ? run.end - 1 - j : run.start + j;
    char32_t c = chars[i].ch;
    if (rtl) c = mirror_char(c);
    // The advance of a box as a share of the height: 4 units of box and 1.6 of gap make 5.6 of 6
    // units, or 14/15. A glyph's own advance, or 2/3 for a space without a glyph, replaces it
    // below.
    double f = 14.0 / 15.0;
    const auto glyph = stroke_glyph(c);
    if (run.kind == RunKind::Stroke) {
      if (glyph) {
        stroke_glyph_paths(L.out.strokes, glyph->strokes, L.x, L.u, L.w, L.k);
      }
    } else {
      L.out.strokes.push_back({{L.x, 0.0}, {L.x + L.b, 0.0}, {L.x + L.b, L.h}, {L.x, L.h}, {L.x, 0.0}});
    }
    if (glyph) f = (glyph->advance + kStrokeLetterGap) / 6.0;
    else if (base::is_unicode_space(c)) f = 2.0 / 3.0;
    const double adv = f * L.h * L.w;
    // Spaces record a span too, so an underline runs through the gap between words.
    L.spans.push_back({L.x, L.x + adv, chars[i].underline, chars[i].overline});
    L.x += adv;
  }
  if (count > 0) L.last_stroke = true;
}

// Presentation forms by (letter, form), built once from the compatibility decompositions.
const std::map<std::pair<char32_t, std::uint8_t>, char32_t>& presentation_forms() {
  // The static is initialised once, even with several threads calling. If ICU can't supply its
  // normalizer the table stays empty and letters keep their base characters.
  static const auto table = [] {
    std::map<std::pair<char32_t, std::uint8_t>, char32_t> m;
    UErrorCode err = U_ZERO_ERROR;
    const UNormalizer2* nfkd = unorm2_getNFKDInstance(&err);
    if (U_FAILURE(err)) return m;
    auto scan = [&](char32_t lo, char32_t hi) {
      for (char32_t p = lo; p <= hi; ++p) {
        const auto type = static_cast<UDecompositionType>(
            u_getIntPropertyValue(static_cast<UChar32>(p), UCHAR_DECOMPOSITION_TYPE));
        // Form numbers match those of arabic_joining_forms: 0 isolated, 1 final, 2 initial, 3
        // medial, and 255 for none.
        std::uint8_t form = 255;
        if (type == U_DT_ISOLATED) form = 0;
        else if (type == U_DT_FINAL) form = 1;
        else if (type == U_DT_INITIAL) form = 2;
        else if (type == U_DT_MEDIAL) form = 3;
        if (form == 255) continue;
        UChar buf[8];
        UErrorCode e = U_ZERO_ERROR;
        const int32_t len = unorm2_getRawDecomposition(nfkd, static_cast<UChar32>(p), buf, 8, &e);
        // Decompositions of several characters are ligatures and are left out; those too long for
        // the buffer fail and are skipped as well. U+FE91 decomposes to the single letter 0x0628
        // as an initial form, so it is stored under (0x0628, 2).
        if (U_FAILURE(e) || len != 1) continue;
        m.try_emplace({char32_t(buf[0]), form}, p);
      }
    };
    // The order matters: try_emplace keeps the first entry, so this range wins where both offer a
    // form for the same letter.
    scan(0xFE70, 0xFEFF);
    scan(0xFB50, 0xFDFF);
    return m;
  }();
  return table;
}

// The letters that may be replaced by a presentation form. A letter missing here is never looked
// up, even if the table has an entry for it.
bool has_presentation_forms(char32_t c) {
  if ((c >= 0x0621 && c <= 0x063A) || (c >= 0x0641 && c <= 0x064A)) return true;
  switch (c) {
    case 0x0671: case 0x0679: case 0x067E: case 0x0686: case 0x0688: case 0x0691: case 0x0698:
    case 0x06A9: case 0x06AF: case 0x06BA: case 0x06BE: case 0x06C0: case 0x06C1: case 0x06CC:
    case 0x06D2:
      return true;
    default:
      return false;
  }
}

bool in_list(char32_t c, std::initializer_list<std::pair<char32_t, char32_t>> ranges) {
  for (const auto& [a, b] : ranges)
    if (c >= a && c <= b) return true;
  return false;
}

}  // namespace

// Returns the runs in visual order, left to right, each with its bounds as logical character
// indices. The first strongly directional character sets the paragraph direction, and left to
// right applies if there is none. When ICU fails, the whole text comes back as one left-to-right
// run.
std::vector<DirectionalRun> directional_runs(const std::u32string& chars) {
  std::vector<DirectionalRun> runs;
  if (chars.empty()) return runs;
  // ICU keeps a pointer to these units rather than a copy, so they must live as long as the UBiDi
  // object; declaring them first ensures it.
  const Utf16 u = to_utf16(chars);
  UErrorCode err = U_ZERO_ERROR;
  std::unique_ptr<UBiDi, BidiCloser> bidi(ubidi_openSized(static_cast<int32_t>(u.units.size()), 0, &err));
  if (U_SUCCESS(err))
    ubidi_setPara(bidi.get(), u.units.data(), static_cast<int32_t>(u.units.size()), UBIDI_DEFAULT_LTR, nullptr, &err);
  if (U_FAILURE(err)) return {{0, chars.size(), false}};
  // ICU requires the runs to be counted before ubidi_getVisualRun is called.
  const int32_t count = ubidi_countRuns(bidi.get(), &err);
  if (U_FAILURE(err)) return {{0, chars.size(), false}};
  for (int32_t r = 0; r < count; ++r) {
    int32_t start = 0;
    int32_t length = 0;
    const UBiDiDirection dir = ubidi_getVisualRun(bidi.get(), r, &start, &length);
    if (length <= 0) continue;
    const std::size_t a = u.char_of_unit[static_cast<std::size_t>(start)];
    // The last unit is mapped and one added, instead of mapping the unit past the end, which might
    // not exist. A run ending in a surrogate pair thus ends right after that character.
    const std::size_t b = u.char_of_unit[static_cast<std::size_t>(start + length - 1)] + 1;
    runs.push_back({a, b, dir == UBIDI_RTL});
  }
  return runs;
}

// One embedding level per character, with the paragraph direction given by the caller instead of
// found from the text. If ICU fails, every character keeps the paragraph level, 0 or 1.
std::vector<std::uint8_t> bidi_levels(const std::u32string& chars, bool rtl_paragraph) {
  std::vector<std::uint8_t> levels(chars.size(), rtl_paragraph ? 1 : 0);
  if (chars.empty()) return levels;
  const Utf16 u = to_utf16(chars);
  UErrorCode err = U_ZERO_ERROR;
  std::unique_ptr<UBiDi, BidiCloser> bidi(ubidi_openSized(static_cast<int32_t>(u.units.size()), 0, &err));
  if (U_SUCCESS(err))
    ubidi_setPara(bidi.get(), u.units.data(), static_cast<int32_t>(u.units.size()),
                  rtl_paragraph ? UBIDI_RTL : UBIDI_LTR, nullptr, &err);
  if (U_FAILURE(err)) return levels;
  const UBiDiLevel* lv = ubidi_getLevels(bidi.get(), &err);
  if (U_FAILURE(err) || lv == nullptr) return levels;
  // Walking backwards leaves each character with the level of its first unit.
  for (std::size_t i = u.units.size(); i-- > 0;) levels[u.char_of_unit[i]] = lv[i];
  return levels;
}

// Gives for each visual position, from the left, the logical index that belongs there. Every
// stretch at or above a level is reversed, from the highest level down to the lowest odd one. For
// {1, 2, 2, 1}, level 2 gives 0, 2, 1, 3 and level 1 then gives 3, 1, 2, 0.
std::vector<std::size_t> visual_order(const std::vector<std::uint8_t>& raw) {
  std::vector<std::uint8_t> levels(raw);
  // Levels above 126 count as 0. This also keeps 255 free to mean that no odd level was found, in
  // which case the logical order stands.
  for (auto& l : levels)
    if (l > 126) l = 0;
  std::vector<std::size_t> order(levels.size());
  for (std::size_t i = 0; i < order.size(); ++i) order[i] = i;
  if (levels.empty()) return order;
  const std::uint8_t highest = *std::max_element(levels.begin(), levels.end());
  std::uint8_t lowest_odd = 255;
  for (auto l : levels)
    if (l % 2 == 1) lowest_odd = std::min(lowest_odd, l);
  if (lowest_odd == 255) return order;
  for (int level = highest; level >= lowest_odd; --level) {
    std::size_t i = 0;
    while (i < order.size()) {
      if (levels[order[i]] < level) {
        ++i;
        continue;
      }
      std::size_t j = i;
      while (j < order.size() && levels[order[j]] >= level) ++j;
      std::reverse(order.begin() + static_cast<std::ptrdiff_t>(i), order.begin() + static_cast<std::ptrdiff_t>(j));
      i = j;
    }
  }
  return order;
}

// True as soon as one of the init, medi or fina features turns up in the GSUB table. An unusable
// face gives false.
bool face_has_joining_features(const FontFace& face) {
  HbPtr<hb_face_t> f = make_hb_face(face);
  if (!f) return false;
  hb_tag_t tags[256];
  unsigned start = 0;
  while (true) {
    // The count is both capacity and result, so it is reset for each page. With 300 tags the first
    // call returns 256 and the second 44, after which start reaches the total.
    unsigned count = 256;
    const unsigned total = hb_ot_layout_table_get_feature_tags(f.get(), HB_OT_TAG_GSUB, start, &count, tags);
    for (unsigned i = 0; i < count; ++i) {
      if (tags[i] == HB_TAG('i', 'n', 'i', 't') || tags[i] == HB_TAG('m', 'e', 'd', 'i') ||
          tags[i] == HB_TAG('f', 'i', 'n', 'a'))
        return true;
    }
    start += count;
    if (count == 0 || start >= total) return false;
  }
}

// Returns 1 for letters that join just to the one before, 2 for those joining on both sides, 3 for
// tatweel and the zero-width joiner, which make neighbours join, 4 for marks that joining looks
// through, and 0 for the rest.
std::uint8_t arabic_joining_type(char32_t c) {
  if (c == 0x0640 || c == 0x200D) return 3;
  if (in_list(c, {{0x0622, 0x0625}, {0x0627, 0x0627}, {0x0629, 0x0629}, {0x062F, 0x0632}, {0x0648, 0x0648},
                  {0x0671, 0x0673}, {0x0675, 0x0677}, {0x0688, 0x0699}, {0x06C0, 0x06C0}, {0x06C3, 0x06CB},
                  {0x06CD, 0x06CD}, {0x06CF, 0x06CF}, {0x06D2, 0x06D3}, {0x06D5, 0x06D5}, {0x06EE, 0x06EF},
                  {0x0759, 0x075B}, {0x076B, 0x076C}, {0x0771, 0x0771}, {0x0773, 0x0774}, {0x0778, 0x0779}}))
    return 1;
  if (in_list(c, {{0x0620, 0x0620}, {0x0626, 0x0626}, {0x0628, 0x0628}, {0x062A, 0x062E}, {0x0633, 0x063F},
                  {0x0641, 0x0647}, {0x0649, 0x064A}, {0x066E, 0x066F}, {0x0678, 0x0687}, {0x069A, 0x06BF},
                  {0x06C1, 0x06C2}, {0x06CC, 0x06CC}, {0x06CE, 0x06CE}, {0x06D0, 0x06D1}, {0x06FA, 0x06FC},
                  {0x06FF, 0x06FF}, {0x0750, 0x0758}, {0x075C, 0x076A}, {0x076D, 0x0770}, {0x0772, 0x0772},
                  {0x0775, 0x0777}, {0x077A, 0x077F}}))
    return 2;
  if (is_nonspacing_mark(c)) return 4;
  return 0;
}

// Adds 1 when the letter joins to the one before and 2 when it joins to the one after, skipping
// marks. Beh, fatha, beh, alef gives 2, 255, 3, 1. Characters that aren't joining letters, tatweel
// included, keep 255.
std::vector<std::uint8_t> arabic_joining_forms(const std::u32string& chars) {
  std::vector<std::uint8_t> types(chars.size());
  for (std::size_t i = 0; i < chars.size(); ++i) types[i] = arabic_joining_type(chars[i]);
  std::vector<std::uint8_t> forms(chars.size(), 255);
  for (std::size_t i = 0; i < chars.size(); ++i) {
    if (types[i] != 1 && types[i] != 2) continue;
    std::uint8_t form = 0;
    for (std::size_t j = i; j-- > 0;) {
      if (types[j] == 4) continue;
      if (types[j] == 2 || types[j] == 3) form = 1;
      break;
    }
    if (types[i] == 2) {
      for (std::size_t j = i + 1; j < chars.size(); ++j) {
        if (types[j] == 4) continue;
        if (types[j] != 0) form += 2;
        break;
      }
    }
    forms[i] = form;
  }
  return forms;
}

// An empty result tells the caller to keep the plain letter; a form of 255 ends here as well. For
// alef, asking for form 2 finds no entry, falls back to form 0 and gives 0xFE8D.
std::optional<char32_t> arabic_presentation_form(char32_t c, std::uint8_t form) {
  if (form > 3 || !has_presentation_forms(c)) return std::nullopt;
  const auto& table = presentation_forms();
  if (auto it = table.find({c, form}); it != table.end()) return it->second;
  // Letters with only isolated and final forms: initial reads as isolated, medial as final.
  const std::uint8_t alt = form == 2 ? 0 : form == 3 ? 1 : form;
  if (auto it = table.find({c, alt}); it != table.end()) return it->second;
  return std::nullopt;
}

// Decodes the text, splits it by direction and then by font, and draws the runs with one shared
// pen. Empty text and text over kMaxShapedChars give no result; the limit counts decoded
// characters, not bytes.
std::optional<TextOutlines> layout_shaped_text(const std::optional<FontFace>& face, std::string_view text,
                                               double height, double width_factor, double oblique) {
  const std::vector<CodedChar> chars = decode_text_codes(text);
  if (chars.empty() || chars.size() > kMaxShapedChars) return std::nullopt;
  Layout L;
  L.h = normalized_height(height);
  L.w = normalized_width_factor(width_factor);
  L.k = normalized_slant(oblique);
  // The stroke font works on a grid of six units to the text height; a box is four of them wide.
  L.u = L.h / 6.0;
  L.b = 4.0 * L.u * L.w;
  // Holds one entry for each element of chars, so the bounds of a directional run are valid in
  // both.
  std::u32string plain;
  plain.reserve(chars.size());
  for (const CodedChar& c : chars) plain.push_back(c.ch);
  for (const DirectionalRun& dr : directional_runs(plain)) {
    std::vector<FontRun> runs = font_runs(chars, dr, face);
    // Directional runs already come in visual order, but the font runs inside one are logical, so
    // a right-to-left run needs its last font run drawn first.
    if (dr.rtl) std::reverse(runs.begin(), runs.end());
    for (const FontRun& run : runs) {
      switch (run.kind) {
        case RunKind::Invisible: break;
        case RunKind::Face: draw_face_run(L, chars, run, dr.rtl); break;
        case RunKind::Stroke:
        case RunKind::Missing: draw_stroke_run(L, chars, run, dr.rtl); break;
      }
    }
  }
  // Stroke advances include the gap to the next letter, which is dropped after the last one. Three
  // boxes at height 6 advance 16.8 and end up 15.2 wide.
  if (L.last_stroke) L.x = std::max(L.x - kStrokeLetterGap * L.u * L.w, 0.0);
  for (Path& p : decoration_lines(L.spans, L.h)) L.out.strokes.push_back(std::move(p));
  L.out.advance = L.x;
  // The member is moved explicitly because returning a part of a local object would otherwise copy
  // it.
  return std::move(L.out);
}

}  // namespace quodra::text
