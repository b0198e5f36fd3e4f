// What the control channel reads of the canvas: nothing before the canvas was laid
// out, then its rectangle, the mapping both ways and the cursor a client put there.
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "engine/session/operations.h"
#include "ui/canvas/canvas.h"
#include "ui/canvas/canvas_control.h"
#include "ui/shell/app_state.h"

namespace quodra::ui {
namespace {

TEST(CanvasControl, RectMappingCursorAndReport) {
  std::unique_ptr<AppState> app = new_app_state(engine::new_session());
  link_canvas_to_control(*app);
  ControlLinks& links = app->control;
  EXPECT_FALSE(links.canvas_rect());
  EXPECT_FALSE(links.screen_to_world({10, 10}));
  EXPECT_TRUE(links.canvas_report().get()["cursor"].is_null());

  // 100 × 50 points at (10, 20) showing (5, 5) in its middle at 2 points per unit.
  canvas_state(*app).transform = CanvasTransform{10, 20, 110, 70, 5, 5, 2, 0};
  EXPECT_EQ(*links.canvas_rect(), (std::array<float, 4>{10, 20, 100, 50}));
  const geom::Vec2 w = *links.screen_to_world({60, 45});
  EXPECT_NEAR(w.x, 5, 1e-9);
  EXPECT_NEAR(w.y, 5, 1e-9);
  const geom::Vec2 back = *links.world_to_screen({6, 5});
  EXPECT_NEAR(back.x, 62, 1e-4);
  EXPECT_NEAR(back.y, 45, 1e-4);

  links.set_cursor_point({1.5, -2});
  const nlohmann::json report = links.canvas_report().get();
  EXPECT_EQ(report["cursor"], nlohmann::json::array({1.5, -2.0}));
  EXPECT_TRUE(report["snap"].is_null());
  EXPECT_EQ(report["renderer"], "cpu");  // no GL context here
  EXPECT_TRUE(report["prims"].is_null());
}

}  // namespace
}  // namespace quodra::ui
