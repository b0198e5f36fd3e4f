#include "ui/icons/imgui_painter.h"

#include <gtest/gtest.h>
#include <imgui.h>

#include <cmath>
#include <vector>

#include "ui/icons/command_icon.h"
#include "ui/icons/testing/recording_painter.h"

namespace quodra::ui {
namespace {

// A toolkit frame without a window: enough for a draw list and the default font.
class IconFrame : public ::testing::Test {
 protected:
  void SetUp() override {
    ImGui::CreateContext();
    ImGuiIO& io = ImGui::GetIO();
    io.IniFilename = nullptr;  // leave no settings file behind
    io.DisplaySize = ImVec2(200, 200);
    unsigned char* pixels = nullptr;
    int w = 0, h = 0;
    io.Fonts->GetTexDataAsRGBA32(&pixels, &w, &h);
    ImGui::NewFrame();
    ImGui::Begin("icons");
  }
  void TearDown() override {
    ImGui::End();
    ImGui::EndFrame();
    ImGui::DestroyContext();
  }
};

TEST_F(IconFrame, AddsTheIconsShapesToTheDrawList) {
  ImDrawList* list = ImGui::GetWindowDrawList();
  ImGuiIconPainter painter(list);
  Palette palette{};
  palette[23] = {200, 200, 200, 255};
  palette[24] = {100, 160, 130, 255};
  palette[25] = {240, 120, 60, 255};
  const int before = list->VtxBuffer.Size;
  paint_command_icon(painter, {10, 10, 34, 34}, 62, false, palette);  // lines, arrowheads and a text
  const int after = list->VtxBuffer.Size;
  EXPECT_GT(after, before);
  // Nothing is added for a stroke without width or a fully transparent fill.
  const IconPoint line[2] = {{0, 0}, {10, 10}};
  painter.stroke_path(line, {1, 1, 1, 255}, 0);
  painter.disc({5, 5}, 3, {0, 0, 0, 0});
  EXPECT_EQ(list->VtxBuffer.Size, after);
}

Palette icon_palette() {
  Palette palette{};
  palette[8] = {30, 36, 34, 255};
  palette[23] = {200, 200, 200, 255};
  palette[24] = {100, 160, 130, 255};
  palette[25] = {240, 120, 60, 255};
  return palette;
}

// The vertices a painting adds to a window's draw list in a frame of `pixels` device
// pixels a point, with polygon anti-aliasing (the thin-line textures are a 1:1 shortcut).
template <typename Paint>
std::vector<ImDrawVert> painted_vertices(float pixels, Paint paint) {
  ImGuiContext* ctx = ImGui::CreateContext();
  ImGuiIO& io = ImGui::GetIO();
  io.IniFilename = nullptr;
  io.DisplaySize = ImVec2(200, 200);
  io.DisplayFramebufferScale = ImVec2(pixels, pixels);
  ImGui::GetStyle().AntiAliasedLinesUseTex = false;
  unsigned char* tex = nullptr;
  int w = 0, h = 0;
  io.Fonts->GetTexDataAsRGBA32(&tex, &w, &h);
  ImGui::NewFrame();
  ImGui::Begin("icons");
  ImDrawList* list = ImGui::GetWindowDrawList();
  const int before = list->VtxBuffer.Size;
  const float fringe = list->_FringeScale;
  ImGuiIconPainter painter(list);
  paint(painter);
  EXPECT_EQ(list->_FringeScale, fringe) << "the painter leaves the list's fringe as it found it";
  std::vector<ImDrawVert> out(list->VtxBuffer.begin() + before, list->VtxBuffer.end());
  ImGui::End();
  ImGui::EndFrame();
  ImGui::DestroyContext(ctx);
  return out;
}

// An icon painted at 150 % or 200 % is its shapes painted that much larger at 100 %: its
// anti-aliased edges are one device pixel wide, not one point stretched over several.
TEST(ImGuiIconPainterZoom, IconAtZoomedPixelsIsItsShapesAtTheZoomedSize) {
  const IconRect rect{10, 10, 34, 34};
  for (const float zoom : {1.5f, 2.0f}) {
    SCOPED_TRACE(zoom);
    int compared = 0;
    for (int id = 0; id <= kLastCommandIcon; ++id) {
      const auto icon = static_cast<std::uint16_t>(id);
      RecordingPainter recorded;
      paint_command_icon(recorded, rect, icon, false, icon_palette());
      // Circles and text follow the toolkit's own rules for size (segment counts by whole
      // radii, glyphs from the atlas); thinner than a point, lines are widened to one.
      bool plain = true;
      for (const RecordedShape& s : recorded.shapes)
        plain = plain && (s.kind == RecordedShape::Kind::Fill || s.kind == RecordedShape::Kind::Rect ||
                          (s.kind == RecordedShape::Kind::Stroke && s.width >= 1.0f));
      if (!plain) continue;
      const std::vector<ImDrawVert> zoomed = painted_vertices(zoom, [&](IconPainter& p) {
        paint_command_icon(p, rect, icon, false, icon_palette());
      });
      const std::vector<ImDrawVert> large = painted_vertices(1, [&](IconPainter& p) {
        for (const RecordedShape& s : recorded.shapes) {
          std::vector<IconPoint> points;
          for (IconPoint q : s.points) points.push_back({zoom * q.x, zoom * q.y});
          if (s.kind == RecordedShape::Kind::Stroke) p.stroke_path(points, s.colour, zoom * s.width);
          if (s.kind == RecordedShape::Kind::Fill) p.fill_path(points, s.colour);
          if (s.kind == RecordedShape::Kind::Rect) p.fill_rect(points.at(0), points.at(1), s.colour);
        }
      });
      ASSERT_EQ(zoomed.size(), large.size()) << id;
      for (std::size_t i = 0; i < zoomed.size(); ++i) {
        ASSERT_NEAR(zoomed[i].pos.x * zoom, large[i].pos.x, 2e-3f) << id << " vertex " << i;
        ASSERT_NEAR(zoomed[i].pos.y * zoom, large[i].pos.y, 2e-3f) << id << " vertex " << i;
        ASSERT_EQ(zoomed[i].col, large[i].col) << id << " vertex " << i;
      }
      ++compared;
    }
    EXPECT_GT(compared, 20);  // the catalogue's line work, not a lucky few
  }
}

}  // namespace
}  // namespace quodra::ui
