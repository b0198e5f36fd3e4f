// The frame painter's order and conditions, and the rules of its own shapes: grip
// limits and colours, the preview band, the selection area and the crossing decision,
// highlight styles and the outline of a filled area.
#include <gtest/gtest.h>

#include <algorithm>
#include <numbers>

#include "ui/canvas/frame_paint.h"
#include "ui/canvas/test_canvas_for_tests.h"

namespace quodra::ui {
namespace {

using S = PaintStep;

TEST(FramePaint, StepsInTheirFixedOrder) {
  FrameConditions all;
  all.drawing = all.display_list = all.paper = all.hover_highlight = all.selection_highlight = all.grips = true;
  all.command_hover_preview = all.preview_entities = all.selection_window = all.lasso = true;
  all.cursor_point = all.snap_marker = all.pointer_over_canvas = true;
  all.model_space = all.axis_icon = all.compare_overlay = true;
  EXPECT_EQ(canvas_paint_steps(all),
            (std::vector<S>{S::Background, S::Grid, S::Paper, S::DisplayList, S::HoverHighlight, S::SelectionHighlight,
                            S::CompareOverlay, S::Grips, S::CommandHoverPreview, S::PreviewEntities,
                            S::SelectionWindow, S::Lasso, S::TrackingMarks, S::SnapMarker, S::AxisIcon, S::ViewLabel,
                            S::Crosshair}));

  // Realtime PAN: no cursor marks, the hand instead of the crosshair.
  FrameConditions pan = all;
  pan.realtime_pan = true;
  EXPECT_EQ(canvas_paint_steps(pan),
            (std::vector<S>{S::Background, S::Grid, S::Paper, S::DisplayList, S::HoverHighlight, S::SelectionHighlight,
                            S::CompareOverlay, S::Grips, S::CommandHoverPreview, S::PreviewEntities,
                            S::SelectionWindow, S::Lasso, S::AxisIcon, S::ViewLabel, S::PanHand}));

  // Without a drawing only the background and the pointer; previews need a cursor point.
  FrameConditions none = all;
  none.drawing = false;
  EXPECT_EQ(canvas_paint_steps(none), (std::vector<S>{S::Background, S::Crosshair}));
  FrameConditions off_canvas;
  off_canvas.drawing = off_canvas.display_list = off_canvas.preview_entities = off_canvas.snap_marker = true;
  EXPECT_EQ(canvas_paint_steps(off_canvas), (std::vector<S>{S::Background, S::DisplayList, S::ViewLabel}));
}

TEST(FramePaint, GripLimits) {
  EXPECT_EQ(grip_object_count(500, 0), 200u);   // no limit: the first 200 only
  EXPECT_EQ(grip_object_count(500, 100), 0u);   // over the limit: none
  EXPECT_EQ(grip_object_count(100, 100), 100u);
  EXPECT_EQ(grip_object_count(0, 100), 0u);
  Palette p{};
  p[30] = {1, 0, 0, 255};
  p[31] = {2, 0, 0, 255};
  EXPECT_EQ(grip_fill(p, true, true), p[31]);  // a hot grip keeps its colour under the pointer
  EXPECT_EQ(grip_fill(p, false, true), kGripHoverColour);
  EXPECT_EQ(grip_fill(p, false, false), p[30]);
}

TEST(FramePaint, ColoursOfPreviewsAndSelectionAreas) {
  EXPECT_EQ(command_preview_colour({34, 40, 47, 255}), (Rgba{26, 30, 35, 191}));
  EXPECT_EQ(command_preview_colour({255, 255, 255, 255}), (Rgba{191, 191, 191, 191}));
  // Colour 5 is pure blue; a quarter opacity rounds to alpha 64.
  EXPECT_EQ(selection_area_colour(5, 25), (Rgba{0, 0, 255, 64}));
  EXPECT_EQ(selection_area_colour(5, 0).a, 0);
  EXPECT_EQ(selection_area_colour(5, 100).a, 255);
}

TEST(FramePaint, CrossingIsLeftwardInTheView) {
  EXPECT_FALSE(window_is_crossing({0, 0}, {5, -3}, 0));
  EXPECT_FALSE(window_is_crossing({0, 0}, {0, 7}, 0));  // level counts as a window
  EXPECT_TRUE(window_is_crossing({0, 0}, {-5, 3}, 0));
  // Turned half round, the drawing's right shows on the left.
  EXPECT_TRUE(window_is_crossing({0, 0}, {5, 0}, std::numbers::pi));
  EXPECT_FALSE(window_is_crossing({0, 0}, {5, 0}, NAN));
}

TEST(FramePaint, HighlightStyles) {
  struct Case {
    std::uint8_t effect;
    float width;
    bool dashed;
  };
  for (Case c : {Case{0, 1.0f, true}, Case{1, 2.0f, false}, Case{2, 2.0f, true}}) {
    const HighlightStyle h = hover_highlight_style(c.effect);
    EXPECT_EQ(h.width, c.width) << int(c.effect);
    EXPECT_EQ(h.dashed, c.dashed) << int(c.effect);
  }
  EXPECT_TRUE(selection_highlight_style(0).dashed);
  EXPECT_FALSE(selection_highlight_style(1).dashed);
  EXPECT_EQ(selection_highlight_style(1).width, 1.5f);
}

TEST(FramePaint, OutlineOfATriangulatedFill) {
  // A square as two triangles sharing a diagonal, outlined by a dashed highlight, paints
  // just what its four sides painted as one stroke paint: the diagonal is left out.
  const testing::HeadlessImGui imgui(200, 200);
  ImGui::NewFrame();
  ImDrawList& dl = *ImGui::GetBackgroundDrawList();
  const CanvasTransform view{0, 0, 200, 200, 0.5, 0.5, 100, 0};
  const HighlightStyle dashed{1.0f, true};
  render::DisplayList fill;
  fill.fill_vertices = {{0, 0}, {1, 0}, {1, 1}, {0, 0}, {1, 1}, {0, 1}};
  fill.primitives.push_back({.first = 0, .count = 6, .kind = render::PrimitiveKind::Fill});
  render::DisplayList sides;
  sides.vertices = {{0, 0}, {0, 1}, {1, 1}, {1, 0}, {0, 0}};
  sides.primitives.push_back({.first = 0, .count = 5, .kind = render::PrimitiveKind::Stroke});
  int before = dl.VtxBuffer.Size;
  paint_highlight(dl, view, fill, {255, 255, 255, 255}, dashed);
  const int outlined = dl.VtxBuffer.Size - before;
  before = dl.VtxBuffer.Size;
  paint_highlight(dl, view, sides, {255, 255, 255, 255}, dashed);
  EXPECT_GT(outlined, 0);
  EXPECT_EQ(outlined, dl.VtxBuffer.Size - before);
  ImGui::EndFrame();
}

// Highlights wash fills over at half strength, outline masks, and ring points at their
// own size whatever stroke is asked for.
TEST(FramePaint, HighlightOfFillsMasksAndPoints) {
  const testing::HeadlessImGui imgui(200, 200);
  ImGui::NewFrame();
  ImDrawList& dl = *ImGui::GetBackgroundDrawList();
  const CanvasTransform view{0, 0, 200, 200, 0.5, 0.5, 100, 0};
  const auto painted = [&](render::PrimitiveKind kind, float width) {
    render::DisplayList list;
    list.fill_vertices = {{0, 0}, {1, 0}, {1, 1}, {0, 0}, {1, 1}};  // one triangle, two vertices over
    list.vertices = {{0.5, 0.5}};
    const bool fill = kind != render::PrimitiveKind::Point;
    list.primitives.push_back({.first = 0, .count = fill ? 5u : 1u, .kind = kind});
    const int before = dl.VtxBuffer.Size;
    paint_highlight(dl, view, list, {255, 0, 0, 255}, {width, false});
    std::vector<ImDrawVert> out(dl.VtxBuffer.begin() + before, dl.VtxBuffer.end());
    return out;
  };
  const std::vector<ImDrawVert> wash = painted(render::PrimitiveKind::Fill, 2);
  ASSERT_EQ(wash.size(), 3u);  // one triangle, without a smoothing fringe along its edges
  for (const ImDrawVert& v : wash) EXPECT_EQ(v.col, IM_COL32(128, 0, 0, 128));
  {  // a fill listed before a stroke is still washed over it
    render::DisplayList list;
    list.fill_vertices = {{0, 0}, {1, 0}, {1, 1}};
    list.vertices = {{0, 0.5}, {1, 0.5}};
    list.primitives = {{.first = 0, .count = 3, .kind = render::PrimitiveKind::Fill},
                       {.first = 0, .count = 2, .kind = render::PrimitiveKind::Stroke}};
    const int before = dl.VtxBuffer.Size;
    paint_highlight(dl, view, list, {255, 0, 0, 255}, {2, false});
    ASSERT_GT(dl.VtxBuffer.Size - before, 3);
    for (int i = before; i < dl.VtxBuffer.Size; ++i)
      EXPECT_EQ(dl.VtxBuffer[i].col >> IM_COL32_A_SHIFT & 0xFF, i >= dl.VtxBuffer.Size - 3 ? 128u : 255u) << i;
  }
  const std::vector<ImDrawVert> mask = painted(render::PrimitiveKind::Mask, 2);
  ASSERT_FALSE(mask.empty());
  EXPECT_TRUE(std::ranges::any_of(mask, [](const ImDrawVert& v) { return (v.col >> IM_COL32_A_SHIFT & 0xFF) == 255; }));
  // A ring of radius 3 about the point's screen place (100, 100), thin and thick alike.
  for (float width : {1.0f, 6.0f}) {
    const std::vector<ImDrawVert> ring = painted(render::PrimitiveKind::Point, width);
    ASSERT_FALSE(ring.empty());
    float reach = 0;
    for (const ImDrawVert& v : ring) reach = std::max(reach, std::hypot(v.pos.x - 100, v.pos.y - 100));
    EXPECT_NEAR(reach, 3.5f, 1.0f) << width;  // the 1-point stroke's outer edge, with smoothing
  }
  ImGui::EndFrame();
}

// The object under the pick box washes its fills whatever the preview effect; its other
// primitives, a mask's outline among them, follow the effect's dashes.
TEST(FramePaint, PickHighlightWashesFillsAndDashesTheRest) {
  const testing::HeadlessImGui imgui(200, 200);
  ImGui::NewFrame();
  ImDrawList& dl = *ImGui::GetBackgroundDrawList();
  const CanvasTransform view{0, 0, 200, 200, 0.5, 0.5, 100, 0};
  render::DisplayList object;  // a line, a one-triangle fill and a square mask, as a wipeout gives
  object.vertices = {{0, 0.5}, {1, 0.5}};
  object.fill_vertices = {{0, 0}, {1, 0}, {1, 1}, {0, 0}, {1, 0}, {1, 1}, {0, 0}, {1, 1}, {0, 1}};
  object.primitives = {{.first = 0, .count = 2, .kind = render::PrimitiveKind::Stroke},
                       {.first = 0, .count = 3, .kind = render::PrimitiveKind::Fill},
                       {.first = 3, .count = 6, .kind = render::PrimitiveKind::Mask}};
  const std::size_t line[] = {0};
  const std::size_t rest[] = {0, 2};
  const auto alpha = [](const ImDrawVert& v) { return v.col >> IM_COL32_A_SHIFT & 0xFF; };
  for (std::uint8_t effect : {0, 1, 2}) {
    const HighlightStyle style = hover_highlight_style(effect);
    int before = dl.VtxBuffer.Size;
    paint_primitive_highlight(dl, view, object, rest, {255, 0, 0, 255}, style.width, effect != 1);
    const int rest_vertices = dl.VtxBuffer.Size - before;
    before = dl.VtxBuffer.Size;
    paint_pick_highlight(dl, view, object, {255, 0, 0, 255}, style);
    // The wash first, then the line and the mask's outline just as the effect paints them
    // on their own: the fill adds no outline of its own.
    ASSERT_EQ(dl.VtxBuffer.Size - before, 3 + rest_vertices) << int(effect);
    for (int i = before; i < dl.VtxBuffer.Size; ++i)
      EXPECT_EQ(alpha(dl.VtxBuffer[i]), i < before + 3 ? 128u : 255u) << int(effect) << " " << i;
  }
  // The dashed line and mask really are cut into dashes, not one stroke each.
  for (std::span<const std::size_t> part : {std::span<const std::size_t>(line), std::span(rest).last(1)}) {
    int before = dl.VtxBuffer.Size;
    paint_primitive_highlight(dl, view, object, part, {255, 0, 0, 255}, 1, false);
    const int solid = dl.VtxBuffer.Size - before;
    before = dl.VtxBuffer.Size;
    paint_primitive_highlight(dl, view, object, part, {255, 0, 0, 255}, 1, true);
    EXPECT_GE(dl.VtxBuffer.Size - before, 10 * solid) << part[0];
  }
  ImGui::EndFrame();
}

// A stroke is kept while its centre line lies within 16 points of the canvas, so a wide
// one just outside still shows the half that reaches over the edge.
TEST(FramePaint, HighlightKeepsStrokesJustOutsideTheView) {
  const testing::HeadlessImGui imgui(200, 200);
  ImGui::NewFrame();
  ImDrawList& dl = *ImGui::GetBackgroundDrawList();
  const CanvasTransform view{0, 0, 200, 200, 0.5, 0.5, 100, 0};
  const struct {
    double below;  // points between the canvas's bottom edge and the stroke's centre line
    bool drawn;
  } cases[] = {{0.5, true}, {15.0, true}, {17.0, false}};
  for (const auto& c : cases) {
    render::DisplayList list;
    const double y = -0.5 - c.below / 100;
    list.vertices = {{-0.2, y}, {1.2, y}};
    list.primitives.push_back({.first = 0, .count = 2, .kind = render::PrimitiveKind::Stroke});
    const int before = dl.VtxBuffer.Size;
    paint_highlight(dl, view, list, {255, 255, 255, 255}, {3, false});
    float top = 1e9f;
    for (int i = before; i < dl.VtxBuffer.Size; ++i) top = std::min(top, dl.VtxBuffer[i].pos.y);
    EXPECT_EQ(dl.VtxBuffer.Size > before, c.drawn) << c.below;
    if (c.below < 1.5) {
      EXPECT_LT(top, 200.0f) << c.below;  // its upper edge lies on the canvas
    }
  }
  ImGui::EndFrame();
}

// A construction line reaches far past the canvas, farther the farther its base lies;
// dashed, it shows the same few dashes across the canvas wherever its base is.
TEST(FramePaint, DashedHighlightOfAConstructionLineCoversTheCanvasOnly) {
  const testing::HeadlessImGui imgui(200, 200);
  ImGui::NewFrame();
  ImDrawList& dl = *ImGui::GetBackgroundDrawList();
  const CanvasTransform view{0, 0, 200, 200, 0.5, 0.5, 100, 0};
  const auto painted = [&](double base_x, render::PrimitiveKind kind, bool dashed) {
    render::DisplayList list;
    list.vertices = {{base_x, 0.5}, {1, 0}};
    list.primitives.push_back({.first = 0, .count = 2, .kind = kind});
    const int before = dl.VtxBuffer.Size;
    paint_highlight(dl, view, list, {255, 255, 255, 255}, {1, dashed});
    return dl.VtxBuffer.Size - before;
  };
  const int one_stroke = painted(0.5, render::PrimitiveKind::Xline, false);
  ASSERT_GT(one_stroke, 0);
  // 232 points of canvas and margin at 10 points a period: 23 or 24 dashes.
  for (double base_x : {0.5, -3.0, 1e5, -1e9}) {
    const int dashes = painted(base_x, render::PrimitiveKind::Xline, true) / one_stroke;
    EXPECT_GE(dashes, 23) << base_x;
    EXPECT_LE(dashes, 24) << base_x;
  }
  EXPECT_EQ(painted(1e9, render::PrimitiveKind::Xline, false), one_stroke);
  EXPECT_EQ(painted(2, render::PrimitiveKind::Ray, false), 0) << "a ray that starts and leads off the canvas";
  ImGui::EndFrame();
}

// Frames dashed over the drawing: each edge's dashes start at its own corner, also when
// the corner lies far off screen, and edges with a corner that is no point are left out.
TEST(FramePaint, DashedQuadOutline) {
  const ScreenPoint lo{0, 0}, hi{100, 100};
  const auto starts_of = [](const std::vector<ScreenSegment>& segs) {
    std::vector<ScreenPoint> out;
    for (const ScreenSegment& s : segs) out.push_back(s.a);
    return out;
  };
  // Inside: dashes 5 on 3 off begin at every corner.
  const std::vector<ScreenSegment> inside = dashed_quad_outline(lo, hi, {{{10, 10}, {50, 10}, {50, 50}, {10, 50}}}, 5, 3);
  ASSERT_EQ(inside.size(), 20u);  // 40 points an edge: five periods each
  for (std::size_t e = 0; e < 4; ++e) EXPECT_EQ(inside[5 * e].a, (std::array<ScreenPoint, 4>{{{10, 10}, {50, 10}, {50, 50}, {10, 50}}}[e]));
  EXPECT_EQ(inside[0].b, (ScreenPoint{15, 10}));

  // A corner two million points off to the left: the top and bottom edges are cut at
  // -16 and keep their dashes on the period grid of their first corners.
  const float far = -2e6f;
  const std::vector<ScreenSegment> cut = dashed_quad_outline(lo, hi, {{{far, 10}, {50, 10}, {50, 50}, {far, 50}}}, 4, 4);
  ASSERT_FALSE(cut.empty());
  for (const ScreenSegment& s : cut) {
    EXPECT_GE(std::min(s.a.x, s.b.x), -16.5f);
    if (s.a.y == 10 && s.b.y == 10) {
      EXPECT_NEAR(std::fmod(s.a.x - far, 8.0f), 0.0f, 1e-3f);
    }
  }
  EXPECT_TRUE(std::ranges::any_of(cut, [](const ScreenSegment& s) { return s.a.y == 10 && s.b.y == 10; }));

  // A corner that is not a number takes its two edges with it.
  const std::vector<ScreenSegment> nan = dashed_quad_outline(lo, hi, {{{10, 10}, {NAN, 10}, {50, 50}, {10, 50}}}, 5, 3);
  EXPECT_EQ(nan.size(), 10u);
  EXPECT_EQ(starts_of(nan).front(), (ScreenPoint{50, 50}));
  // Nothing for a point of a figure, an empty screen, or an edge wholly beyond the margin.
  EXPECT_TRUE(dashed_quad_outline(lo, hi, {{{5, 5}, {5, 5}, {5, 5}, {5, 5}}}, 5, 3).empty());
  EXPECT_TRUE(dashed_quad_outline(hi, lo, {{{10, 10}, {50, 10}, {50, 50}, {10, 50}}}, 5, 3).empty());
  EXPECT_TRUE(dashed_quad_outline(lo, hi, {{{-50, -20}, {150, -20}, {150, -20}, {-50, -20}}}, 5, 3).empty());
}

// A path whose dash phase lands a sliver short of a full period far along a stroke,
// where adding the sliver to the distance changes nothing in floats: the painter once
// stood still there for ever.
TEST(FramePaint, DashedPathsAlwaysEnd) {
  const testing::HeadlessImGui imgui(200, 200);
  ImGui::NewFrame();
  ImDrawList& dl = *ImGui::GetBackgroundDrawList();
  const std::vector<ScreenPoint> path{{0.0f, 0.0f},
                                      {27.739999771118164f, 0.0f},
                                      {27.739999771118164f, 31.8700008392334f},
                                      {57.19000244140625f, 31.8700008392334f},
                                      {57.19000244140625f, 87.37000274658203f},
                                      {87.29000091552734f, 87.37000274658203f},
                                      {87.29000091552734f, 137.27999877929688f},
                                      {108.58999633789062f, 137.27999877929688f},
                                      {108.58999633789062f, 190.25999450683594f}};
  const int before = dl.VtxBuffer.Size;
  paint_dashed(dl, path, false, {255, 255, 255, 255}, 1.0f, 6, 4);
  // About 300 points of path in dashes of 6 every 10: some 30 dashes, each a quad.
  EXPECT_GT(dl.VtxBuffer.Size - before, 4 * 25);
  ImGui::EndFrame();
}

}  // namespace
}  // namespace quodra::ui
