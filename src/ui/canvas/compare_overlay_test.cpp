// The drawing comparison over the canvas: when it shows, its change boxes, and when its
// highlight lists are rendered again.
#include "ui/canvas/compare_overlay.h"

#include <gtest/gtest.h>

#include <cmath>

#include "engine/compare/drawing_compare.h"
#include "ui/canvas/test_canvas_for_tests.h"

namespace quodra::ui {
namespace {

TEST(CompareOverlay, ZoomLevelRoundsLog2OfTheScale) {
  EXPECT_EQ(compare_zoom_level(3), 2);
  EXPECT_EQ(compare_zoom_level(5), 2);
  EXPECT_EQ(compare_zoom_level(6), 3);
  EXPECT_EQ(compare_zoom_level(0.3), -2);
  EXPECT_EQ(compare_zoom_level(NAN), 0);
  EXPECT_EQ(compare_zoom_level(0), -997);  // taken as 1e-300
}

TEST(CompareOverlay, TheVeilIsTheBackgroundAtThreeQuartersOfItsOpacity) {
  EXPECT_EQ(compare_veil({40, 44, 52, 255}), (Rgba{40, 44, 52, 191}));
  EXPECT_EQ(compare_veil({255, 255, 255, 255}), (Rgba{255, 255, 255, 191}));
}

TEST(CompareOverlay, ChangeBoxesGrowAndShowOnlyWhereTheyMeetTheCanvas) {
  const CanvasTransform view{0, 0, 1000, 800, 0, 0, 10, 0};  // x -50..50, y -40..40
  const std::optional<MarkRect> inside = change_box_on_screen({{0, 0}, {1, 1}}, view);
  ASSERT_TRUE(inside);
  EXPECT_EQ(inside->min_x, 494);
  EXPECT_EQ(inside->max_x, 516);
  EXPECT_EQ(inside->min_y, 384);
  EXPECT_EQ(inside->max_y, 406);
  EXPECT_FALSE(change_box_on_screen({{60, 0}, {70, 1}}, view));
  // 0.6 units beyond the right edge: its 6-point margin reaches the edge.
  EXPECT_TRUE(change_box_on_screen({{50.6, 0}, {70, 1}}, view));
  EXPECT_FALSE(change_box_on_screen({{50.7, 0}, {70, 1}}, view));
}

struct CompareCanvas : testing::TestCanvas {
  doc::Handle here;
  CompareCanvas() {
    here = add(doc::Line{{0, 0, 0}, {10, 0, 0}});
    engine::DrawingComparison c;
    c.document_id = doc().id;
    c.other_name = "other.dxf";
    doc::Drawing other = *doc().drawing;
    c.other = std::make_shared<const doc::Drawing>(std::move(other));
    c.added = {here};
    c.regions = {geom::Extents{{0, 0}, {10, 0}}};
    engine::session_comparison(app->session) = std::move(c);
    frame();
  }
  const CompareOverlayCache& cache() { return *canvas_state(*app).compare_overlay; }
};

TEST(CompareOverlay, ShowsInItsOwnSpaceOnly) {
  CompareCanvas tc;
  ASSERT_TRUE(canvas_state(*tc.app).compare_overlay);
  EXPECT_TRUE(compare_overlay_shown(*engine::session_comparison(tc.app->session), tc.doc()));
  EXPECT_FALSE(tc.cache().here.primitives.empty());
  EXPECT_TRUE(tc.cache().there.primitives.empty());
  tc.doc().current_layout = "Layout1";
  EXPECT_FALSE(compare_overlay_shown(*engine::session_comparison(tc.app->session), tc.doc()));
  engine::session_comparison(tc.app->session)->layout = "LAYOUT1";  // names ignore ASCII case
  EXPECT_TRUE(compare_overlay_shown(*engine::session_comparison(tc.app->session), tc.doc()));
  engine::session_comparison(tc.app->session)->document_id += 1;
  EXPECT_FALSE(compare_overlay_shown(*engine::session_comparison(tc.app->session), tc.doc()));
}

TEST(CompareOverlay, PanningKeepsTheListsZoomingPastALevelRendersThem) {
  CompareCanvas tc;
  const std::uint64_t first = tc.cache().renders;
  ASSERT_GE(first, 1u);
  // The canvas shows 100 units in 800 points: 8 points per unit, level 3.
  engine::store_layout_view(tc.doc(), {30, 10}, 100);
  tc.frame();
  EXPECT_EQ(tc.cache().renders, first);
  engine::store_layout_view(tc.doc(), {30, 10}, 800.0 / 10);  // 10 points per unit, still level 3
  tc.frame();
  EXPECT_EQ(tc.cache().renders, first);
  engine::store_layout_view(tc.doc(), {30, 10}, 800.0 / 12);  // log2 12 ≈ 3.6: level 4
  tc.frame();
  EXPECT_EQ(tc.cache().renders, first + 1);
}

}  // namespace
}  // namespace quodra::ui
