// The Constraint Settings dialog: the kind list it sends, and its controls changing the
// drawing's settings through the command, an unreadable number asking for nothing.
#include "ui/dialogs/constraints/constraint_settings.h"

#include <gtest/gtest.h>

#include "doc/drawing.h"
#include "engine/session/operations.h"
#include "ui/settings/ui_state.h"
#include "ui/shell/app_state.h"
#include "ui/shell/pointer_frames_for_tests.h"

namespace quodra::ui {
namespace {

using Names = std::vector<std::string>;

TEST(ConstraintSettings, ToggledKindsFollowTheOfferedOrder) {
  struct Case {
    Names current;
    const char* kind;
    bool on;
    Names want;
  };
  // The second case turns Equal off while parallel, stored in lower case, comes back in the
  // offered spelling Parallel. The last case turns on a kind already on and must not list it
  // twice.
  const Case cases[] = {
      {{"Equal", "Coincident"}, "Tangent", true, {"Coincident", "Tangent", "Equal"}},
      {{"parallel", "Fix", "Equal"}, "Equal", false, {"Parallel"}},  // any case kept, kinds not offered dropped
      {{}, "Vertical", true, {"Vertical"}},
      {{"Vertical"}, "Vertical", true, {"Vertical"}},
  };
  for (const Case& c : cases) EXPECT_EQ(toggled_auto_types(c.current, c.kind, c.on), c.want) << c.kind;
}

// Runs the real dialog in simulated frames over a new session that holds no drawing until a test
// adds one. Text put in typing reaches the toolkit at the start of the next frame.
struct SettingsDialog : ::testing::Test {
  std::unique_ptr<AppState> app = new_app_state(engine::new_session());
  UiState ui;
  bool keep_open = true;
  std::string typing;
  testing::PointerFrames f{*app};

  void SetUp() override {
    forget_page_texts();
    // The characters go in before the dialog is drawn, so its fields see them in the same frame,
    // and clearing typing keeps a second build from entering them again.
    f.body = [&] {
      ImGui::GetIO().AddInputCharactersUTF8(typing.c_str());
      typing.clear();
      show_constraint_settings(*app, ui, keep_open);
    };
  }
  // Looks the drawing up through the session at each call, so a check made after a command sees
  // the current settings.
  const doc::ParametricSettings& settings() const {
    return app->session.current_document()->drawing->parametric.settings;
  }
  // Finds the control among the elements observed in the frames built so far. The assertion ends
  // this helper alone, so the test body goes on after a missing control.
  void click(const char* label, const char* role) {
    const ObservedElement* e = f.find(label, role);
    ASSERT_NE(e, nullptr) << label;
    f.click(testing::element_centre(*e));
  }
  // Selects the field's text, types over it and leaves the field.
  void type_into(const char* label, const char* text) {
    click(label, "field");
    typing = text;
    f.build();
    f.build();
    f.click({1100, 700});
  }
};

TEST_F(SettingsDialog, WithoutADrawingNothingIsAsked) {
  f.build();
  f.build();
  EXPECT_EQ(f.find("Show constraint bars", "checkbox"), nullptr);
  EXPECT_TRUE(keep_open);
}

TEST_F(SettingsDialog, ControlsChangeTheSettingsThroughTheCommand) {
  engine::new_drawing_document(app->session, true);
  // The lower-case name shows that the checkbox is ticked whatever the letter case, and that the
  // list sent later has the offered spelling.
  doc::drawing_make_mut(app->session.current_document()->drawing).parametric.settings.auto_types = {"parallel"};
  f.build();
  f.build();
  const ObservedElement* parallel = f.find("Parallel", "checkbox");
  ASSERT_NE(parallel, nullptr);
  EXPECT_EQ(parallel->selected, std::optional(true));

  click("Infer geometric constraints", "checkbox");
  EXPECT_TRUE(settings().infer);
  type_into("Constraint bar transparency (%)", "20");
  EXPECT_EQ(settings().bar_transparency, 20);
  click("Show constraint bars", "checkbox");
  EXPECT_FALSE(settings().bars_visible);
  click("Tangent", "checkbox");
  EXPECT_EQ(settings().auto_types, (Names{"Parallel", "Tangent"}));

  type_into("Distance tolerance", "0.25");
  EXPECT_DOUBLE_EQ(settings().distance_tolerance, 0.25);
  // Comparing whole drawings covers all settings, not just the two tolerances. A lone blank must
  // count as unreadable, not as zero.
  const auto before = app->session.current_document()->drawing;
  type_into("Distance tolerance", "wide");
  type_into("Angle tolerance (degrees)", " ");
  EXPECT_EQ(app->session.current_document()->drawing, before);
}

}  // namespace
}  // namespace quodra::ui
