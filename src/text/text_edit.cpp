// Caret positions of single-line and multiline text, hit tests and selection boxes.
#include "text/text_edit.h"

#include <unicode/uchar.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <map>

#include "base/utf8.h"
#include "text/outline_runs.h"
#include "text/stroke_font.h"
#include "text/text_codes.h"
#include "text/unicode.h"

namespace quodra::text {

// Turns laid-out text into caret positions and line boxes, and answers hit tests and selections
// from them. Single-line carets are measured from the source string; multiline carets come from
// walking the layout's source marks, with the characters inside a run measured by the same
// single-line function. Both ways fill an EditGeometry in which each line box holds an inclusive
// range of caret indices, and the hit test and the selection work from those ranges.
std::vector<double> caret_positions(const std::optional<FontFace>& face, std::string_view text, double height,
                                    double w) {
  const std::u32string src = base::utf8_to_u32(text);
  const std::size_t n = src.size();
  // Positions count code points, not bytes, plus one for the end, so an empty text still has one
  // caret.
  std::vector<double> pos(n + 1, 0.0);
  if (text_has_rtl(text)) {
    std::optional<double> width = face ? text_width_in_font(*face, text, height, w) : std::nullopt;
    const double W = width.value_or(text_width(text, height, w));
    // The first strongly directed character decides which side caret 0 stands on; digits and
    // punctuation before it are passed over.
    bool rtl = false;
    for (char32_t c : src) {
      const auto d = u_charDirection(static_cast<UChar32>(c));
      if (d == U_LEFT_TO_RIGHT) break;
      if (d == U_RIGHT_TO_LEFT || d == U_RIGHT_TO_LEFT_ARABIC) {
        rtl = true;
        break;
      }
    }
    // Shaped letters are not measured one by one; the total width is shared out evenly. Four
    // right-to-left letters of total width W put the carets at W, 3W/4, W/2, W/4 and 0. The lower
    // bound of 1 avoids a division by zero.
    const double step = W / double(std::max<std::size_t>(n, 1));
    for (std::size_t k = 0; k <= n; ++k) pos[k] = (rtl ? double(n - k) : double(k)) * step;
    return pos;
  }
  // Measuring an empty text shows whether the face can give widths at all; if not, the whole text
  // is measured in the stroke font.
  const bool use_face = face && text_width_in_font(*face, "", height, w).has_value();
  const double gap_value = kStrokeGapRatio * height * w;
  double pen = 0.0;
  std::optional<char32_t> last_drawn;
  // In the stroke font the pen stands past the gap after the last letter, but the caret belongs at
  // the letter's edge. For AB at height 6 the pen reaches 5.6 and 11.2 and the carets stand at 4
  // and 9.6. A fallback-face character has no gap to take off, and the floor at 0 covers the
  // start, where nothing is drawn yet.
  auto x_of = [&]() {
    if (use_face) return pen;
    const double gap = last_drawn && uses_fallback_face(*last_drawn) ? 0.0 : gap_value;
    return std::max(pen - gap, 0.0);
  };
  pos[0] = x_of();
  for (const SourcedChar& item : decode_text_codes_with_sources(text)) {
    const double before = x_of();
    // Positions inside a percent code share the x before it: %%dC at height 6 gives 0, 0, 0, 2,
    // 7.6.
    for (std::uint64_t k = item.start + 1; k < item.end && k <= n; ++k) pos[k] = before;
    if (item.ch != kSwitchItem) {
      if (use_face) {
        std::string one;
        base::append_utf8(one, item.ch);
        pen += text_width_in_font(*face, one, height, w).value_or(0.0);
      } else {
        pen += stroke_char_advance(item.ch, height, w);
      }
      // A zero-width character leaves the gap rule of the character before it in force.
      if (!is_zero_width(item.ch)) last_drawn = item.ch;
    }
    if (item.end <= n) pos[item.end] = x_of();
  }
  return pos;
}

// Measures with the height and width factor the layout reports, so that the carets agree with the
// laid-out text.
EditGeometry text_edit_geometry(const std::optional<FontFace>& face, std::string_view text, const TextParams& params) {
  const TextLayout L = layout_text_outlines(face, text, params, false);
  EditGeometry g;
  const double w = normalized_width_factor(L.width_factor);
  const auto xs = caret_positions(face, text, L.height, w);
  for (double x : xs) g.carets.push_back({x, 0});
  LineBox box;
  box.baseline = 0.0;
  box.top = L.height;
  box.bottom = -L.height / 3.0;
  // For right-to-left text the first caret is the rightmost, so x_min can be greater than x_max;
  // readers of the box have to order them.
  box.x_min = xs.front();
  box.x_max = xs.back();
  box.first_caret = 0;
  box.last_caret = xs.size() - 1;
  g.lines.push_back(box);
  const double c = std::cos(L.rotation);
  const double s = std::sin(L.rotation);
  // The offset is mirrored first, then rotated, then added to the base; another order would move
  // the origin of mirrored or rotated text.
  const geom::Vec2 off{L.offset.x * L.mirror.x, L.offset.y * L.mirror.y};
  g.origin = L.base + geom::Vec2{off.x * c - off.y * s, off.x * s + off.y * c};
  g.rotation = L.rotation;
  g.mirror = L.mirror;
  const double k = std::tan(params.oblique);
  g.shear = std::isfinite(k) ? std::clamp(k, -10.0, 10.0) * L.mirror.x : 0.0;
  return g;
}

// Indexes the layout's runs by source entry, then walks the source marks in order. Each mark adds
// exactly one caret, so caret i stands before mark i, and moves `current` to where the next
// position starts. The maps hold pointers into `layout`, which must stay alive and unchanged
// meanwhile.
EditGeometry mtext_edit_geometry(std::string_view contents, const MTextLayoutInput& input) {
  const MTextLayout layout = layout_mtext(contents, input);
  EditGeometry g;
  g.origin = layout.insert;
  g.rotation = layout.rotation;

  struct RunRef {
    std::size_t line;
    const LayoutRun* run;
  };
  std::multimap<std::pair<std::size_t, std::size_t>, RunRef> pieces;  // (entry, piece) -> runs
  std::map<std::size_t, RunRef> spaces;
  std::map<std::size_t, std::size_t> breaks;  // break entry -> line
  for (std::size_t li = 0; li < layout.lines.size(); ++li) {
    const LayoutLine& line = layout.lines[li];
    if (line.break_entry) breaks[*line.break_entry] = li;
    for (const LayoutRun& run : line.runs) {
      if (run.kind == LayoutRunKind::Space) spaces.emplace(run.entry, RunRef{li, &run});
      else pieces.emplace(std::pair{run.entry, run.piece}, RunRef{li, &run});
    }
  }
  // Caret positions are kept per run, so a run's text is measured once and not again for each of
  // its characters.
  std::map<const LayoutRun*, std::vector<double>> run_carets;
  Caret current{layout.lines.empty() ? 0.0 : layout.lines[0].start_x, 0};

  // Adds the caret at the leading edge of a run and leaves `current` at the trailing one;
  // right-to-left runs lead from the right.
  auto edges = [&](const RunRef& ref) {
    double a = ref.run->origin.x + ref.run->x;
    double b = a + ref.run->width;
    if (ref.run->right_to_left) std::swap(a, b);
    g.carets.push_back({a, ref.line});
    current = {b, ref.line};
  };

  for (const SourceMark& mark : layout.source_marks) {
    if (const auto* m = std::get_if<CharMark>(&mark)) {
      const auto range = pieces.equal_range({m->entry, m->piece});
      const RunRef* tab = nullptr;
      const RunRef* holder = nullptr;
      // A piece can have several runs. The holder is the one with the greatest start not past the
      // index: with runs starting at 0 and 5, index 7 falls in the second, at k = 2.
      for (auto it = range.first; it != range.second; ++it) {
        const LayoutRun& r = *it->second.run;
        if (r.kind == LayoutRunKind::Tab && r.char_offset == m->index) tab = &it->second;
        if (r.kind == LayoutRunKind::Piece && std::holds_alternative<std::u32string>(r.content) &&
            r.char_offset <= m->index)
          if (holder == nullptr || r.char_offset >= holder->run->char_offset) holder = &it->second;
      }
      if (tab) {
        edges(*tab);
        continue;
      }
      if (holder) {
        const LayoutRun& r = *holder->run;
        const auto& text = std::get<std::u32string>(r.content);
        const std::size_t k = m->index - r.char_offset;
        if (k < text.size()) {
          auto& xs = run_carets[&r];
          if (xs.empty()) {
            const MTextStyle& st = layout.styles[r.style];
            xs = caret_positions(st.font, base::u32_to_utf8(text), st.height, normalized_width_factor(st.width_factor));
          }
          const double base = r.origin.x + r.x;
          g.carets.push_back({base + xs[k], holder->line});
          // There is one position more than there are characters, so k + 1 exists for the last
          // character too.
          current = {base + xs[k + 1], holder->line};
          continue;
        }
      }
      g.carets.push_back(current);
    } else if (const auto* m = std::get_if<StackMark>(&mark)) {
      const auto range = pieces.equal_range({m->entry, m->piece});
      if (range.first != range.second) edges(range.first->second);
      else g.carets.push_back(current);
    } else if (const auto* m = std::get_if<SpaceMark>(&mark)) {
      if (auto it = spaces.find(m->entry); it != spaces.end()) edges(it->second);
      else g.carets.push_back(current);
    } else if (const auto* m = std::get_if<BreakMark>(&mark)) {
      if (auto it = breaks.find(m->entry); it != breaks.end()) {
        const std::size_t li = it->second;
        g.carets.push_back({layout.lines[li].end_x, li});
        if (li + 1 < layout.lines.size()) current = {layout.lines[li + 1].start_x, li + 1};
        else current = {layout.lines[li].end_x, li};
      } else {
        g.carets.push_back(current);
      }
    } else {
      g.carets.push_back(current);
    }
  }
  g.carets.push_back(current);

  g.lines.resize(layout.lines.size());
  for (std::size_t i = 0; i < g.carets.size(); ++i) {
    const std::size_t li = g.carets[i].line;
    if (li >= g.lines.size()) continue;
    LineBox& box = g.lines[li];
    if (box.first_caret == kNoCaret) box.first_caret = i;
    box.last_caret = i;
  }
  std::size_t previous_last = 0;
  for (std::size_t li = 0; li < layout.lines.size(); ++li) {
    const LayoutLine& line = layout.lines[li];
    LineBox& box = g.lines[li];
    box.baseline = line.baseline;
    box.top = line.baseline + line.height;
    box.bottom = line.baseline - line.height / 3.0;
    // A line without carets borrows the last caret of the lines above. Its range then holds a
    // single index, for which selection_boxes makes no box.
    if (box.first_caret == kNoCaret) {
      box.first_caret = box.last_caret = previous_last;
      box.x_min = box.x_max = line.start_x;
    } else {
      box.x_min = g.carets[box.first_caret].x;
      box.x_max = g.carets[box.last_caret].x;
      previous_last = box.last_caret;
    }
  }
  return g;
}

// Chooses the line first, by vertical and then horizontal distance, and only then the nearest
// caret on it, so a closer caret on another line does not win.
std::size_t caret_at_point(const EditGeometry& g, double x, double y) {
  if (g.lines.empty()) return 0;
  std::optional<std::size_t> best;
  double best_v = 0.0;
  double best_h = 0.0;
  for (std::size_t i = 0; i < g.lines.size(); ++i) {
    const LineBox& L = g.lines[i];
    const double v = y < L.bottom ? L.bottom - y : y > L.top ? y - L.top : 0.0;
    const double lo = std::min(L.x_min, L.x_max);
    const double hi = std::max(L.x_min, L.x_max);
    const double h = x < lo ? lo - x : x > hi ? x - hi : 0.0;
    if (!std::isfinite(v) || !std::isfinite(h)) continue;
    // Vertical distances within 1e-12 count as equal. Between lines spanning 1 to -1 and -3 to -5,
    // y = -2 is 1 away from both, and the horizontal distance decides.
    if (!best || v < best_v - 1e-12 || (std::fabs(v - best_v) <= 1e-12 && h < best_h)) {
      best = i;
      best_v = v;
      best_h = h;
    }
  }
  if (!best) return 0;
  const LineBox& L = g.lines[*best];
  if (L.first_caret > L.last_caret) return L.first_caret;
  std::size_t pick = L.first_caret;
  double dist = std::numeric_limits<double>::infinity();
  for (std::size_t i = L.first_caret; i <= L.last_caret && i < g.carets.size(); ++i) {
    const double d = std::fabs(g.carets[i].x - x);
    // On equal distance the later caret wins: x = 5 between carets at 0 and 10 picks the one at
    // 10.
    if (d <= dist) {
      dist = d;
      pick = i;
    }
  }
  return pick;
}

std::vector<std::array<geom::Vec2, 4>> selection_boxes(const EditGeometry& g, std::size_t a, std::size_t b) {
  std::vector<std::array<geom::Vec2, 4>> out;
  for (const LineBox& L : g.lines) {
    // The selection is clipped to the line's own carets, and an empty overlap gives no box. With
    // carets 0 to 2 on one line and 3 to 4 on the next, selecting 0 to 4 gives two boxes.
    const std::size_t lo = std::max(std::min(a, b), L.first_caret);
    const std::size_t hi = std::min(std::max(a, b), L.last_caret);
    if (lo < hi && hi < g.carets.size()) {
      const double x0 = g.carets[lo].x;
      const double x1 = g.carets[hi].x;
      out.push_back({geom::Vec2{x0, L.top}, geom::Vec2{x1, L.top}, geom::Vec2{x1, L.bottom}, geom::Vec2{x0, L.bottom}});
    }
  }
  return out;
}

}  // namespace quodra::text
