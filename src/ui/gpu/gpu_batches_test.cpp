/*
 * Exercises the processor side of the canvas without creating a GL context: colours, batch
 * building, buffer cutting, cache keys, view geometry and error notices. Most batch tests write a
 * small display list with ListBuilder, turn it into byte arrays and read single elements back
 * through read_vertex and read_quad. Expected values are worked out by hand from rounding,
 * clamping and snapping rules, so a change to one of those rules shows up as a changed number. The
 * monitor test depends on the order of its calls, because taking a notice alters what the next one
 * reports.
 */
#include "ui/gpu/gpu_batches.h"

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>

#include "ui/gpu/canvas_view.h"
#include "ui/gpu/gpu_canvas.h"
#include "ui/gpu/gpu_monitor.h"

namespace quodra::ui::gpu {
namespace {

using render::PrimitiveKind;

constexpr Rgb kBlack{0, 0, 0};

// A display list written primitive by primitive.
struct ListBuilder {
  render::DisplayList list;
  // Appends one primitive as a run [first, first + count) in the vertex array its kind uses, and
  // grows the extents by its points. An empty point list gives a run of zero vertices. Returning
  // the builder lets calls be chained.
  ListBuilder& add(PrimitiveKind kind, std::vector<geom::Vec2> pts, std::uint64_t entity = 1, float width = 0,
                   std::array<std::uint8_t, 3> rgb = {255, 0, 0}, std::uint8_t transparency = 0) {
    // Fill kinds index a different array from strokes and points, so `first` below only makes
    // sense relative to the array picked here.
    auto& dst = render::uses_fill_vertices(kind) ? list.fill_vertices : list.vertices;
    render::DisplayPrimitive p;
    p.entity = entity;
    p.width = width;
    // Taken before the points are appended; afterwards the size would name the end of the run
    // instead of its start.
    p.first = static_cast<std::uint32_t>(dst.size());
    p.count = static_cast<std::uint32_t>(pts.size());
    p.red = rgb[0], p.green = rgb[1], p.blue = rgb[2];
    p.transparency = transparency;
    p.kind = kind;
    for (geom::Vec2 q : pts) dst.push_back(q), list.extents.add(q);
    list.primitives.push_back(p);
    return *this;
  }
};

TEST(GpuColours, TransparencyContrastAndPremultiplying) {
  struct Case {
    std::uint8_t transparency;
    std::uint8_t alpha;
  };
  // 255 × 0.99 = 252.45 gives 252 and 255 × 0.5 = 127.5 gives 128, so the result is rounded to
  // nearest. 90 gives 25.5, hence 26, and 95 stays at 26 because the percentage stops counting
  // there.
  for (const Case& c : {Case{0, 255}, {1, 252}, {50, 128}, {90, 26}, {95, 26}})
    EXPECT_EQ(transparency_alpha(c.transparency), c.alpha) << int(c.transparency);

  struct Contrast {
    Rgb background;
    std::uint8_t shown;
  };
  // Middle grey (128) already counts as light and gets black, while the dark blue-grey (33, 40,
  // 48) gets white, so the switch lies between those two.
  for (const Contrast& c : {Contrast{{0, 0, 0}, 255}, {{255, 255, 255}, 0}, {{128, 128, 128}, 0}, {{33, 40, 48}, 255}})
    EXPECT_EQ(contrast_colour(c.background)[0], c.shown) << int(c.background[0]);

  render::DisplayPrimitive p;
  // With alpha 128, 200 × 128 / 255 = 100.4 and 100 × 128 / 255 = 50.2 go down, but 1 × 128 / 255
  // = 0.502 goes up to 1. The blue channel is what tells rounding from truncation.
  p.red = 200, p.green = 100, p.blue = 1, p.transparency = 50;
  EXPECT_EQ(primitive_display_colour(p, kBlack), (Rgba{100, 50, 1, 128}));
  EXPECT_EQ(primitive_straight_colour(p, kBlack), (Rgba{200, 100, 1, 128}));
  // With this flag the primitive's own red, green and blue are ignored and the contrast colour
  // stands in, still scaled by alpha: white at alpha 128 is stored as 128 in each channel.
  p.color_flags = 1;
  EXPECT_EQ(primitive_display_colour(p, {255, 255, 255}), (Rgba{0, 0, 0, 128}));
  EXPECT_EQ(primitive_display_colour(p, kBlack), (Rgba{128, 128, 128, 128}));
}

TEST(GpuBatches, VertexCountsByKind) {
  ListBuilder b;
  b.add(PrimitiveKind::Stroke, {{0, 0}, {10, 0}, {10, 10}})                       // 2 segments: 4 vertices
      .add(PrimitiveKind::Stroke, {{5, 5}})                                       // one vertex: nothing
      .add(PrimitiveKind::Fill, {{0, 0}, {1, 0}, {0, 1}, {2, 2}, {3, 2}, {2, 3}, {9, 9}})  // 2 triangles
      .add(PrimitiveKind::Point, {{4, 4}})                                        // one quad
      .add(PrimitiveKind::Point, {})                                              // nothing
      .add(PrimitiveKind::Xline, {{0, 0}, {1, 0}})                                // drawn outside the batches
      .add(PrimitiveKind::Ray, {{0, 0}, {0, 1}})
      .add(PrimitiveKind::Stroke, {{0, 0}, {1, 1}}, 7);                           // left out below
  // Pushed by hand, since ListBuilder writes runs that match their arrays.
  render::DisplayPrimitive beyond;  // a run beyond its array contributes nothing
  beyond.first = 100, beyond.count = 3;
  b.list.primitives.push_back(beyond);

  const GpuBatches g = build_gpu_batches(b.list, {1, 2}, kBlack, false, 7);
  // Only the first stroke counts here: its two segments give 2 × 2 vertices. The single-vertex
  // stroke has no segment, and the one of entity 7 is left out.
  EXPECT_EQ(g.line_vertices(), 4u);
  // Seven vertices make two whole triangles; the seventh is dropped, which keeps the array a
  // multiple of three vertices.
  EXPECT_EQ(g.fill_vertices(), 6u);
  ASSERT_EQ(g.quad_instances(), 1u);
  EXPECT_TRUE(g.segments.empty());
  // Positions are relative to the origin, colours premultiplied.
  const BatchVertex v = read_vertex(g.lines, 1);
  // Vertex 1 is the end of the first segment: (10, 0) − (1, 2) = (9, −2).
  EXPECT_FLOAT_EQ(v.x, 9);
  EXPECT_FLOAT_EQ(v.y, -2);
  EXPECT_EQ(v.color, (Rgba{255, 0, 0, 255}));
  const QuadInstance q = read_quad(g.quads, 0);
  // A point is stored as a quad whose two ends coincide, 4 − 1 = 3 for both, and its size comes
  // from the width alone.
  EXPECT_FLOAT_EQ(q.ax, 3);
  EXPECT_FLOAT_EQ(q.bx, 3);
  EXPECT_FLOAT_EQ(q.width, 1.5f);

  // Without an entity to leave out, the stroke of entity 7 adds its two vertices to the four.
  EXPECT_EQ(build_gpu_batches(b.list, {1, 2}, kBlack, false, std::nullopt).line_vertices(), 6u);
}

TEST(GpuBatches, LineweightsMakeWideStrokesQuads) {
  struct Case {
    float width_mm;
    bool shown;
    std::size_t lines, quads;
    float quad_width;
  };
  // 0.25 × 3.78 = 0.945 is raised to 1 and stays a thin line; 0.30 × 3.78 = 1.134 exceeds 1 and
  // becomes a quad; 5 × 3.78 = 18.9 is cut to 12. With lineweights hidden even the 5 mm stroke is
  // a pair of line vertices.
  for (const Case& c : {Case{0.25f, true, 2, 0, 0}, {0.30f, true, 0, 1, 1.134f}, {5.0f, true, 0, 1, 12.0f},
                        {5.0f, false, 2, 0, 0}, {0.0f, true, 2, 0, 0}}) {
    ListBuilder b;
    b.add(PrimitiveKind::Stroke, {{0, 0}, {1, 0}}, 1, c.width_mm);
    const GpuBatches g = build_gpu_batches(b.list, {0, 0}, kBlack, c.shown, std::nullopt);
    EXPECT_EQ(g.line_vertices(), c.lines) << c.width_mm;
    // Stops the test on a wrong count, because the read below needs the quad to exist.
    ASSERT_EQ(g.quad_instances(), c.quads) << c.width_mm;
    if (c.quads) {
      EXPECT_NEAR(read_quad(g.quads, 0).width, c.quad_width, 1e-3) << c.width_mm;
    }
  }
  EXPECT_FLOAT_EQ(shown_line_width(0.05f, true), 1.0f);
  EXPECT_FLOAT_EQ(shown_line_width(1.0f, true), 3.78f);
}

TEST(GpuBatches, BackgroundFillsBreakTheDrawOrderOnlyWhereTheyCover) {
  const std::vector<geom::Vec2> wipeout{{0, 0}, {4, 0}, {0, 4}};
  const std::vector<geom::Vec2> far_wipeout{{100, 100}, {104, 100}, {100, 104}};
  struct Case {
    const char* what;
    ListBuilder list;
    std::vector<BatchSegment> segments;
  };
  std::vector<Case> cases;
  // A break of {0, 2, 0} means that two line vertices are drawn before the mask's own fill
  // vertices, so the mask can cover them. Without the break fills would go first and the line
  // would show through.
  cases.push_back({"over a thin line", {}, {{0, 2, 0}}});
  cases.back().list.add(PrimitiveKind::Stroke, {{1, 1}, {2, 2}}).add(PrimitiveKind::Mask, wipeout);
  cases.push_back({"away from the lines", {}, {}});
  cases.back().list.add(PrimitiveKind::Stroke, {{1, 1}, {2, 2}}).add(PrimitiveKind::Mask, far_wipeout);
  // The stroke's box starts at (4, 4), just where the mask's box ends. The mask's triangle does
  // not reach that corner, so the comparison is by boxes, and touching counts as covering.
  cases.push_back({"touching a line's box", {}, {{0, 2, 0}}});
  cases.back().list.add(PrimitiveKind::Stroke, {{4, 4}, {9, 9}}).add(PrimitiveKind::Mask, wipeout);
  // The point lies well away from the mask and a break is still expected: once a quad has been
  // drawn, position is not considered.
  cases.push_back({"after a point", {}, {{0, 0, 1}}});
  cases.back().list.add(PrimitiveKind::Point, {{50, 50}}).add(PrimitiveKind::Mask, far_wipeout);
  // The second break counts from the start of the arrays, not from the first break: 3 fill
  // vertices of the first mask and 2 + 2 line vertices. The third mask adds none.
  cases.push_back({"twice, each after its own lines", {}, {{0, 2, 0}, {3, 4, 0}}});
  cases.back()
      .list.add(PrimitiveKind::Stroke, {{1, 1}, {2, 2}})
      .add(PrimitiveKind::Mask, wipeout)
      .add(PrimitiveKind::Stroke, {{101, 101}, {102, 102}})
      .add(PrimitiveKind::Mask, far_wipeout)
      .add(PrimitiveKind::Mask, far_wipeout);  // nothing drawn since the last break
  cases.push_back({"after more than 64 thin strokes anywhere", {}, {{0, 130, 0}}});
  // The 65 strokes stand at x = −50 to −114, far from the mask at 100, so only their number can
  // cause the break. 65 × 2 = 130 line vertices lie before it.
  for (int i = 0; i < 65; ++i) cases.back().list.add(PrimitiveKind::Stroke, {{-50.0 - i, 0}, {-50.0 - i, 1}});
  cases.back().list.add(PrimitiveKind::Mask, far_wipeout);
  for (const Case& c : cases)
    EXPECT_EQ(build_gpu_batches(c.list.list, {0, 0}, kBlack, true, std::nullopt).segments, c.segments) << c.what;

  // The background fill takes the background colour, opaque, whatever its own.
  ListBuilder b;
  // Red at 50 percent transparency is deliberately unlike the expected result, so that neither the
  // colour nor the alpha of the primitive can slip through.
  b.add(PrimitiveKind::Mask, wipeout, 1, 0, {255, 0, 0}, 50);
  EXPECT_EQ(read_vertex(build_gpu_batches(b.list, {0, 0}, {10, 20, 30}, false, std::nullopt).fills, 0).color,
            (Rgba{10, 20, 30, 255}));
}

TEST(GpuBatches, VertexOriginNearTheView) {
  geom::Extents small;
  small.add({-10, 0});
  small.add({30, 20});
  // The extents are 40 wide, under 2000 view heights of 1, so their centre is used even though the
  // view is far away.
  EXPECT_EQ(canvas_vertex_origin(small, {1e6, 1e6}, 1.0), (geom::Vec2{10, 10}));
  EXPECT_EQ(canvas_vertex_origin(geom::Extents{}, {5, 5}, 1.0), (geom::Vec2{0, 0}));
  geom::Extents huge;
  huge.add({0, 0});
  huge.add({1e7, 1e7});
  // 1e7 > 2000 × 100: the view centre snapped to cells of 6400.
  EXPECT_EQ(canvas_vertex_origin(huge, {12900, -3300}, 100.0), (geom::Vec2{12800, -6400}));
  // At a view height of 1e4 the limit is 2000 × 1e4 = 2e7, which 1e7 does not exceed, so the
  // origin returns to the centre of the extents.
  EXPECT_EQ(canvas_vertex_origin(huge, {12900, -3300}, 1e4), (geom::Vec2{5e6, 5e6}));
  // The width, 3.4e308, overflows a double, and the view centre is not a number; the origin must
  // still come out finite.
  geom::Extents widest;
  widest.add({-1.7e308, -1.7e308});
  widest.add({1.7e308, 1.7e308});
  EXPECT_EQ(canvas_vertex_origin(widest, {NAN, 0}, 1.0), (geom::Vec2{0, 0}));
}

TEST(GpuBatches, ChunksNeverSplitAnElementAndEndWhereTheArrayEnds) {
  EXPECT_EQ(plan_chunks(kMaxLineChunkBytes, kMaxLineChunkBytes, kLineVertexBytes),
            (std::vector<ChunkRange>{{0, kMaxLineChunkBytes, 4'194'300}}));
  EXPECT_EQ(plan_chunks(kMaxLineChunkBytes + 24, kMaxLineChunkBytes, kLineVertexBytes),
            (std::vector<ChunkRange>{{0, kMaxLineChunkBytes, 4'194'300}, {kMaxLineChunkBytes, 24, 2}}));
  EXPECT_EQ(kMaxQuadChunkBytes / kQuadInstanceBytes, kMaxLineChunkBytes / kLineVertexBytes);
  // The second piece keeps its 16 bytes but counts one element of 12, so `bytes` can exceed what
  // `count` needs.
  EXPECT_EQ(plan_chunks(40, 24, 12), (std::vector<ChunkRange>{{0, 24, 2}, {24, 16, 1}}));
  EXPECT_EQ(plan_chunks(30, 24, 12), (std::vector<ChunkRange>{{0, 24, 2}}));  // 6 bytes left: no element
  EXPECT_TRUE(plan_chunks(0, 24, 12).empty());
}

TEST(GpuBatches, HighlightsOutlineWithDashesRunningOn) {
  ListBuilder b;
  b.add(PrimitiveKind::Stroke, {{0, 0}, {3, 0}, {3, 4}})
      .add(PrimitiveKind::Fill, {{0, 0}, {1, 0}, {1, 1}, {0, 0}, {1, 1}, {0, 1}})
      .add(PrimitiveKind::Mask, {{10, 10}, {11, 10}, {10, 11}})
      .add(PrimitiveKind::Point, {{5, 5}});
  // Index 99 lies beyond the list's four primitives and must add nothing.
  const std::vector<std::size_t> all{0, 1, 2, 3, 99};
  const Rgba colour{200, 100, 50, 255};
  const GpuBatches g = build_highlight_batches(b.list, all, {0, 0}, colour, 2.0f, false);
  EXPECT_EQ(g.line_vertices(), 0u);
  EXPECT_TRUE(g.segments.empty());
  EXPECT_EQ(g.fill_vertices(), 6u);
  // Half strength halves the premultiplied colour together with its alpha: 200, 100, 50, 255
  // becomes 100, 50, 25, 128.
  EXPECT_EQ(read_vertex(g.fills, 0).color, (Rgba{100, 50, 25, 128}));
  // 2 stroke segments, the mask's 3 outline edges, the point.
  ASSERT_EQ(g.quad_instances(), 6u);
  // The second segment starts 3 units along the stroke, the length of the first, so its dashes
  // carry on around the corner. The mask's outline that follows begins again at 0.
  EXPECT_FLOAT_EQ(read_quad(g.quads, 1).start, 3.0f);
  EXPECT_FLOAT_EQ(read_quad(g.quads, 2).start, 0.0f);
  EXPECT_FLOAT_EQ(read_quad(g.quads, 5).width, 3.0f);
  // Outlined, the two triangles of the square give its four sides.
  EXPECT_EQ(build_highlight_batches(b.list, std::vector<std::size_t>{1}, {0, 0}, colour, 2.0f, true).quad_instances(),
            4u);
}

TEST(GpuCacheKeys, ChangeWithWhatTheBatchesShow) {
  const PaintOptions base;
  const std::uint64_t k = batch_cache_key(5, {1, 2}, base);
  EXPECT_EQ(k, batch_cache_key(5, {1, 2}, base));
  PaintOptions lw = base, bg = base, out = base;
  lw.show_lineweights = true;
  bg.background = {0, 0, 0};
  out.leave_out = 0;  // leaving out entity 0 differs from leaving out nothing
  for (std::uint64_t other : {batch_cache_key(6, {1, 2}, base), batch_cache_key(5, {1, 2.5}, base),
                              batch_cache_key(5, {1, 2}, lw), batch_cache_key(5, {1, 2}, bg),
                              batch_cache_key(5, {1, 2}, out)})
    EXPECT_NE(other, k);

  struct Zoom {
    double scale;
    std::int32_t level;
  };
  // The level is the rounded base-2 logarithm: log2 3 = 1.58 gives 2, log2 5 = 2.32 gives 2, log2
  // 6 = 2.58 gives 3. Scale 0 is raised to 1e-300, which gives −997, and a scale that is not a
  // number gives 0.
  for (const Zoom& z : {Zoom{3, 2}, {5, 2}, {6, 3}, {1, 0}, {0.3, -2}, {0, -997}, {NAN, 0}})
    EXPECT_EQ(preview_zoom_level(z.scale), z.level) << z.scale;
}

TEST(GpuCacheKeys, PreparedDrawingKeepsItsKeyWhileTheViewPans) {
  ListBuilder b;
  b.add(PrimitiveKind::Stroke, {{0, 0}, {100, 50}}).add(PrimitiveKind::Xline, {{0, 0}, {1, 0}}, 2);
  const PixelRect rect{0, 0, 400, 300};
  const PreparedDrawing a = prepare_drawing(b.list, 1, {0, 0, 2, 0}, rect, {});
  // Centre and zoom both differ from the first call, yet the drawing is small enough for the
  // origin to stay at the centre of its extents, (50, 25). The key depends on the view only
  // through that origin.
  const PreparedDrawing panned = prepare_drawing(b.list, 1, {40, 10, 3, 0}, rect, {});
  EXPECT_EQ(a.key, panned.key);
  EXPECT_EQ(a.origin, (geom::Vec2{50, 25}));
  EXPECT_EQ(a.infinite_lines, (std::vector<std::size_t>{1}));
  EXPECT_EQ(a.batches.line_vertices(), 2u);
  PaintOptions leave;
  leave.leave_out = 2;
  EXPECT_TRUE(prepare_drawing(b.list, 1, {0, 0, 2, 0}, rect, leave).infinite_lines.empty());
}

// The view shows x and y from 0 to 100 at 2 points a unit, so a line reaches 400 units
// past the view's centre distance from its base, to both sides unless it is a ray.
TEST(CanvasView, InfiniteLinesReachPastTheViewFromTheirBase) {
  const PixelRect rect{0, 0, 200, 200};
  const ViewTransform view{50, 50, 2, 0};
  struct Case {
    const char* what;
    geom::Vec2 base;
    double dir_x;
    bool ray;
    float start_x, end_x;
  };
  // First case: the base at 20 is 30 units from the centre, so the line reaches 30 + 400 = 430
  // units each way, from −410 to 450, shown at −820 and 900. A ray starts at its base and extends
  // one way only.
  for (const Case& c : {Case{"construction line, even on both sides", {20, 50}, 1, false, -820, 900},
                        Case{"ray based left of the view", {-100, 50}, 1, true, -200, 900},
                        Case{"ray pointing away from the view", {150, 50}, 1, true, 300, 1300},
                        Case{"ray pointing left", {50, 50}, -1, true, 100, -700}}) {
    const auto seg = infinite_line_segment(view, rect, c.base, {c.dir_x, 0}, c.ray);
    EXPECT_EQ(seg[0][0], c.start_x) << c.what;
    EXPECT_EQ(seg[1][0], c.end_x) << c.what;
    EXPECT_EQ(seg[0][1], 100) << c.what;
    EXPECT_EQ(seg[1][1], 100) << c.what;
  }
  // From a base far away along a diagonal through the view's centre the segment still
  // passes through the window's centre: only the far end is rounded.
  const double k = std::sqrt(0.5);
  const auto diag = infinite_line_segment(view, rect, {50 - 1e12 * k, 50 - 1e12 * k}, {k, k}, false);
  // The fraction along the segment at which x is 100, the window's centre; the next check asks
  // that y is 100 at the same fraction.
  const double t = (100.0 - diag[0][0]) / (double{diag[1][0]} - diag[0][0]);
  EXPECT_NEAR(diag[0][1] + t * (double{diag[1][1]} - diag[0][1]), 100, 1e-3);
  // With a twist of 90 degrees a horizontal line shows upright.
  const auto up = infinite_line_segment({50, 50, 2, std::numbers::pi / 2}, rect, {50, 50}, {1, 0}, false);
  EXPECT_NEAR(up[0][0], 100, 1e-3);
  EXPECT_NEAR(up[1][0], 100, 1e-3);
  EXPECT_NE(up[0][1], up[1][1]);
}

TEST(CanvasView, VisibleRectangleOfATwistedView) {
  const PixelRect rect{0, 0, 200, 100};
  const geom::Extents plain = visible_world_rect({10, 20, 2, 0}, rect);
  // 200 × 100 pixels at scale 2 show 100 × 50 units around (10, 20). The quarter turn below swaps
  // the sides, so x starts at 10 − 25 = −15 and y ends at 20 + 50 = 70.
  EXPECT_EQ(plain.min, (geom::Vec2{-40, -5}));
  EXPECT_EQ(plain.max, (geom::Vec2{60, 45}));
  const geom::Extents turned = visible_world_rect({10, 20, 2, std::numbers::pi / 2}, rect);
  EXPECT_NEAR(turned.min.x, -15, 1e-9);
  EXPECT_NEAR(turned.max.y, 70, 1e-9);
  EXPECT_TRUE(visible_world_rect({0, 0, 0, 0}, rect).is_empty());
}

TEST(GpuMonitor, ErrorTexts) {
  // Running out of memory gives a text of its own without the place; the other codes append it,
  // and an unknown code falls back to a general wording.
  EXPECT_EQ(gl_error_text(0x0505, "before the canvas draw"), "Out of Memory");  // GL_OUT_OF_MEMORY
  EXPECT_EQ(gl_error_text(0x0500, "before the canvas draw"), "GL invalid enum before the canvas draw");
  EXPECT_EQ(gl_error_text(0x0506, "x"), "GL invalid framebuffer operation x");
  EXPECT_EQ(gl_error_text(0x1234, "x"), "GL error x");
}

TEST(GpuDeviceMonitor, NoticesCarryWhatChangedSinceTheLastOne) {
  GpuDeviceMonitor m;
  EXPECT_FALSE(m.take_gpu_notice());
  m.record_gpu_error("first");
  m.record_gpu_error("second");
  // Two errors before the first take give one notice with the latest message and the total count;
  // taking it again gives nothing until something new is recorded.
  auto n = m.take_gpu_notice();
  ASSERT_TRUE(n);
  EXPECT_EQ(n->message, "second");
  EXPECT_EQ(n->error_count, 2u);
  EXPECT_FALSE(n->lost);
  EXPECT_FALSE(m.take_gpu_notice());
  m.record_device_lost("destroyed", "released at exit");  // the program's own doing
  EXPECT_FALSE(m.take_gpu_notice());
  m.record_device_lost("unknown", "reset");
  n = m.take_gpu_notice();
  ASSERT_TRUE(n);
  EXPECT_TRUE(n->lost);
  EXPECT_EQ(n->message, "reset");
  for (int i = 0; i < 1500; ++i) m.record_gpu_error("again");
  // 2 + 1500: the count runs over the monitor's whole life, is not reset by taking a notice and
  // does not include the device loss.
  EXPECT_EQ(m.take_gpu_notice()->error_count, 1502u);
}

}  // namespace
}  // namespace quodra::ui::gpu
