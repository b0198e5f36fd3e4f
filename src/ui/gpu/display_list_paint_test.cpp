/*
 * Checks the painter by what it leaves in ImGui's buffers: each case builds a small display list,
 * paints it into a frame of its own and looks at how many vertices and indices were added and in
 * which colours. No window or GPU is involved, and positions are not compared. Each paint creates
 * and destroys its own ImGui context, so the cases share no state beyond the constant view, canvas
 * rectangle and background.
 */
#include "ui/gpu/display_list_paint.h"

#include <imgui.h>

#include <gtest/gtest.h>

namespace quodra::ui::gpu {
namespace {

using render::PrimitiveKind;

// The view shows x and y from 0 to 100 at 2 pixels a unit.
const ViewTransform kView{50, 50, 2, 0};
const PixelRect kRect{0, 0, 200, 200};
constexpr Rgb kBackground{10, 20, 30};

// Only what the painter added; whatever the draw list held before is subtracted.
struct Painted {
  int vertices = 0, indices = 0;
  std::vector<ImU32> colours;
};

// Paints the list into a fresh ImGui frame without a window.
Painted paint(const render::DisplayList& list, bool lineweights = false,
              std::optional<std::uint64_t> leave_out = std::nullopt) {
  ImGui::CreateContext();
  ImGuiIO& io = ImGui::GetIO();
  // Without a file name ImGui neither reads nor writes its settings file.
  io.IniFilename = nullptr;
  io.DisplaySize = ImVec2(200, 200);
  unsigned char* pixels = nullptr;
  int w = 0, h = 0;
  // Called for its side effect: it builds the font atlas, which has to exist before NewFrame. The
  // pixels are not used.
  io.Fonts->GetTexDataAsRGBA32(&pixels, &w, &h);
  ImGui::NewFrame();
  ImDrawList& dl = *ImGui::GetBackgroundDrawList();
  const int v0 = dl.VtxBuffer.Size, i0 = dl.IdxBuffer.Size;
  paint_display_list(dl, kView, kRect, list, kBackground, lineweights, leave_out);
  Painted out{dl.VtxBuffer.Size - v0, dl.IdxBuffer.Size - i0, {}};
  // The colours are copied out here because the draw list dies with the context below.
  for (int i = v0; i < dl.VtxBuffer.Size; ++i) out.colours.push_back(dl.VtxBuffer[i].col);
  ImGui::EndFrame();
  ImGui::DestroyContext();
  return out;
}

// The primitive's run starts at the default offset and covers all the points, stored in whichever
// array its kind reads from.
render::DisplayList one(PrimitiveKind kind, std::vector<geom::Vec2> pts, std::uint8_t transparency = 0,
                        std::uint64_t entity = 1) {
  render::DisplayList l;
  render::DisplayPrimitive p;
  p.entity = entity;
  p.kind = kind;
  p.count = static_cast<std::uint32_t>(pts.size());
  p.red = 200, p.green = 100, p.blue = 50;
  p.transparency = transparency;
  (render::uses_fill_vertices(kind) ? l.fill_vertices : l.vertices).assign(pts.begin(), pts.end());
  l.primitives.push_back(p);
  return l;
}

// Drawn means that vertices were added, not that they can be seen: the ray off screen still
// counts.
TEST(PaintDisplayList, WhatEachKindAddsToThePainter) {
  struct Case {
    const char* what;
    render::DisplayList list;
    bool drawn;
  };
  const Case cases[] = {
      {"empty list", {}, false},
      {"construction line", one(PrimitiveKind::Xline, {{50, 50}, {1, 0}}), true},
      {"construction line without direction", one(PrimitiveKind::Xline, {{50, 50}}), false},
      {"ray pointing away from the view, off screen", one(PrimitiveKind::Ray, {{150, 50}, {1, 0}}), true},
      {"polyline inside", one(PrimitiveKind::Stroke, {{10, 10}, {20, 30}, {40, 10}}), true},
      {"polyline outside", one(PrimitiveKind::Stroke, {{110, 10}, {120, 30}}), false},
      {"polyline touching the edge", one(PrimitiveKind::Stroke, {{100, 10}, {120, 30}}), true},
      {"polyline of points that are not finite", one(PrimitiveKind::Stroke, {{NAN, 1}, {INFINITY, 2}}), false},
      {"point on the edge", one(PrimitiveKind::Point, {{100, 100}}), true},
      {"point just outside", one(PrimitiveKind::Point, {{100.001, 50}}), false},
      {"fill of two points", one(PrimitiveKind::Fill, {{0, 0}, {1, 1}}), false},
  };
  for (const Case& c : cases) EXPECT_EQ(paint(c.list).vertices > 0, c.drawn) << c.what;

  // A run beyond its array counts as empty.
  render::DisplayList beyond = one(PrimitiveKind::Stroke, {{10, 10}, {20, 20}});
  // Now 1 + 2 reaches past the two stored points.
  beyond.primitives[0].first = 1;
  EXPECT_EQ(paint(beyond).vertices, 0);
}

// Seven points hold two whole triangles, so the last point adds nothing. Transparency 50 gives
// alpha 128 for the fill, while the mask stays at 255.
TEST(PaintDisplayList, FillsAreOneMeshAndMasksTakeTheBackground) {
  const std::vector<geom::Vec2> seven{{0, 0}, {10, 0}, {0, 10}, {20, 20}, {30, 20}, {20, 30}, {5, 5}};
  const Painted fill = paint(one(PrimitiveKind::Fill, seven, 50));
  EXPECT_EQ(fill.vertices, 6);
  EXPECT_EQ(fill.indices, 6);
  EXPECT_EQ(fill.colours[0], IM_COL32(200, 100, 50, 128));
  const Painted mask = paint(one(PrimitiveKind::Mask, seven, 50));
  EXPECT_EQ(mask.colours[0], IM_COL32(10, 20, 30, 255));
}

TEST(PaintDisplayList, LeftOutEntityAndTinyStrokes) {
  render::DisplayList l = one(PrimitiveKind::Stroke, {{10, 10}, {50, 50}}, 0, 7);
  render::DisplayPrimitive point;
  point.entity = 8;
  point.kind = PrimitiveKind::Point;
  // The stroke owns vertices 0 and 1, so the point's run begins at 2.
  point.first = 2;
  point.count = 1;
  l.vertices.push_back({30, 30});
  l.primitives.push_back(point);
  const Painted square = paint(one(PrimitiveKind::Point, {{30, 30}}));
  // With entity 7 left out only the point remains, so the count must equal that of a lone point.
  EXPECT_EQ(paint(l, false, 7).vertices, square.vertices);
  EXPECT_GT(paint(l).vertices, square.vertices);
  // A stroke smaller than a pixel becomes a dot, as a single point does.
  EXPECT_EQ(paint(one(PrimitiveKind::Stroke, {{10, 10}, {10.1, 10.2}})).vertices, square.vertices);
  // At scale 2 a pixel is 0.5 units; the stroke above spans 0.1 by 0.2, this one nothing.
  EXPECT_EQ(paint(one(PrimitiveKind::Stroke, {{10, 10}})).vertices, square.vertices);
}

}  // namespace
}  // namespace quodra::ui::gpu
