/*
 * Checks the Drawing Units dialog, first its value and label functions alone, then the window
 * itself. The window tests build frames with a test pointer and look up boxes and buttons by label
 * and role among the observed elements. From those they click OK or Cancel and compare positions.
 */
#include "ui/dialogs/units/units_dialog.h"

#include <imgui.h>

#include <gtest/gtest.h>

#include <algorithm>

#include "doc/drawing.h"
#include "doc/header_vars.h"
#include "engine/session/operations.h"
#include "engine/sysvars/sysvar_access.h"
#include "ui/look/translation.h"
#include "ui/settings/ui_state.h"
#include "ui/shell/app_state.h"
#include "ui/shell/pointer_frames_for_tests.h"

namespace quodra::ui {
namespace {

TEST(UnitsDialog, ValuesLabelsAndSamplesFollowTheChoice) {
  doc::Drawing d = doc::new_metric_drawing();
  doc::remove_header_var(d.header, "LUPREC");
  EXPECT_EQ(units_choice_of(&d).luprec, 4);  // a missing precision shows 4
  EXPECT_EQ(units_choice_of(nullptr), UnitsChoice{});

  // For fractions the precision is the power of two in the denominator: 0 gives whole inches and 8
  // gives 2^8 = 256.
  const std::array<std::string, 9> fractions = length_precision_labels(5);
  EXPECT_EQ(fractions[0], "1\"");
  EXPECT_EQ(fractions[8], "1/256\"");
  EXPECT_EQ(length_precision_labels(2)[2], "1.50");
  EXPECT_EQ(angle_precision_labels(0)[1], "45.0");

  // The fields are lunits, luprec, aunits, auprec and insunits, so this is decimal lengths with
  // two places and whole degrees.
  const std::array<std::string, 2> decimal = units_samples({2, 2, 0, 0, 4});
  EXPECT_EQ(decimal[0], "1.50,2.00,0.00");
  EXPECT_EQ(decimal[1], "45");
}

TEST(UnitsDialog, OkSetsAllFiveAndCancelNothing) {
  auto app = new_app_state(engine::new_session());
  engine::new_drawing_document(app->session, true);
  UiState ui;
  // The drawing lacks LUPREC, which the dialog shows as 4: only OK writes it.
  doc::remove_header_var(doc::drawing_make_mut(app->session.current_document()->drawing).header, "LUPREC");
  // Looks the variable up at each call and gives null while it is missing, so no pointer is held
  // across a command that changes the header.
  const auto luprec = [&] { return doc::header_var(app->session.current_document()->drawing->header, "LUPREC"); };
  // Cancel has to come first: OK writes LUPREC, and after that its absence could no longer show
  // that Cancel wrote nothing.
  for (const char* button : {"Cancel", "OK"}) {
    testing::PointerFrames f(*app);
    bool keep_open = true;
    f.body = [&] { show_units_dialog(*app, ui, keep_open); };
    // An auto-sized window needs a first frame to measure its content, so positions are read after
    // the second.
    f.build();
    f.build();
    const ObservedElement* e = f.find(button, "button");
    ASSERT_NE(e, nullptr) << button;
    f.click(testing::element_centre(*e));
    EXPECT_FALSE(keep_open) << button;
    EXPECT_EQ(luprec() != nullptr, std::string_view(button) == "OK") << button;
  }
  // Nobody touched the box, yet the shown default of 4 is stored, because OK sends all five
  // values.
  EXPECT_EQ(doc::header_value_as_int(*luprec()), 4);
}

TEST(UnitsDialog, RowCaptionsAndButtonsStayInEnglish) {
  // The captions' column is as wide as its widest caption as drawn: the boxes beside it stay
  // where they are in a language whose captions would be wider.
  auto app = new_app_state(engine::new_session());
  engine::new_drawing_document(app->session, true);
  UiState ui;
  // Returns the left edge of the first box and the width of the widest translated caption. The
  // language must stay set until the lookup is done, since the box is listed under its translated
  // name.
  const auto drawn = [&](std::string_view code) {
    ScopedInterfaceLanguage language(code);
    testing::PointerFrames f(*app);
    bool keep_open = true;
    float widest = 0;
    // The captions are measured in their translation but not drawn. This happens inside the frame
    // because CalcTextSize needs a current font.
    f.body = [&] {
      show_units_dialog(*app, ui, keep_open);
      for (const char* caption : {"Length", "Type", "Precision", "Angle", "Insertion scale",
                                  "Units to scale inserted content", "Sample output"})
        widest = std::max(widest, ImGui::CalcTextSize(tr(caption)).x);
    };
    f.build();
    f.build();
    const ObservedElement* box = f.find(tr_string("Length type"), "combobox");  // listed as shown
    EXPECT_NE(f.find("OK", "button"), nullptr) << code;
    EXPECT_NE(f.find("Cancel", "button"), nullptr) << code;
    // A missing box gives -1, which the check for a left edge above 0 catches.
    return std::pair{box ? box->left : -1.0f, widest};
  };
  const auto [english_left, english_widest] = drawn("en");
  const auto [german_left, german_widest] = drawn("de");
  ASSERT_GT(english_left, 0);
  ASSERT_NE(german_widest, english_widest);  // translated, the captions would move the boxes
  EXPECT_NEAR(german_left, english_left, 1.0f);
}

// The grid's rows stand one box and 6 points apart.
TEST(UnitsDialog, GridRowsAreSixPointsApart) {
  auto app = new_app_state(engine::new_session());
  engine::new_drawing_document(app->session, true);
  UiState ui;
  testing::PointerFrames f(*app);
  bool keep_open = true;
  f.body = [&] { show_units_dialog(*app, ui, keep_open); };
  f.build();
  f.build();
  const ObservedElement *type = f.find("Length type", "combobox"), *precision = f.find("Length precision", "combobox");
  ASSERT_TRUE(type && precision);
  // The 6 is the vertical cell padding of 3 taken twice, below one box and above the next.
  EXPECT_FLOAT_EQ(precision->top - type->top, type->height + 6);
}

}  // namespace
}  // namespace quodra::ui
