/*
 * Checks the name rule on its own, then the row in simulated frames with a pointer. Between frames
 * the test writes the page texts directly instead of typing, since the row reads its field from
 * there.
 */
#include "ui/managers/new_style_row.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <vector>

#include "ui/shell/pointer_frames_for_tests.h"

namespace quodra::ui {
namespace {

TEST(NewStyleRow, AcceptsATrimmedNameNotTakenInAnyCase) {
  const std::vector<std::string> styles = {"Standard", "Notes"};
  struct Case {
    const char* typed;
    const char* name;
  };
  // "notes" is refused because of "Notes", while "Notes 2" passes, since a taken name at the start
  // does not matter.
  for (const Case& c : {Case{"  Titles ", "Titles"}, {"notes", ""}, {"   ", ""}, {"", ""}, {"Notes 2", "Notes 2"}})
    EXPECT_EQ(acceptable_new_style_name(c.typed, styles), c.name) << c.typed;
}

TEST(NewStyleRow, NewLeavesTheFamilysCommandAndSelectsTheName) {
  forget_page_texts();
  AppState app;
  testing::PointerFrames f(app);
  const std::vector<std::string> styles = {"Standard"};
  PageCommandSlot slot;
  f.body = [&] { new_style_row(app, styles, "tablestyle", slot); };
  f.build();
  ASSERT_NE(f.find("New", "button"), nullptr);
  EXPECT_FALSE(f.find("New", "button")->enabled);  // nothing typed yet

  page_text("tablestyle_new") = " standard ";  // taken, whatever the case
  f.build();
  EXPECT_FALSE(f.find("New", "button")->enabled);

  page_text("tablestyle_new") = " Schedule ";
  // A refusal is planted beforehand, so that the last check proves the click removed it.
  page_text("tablestyle_err") = "no such table style";
  f.build();
  // The frame built just before supplies the button's position and its enabled state.
  f.click(testing::element_centre(*f.find("New", "button")));
  ASSERT_TRUE(slot);
  EXPECT_EQ(*slot, (PageCommand{"tablestyle", base::JsonValue(nlohmann::json{{"name", "Schedule"}, {"current", false}})}));
  EXPECT_EQ(page_text("tablestyle_sel"), "Schedule");
  EXPECT_EQ(page_text("tablestyle_new"), "");
  EXPECT_FALSE(page_refusal("tablestyle"));
}

}  // namespace
}  // namespace quodra::ui
