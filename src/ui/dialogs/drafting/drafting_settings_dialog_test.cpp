#include "ui/dialogs/drafting/drafting_settings_dialog.h"

#include <imgui.h>

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>
#include <numbers>
#include <utility>

#include "engine/session/operations.h"
#include "engine/sysvars/sysvar_access.h"
#include "ui/look/translation.h"
#include "ui/settings/ui_state.h"
#include "ui/shell/app_state.h"
#include "ui/shell/pointer_frames_for_tests.h"

namespace quodra::ui {
namespace {

using nlohmann::json;
constexpr double kDeg = std::numbers::pi / 180;

TEST(DraftingSettingsDialog, SetvarCallsNameOnlyWhatChanged) {
  const engine::Settings before;
  EXPECT_EQ(drafting_setvar_calls(before, before), json::array());
  struct Case {
    void (*change)(engine::Settings&);
    json expected;
  };
  const Case cases[] = {
      // Only the grid's X is edited: its Y goes back as it was.
      {[](engine::Settings& s) { s.gridunit.x = 2; }, {{"name", "GRIDUNIT"}, {"value", {2.0, 0.5}}}},
      {[](engine::Settings& s) { s.snapunit = {0.25, 1}; }, {{"name", "SNAPUNIT"}, {"value", {0.25, 1.0}}}},
      // Polar tracking and object snap tracking are bits of AUTOSNAP.
      {[](engine::Settings& s) { s.polarmode = false; }, {{"name", "AUTOSNAP"}, {"value", 63 - 8}}},
      {[](engine::Settings& s) { s.osmode |= 0x4000; }, {{"name", "OSMODE"}, {"value", 4133 + 0x4000}}},
      {[](engine::Settings& s) { s.polarang = 22.5 * kDeg; }, {{"name", "POLARANG"}, {"value", 22.5}}},
      {[](engine::Settings& s) { s.polaraddang = {10 * kDeg, 35 * kDeg}; }, {{"name", "POLARADDANG"}, {"value", "10;35"}}},
      {[](engine::Settings& s) { s.isodraft = true; }, {{"name", "SNAPSTYL"}, {"value", 1}}},
      {[](engine::Settings& s) { s.dynpiCartesian = true; }, {{"name", "DYNPIFORMAT"}, {"value", 1}}},
  };
  for (const Case& c : cases) {
    engine::Settings after = before;
    c.change(after);
    const json calls = drafting_setvar_calls(before, after);
    ASSERT_EQ(calls.size(), 1u) << c.expected.dump();
    EXPECT_EQ(calls[0]["name"], c.expected["name"]);
    if (c.expected["value"].is_array())
      for (int i : {0, 1}) EXPECT_NEAR(calls[0]["value"][i].get<double>(), c.expected["value"][i].get<double>(), 1e-12);
    else if (c.expected["value"].is_number_float())
      EXPECT_NEAR(calls[0]["value"].get<double>(), c.expected["value"].get<double>(), 1e-9);
    else
      EXPECT_EQ(calls[0]["value"], c.expected["value"]);
  }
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
  void SetUp() override { engine::new_drawing_document(app->session, true); }
  json var(const char* name) { return *engine::get_system_variable(app->session, name); }
  // The window drawn until `button` is clicked; the rest happens in `between`.
  template <class F>
  bool keep_open_after(const char* button, F between) {
    testing::PointerFrames f(*app);
    bool keep_open = true;
    f.body = [&] {
      // Typed characters are read by the frame they come in.
      ImGui::GetIO().AddInputCharactersUTF8(typing.c_str());
      typing.clear();
      show_drafting_settings(*app, ui, keep_open);
    };
    f.build();
    f.build();
    between(f);
    f.click(testing::element_centre(*f.find(button, "button")));
    return keep_open;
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

TEST_F(DialogFrames, CancelKeepsEverythingAndOkWritesTheChanges) {
  const engine::Settings start = engine::drafting_grid_settings(app->session);
  ASSERT_TRUE(start.polarmode);
  const auto change = [](testing::PointerFrames& f) {
    click(f, "Ortho (F8)");                // turns polar tracking off with it
    click(f, "Object Snap On (F3)");       // off, the modes kept
    click(f, "Midpoint");                  // one mode more
    click(f, "Isometric snap", "radio");
  };
  EXPECT_FALSE(keep_open_after("Cancel", change));
  EXPECT_EQ(engine::drafting_grid_settings(app->session), start);

  EXPECT_FALSE(keep_open_after("OK", change));
  const engine::Settings& s = app->session.settings;
  EXPECT_TRUE(s.orthomode);
  EXPECT_FALSE(s.polarmode);
  EXPECT_EQ(s.osmode, start.osmode | 0x4000u | 0x2u);
  EXPECT_EQ(var("SNAPSTYL"), 1);

  // Polar tracking turned on again turns ortho off; object snap on brings back the modes.
  EXPECT_FALSE(keep_open_after("OK", [](testing::PointerFrames& f) {
    click(f, "Polar Tracking On (F10)");
    click(f, "Object Snap On (F3)");
  }));
  EXPECT_FALSE(s.orthomode);
  EXPECT_TRUE(s.polarmode);
  EXPECT_EQ(s.osmode, start.osmode | 0x2u);
}

TEST_F(DialogFrames, TypedSpacingOutOfRangeIsRefusedBesideItsField) {
  const json before = var("SNAPUNIT");
  const bool open = keep_open_after("OK", [&](testing::PointerFrames& f) {
    type_into(f, "Snap X spacing", "0");
    EXPECT_NE(f.find("Snap X spacing must be from 0.0001 to 1000000", "text"), nullptr);
  });
  EXPECT_FALSE(open);  // the refused text never reached the draft: OK had nothing to write
  EXPECT_EQ(var("SNAPUNIT"), before);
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

struct NoDrawingFrames : DialogFrames {
  void SetUp() override {}
};

TEST_F(NoDrawingFrames, ARefusedSetvarKeepsTheDialogOpenWithItsMessage) {
  // Without a drawing there is no SNAPUNIT to write.
  const bool open = keep_open_after("OK", [&](testing::PointerFrames& f) { type_into(f, "Snap X spacing", "0.25"); });
  EXPECT_TRUE(open);
  EXPECT_EQ(app->session.settings.snapunit.x, 0.5);
  testing::PointerFrames f(*app);
  bool keep_open = true;
  f.body = [&] { show_drafting_settings(*app, ui, keep_open); };
  f.build();
  f.build();
  const ObservedElement* field = f.find("Snap X spacing", "field");
  ASSERT_NE(field, nullptr);
  const auto texts = f.listed("text");
  ASSERT_EQ(texts.size(), 1u);
  EXPECT_GT(texts[0].top, field->top);  // under its field
  f.click(testing::element_centre(*f.find("Cancel", "button")));
  EXPECT_FALSE(keep_open);
}

}  // namespace
}  // namespace quodra::ui
