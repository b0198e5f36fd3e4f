// Drawing laid-out MText runs: text in its face or the stroke font, the three kinds of
// stacks, decorations, placement into the drawing and grouping by colour.
#include "text/mtext_outlines.h"

#include <cmath>

#include "base/utf8.h"
#include "text/detail/laid_pieces.h"
#include "text/outline_runs.h"
#include "text/text_codes.h"
#include "text/text_placement.h"
#include "text/unicode.h"

namespace quodra::text {
namespace {

// Draws each piece run of a finished layout into a local TextOutlines, in which x runs along the
// line and heights count from the baseline. A piece uses the outlines kept during layout when
// there are some, otherwise draw_text, which tries the style's face and falls back to the stroke
// font. Decorations join the same local outlines, so one placement call carries the whole run into
// the drawing. Placed runs are then merged into colour groups, and the flat path list is built
// from the groups once they are complete.
TextOutlines draw_text(const std::u32string& text, const MTextStyle& st, double height, GlyphContours contours) {
  if (text.empty()) return {};
  const std::string utf8 = base::u32_to_utf8(text);
  if (st.font) {
    if (auto t = layout_run_in_face(*st.font, utf8, height, st.width_factor, st.oblique, contours))
      return std::move(*t);
  }
  return layout_stroke_text(utf8, height, st.width_factor, st.oblique);
}

// Zero insert and zero rotation make this a plain shift, so the parts of a run stay in its local
// frame until the final placement.
void add_moved(TextOutlines& into, TextOutlines part, geom::Vec2 at) {
  place_text_outlines(part, at, {0, 0}, 0.0);
  append_text_outlines(into, std::move(part));
}

}  // namespace

MTextOutlines layout_mtext_outlines(std::string_view contents, const MTextLayoutInput& input,
                                    GlyphContours contours) {
  detail::LaidPieces laid;
  laid.contours = contours;
  const MTextLayout layout = detail::layout_mtext(contents, input, &laid);
  MTextOutlines out;
  for (const LayoutLine& line : layout.lines) {
    for (const LayoutRun& run : line.runs) {
      if (run.kind != LayoutRunKind::Piece) continue;
      const MTextStyle& st = layout.styles[run.style];
      const double h = st.height;
      const double x = run.x;
      const double c = run.width;
      TextOutlines T;
      if (const auto* text = std::get_if<std::u32string>(&run.content)) {
        if (auto set = laid.take(run.entry, run.piece)) add_moved(T, std::move(*set), {x, 0});
        else add_moved(T, draw_text(*text, st, h, contours), {x, 0});
      } else if (const auto* s = std::get_if<StackContent>(&run.content)) {
        // Only the height differs from st, so the widths measured here match the halves drawn
        // below at the same 0.7 * h. Change both factors together, or the offsets built on wu and
        // wl drift.
        MTextStyle small = st;
        small.height = 0.7 * h;
        const double wu = measure_text_piece(s->upper, small);
        const double wl = measure_text_piece(s->lower, small);
        TextOutlines up = draw_text(s->upper, st, 0.7 * h, contours);
        TextOutlines low = draw_text(s->lower, st, 0.7 * h, contours);
        // Side by side with a slanted stroke: with h = 10, x = 0 and wu = 6, the upper text sits
        // at (0, 4), the stroke runs from (7, -1) to (10, 11) and the lower text starts at (11,
        // -0.5).
        if (s->separator == '#') {
          add_moved(T, std::move(up), {x, 0.4 * h});
          add_moved(T, std::move(low), {x + wu + 0.5 * h, -0.05 * h});
          T.strokes.push_back({{x + wu + 0.1 * h, -0.1 * h}, {x + wu + 0.4 * h, 1.1 * h}});
        } else if (s->separator == '^') {
          // No bar here, and both halves start at x. The three alignments shift the pair as a
          // whole: yu - yl is 0.8 * h in each.
          double yu = 0.55 * h;
          double yl = -0.25 * h;
          if (st.stack_alignment == 0) {
            yu = 0.8 * h;
            yl = 0.0;
          } else if (st.stack_alignment == 2) {
            yu = 0.0;
            yl = -0.8 * h;
          }
          add_moved(T, std::move(up), {x, yu});
          add_moved(T, std::move(low), {x, yl});
        } else {
          // Any other separator gives a fraction with a bar as wide as the run; the narrower half
          // is centred, so c = 10 and wu = 6 shift the upper text by 2.
          add_moved(T, std::move(up), {x + (c - wu) / 2.0, 0.57 * h});
          add_moved(T, std::move(low), {x + (c - wl) / 2.0, -0.37 * h});
          T.strokes.push_back({{x, 0.45 * h}, {x + c, 0.45 * h}});
        }
      }
      if (st.underline) T.strokes.push_back({{x, -0.2 * h}, {x + c, -0.2 * h}});
      if (st.overline) T.strokes.push_back({{x, 1.2 * h}, {x + c, 1.2 * h}});
      T.advance = c;
      place_text_outlines(T, run.origin, layout.insert, layout.rotation);
      // Only the last group is compared, which keeps drawing order: colours A, B, A give three
      // groups, not two.
      if (!out.groups.empty() && out.groups.back().colour == st.colour) {
        out.groups.back().outlines.advance += T.advance;
        append_text_outlines(out.groups.back().outlines, std::move(T));
      } else {
        out.groups.push_back({std::move(T), st.colour});
      }
    }
  }
  for (const ColourGroup& g : out.groups) {
    for (const Path& p : g.outlines.strokes) out.paths.push_back(p);
    for (const auto& fill : g.outlines.fills)
      for (const Path& p : fill) out.paths.push_back(p);
  }
  const double cr = std::cos(layout.rotation);
  const double sr = std::sin(layout.rotation);
  // Extents come from the layout's corners, turned about the local origin before the insert is
  // added, so they don't depend on which contours were drawn.
  for (const geom::Vec2& p : layout.corners)
    out.extents.add(layout.insert + geom::Vec2{p.x * cr - p.y * sr, p.x * sr + p.y * cr});
  std::vector<std::array<geom::Vec2, 4>> boxes(layout.column_boxes.begin(), layout.column_boxes.end());
  out.column_extents = rotated_box_extents(boxes, layout.rotation, layout.insert);
  for (const LayoutLine& line : layout.lines) out.line_texts.push_back(line.text);
  return out;
}

}  // namespace quodra::text
