/*
 * Drives the annotation scale box through complete interface frames and checks what each click
 * leaves in the session. A single application state lives through the whole test: the frame body
 * redraws the box, clicks land on the elements it announced, and CANNOSCALE is read back with a
 * command. The steps build on each other, so the scales added along the way are still in the list
 * when its height is measured.
 */
#include "ui/bars/anno_scale_control.h"

#include <gtest/gtest.h>
#include <imgui.h>
#include <imgui_internal.h>
#include <nlohmann/json.hpp>

#include "engine/session/operations.h"
#include "engine/session/session.h"
#include "ui/shell/app_state.h"
#include "ui/shell/run_commands.h"
#include "ui/shell/pointer_frames_for_tests.h"

namespace quodra::ui {
namespace {

// A failed getvar gives its error text, so the comparison fails and prints the reason.
std::string cannoscale(AppState& app) {
  auto r = run_command_from_ui(app, "getvar", nlohmann::json{{"name", "CANNOSCALE"}});
  return r ? r->get().at("value").get<std::string>() : r.error();
}

TEST(AnnoScaleControl, ChoosingAScaleMakesItCurrent) {
  auto app = new_app_state(engine::new_session());
  engine::new_drawing_document(app->session, true);
  float next = 0;
  testing::PointerFrames f(*app);
  f.body = [&] { next = anno_scale_control(*app, 400, 20); };
  f.build();
  const ObservedElement* box = f.find("Annotation scale", "combobox");
  ASSERT_TRUE(box);
  EXPECT_FLOAT_EQ(next, 400 - box->width - 6);
  f.click(testing::element_centre(*box));
  ASSERT_TRUE(f.find("1:2", "listitem"));
  EXPECT_TRUE(f.find("Scale List...", "listitem"));
  // Taken before the choice, because the new scale must also raise the display generation, not
  // just store the variable.
  const std::uint64_t generation = app->session.current_document()->display_generation;
  f.click(testing::element_centre(*f.find("1:2", "listitem")));
  EXPECT_EQ(cannoscale(*app), "1:2");
  EXPECT_GT(app->session.current_document()->display_generation, generation);
  EXPECT_FALSE(f.find("1:2", "listitem")) << "the list closes";

  // A long name is clipped: the box stops growing at 160 points of text.
  const std::string long_name(80, 'W');
  ASSERT_TRUE(run_command_from_ui(*app, "scalelistedit", nlohmann::json{{"add", {{"name", long_name}, {"ratio", "1:3"}}}}));
  ASSERT_TRUE(run_command_from_ui(*app, "setvar", nlohmann::json{{"name", "CANNOSCALE"}, {"value", long_name}}));
  f.build();
  // 160 of label and 22 of margins and chevron give 182, however wide the 80 letters run.
  EXPECT_FLOAT_EQ(f.find("Annotation scale", "combobox")->width, kAnnoScaleLabelMax + 22);

  // A drawing of many scales: the list scrolls inside 360 points.
  for (int i = 0; i < 40; ++i)
    ASSERT_TRUE(run_command_from_ui(*app, "scalelistedit",
                                    nlohmann::json{{"add", {{"name", "S" + std::to_string(i)}, {"ratio", "1:7"}}}}));
  f.build();
  f.click(testing::element_centre(*f.find("Annotation scale", "combobox")));
  f.build();
  f.build();
  ASSERT_TRUE(f.find("S0", "listitem"));
  ASSERT_FALSE(GImGui->OpenPopupStack.empty());
  const ImGuiWindow* list = GImGui->OpenPopupStack.back().Window;
  ASSERT_TRUE(list);
  // The 360 points of list get the popup's padding above and below, and one point of slack.
  EXPECT_LE(list->Size.y, 360 + 2 * ImGui::GetStyle().WindowPadding.y + 1);
  const ObservedElement* row = f.find("1:2", "listitem");
  f.click({row->left + 10, row->top + row->height / 2});  // the row is as wide as the longest name
  EXPECT_EQ(cannoscale(*app), "1:2");
  EXPECT_FALSE(f.find("S0", "listitem")) << "the list closes";

  // The Block Editor has no annotation scale: nothing drawn, no room taken.
  app->session.current_document()->block_editor_open = true;
  f.build();
  EXPECT_FALSE(f.find("Annotation scale", "combobox"));
  EXPECT_EQ(next, 400);
}

}  // namespace
}  // namespace quodra::ui
