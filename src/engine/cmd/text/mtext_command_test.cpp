// MTEXT typed at the command line: corners, option steps, lines and the in-place editor.
#include <gtest/gtest.h>

#include <cmath>
#include <numbers>

#include "doc/drawing.h"
#include "doc/header_vars.h"
#include "engine/annotation/text_fit_height.h"
#include "engine/cmd/text/mtext_options.h"
#include "engine/cmd/text/text_test_support.h"
#include "engine/session/active_text_editor.h"
#include "engine/session/operations.h"
#include "engine/session/session.h"
#include "render/text_boxes.h"

namespace quodra::engine {
namespace {

using text_test::typed;

// Plays typed lines into a session and checks the resulting MText entities, the editor state and
// the answers of the option steps. Each string in a script answers one prompt, and an empty string
// is Enter. Scripts that stop after the box leave the command waiting for text, which lets a test
// inspect the editor or commit a pending text through it. The entities are read back from the
// model of the current document, so the session must have a drawing open.
std::vector<doc::MText> mtexts(const Session& s) {
  std::vector<doc::MText> out;
  s.current_document()->drawing->model.for_each([&](const doc::Entity& e) {
    if (const auto* m = e.kind.get_if<doc::MText>()) out.push_back(*m);
  });
  return out;
}

// Covers the two ways to finish, lines ended by Enter and a commit from the editor, and the Enter
// answers that end the command without an entity.
TEST(MTextCommand, BoxLinesAndOptions) {
  const Session s = typed({"mtext", "0,0", "j", "br", "h", "5", "10,-4", "one", "two", ""});
  ASSERT_EQ(mtexts(s).size(), 1u);
  const doc::MText m = mtexts(s)[0];
  EXPECT_EQ(m.contents, "one\\Ptwo");
  EXPECT_EQ(m.attach, 9);
  EXPECT_EQ(m.height, 5);
  // Attachment 9 is the bottom right of the box, so the insertion point moves from the first
  // corner at 0 to the far side at 10.
  EXPECT_EQ(m.insert.x, 10);
  EXPECT_EQ(m.width, 10);
  // The Height option also writes the drawing's TEXTSIZE, not just the height of this text.
  EXPECT_EQ(std::get<double>(*doc::header_var(s.current_document()->drawing->header, "TEXTSIZE")), 5);

  // Enter in place of either corner ends the command. In the second script "line" therefore comes
  // after MTEXT has finished.
  EXPECT_TRUE(mtexts(typed({"mtext", "0,0", ""})).empty());
  EXPECT_TRUE(mtexts(typed({"mtext", "", "line"})).empty());

  Session editor = typed({"mtext", "0,0", "10,-4"});
  set_pending_edited_text(editor, "{\\C1;a}\\Pb");
  // Both an error and a plain false fail here.
  ASSERT_TRUE(commit_edited_text(editor).value_or(false));
  ASSERT_EQ(mtexts(editor).size(), 1u);
  // Formatting codes and the \P mark come through a commit unchanged.
  EXPECT_EQ(mtexts(editor)[0].contents, "{\\C1;a}\\Pb");
}

// The in-place editor gets the frame of the box and, where nothing else sizes the text,
// the box's width to wrap at.
TEST(MTextCommand, TheEditorKeepsTheWidthOfAPlainDraggedBox) {
  struct Case {
    std::vector<std::string> lines;
    bool fits;
    bool measured = false;  // the width follows the text
  };
  // In the Width case there is no dragged corner, hence no defined height and no fit box. It is
  // not measured either, as measuring also needs a dragged box.
  const Case cases[] = {
      {{"mtext", "0,0", "10,-4"}, true},
      {{"mtext", "0,0", "r", "30", "10,-4"}, false},      // turned
      {{"mtext", "0,0", "h", "5", "10,-4"}, false},       // a height of its own
      {{"mtext", "0,0", "w", "10"}, false},                // no box dragged
      {{"mtext", "0,0", "0.0001,-0.0001"}, false, true},   // a box of a few pixels
  };
  for (const Case& c : cases) {
    Session s = typed(c.lines);
    const std::optional<TextEditorState> editor = current_text_editor(s);
    ASSERT_TRUE(editor) << c.lines.size();
    // Each script has at least three entries, and the third tells the cases apart, so it serves as
    // the failure label.
    EXPECT_EQ(editor->fit_box.has_value(), c.fits) << c.lines[2];
    EXPECT_EQ(editor->measured_width, c.measured) << c.lines[2];
    if (!c.fits) continue;
    EXPECT_EQ(editor->fit_box->width, 10);
    EXPECT_EQ(editor->fit_box->height, 4);
    ASSERT_TRUE(editor->frame);
    EXPECT_EQ(editor->frame->height, 4);
    // Switched off while the command is still running: the fit box has to vanish without starting
    // again.
    s.settings.mtextfit = false;
    EXPECT_FALSE(current_text_editor(s)->fit_box);
  }
}

// A clicked box is too narrow to wrap at: the text committed from the editor is as wide
// as its widest paragraph, one line each; typed at the prompt, and without MTEXTFIT, it
// keeps the box's width.
TEST(MTextCommand, AClickedBoxTakesTheWidthOfItsText) {
  // The same click is committed with the setting on and off, so only MTEXTFIT can account for the
  // different widths.
  for (const bool fit : {true, false}) {
    Session s = typed({"mtext", "0,0", "0.0001,-0.0001"});
    s.settings.mtextfit = fit;
    set_pending_edited_text(s, "one two three\\Pfour");
    ASSERT_TRUE(commit_edited_text(s).value_or(false));
    ASSERT_EQ(mtexts(s).size(), 1u);
    const doc::MText m = mtexts(s)[0];
    const doc::Drawing& d = *s.current_document()->drawing;
    if (!fit) {
      // With the setting off, the width is that of the box exactly as clicked.
      EXPECT_EQ(m.width, 0.0001);
      continue;
    }
    doc::MText unwrapped = m;
    EXPECT_EQ(m.width, mtext_width_probe(d, unwrapped, 0));
    // The text has two paragraphs, so 2 means that neither was broken at the measured width.
    EXPECT_EQ(render::mtext_max_line_width(d, m).first, 2u);
  }
  // Lines typed at the prompt go through `input`, which does not measure, so the setting makes no
  // difference here.
  EXPECT_EQ(mtexts(typed({"mtext", "0,0", "0.0001,-0.0001", "one two", ""}))[0].width, 0.0001);
}

// An annotative text keeps its sizes in paper units: the box, dragged at the size the
// text shows at, is divided by the current annotation scale's factor; the text height
// stays the current one.
TEST(MTextCommand, AnAnnotativeTextsBoxIsInPaperUnits) {
  for (const bool annotative : {true, false}) {
    // Built by hand because the annotation scale and the style have to be in the drawing before
    // MTEXT starts and reads its settings.
    Session s = new_session();
    new_drawing_document(s, false);
    doc::Drawing& d = doc::drawing_make_mut(s.current_document()->drawing);
    text_test::annotative_notes_at_1_to_50(d);
    // Overrides the flag on the last text style, so both passes share the same scale and differ
    // only in this.
    d.text_styles.back().annotative = annotative;
    for (const char* line : {"mtext", "0,0", "200,-100"}) ASSERT_TRUE(submit_typed_line(s, line));
    // At a factor of 50, the 200 by 100 box becomes 4 by 2; without annotation it stays 200 by
    // 100.
    const double f = annotative ? 50 : 1;
    const std::optional<TextEditorState> editor = current_text_editor(s);
    ASSERT_TRUE(editor && editor->frame && editor->fit_box);
    EXPECT_DOUBLE_EQ(editor->frame->height, 100 / f);
    EXPECT_DOUBLE_EQ(editor->frame->width, 200 / f);
    EXPECT_DOUBLE_EQ(editor->fit_box->width, 200 / f);
    EXPECT_DOUBLE_EQ(editor->fit_box->height, 100 / f);
    // Finishes at the prompt instead of the editor, to show that the stored entity gets the same
    // divided width.
    for (const char* line : {"one", ""}) ASSERT_TRUE(submit_typed_line(s, line));
    ASSERT_EQ(mtexts(s).size(), 1u);
    EXPECT_DOUBLE_EQ(mtexts(s)[0].width, 200 / f) << annotative;
    EXPECT_EQ(mtexts(s)[0].height, current_mtext_settings(s).height);
  }
}

// Calls the option steps directly, without a running command. The settings are shared by all the
// checks, so their order matters: later ones rely on values that earlier ones left behind.
TEST(MTextOptions, StepsAndMessages) {
  Session s = new_session();
  new_drawing_document(s, false);
  MTextSettings st;
  st.height = 3;
  const geom::Vec2 o{0, 0};
  auto text = [](std::string t) { return CommandInput::text(std::move(t)); };
  // Gives either the number of the next step or the error text, so one string comparison covers
  // both outcomes. An answer of 12 lies past the last option step, 11.
  auto run = [&](std::uint8_t step, const CommandInput& in) -> std::string {
    auto r = mtext_option_input(step, s, in, st, o);
    return r ? std::to_string(*r) : r.error().text();
  };
  EXPECT_EQ(run(0, text("0")), "Requires a positive height.");
  // A point gives the height as its distance from the origin: 3,4 is 5 away.
  EXPECT_EQ(run(0, CommandInput::point(3, 4)), "12");
  EXPECT_EQ(st.height, 5);
  // Put back to 3 for the line spacing and gutter checks below.
  st.height = 3;
  EXPECT_EQ(run(1, text("mc")), "12");
  EXPECT_EQ(st.attach, 5);
  EXPECT_EQ(run(1, text("XX")), "Invalid option keyword.");
  EXPECT_EQ(run(2, text("AT LEAST")), "3");
  // Enter is accepted at this step and moves on as an answer would.
  EXPECT_EQ(run(2, CommandInput::enter()), "3");
  // A bare number is a distance between lines. Single spacing is 5/3 of the text height, which is
  // 5 at height 3, so the factor comes out as 1.
  EXPECT_EQ(run(3, text("5")), "12");
  EXPECT_DOUBLE_EQ(st.line_spacing, 1);
  EXPECT_EQ(run(3, text("2x")), "12");
  EXPECT_EQ(st.line_spacing, 2);
  EXPECT_EQ(run(3, text("5x")), "Requires a factor between 0.25x and 4x, or a distance.");
  // The upper limit has a small tolerance: this is just over 4 and passes, where 5x is refused.
  EXPECT_EQ(run(3, text("4.0000000005x")), "12");
  // The direction straight down is stored as 270 degrees, not as -90.
  EXPECT_EQ(run(4, CommandInput::point(0, -1)), "12");
  EXPECT_DOUBLE_EQ(st.rotation, 1.5 * std::numbers::pi);
  st.rotation = std::numbers::pi / 2;
  // The rotation is kept in radians but offered in degrees.
  EXPECT_EQ(mtext_option_prompt(4, st, o).default_keyword, "90");
  st.rotation = 0;
  EXPECT_EQ(run(5, text("standard")), "12");
  // The answer was in lower case; the settings hold the style's name as the drawing spells it.
  EXPECT_EQ(st.style, "Standard");
  EXPECT_EQ(run(5, text("Missing")), "Cannot find text style \"Missing\".");
  EXPECT_EQ(run(6, text("-1")), "Requires a non-negative width.");
  EXPECT_EQ(run(7, text("static")), "8");
  ASSERT_TRUE(st.columns);
  // The gutter starts out equal to the text height, here 3.
  EXPECT_EQ(st.columns->gutter, 3);
  EXPECT_EQ(mtext_option_prompt(8, st, o).text, "Specify total width");
  EXPECT_EQ(run(8, text("100")), "9");
  EXPECT_EQ(run(9, text("2.5")), "Requires a whole number of columns from 1 to 100.");
  EXPECT_EQ(run(9, text("3")), "10");
  // Three columns have two gutters between them, and 2 x 60 is more than the total of 100.
  EXPECT_EQ(run(10, text("60")), "The columns and gutters don't fit in the total width.");
  EXPECT_EQ(run(10, text("5")), "11");
  // What the gutters leave is shared among the columns: (100 - 2 x 5) / 3 = 30. The width now
  // means one column.
  EXPECT_EQ(st.width, 30);
  EXPECT_EQ(run(11, CommandInput::enter()), "Requires a positive value.");
  EXPECT_EQ(format_trimmed_number(90.00001), "90");
  EXPECT_EQ(mtext_option_keyword("Line spacing"), 2);
  // The lower-case spelling is not matched here, unlike the answers "mc" and "AT LEAST" given to
  // the steps above.
  EXPECT_EQ(mtext_option_keyword("height"), std::nullopt);
}

}  // namespace
}  // namespace quodra::engine
