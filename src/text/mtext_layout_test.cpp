// MText layout: line breaking, spacing, attachment, direction, the paragraph and column
// engine, and the outlines with stacks, decorations and colour groups.
#include "text/mtext_layout.h"

#include <gtest/gtest.h>

#include <cmath>

#include "base/utf8.h"
#include "text/font_catalog.h"
#include "text/mtext_outlines.h"
#include "text/mtext_paragraph.h"
#include "text/outline_runs.h"
#include "text/text_placement.h"
#include "text/text_codes.h"

namespace quodra::text {
namespace {

// Lays out short contents and compares positions, widths and outlines with numbers worked out from
// the same measuring functions. The tests go from the plain line breaker through the paragraph and
// column engine to the drawn outlines. The last two compare whole drawings glyph by glyph, one
// against contours rebuilt from placements, the other against runs drawn singly. Text coordinates
// grow upwards from the insertion point, so lines under a top attachment have negative baselines.
constexpr double kEps = 1e-9;

// With the default width of 0 nothing wraps, so lines end only at breaks in the contents.
MTextLayoutInput input(double height, double width = 0.0) {
  MTextLayoutInput in;
  in.height = height;
  in.width = width;
  return in;
}

TEST(MTextLayout, EmptyContentsGiveOneLine) {
  const MTextLayout l = layout_mtext("", input(2.0));
  ASSERT_EQ(l.lines.size(), 1u);
  EXPECT_EQ(l.lines[0].baseline, -2.0);
  EXPECT_EQ(l.height, 2.0);
  // A height that is not positive is replaced by 1.
  EXPECT_EQ(layout_mtext("", input(-1.0)).height, 1.0);
}

TEST(MTextLayout, WrapsAtBlanksOnly) {
  const double h = 1.0;
  const double word = text_width("AAA", h, 1.0);
  MTextStyle st;
  st.height = h;
  const double blank = measure_space(st);
  // The width holds two words and one blank to the last digit, so this also checks the tolerance
  // for an exact fit. The first line has three runs: word, blank, word.
  const MTextLayout fits = layout_mtext("AAA AAA AAA", input(h, 2 * word + blank));
  ASSERT_EQ(fits.lines.size(), 2u);
  EXPECT_EQ(fits.lines[0].runs.size(), 3u);
  EXPECT_EQ(fits.lines[0].text, "AAA AAA");
  // A thousandth less and no two words share a line.
  EXPECT_EQ(layout_mtext("AAA AAA AAA", input(h, 2 * word + blank - 0.001)).lines.size(), 3u);
  EXPECT_EQ(layout_mtext("AAA AAA AAA", input(h, -5)).lines.size(), 1u);
  // The leading blanks vanish and the three inner ones become one, so the first word sits at x =
  // 0.
  const MTextLayout collapsed = layout_mtext("   a   b", input(h));
  EXPECT_EQ(collapsed.lines[0].text, "a b");
  EXPECT_EQ(collapsed.lines[0].runs.front().x, 0.0);
  EXPECT_EQ(layout_mtext("AAAAAAAAAA", input(h, 1)).lines.size(), 1u);  // never split
}

TEST(MTextLayout, LineSpacing) {
  MTextLayoutInput in = input(2.5);
  const MTextLayout l = layout_mtext("a\\Pb\\Pc", in);
  ASSERT_EQ(l.lines.size(), 3u);
  // Each step is 5/3 · 2.5 = 4.1667, counted from the first baseline at -2.5.
  EXPECT_NEAR(l.lines[1].baseline, -2.5 - 4.1666666666666667, 1e-9);
  EXPECT_NEAR(l.lines[2].baseline, -2.5 - 8.3333333333333333, 1e-9);
  in.line_spacing_exact = true;
  const MTextLayout exact = layout_mtext("a\\P{\\H5;b}\\Pc", in);
  // Exact spacing steps by the input height, 2.5, not by the height of a line.
  EXPECT_NEAR(exact.lines[1].baseline - exact.lines[2].baseline, 5.0 / 3.0 * 2.5, 1e-9);
  in.line_spacing_exact = false;
  const MTextLayout tall = layout_mtext("a\\P{\\H5;b}", in);
  // Otherwise a line's own height sets the step above it: the 5 high "b" lies 8.3333 below "a".
  EXPECT_NEAR(tall.lines[0].baseline - tall.lines[1].baseline, 5.0 / 3.0 * 5.0, 1e-9);
}

TEST(MTextLayout, AttachmentCorners) {
  MTextLayoutInput in = input(6.0, 10.0);
  in.attach = 5;
  const MTextLayout l = layout_mtext("x", in);
  // The box takes the wrapping width of 10, not the width of the "x", and the height of its one
  // line, 6. Centred on the origin, it spans -5 to 5 and 3 to -3.
  EXPECT_EQ(l.corners[0], (geom::Vec2{-5, 3}));
  EXPECT_EQ(l.corners[2], (geom::Vec2{5, -3}));
  // The line is centred by its own width, so it starts at half of that left of the origin.
  EXPECT_NEAR(l.lines[0].runs[0].origin.x, -l.lines[0].width / 2, kEps);
}

TEST(MTextLayout, HebrewParagraphRunsRightToLeft) {
  const MTextLayout l = layout_mtext("שלום עולם", input(1.0));
  ASSERT_EQ(l.lines.size(), 1u);
  const auto& runs = l.lines[0].runs;
  // Word, blank and word are entries 0, 1 and 2; in visual order entry 0 comes last.
  ASSERT_EQ(runs.size(), 3u);
  // The first word in reading order is drawn on the right.
  EXPECT_EQ(runs.back().entry, 0u);
  EXPECT_TRUE(runs.back().right_to_left);
  // Reading starts at the right edge, so start_x is the larger of the two.
  EXPECT_GT(l.lines[0].start_x, l.lines[0].end_x);
}

TEST(MTextLayout, TabsAndCodesTakeTheParagraphEngine) {
  EXPECT_TRUE(needs_paragraph_layout("a\tb", input(1)));
  EXPECT_TRUE(needs_paragraph_layout("\\pxqc;a", input(1)));
  MTextLayoutInput cols = input(1);
  // An empty list is enough: its presence is what marks the text as having columns.
  cols.column_heights.emplace();
  EXPECT_TRUE(needs_paragraph_layout("a", cols));
  // Upper-case \P is a plain line break, which the line breaker handles itself.
  EXPECT_FALSE(needs_paragraph_layout("a\\Pb", input(1)));
}

TEST(MTextParagraphs, DefaultTabsAndStops) {
  const MTextLayout l = layout_mtext("a\tb\tc", input(2.5));
  const auto& runs = l.lines[0].runs;
  // Tabs are runs of their own, so the pieces have indices 0, 2 and 4.
  ASSERT_EQ(runs.size(), 5u);
  EXPECT_NEAR(runs[2].x, 10.0, kEps);
  EXPECT_NEAR(runs[4].x, 20.0, kEps);
  const double w = text_width("AAA", 1.0, 1.0);
  const MTextLayout right = layout_mtext("\\pxtr8;\tAAA", input(1.0));
  // At a right tab stop the text ends at the stop, so it starts its own width before 8.
  EXPECT_NEAR(right.lines[0].runs.back().x, 8.0 - w, kEps);
}

TEST(MTextParagraphs, ListItemsHangTheirMarkers) {
  // The width of 12 is too narrow for the six words, so the item wraps and the hanging indent
  // shows on the second line.
  const std::string contents = list_contents({"one two three four five six"}, ListKind::Number, 3);
  const MTextLayout l = layout_mtext(contents, input(1.0, 12.0));
  ASSERT_GE(l.lines.size(), 2u);
  EXPECT_NEAR(l.lines[0].runs[0].x, 0.0, kEps);  // the marker at the margin
  EXPECT_EQ(l.lines[0].runs[1].kind, LayoutRunKind::Tab);
  EXPECT_NEAR(l.lines[0].runs[2].x, 3.0, kEps);  // the text at the indent
  EXPECT_NEAR(l.lines[1].runs[0].x, 3.0, kEps);  // wrapped lines at the indent
}

TEST(MTextParagraphs, JustifyAndDistribute) {
  const double h = 1.0;
  const std::string words = "A A A A A A A A A A";
  for (const char* code : {"\\pxqj;", "\\pxqd;"}) {
    const MTextLayout l = layout_mtext(std::string(code) + words, input(h, 8.0));
    ASSERT_GE(l.lines.size(), 2u);
    const LayoutLine& first = l.lines.front();
    EXPECT_NEAR(first.end_x - first.start_x, 8.0, 1e-6) << code;
    const LayoutLine& last = l.lines.back();
    // Both codes stretch the first line to the full 8. They differ in the last line, which \pxqj;
    // leaves at its natural width and \pxqd; stretches too.
    const bool widened = last.end_x - last.start_x > 8.0 - 1e-6;
    EXPECT_EQ(widened, std::string(code) == "\\pxqd;") << code;
  }
}

TEST(MTextParagraphs, SpaceBeforeParagraphs) {
  const MTextLayout l = layout_mtext("\\pxb1;a\\Pb", input(2.5));
  ASSERT_EQ(l.lines.size(), 2u);
  // Space before a paragraph does not push the first line down.
  EXPECT_NEAR(l.lines[0].baseline, -2.5, kEps);
  // The second paragraph adds its space of 2.5 to the normal step of 4.1667, which puts it at
  // -9.1667.
  EXPECT_NEAR(l.lines[1].baseline, -2.5 - 5.0 / 3.0 * 2.5 - 2.5, kEps);
}

TEST(MTextColumns, StaticDynamicBreaksAndFlow) {
  // One input is changed step by step below, so each check depends on the settings left by those
  // before it.
  MTextLayoutInput in = input(2.5, 10.0);
  in.column_heights.emplace();
  in.column_count = 3;
  in.gutter = 2.0;
  // Static columns all count, even with text in only one: 3 · 10 + 2 · 2 = 34.
  EXPECT_NEAR(layout_mtext("a", in).width, 34.0, kEps);
  EXPECT_EQ(layout_mtext("a", in).column_boxes.size(), 3u);
  in.column_kind = 1;
  // Dynamic columns count only as far as the text fills them, here one.
  EXPECT_NEAR(layout_mtext("a", in).width, 10.0, kEps);
  // A height of 5 takes one line: the first baseline is at 2.5, and the next would be at 6.667.
  // Each line therefore opens a new column, 10 + 2 = 12 further right, and its baseline starts
  // again at -2.5.
  in.column_height = 5.0;
  const MTextLayout flow = layout_mtext("a\\Pb\\Pc", in);
  EXPECT_EQ(flow.column_boxes.size(), 3u);
  EXPECT_NEAR(flow.lines[1].runs[0].origin.x, 12.0, kEps);
  EXPECT_NEAR(flow.lines[1].baseline, -2.5, kEps);
  in.column_height = 0.0;
  in.column_kind = 0;
  in.column_count = 2;
  // \N moves on to the next column. With two columns the second \N has nowhere to go, so "c" lands
  // below "b".
  const MTextLayout broken = layout_mtext("a\\Nb\\Nc", in);
  EXPECT_NEAR(broken.lines[1].runs[0].origin.x, 12.0, kEps);
  EXPECT_NEAR(broken.lines[2].runs[0].origin.x, 12.0, kEps);  // last column keeps flowing
  EXPECT_LT(broken.lines[2].baseline, broken.lines[1].baseline);
  // The first column is now the right one, at 12, and the second lies at 0.
  in.flow_reversed = true;
  const MTextLayout reversed = layout_mtext("a\\Nb", in);
  EXPECT_NEAR(reversed.lines[0].runs[0].origin.x, 12.0, kEps);
  EXPECT_NEAR(reversed.lines[1].runs[0].origin.x, 0.0, kEps);
}

TEST(MTextColumns, AlignmentFollowsTheAttachment) {
  MTextLayoutInput in = input(1.0, 20.0);
  in.attach = 2;
  // The \p code sends the text through the paragraph engine without naming an alignment, so the
  // centre attachment decides. The \pxql; further down overrides it and starts the line at the
  // left edge of the box, -10.
  const MTextLayout centred = layout_mtext("\\pxi0;AB", in);
  const double w = text_width("AB", 1.0, 1.0);
  EXPECT_NEAR(centred.lines[0].start_x, -w / 2.0, kEps);
  const MTextLayout left = layout_mtext("\\pxql;AB", in);
  EXPECT_NEAR(left.lines[0].start_x, -10.0, kEps);
}

// Stroke-font parts of a stack whose parts are "1" and "2": the digit widths at 0.7·h.
TEST(MTextOutlines, StacksAndUnderlines) {
  const double part = text_width("1", 0.7, 1.0);
  const MTextOutlines frac = layout_mtext_outlines("\\S1/2;", input(1.0));
  ASSERT_EQ(frac.groups.size(), 1u);
  const auto& strokes = frac.groups[0].outlines.strokes;
  // The fraction bar is the last stroke, at 0.45·h below the top line's baseline.
  const Path& bar = strokes.back();
  // With the baseline at -1 the bar lies at y = -0.55. Its length is the digit width plus 0.2 of
  // the height, the same as the measured width of the stack.
  EXPECT_NEAR(bar[0].y, -1.0 + 0.45, kEps);
  EXPECT_NEAR(bar[1].x - bar[0].x, part + 0.2, kEps);
  const MTextOutlines diag = layout_mtext_outlines("\\S1#2;", input(1.0));
  const Path& slash = diag.groups[0].outlines.strokes.back();
  EXPECT_NEAR(slash[0].x, part + 0.1, kEps);
  // The slash ends at y = 0.1, just above the top of the block.
  EXPECT_NEAR(slash[1].y, -1.0 + 1.1, kEps);
  const MTextOutlines under = layout_mtext_outlines("\\LAB", input(2.0));
  const Path& line = under.groups[0].outlines.strokes.back();
  // The underline lies 0.2 of the height under the baseline: 0.4 at height 2.
  EXPECT_NEAR(line[0].y, -2.0 - 0.4, kEps);
  EXPECT_NEAR(line[1].x, text_width("AB", 2.0, 1.0), kEps);
}

TEST(MTextOutlines, ColourGroupsPlacementAndEmpty) {
  const MTextOutlines g = layout_mtext_outlines("a{\\C1;b c}d", input(1.0));
  // "a" and "d" have the same colour but stay separate groups, because the coloured "b c" stands
  // between them.
  ASSERT_EQ(g.groups.size(), 3u);
  EXPECT_EQ(g.groups[1].colour, MTextColour(ColourIndex{1}));
  EXPECT_TRUE(std::holds_alternative<std::monostate>(g.groups[2].colour));
  MTextLayoutInput rot = input(2.5);
  rot.rotation = geom::kPi / 2;
  rot.insert = {10, 0};
  const MTextOutlines r = layout_mtext_outlines("I", rot);
  // The I's stem bottom (text point (0.5·unit·..., 0) on baseline -2.5) lands left of x=12.5.
  const Path& stem = r.groups[0].outlines.strokes[1];
  // A quarter turn takes a text point (x, y) to (10 - y, x), so the baseline at -2.5 becomes the
  // vertical x = 12.5.
  EXPECT_NEAR(stem[1].x, 12.5, kEps);
  const MTextOutlines empty = layout_mtext_outlines("", input(1.0));
  EXPECT_TRUE(empty.groups.empty());
  EXPECT_TRUE(empty.paths.empty());
  // Empty contents draw nothing but still have a block with extents and one line of text.
  EXPECT_FALSE(empty.extents.is_empty());
  EXPECT_EQ(empty.line_texts.size(), 1u);
}

TEST(MTextOutlines, PlacedGlyphsGetTheirContoursBackFromThePlacement) {
  // Drawing leaves the contours of placed glyphs out; where it needs them after all
  // (unfilled text, a glyph no cache fills) they must be the ones the layout would have
  // built: turned, slanted, stretched, stacked, and in a fallback face.
  MTextLayoutInput in = input(2.5, 30.0);
  in.font = find_font("DejaVu Sans");
  ASSERT_TRUE(in.font) << "fonts-dejavu-core is installed by scripts/setup";
  in.rotation = 0.7;
  in.insert = {12, -3};
  in.width_factor = 0.8;
  in.oblique = 0.25;
  const std::string contents = "Ob\\S1/2; {\\C1;gO} 中文\\P{\\H2x;x\\L_}";
  const MTextOutlines all = layout_mtext_outlines(contents, in);
  const MTextOutlines lean = layout_mtext_outlines(contents, in, GlyphContours::Unplaced);
  ASSERT_EQ(lean.groups.size(), all.groups.size());
  std::size_t placed = 0;
  for (std::size_t k = 0; k < all.groups.size(); ++k) {
    const TextOutlines& a = all.groups[k].outlines;
    const TextOutlines& b = lean.groups[k].outlines;
    // Only placed glyphs lose their contours; strokes must be the same in both drawings.
    EXPECT_EQ(b.strokes, a.strokes);
    ASSERT_EQ(b.fills.size(), a.fills.size());
    ASSERT_EQ(b.placements.size(), a.placements.size());
    for (const GlyphPlacement& g : b.placements) {
      ASSERT_LT(g.fill_index, b.fills.size());
      // The slot stays in `fills` though it is empty, so fill_index means the same glyph in both
      // drawings.
      EXPECT_TRUE(b.fills[g.fill_index].empty());
      const std::vector<Path> rebuilt = placed_glyph_contours(g);
      const std::vector<Path>& want = a.fills[g.fill_index];
      ASSERT_EQ(rebuilt.size(), want.size()) << "glyph " << g.glyph_id;
      for (std::size_t c = 0; c < want.size(); ++c) {
        ASSERT_EQ(rebuilt[c].size(), want[c].size());
        for (std::size_t i = 0; i < want[c].size(); ++i) {
          EXPECT_NEAR(rebuilt[c][i].x, want[c][i].x, 1e-9);
          EXPECT_NEAR(rebuilt[c][i].y, want[c][i].y, 1e-9);
        }
      }
      ++placed;
    }
  }
  // Keeps the test from passing with few or no placements to compare.
  EXPECT_GE(placed, 8u);
}

TEST(MTextOutlines, EveryRunIsDrawnAsItsOwnLayoutWhereTheLineBreakerPutIt) {
  // Words are set while they are measured and kept for drawing: each run must still get
  // its own glyphs, at the width that broke the lines, also where a word moved to the next
  // line, changed style inside, was shaped, or fell back to the stroke font.
  MTextLayoutInput in = input(2.5, 22.0);
  in.font = find_font("DejaVu Sans");
  ASSERT_TRUE(in.font) << "fonts-dejavu-core is installed by scripts/setup";
  in.rotation = 0.3;
  in.insert = {5, 7};
  in.oblique = 0.2;
  const std::string contents =
      "Ob{\\C1;gO}x wrap a {\\H2x;Big}ger word\\Pשלום עולם 中文 {\\fNoSuchFace|b0;stroke} {\\W0.7;nar}row";
  const MTextLayout layout = layout_mtext(contents, in);
  // Fewer lines would mean that the width of 22 no longer wraps the text, and moved words would go
  // untested.
  ASSERT_GE(layout.lines.size(), 3u);
  for (const GlyphContours contours : {GlyphContours::All, GlyphContours::Unplaced}) {
    // The expected glyphs, drawn run by run in line order and then visual order. The comparison
    // goes by position, so the real drawing must keep the same order.
    std::vector<TextOutlines> want;
    for (const LayoutLine& line : layout.lines)
      for (const LayoutRun& run : line.runs) {
        const auto* text = std::get_if<std::u32string>(&run.content);
        if (run.kind != LayoutRunKind::Piece || !text || text->empty()) continue;
        const MTextStyle& st = layout.styles[run.style];
        const std::string utf8 = base::u32_to_utf8(*text);
        if (st.font) {
          if (const auto w = text_width_in_font(*st.font, utf8, st.height, st.width_factor)) {
            // Compared without tolerance: the width that broke the lines must be the very number
            // the face gives for the run.
            EXPECT_EQ(run.width, *w) << utf8;
          }
        }
        std::optional<TextOutlines> t;
        if (st.font) t = layout_run_in_face(*st.font, utf8, st.height, st.width_factor, st.oblique, contours);
        // A run whose face is absent or cannot set it is drawn in the stroke font instead.
        if (!t) t = layout_stroke_text(utf8, st.height, st.width_factor, st.oblique);
        // First along the line, then to the line's origin, the insertion point and the rotation.
        // The steps stay separate because the placements are compared exactly, and other groupings
        // of the sums can round differently.
        place_text_outlines(*t, {run.x, 0}, {0, 0}, 0.0);
        place_text_outlines(*t, run.origin, layout.insert, layout.rotation);
        // Outlines without placements have nothing to compare glyph by glyph.
        if (!t->placements.empty()) want.push_back(std::move(*t));
      }
    const MTextOutlines got = layout_mtext_outlines(contents, in, contours);
    // Each placement keeps its owner, because fill_index counts within that group's own fills. The
    // pointers lead into `got`, which must stay alive through the loop.
    std::vector<std::pair<const TextOutlines*, const GlyphPlacement*>> drawn;
    for (const ColourGroup& g : got.groups)
      for (const GlyphPlacement& p : g.outlines.placements) drawn.emplace_back(&g.outlines, &p);
    std::size_t k = 0;
    for (const TextOutlines& t : want)
      for (const GlyphPlacement& w : t.placements) {
        // Stops before reading past the end when fewer glyphs were drawn than expected.
        ASSERT_LT(k, drawn.size());
        const auto [owner, p] = drawn[k++];
        EXPECT_EQ(p->character, w.character);
        EXPECT_EQ(p->glyph_id, w.glyph_id);
        EXPECT_EQ(std::vector<double>({p->x, p->y, p->a, p->b, p->c, p->d}),
                  std::vector<double>({w.x, w.y, w.a, w.b, w.c, w.d}))
            << "glyph " << k << " U+" << std::hex << w.character;
        // The two indices may differ, so the contours are looked up on each side through its own.
        EXPECT_EQ(owner->fills[p->fill_index], t.fills[w.fill_index]) << "glyph " << k;
      }
    // Every drawn glyph must have been matched; one left over would be drawn twice or belong to no
    // run.
    EXPECT_EQ(k, drawn.size());
    EXPECT_GE(k, 25u);
  }
}

}  // namespace
}  // namespace quodra::text
