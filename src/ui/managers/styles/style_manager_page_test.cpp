/*
 * Checks the style windows at three depths: the tables that turn styles into fields, the page read
 * from a drawing, and the drawn page worked with a simulated pointer and keyboard. The frame tests
 * go through a harness that draws the page in a test window, clicks or types by label, and hands
 * back the command the page left in its slot. Those tests inspect commands without running them,
 * so the styles on the page stay as they were set up. The last test opens the real dialog on a
 * session and checks that the drawing itself changes. Selections and notices live outside any
 * single page, so tests that depend on them forget them first.
 */
#include "ui/managers/styles/style_manager_page.h"

#include <gtest/gtest.h>
#include <imgui.h>
#include <nlohmann/json.hpp>

#include <limits>
#include <memory>

#include "doc/drawing.h"
#include "doc/header_vars.h"
#include "doc/mleader_style.h"
#include "doc/table_style.h"
#include "doc/text_style.h"
#include "engine/session/operations.h"
#include "engine/session/session.h"
#include "ui/settings/ui_state.h"
#include "ui/shell/pointer_frames_for_tests.h"

namespace quodra::ui {
namespace {

using Json = nlohmann::json;

TEST(StyleFieldTables, EachFamilyShowsItsFieldsUnderTheKeysItsCommandTakes) {
  doc::TextStyle text = doc::standard_text_style();
  text.backwards = true;
  // Field order matters here as well as content, because the whole entry is compared. The number
  // fields' last member tells whether zero is refused: height takes 0, width factor does not.
  const auto texts = text_style_entries(std::vector{text});
  ASSERT_EQ(texts.size(), 1u);
  EXPECT_EQ(texts[0], (StyleEntry{"Standard",
                                  {StyleNumberField{"height", "Height (0 = ask)", 0, false},
                                   StyleNumberField{"widthFactor", "Width factor", 1, true},
                                   StyleFlagField{"backwards", "Backwards", true},
                                   StyleFlagField{"upsideDown", "Upside down", false}}}));

  const auto tables = table_style_entries(std::vector{doc::metric_table_style()});
  EXPECT_EQ(tables.at(0).fields,
            (std::vector<StyleField>{StyleNumberField{"textHeight", "Text height", 2.5, true},
                                     StyleNumberField{"margin", "Cell margin", 1, false},
                                     StyleFlagField{"title", "Title row", true}, StyleFlagField{"header", "Header row", true}}));

  // A text style the drawing lacks still shows as the style's own choice.
  doc::MLeaderStyle leader = doc::metric_mleader_style();
  // The name is deliberately absent from the list of choices below. The field has to keep "Gone"
  // as its value while offering just the two names passed in, so the choices are not padded with
  // the missing one.
  leader.text_style = "Gone";
  const std::vector<std::string> names = {"Standard", "Notes"};
  const auto leaders = mleader_style_entries(std::vector{leader}, names);
  ASSERT_EQ(leaders.at(0).fields.size(), 5u);
  EXPECT_EQ(std::get<StyleNumberField>(leaders[0].fields[3]), (StyleNumberField{"dogleg", "Landing length", 5, false}));
  EXPECT_EQ(std::get<StyleChoiceField>(leaders[0].fields[4]), (StyleChoiceField{"textStyle", "Text style", "Gone", names}));
}

TEST(StyleFieldTables, ACommittedNumberIsCheckedBeforeItIsSent) {
  using K = NumberEntry::Kind;
  // The outer optional is empty when there is nothing to send. Otherwise the inner expected holds
  // either the number to send or the message to show, which starts with the field's label.
  struct Case {
    bool positive;
    NumberEntry entry;
    std::optional<std::expected<double, std::string>> want;
  };
  // Zero is the boundary that separates the two kinds of field: with positive set it is refused,
  // without it 0 passes and -0.5 is the value refused.
  const Case cases[] = {
      {true, {K::None, 0}, std::nullopt},
      {true, {K::Value, 1000}, 1000.0},
      {true, {K::Invalid, 0}, std::unexpected("Size: Enter a valid number")},
      {true, {K::Value, 0}, std::unexpected("Size: must be greater than 0")},
      {false, {K::Value, 0}, 0.0},
      {false, {K::Value, -0.5}, std::unexpected("Size: must be 0 or greater")},
  };
  for (const Case& c : cases)
    EXPECT_EQ(checked_style_number(StyleNumberField{"size", "Size", 1, c.positive}, c.entry), c.want)
        << c.positive << " " << c.entry.value;
}

TEST(StylePage, ReadFromTheDrawingWithTheKeptSelection) {
  // Kept selections and notices are reached by key alone, not through a drawing or page, so
  // leftovers from an earlier test would otherwise decide what is selected here.
  forget_page_texts();
  doc::Drawing d = doc::new_drawing();
  // With the table empty the page still needs something to list: one "Standard" entry with no
  // fields, which is also the current style.
  d.table_styles.clear();
  StylePageState tables = prepare_style_page(d, "tablestyle");
  ASSERT_EQ(tables.styles.size(), 1u);
  EXPECT_EQ(tables.styles[0], (StyleEntry{"Standard", {}}));
  EXPECT_EQ(tables.current, "Standard");

  d.text_styles = {doc::standard_text_style(), doc::standard_text_style()};
  d.text_styles[1].name = "Notes";
  // Making the second style current lets the cases below tell the fallback apart from simply
  // taking the first style in the table.
  doc::set_header_text(d.header, "TEXTSTYLE", "Notes");
  struct Case {
    const char* kept;
    const char* selected;
  };
  // A kept name is used only when it names a style byte for byte.
  for (const Case& c : {Case{"Standard", "Standard"}, {"standard", "Notes"}, {"Gone", "Notes"}, {"", "Notes"}}) {
    // The key is the family's command id plus "_sel". "standard" differs from "Standard" in one
    // letter's case, so it counts as unknown and the current style "Notes" is selected instead.
    page_text("style_sel") = c.kept;
    EXPECT_EQ(prepare_style_page(d, "style").selected, c.selected) << c.kept;
  }
  page_text("style_err") = "refused";
  EXPECT_EQ(prepare_style_page(d, "style").notice, "refused");
  // The refusal was stored under "style_err", so the table style page, which reads
  // "tablestyle_err", has to stay without a notice.
  EXPECT_FALSE(prepare_style_page(d, "tablestyle").notice);
}

// Builds a page by hand with the styles "Standard" and "Notes". The selection is spelt "STANDARD"
// on purpose: it matches the current style when case is ignored, yet matches no entry byte for
// byte, so the two comparisons can be told apart.
StylePageState two_text_styles() {
  StylePageState page;
  page.command_id = "style";
  doc::TextStyle notes = doc::standard_text_style();
  notes.name = "Notes";
  page.styles = text_style_entries(std::vector{doc::standard_text_style(), notes});
  page.current = "Standard";
  page.selected = "STANDARD";
  return page;
}

// The page in a test window, with typing into one of its fields.
struct StylePageFrames {
  AppState app;
  // Built from a reference to the member above, so `app` has to stay declared first. The body set
  // in the constructor also captures `this`, so the object must stay where it was constructed.
  testing::PointerFrames f{app};
  StylePageState page = two_text_styles();
  PageCommandSlot slot;
  StylePageFrames() {
    forget_page_texts();
    f.body = [this] {
      // Emptied before each draw, so after a frame the slot holds a command only if that very
      // frame left one.
      slot.reset();
      style_manager_page(app, page, slot);
    };
    f.build();
  }
  // The frame `f.build` draws, in a frame already begun.
  void draw_this_frame() {
    // Has to run after the frame has begun and must open the same window as the harness does, so
    // that the field focused by an earlier click is the one drawn here.
    observe_frame_start(app.control);
    ImGui::SetNextWindowPos({0, 0});
    ImGui::SetNextWindowSize(f.size);
    ImGui::Begin("pointer_frames", nullptr, ImGuiWindowFlags_NoDecoration);
    f.body();
    ImGui::End();
  }
  const ObservedElement& element(std::string_view label, std::string_view role) {
    const ObservedElement* e = f.find(label, role);
    EXPECT_NE(e, nullptr) << label;
    // A missing element is recorded as a failure, then answered with this empty one, so the test
    // carries on instead of dereferencing null.
    static ObservedElement none;
    return e ? *e : none;
  }
  // Plays three frames at the control's centre: pointer over it, button down, button up. The
  // position is worked out before the first of them, from the frame drawn last.
  PageCommandSlot click(std::string_view label, std::string_view role) {
    const ImVec2 at = testing::element_centre(element(label, role));
    f.build(at);
    f.build(at, true);
    // A control may act on the press or on the release. The release frame resets the slot, so a
    // command left by the press must be copied now; it wins over one from the release.
    PageCommandSlot left = slot;
    f.build(at);
    return left ? left : slot;
  }
  PageCommandSlot type_into(std::string_view label, const char* text) {
    f.build();  // a grid shown for the first time settles its columns in its second frame
    click(label, "field");
    // The field reads the characters queued in its own frame.
    f.frame.next();
    // The cast keeps a character above 127 from turning negative where char is signed.
    for (const char* c = text; *c; ++c) ImGui::GetIO().AddInputCharacter(static_cast<unsigned char>(*c));
    draw_this_frame();
    // Pressing far from the fields takes the focus off the edited one, which commits the entry.
    // The command can turn up in the press frame or the release frame, so both are looked at, as
    // in click.
    const ImVec2 away{1100, 700};
    f.build(away, true);
    PageCommandSlot left = slot;
    f.build(away);
    return left ? left : slot;
  }
};

TEST(StylePage, SetCurrentNeedsAnotherStyleSelected) {
  StylePageFrames p;
  // "STANDARD" names the current style in another case.
  EXPECT_FALSE(p.element("Set Current", "button").enabled);
  EXPECT_EQ(p.f.find("Width factor", "field"), nullptr);  // no style is spelt "STANDARD"

  // Planted so that the click on the row can be seen to clear it.
  p.page.notice = "old refusal";
  p.click("Notes", "row");
  EXPECT_EQ(p.page.selected, "Notes");
  EXPECT_FALSE(p.page.notice);
  EXPECT_TRUE(p.element("Set Current", "button").enabled);
  // The command names the style and nothing else. Edits, by contrast, carry "current" false so
  // that changing a style does not switch to it.
  EXPECT_EQ(p.click("Set Current", "button"), (PageCommand{"style", Json{{"name", "Notes"}}}));
}

TEST(StylePage, AnEditLeavesTheFamilysCommandWithoutMakingTheStyleCurrent) {
  StylePageFrames p;
  p.click("Notes", "row");
  // The refused zero leaves no command at all, only the message. The next entry, "1e1", is read as
  // 10 and its acceptance clears that message.
  EXPECT_FALSE(p.type_into("Width factor", "0"));
  EXPECT_EQ(p.page.notice, "Width factor: must be greater than 0");
  EXPECT_EQ(p.type_into("Width factor", "1e1"),
            (PageCommand{"style", Json{{"name", "Notes"}, {"widthFactor", 10.0}, {"current", false}}}));
  EXPECT_FALSE(p.page.notice);
  EXPECT_EQ(p.type_into("Height (0 = ask)", "2.5"),
            (PageCommand{"style", Json{{"name", "Notes"}, {"height", 2.5}, {"current", false}}}));
  // Each edit sends just the field it touched: the width and height typed above do not reappear in
  // this command.
  EXPECT_EQ(p.click("Upside down", "checkbox"),
            (PageCommand{"style", Json{{"name", "Notes"}, {"upsideDown", true}, {"current", false}}}));
}

TEST(StylePage, EveryPickedChoiceIsSentTheStylesOwnToo) {
  StylePageFrames p;
  p.page.command_id = "mleaderstyle";
  // "Notes" and "notes" are both offered, so a comparison that ignored case would confuse the two.
  p.page.styles = {{"Leader", {StyleChoiceField{"textStyle", "Text style", "notes", {"Standard", "Notes", "notes"}}}}};
  p.page.current = p.page.selected = "Leader";
  p.f.build();
  p.f.build();  // the grid settles its columns in its second frame
  // Names compare byte for byte: "Notes" is another choice than the style's "notes", and
  // picking "notes" itself sends it all the same.
  for (const char* option : {"notes", "Notes", "Standard"}) {
    // Renewed each round, since every pick is expected to clear it. No command is run, so the
    // style still holds "notes" at the start of each round.
    p.page.notice = "old refusal";
    p.f.build();  // the grid moves down under the error line
    p.click("Text style", "combobox");
    const PageCommandSlot sent = p.click(option, "option");
    p.f.build();  // the frame after the pick shows the box closed
    EXPECT_EQ(sent, (PageCommand{"mleaderstyle", Json{{"name", "Leader"}, {"textStyle", option}, {"current", false}}}))
        << option;
    EXPECT_FALSE(p.page.notice) << option;
  }
}

TEST(StyleDialog, RunsThePagesCommandOnTheDrawing) {
  forget_page_texts();
  std::unique_ptr<AppState> app = new_app_state(engine::new_session());
  engine::add_document(app->session, std::make_shared<doc::Drawing>(doc::new_drawing()), "A", std::nullopt);
  UiState ui;
  bool open = true;
  testing::PointerFrames f(*app);
  f.body = [&] { show_text_style_manager(*app, ui, open); };
  f.build();
  f.build();
  ASSERT_NE(f.find("Text Style", "dialog"), nullptr);
  const ObservedElement* backwards = f.find("Backwards", "checkbox");
  ASSERT_NE(backwards, nullptr);
  f.click(testing::element_centre(*backwards));
  // Read after the click, so this is the drawing the session holds once the dialog has run the
  // command.
  const doc::Drawing& d = *app->session.current_document()->drawing;
  EXPECT_TRUE(d.text_styles.at(0).backwards);
  // The dialog keeps its selection between frames under the family's key, and a command that
  // succeeds leaves no refusal there.
  EXPECT_EQ(page_text("style_sel"), "Standard");
  EXPECT_FALSE(page_refusal("style"));
}

}  // namespace
}  // namespace quodra::ui
