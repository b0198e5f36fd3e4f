#include "ui/dialogs/drafting/drafting_settings_dialog.h"

#include <imgui.h>

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>
#include <limits>
#include <numbers>
#include <utility>

#include "doc/drawing.h"
#include "doc/header_vars.h"
#include "engine/session/operations.h"
#include "engine/session/session.h"
#include "engine/sysvars/sysvar_access.h"
#include "ui/look/translation.h"
#include "ui/settings/ui_state.h"
#include "ui/shell/app_state.h"
#include "ui/shell/pointer_frames_for_tests.h"

namespace quodra::ui {
namespace {

using nlohmann::json;
constexpr double kDeg = std::numbers::pi / 180;

TEST(DraftingSettingsDialog, SpacingCallsNameOnlyThePairsThatChanged) {
  const engine::Settings before;
  EXPECT_EQ(spacing_setvar_calls(before, before), json::array());
  engine::Settings after = before;
  after.gridunit.x = 2;  // only the grid's X is edited: its Y goes back as it was
  EXPECT_EQ(spacing_setvar_calls(before, after), json::parse(R"([{"name":"GRIDUNIT","value":[2.0,0.5]}])"));
  after.snapunit.y = std::numeric_limits<double>::quiet_NaN();
  EXPECT_EQ(spacing_setvar_calls(before, after),
            json::parse(R"([{"name":"SNAPUNIT","value":[0.5,null]},{"name":"GRIDUNIT","value":[2.0,0.5]}])"));
}

TEST(DraftingSettingsDialog, IncrementAngleTakesOnePositiveNumber) {
  ASSERT_TRUE(parse_increment_angle(" 22.5 "));
  EXPECT_NEAR(*parse_increment_angle(" 22.5 "), 22.5 * kDeg, 1e-12);
  for (const char* bad : {"0", "-15", "ten", "", "10;20", "nan", "1e999"})
    EXPECT_FALSE(parse_increment_angle(bad)) << bad;
}

struct DialogFrames : ::testing::Test {
  std::unique_ptr<AppState> app = new_app_state(engine::new_session());
  UiState ui;
  std::string typing;
  bool keep_open = true;
  void SetUp() override { engine::new_drawing_document(app->session, true); }
  json var(const char* name) { return *engine::get_system_variable(app->session, name); }
  // The window drawn for a few frames around what `between` does to it.
  template <class F>
  void frames(F between) {
    testing::PointerFrames f(*app, {1200, 1400});
    ImGui::GetIO().DisplaySize = {1200, 1400};  // the whole page in sight
    f.body = [&] {
      // Typed characters are read by the frame they come in.
      ImGui::GetIO().AddInputCharactersUTF8(typing.c_str());
      typing.clear();
      show_drafting_settings(*app, ui, keep_open);
    };
    f.build();
    f.build();
    between(f);
  }
  // A double click turns a drag value into a text field, whose text the typing replaces.
  void type_into(testing::PointerFrames& f, const char* caption, const char* text) {
    f.double_click(testing::element_centre(*f.find(caption, "field")));
    typing = text;
    f.build();
    f.build();
  }
  static void click(testing::PointerFrames& f, const char* label, const char* role = "checkbox") {
    const ObservedElement* e = f.find(label, role);
    ASSERT_NE(e, nullptr) << label;
    f.click(testing::element_centre(*e));
  }
};

TEST_F(DialogFrames, EveryClickTakesEffectAtOnce) {
  const engine::Settings start = engine::drafting_grid_settings(app->session);
  ASSERT_TRUE(start.polarmode);
  const engine::Settings& s = app->session.settings;
  frames([&](testing::PointerFrames& f) {
    click(f, "Ortho (F8)");  // turns polar tracking off with it
    EXPECT_TRUE(s.orthomode);
    EXPECT_FALSE(s.polarmode);
    click(f, "Object Snap On (F3)");  // off, the modes kept
    click(f, "Midpoint");             // one mode more
    EXPECT_EQ(s.osmode, start.osmode | 0x4000u | 0x2u);
    click(f, "Isometric snap", "radio");
    EXPECT_EQ(var("SNAPSTYL"), 1);
    // Polar tracking turned on again turns ortho off; object snap on brings back the modes.
    click(f, "Polar Tracking On (F10)");
    click(f, "Object Snap On (F3)");
    EXPECT_FALSE(s.orthomode);
    EXPECT_TRUE(s.polarmode);
    EXPECT_EQ(s.osmode, start.osmode | 0x2u);
  });
  EXPECT_TRUE(keep_open) << "the dialog has no OK to wait for";
}

// The window is the screen's height and stays on it, a short screen or a tall one.
TEST_F(DialogFrames, TheWindowIsAsTallAsTheScreenAndStaysOnIt) {
  for (const float height : {500.0f, 1400.0f}) {
    testing::PointerFrames f(*app, {1200, height});
    ImGui::GetIO().DisplaySize = {1200, height};
    f.body = [&] { show_drafting_settings(*app, ui, keep_open); };
    for (int i = 0; i < 4; ++i) f.build();
    const ObservedElement* window = f.find("Drafting Settings", "dialog");
    ASSERT_TRUE(window) << height;
    EXPECT_GE(window->height, height - 0.5f) << height;
    EXPECT_GE(window->top, 0.0f) << height;
    EXPECT_LE(window->top + window->height, height + 0.5f) << height;
  }
}

TEST_F(DialogFrames, TypedSpacingsAreKeptInRangeAndWrittenToTheDrawing) {
  frames([&](testing::PointerFrames& f) {
    type_into(f, "Snap X spacing", "0");
    f.build();
    EXPECT_EQ(var("SNAPUNIT"), json::parse("[0.0001, 0.5]"));
    type_into(f, "Grid spacing", "2");
    f.build();
    EXPECT_EQ(var("GRIDUNIT"), json::parse("[2.0, 0.5]"));
  });
}

TEST_F(DialogFrames, ADrawingsUnusableSnapSpacingIsShownAsDefaultAndLeftAlone) {
  doc::Drawing& d = doc::drawing_make_mut(app->session.current_document()->drawing);
  doc::set_header_var(d.header, "SNAPUNIT", geom::Vec3{0, 1, 0});
  frames([&](testing::PointerFrames& f) {
    f.build();
    click(f, "Grid On (F7)");
  });
  const doc::HeaderValue* snap = doc::header_var(app->session.current_document()->drawing->header, "SNAPUNIT");
  ASSERT_NE(snap, nullptr);
  EXPECT_EQ(std::get<geom::Vec3>(*snap).x, 0) << "nothing is written until the user changes a spacing";
}

TEST_F(DialogFrames, CaptionsAreDrawnInTheInterfaceLanguage) {
  // Controls are listed by their English captions whatever the language; what is drawn is
  // the translation, so a control is wider or narrower by the difference of the two texts.
  struct Drawn {
    float control = -1, text = 0;
  };
  const auto drawn = [&](std::string_view code, const char* caption, const char* role) {
    ScopedInterfaceLanguage language(code);
    testing::PointerFrames f(*app);
    bool keep_open = true;
    Drawn out;
    f.body = [&] {
      show_drafting_settings(*app, ui, keep_open);
      out.text = ImGui::CalcTextSize(tr(caption)).x;
    };
    f.build();
    f.build();
    if (const ObservedElement* e = f.find(caption, role)) out.control = e->width;
    return out;
  };
  for (const auto& [caption, role] : {std::pair{"Snap On (F9)", "checkbox"}, std::pair{"Isometric snap", "radio"}}) {
    SCOPED_TRACE(caption);
    const Drawn english = drawn("en", caption, role), german = drawn("de", caption, role);
    ASSERT_GT(english.control, 0);
    ASSERT_GT(german.control, 0);
    ASSERT_NE(german.text, english.text);
    EXPECT_NEAR(german.control - english.control, german.text - english.text, 1.0f);
  }
}

}  // namespace
}  // namespace quodra::ui
