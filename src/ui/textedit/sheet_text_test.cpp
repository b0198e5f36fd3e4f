// The in-place editor on a window-less canvas, frame by frame: a double click opens it
// on a text, keys and clicks edit it, Ctrl+Enter, Enter or a click beside the text ends
// the edit as one undo step, Escape drops it; TEXT and MTEXT type their text in it.
#include "ui/shell/keys.h"
#include "ui/textedit/sheet_text.h"

#include <gtest/gtest.h>
#include <imgui.h>

#include <numbers>

#include <array>
#include <utility>
#include <vector>

#include "doc/drawing_lookup.h"
#include "engine/cmd/text/mtext_call.h"
#include "engine/cmd/text/text_test_support.h"
#include "render/text_boxes.h"
#include "ui/textedit/mtext_format.h"
#include "ui/canvas/test_canvas_for_tests.h"

namespace quodra::ui {
namespace {

struct TextCanvas : testing::TestCanvas {
  doc::Handle text;

  TextCanvas() {
    doc::Text t;
    t.height = 2;
    t.value = "NOTE";
    text = add(t);
    frame();
  }
  std::string value() {
    const doc::SharedEntity* e = doc::entity_by_handle(*doc().drawing, text);
    return e ? (*e)->kind.get_if<doc::Text>()->value : "(gone)";
  }
};

constexpr Modifiers kCtrl{.ctrl = true}, kShift{.shift = true};

TEST(SheetTextEditor, DoubleClickEditTypeAndCtrlEnterIsOneUndoStep) {
  TextCanvas c;
  const std::size_t steps = c.doc().undo.steps.size();
  c.double_click(504, 412);
  ASSERT_TRUE(sheet_text_active(*c.app));
  EXPECT_EQ(sheet_text_entity(*c.app), c.text.value);
  EXPECT_EQ(sheet_text_state(*c.app).edit->caret(), 0u) << "the caret where the text was picked: before the N";
  c.key(kKeyEnd);
  c.type("S é");
  // The command line saw none of it.
  EXPECT_TRUE(command_line_state(*c.app).line.empty());
  c.key(kKeyLeft, kShift);
  c.key(kKeyBackspace);
  c.type("e!");
  EXPECT_EQ(c.value(), "NOTE");  // nothing is stored before the edit ends
  c.key(kKeyEnter, kCtrl);
  EXPECT_FALSE(sheet_text_active(*c.app));
  EXPECT_FALSE(c.app->session.running);
  EXPECT_EQ(c.value(), "NOTES e!");
  EXPECT_EQ(c.doc().undo.steps.size(), steps + 1);
  ASSERT_TRUE(engine::submit_typed_line(c.app->session, "u"));
  EXPECT_EQ(c.value(), "NOTE");
}

// The stored text is not drawn under the one being edited: emptied in the editor, a red
// text leaves no red on the canvas until the edit ends.
TEST(SheetTextEditor, TheEditedTextIsDrawnOnlyByTheEditor) {
  testing::TestCanvas c;
  doc::Common red = doc::default_common();
  red.color = doc::Color::index(1);
  doc::Text t;
  t.height = 2;
  t.value = "NOTE";
  ASSERT_TRUE(doc::add_entity(doc::drawing_make_mut(c.doc().drawing), doc::Space::model(), red, t));
  ++c.doc().change_counter;
  const auto red_vertices = [&] {
    c.frame();
    int n = 0;
    const ImDrawData* data = ImGui::GetDrawData();
    for (int i = 0; i < data->CmdListsCount; ++i)
      for (const ImDrawVert& v : data->CmdLists[i]->VtxBuffer) n += (v.col & 0xFFFFFF) == 0x0000FF && (v.col >> 24);
    return n;
  };
  ASSERT_GT(red_vertices(), 0);
  c.double_click(504, 412);
  ASSERT_TRUE(sheet_text_active(*c.app));
  c.key(kKeyEnd);
  for (int i = 0; i < 4; ++i) c.key(kKeyBackspace);
  EXPECT_EQ(red_vertices(), 0);
  c.key(kKeyEscape);
}

TEST(SheetTextEditor, TheOpenEditIsATextFieldToTheControlChannel) {
  TextCanvas c;
  auto fields = [&] {
    return std::ranges::count_if(c.app->control.observed,
                                 [](const ObservedElement& e) { return e.label == "Text" && e.role == "textbox"; });
  };
  c.frame();
  EXPECT_EQ(fields(), 0);
  c.double_click(504, 412);
  c.frame();
  EXPECT_EQ(fields(), 1);
  c.key(kKeyEscape);
  EXPECT_EQ(fields(), 0);
}

TEST(SheetTextEditor, ClicksPlaceTheCaretAndEndTheEdit) {
  TextCanvas c;
  c.double_click(504, 412);
  ASSERT_TRUE(sheet_text_active(*c.app));
  c.key(kKeyEnd);
  ImGui::GetIO().KeyShift = true;  // a Shift+click moves the caret and selects nothing
  c.click(500.5f, 412);            // at the text's left end
  ImGui::GetIO().KeyShift = false;
  c.type(">");
  c.key(kKeyEnd);
  c.type("<");
  const std::vector<doc::Handle> selected = c.doc().selection;
  c.move(900, 700);  // beside the text: the edit ends when the button comes up
  c.button(0, true);
  c.move(910, 700);
  EXPECT_TRUE(sheet_text_active(*c.app));
  c.button(0, false);
  EXPECT_FALSE(sheet_text_active(*c.app));
  EXPECT_EQ(c.value(), ">NOTE<");
  // The click that ended the edit changed no selection and opened no window.
  EXPECT_EQ(c.doc().selection, selected);
  EXPECT_FALSE(c.app->session.window_corner);
}

// A click up to 4 points beside the text, on any side, still places the caret; 5 points
// beside it ends the edit when the button comes up.
TEST(SheetTextEditor, TheFrameMarginIsFourPointsOnEverySide) {
  const struct {
    float dx, dy;  // from the frame's right edge and vertical middle
    bool stays;
  } cases[] = {{4, 0, true}, {5, 0, false}, {0, 0, true}};
  for (const auto& k : cases) {
    TextCanvas c;
    c.double_click(504, 412);
    ASSERT_TRUE(sheet_text_active(*c.app));
    c.frame();
    const auto field = std::ranges::find_if(c.app->control.observed, [](const ObservedElement& e) {
      return e.label == "Text" && e.role == "textbox";
    });
    ASSERT_NE(field, c.app->control.observed.end());
    // The outline stands 12 points right of the text, for the caret after its last character.
    const float right = field->left + field->width - 12, middle = field->top + field->height / 2;
    c.click(right + k.dx, middle + k.dy);
    EXPECT_EQ(sheet_text_active(*c.app), k.stays) << k.dx;
  }
}

// A turned text is hit inside its own four sides: a click in a corner of the upright box
// around it, off the text, ends the edit.
TEST(SheetTextEditor, ATurnedTextIsHitWithinItsSides) {
  TextCanvas c;
  doc::Text t;
  t.height = 2;
  t.value = "WWWWWWWW";
  t.insert = {20, 0, 0};
  t.rotation = std::numbers::pi / 4;
  c.add(t);
  c.frame();
  c.double_click(700, 380);  // along the text, halfway
  ASSERT_TRUE(sheet_text_active(*c.app));
  c.click(702, 378);  // on the text: the caret moves
  EXPECT_TRUE(sheet_text_active(*c.app));
  c.click(745, 412);  // the box's lower right corner, off the text
  EXPECT_FALSE(sheet_text_active(*c.app));
}

TEST(SheetTextEditor, EscapeLeavesAnUnchangedTextAtOnceAndAsksAfterAChange) {
  TextCanvas c;
  auto answer = [&](std::string_view button) {
    c.frame();  // the question is measured in its first frame and shown in the next
    const std::optional<ScreenPoint> at = c.control(button, "button");
    ASSERT_TRUE(at) << button;
    c.click(at->x, at->y);
  };
  c.double_click(504, 412);
  c.key(kKeyEscape);
  EXPECT_FALSE(sheet_text_active(*c.app));
  EXPECT_FALSE(c.app->session.running);

  c.double_click(508, 410);  // clear of the insertion grip, now that the text is selected
  c.key(kKeyEnd);
  c.type("xyz");
  c.key(kKeyEscape);
  ASSERT_TRUE(sheet_text_state(*c.app).question);
  c.type("q");  // typing reaches nothing while the question is asked
  answer("Cancel");
  ASSERT_TRUE(sheet_text_active(*c.app));
  EXPECT_FALSE(sheet_text_state(*c.app).question);
  EXPECT_EQ(sheet_text_state(*c.app).edit->chars(), U"NOTExyz");

  c.key(kKeyEscape);
  answer("Don't Save");
  EXPECT_FALSE(sheet_text_active(*c.app));
  EXPECT_FALSE(c.app->session.running);
  EXPECT_EQ(c.value(), "NOTE");

  c.double_click(508, 410);
  c.key(kKeyEnd);
  c.type("!");
  c.key(kKeyEscape);
  answer("Save");
  EXPECT_FALSE(c.app->session.running);
  EXPECT_EQ(c.value(), "NOTE!");

  c.double_click(508, 410);
  const std::size_t steps = c.doc().undo.steps.size();
  c.key(kKeyEnter);  // a single line: Enter ends the edit
  EXPECT_FALSE(c.app->session.running);
  EXPECT_EQ(c.value(), "NOTE!");
  EXPECT_LE(c.doc().undo.steps.size(), steps + 1);
}

// An Escape from the control channel or a menu reaches the editor as a typed one: an
// unchanged text leaves it to the caller to cancel, a changed one asks.
TEST(SheetTextEditor, EscapeFromOutsideTheKeyboard) {
  TextCanvas c;
  c.double_click(504, 412);
  EXPECT_FALSE(escape_in_ui(*c.app));
  c.type("x");
  EXPECT_TRUE(escape_in_ui(*c.app));
  EXPECT_TRUE(c.app->session.running);
  c.frame();
  EXPECT_TRUE(sheet_text_state(*c.app).question);
}

TEST(SheetTextEditor, TextAndMTextTypeInTheEditor) {
  TextCanvas c;
  engine::Session& s = c.app->session;
  for (const char* line : {"text", "0,10", "2", "0"}) ASSERT_TRUE(engine::submit_typed_line(s, line));
  c.frame();
  ASSERT_TRUE(sheet_text_active(*c.app));
  EXPECT_FALSE(sheet_text_entity(*c.app));
  c.type("one");
  c.key(kKeyEnter);  // the line is placed and the next one is edited
  ASSERT_TRUE(sheet_text_active(*c.app));
  c.type("two");
  c.key(kKeyEnter);
  c.key(kKeyEnter);  // an empty line ends TEXT
  EXPECT_FALSE(s.running);
  for (const char* line : {"text", "0,20", "2", "0"}) ASSERT_TRUE(engine::submit_typed_line(s, line));
  c.frame();
  c.type("three");
  c.key(kKeyEnter, kCtrl);  // the line goes in and TEXT ends
  EXPECT_FALSE(s.running);
  // Save on the Escape question finishes as Ctrl+Enter does.
  for (const char* line : {"text", "0,30", "2", "0"}) ASSERT_TRUE(engine::submit_typed_line(s, line));
  c.frame();
  c.type("four");
  c.key(kKeyEscape);
  c.frame();  // the question is measured in its first frame and shown in the next
  const std::optional<ScreenPoint> save = c.control("Save", "button");
  ASSERT_TRUE(save);
  c.click(save->x, save->y);
  EXPECT_FALSE(s.running);

  for (const char* line : {"mtext", "0,-10", "30,-20"}) ASSERT_TRUE(engine::submit_typed_line(s, line));
  c.frame();
  ASSERT_TRUE(sheet_text_active(*c.app));
  c.type("a{");
  c.key(kKeyEnter);  // a new paragraph
  c.type("b");
  c.key(kKeyEnter, kCtrl);
  EXPECT_FALSE(s.running);

  std::vector<std::string> texts, mtexts;
  c.doc().drawing->model.for_each([&](const doc::Entity& e) {
    if (const doc::Text* t = e.kind.get_if<doc::Text>()) texts.push_back(t->value);
    if (const doc::MText* m = e.kind.get_if<doc::MText>()) mtexts.push_back(m->contents);
  });
  EXPECT_EQ(texts, (std::vector<std::string>{"NOTE", "one", "two", "three", "four"}));
  EXPECT_EQ(mtexts, (std::vector<std::string>{"a\\{\\Pb"}));
}

// A box dragged for MTEXT is the editor's frame, and the text is shown and stored at the
// current text height, whatever the box's height; only a height chosen in the strip
// changes it. An annotative text shows at 50 times its size under 1:50: the frame is
// still the box.
TEST(SheetTextEditor, MTextTakesTheCurrentHeightInTheBoxDraggedForIt) {
  struct Case {
    double textsize;
    bool fit, annotative;
    double chosen;  // 0: no height chosen in the strip
  };
  for (const Case k : {Case{70, true, false, 0}, Case{3.5, true, false, 0}, Case{3.5, false, false, 0},
                       Case{2.5, true, true, 0}, Case{3.5, true, false, 5}}) {
    SCOPED_TRACE(k.textsize);
    TextCanvas c;
    engine::Session& s = c.app->session;
    s.settings.mtextfit = k.fit;
    if (k.annotative) engine::text_test::annotative_notes_at_1_to_50(doc::drawing_make_mut(c.doc().drawing));
    doc::set_header_var(doc::drawing_make_mut(c.doc().drawing).header, "TEXTSIZE", k.textsize);
    for (const char* line : {"mtext", "0,-10", "300,-200"}) ASSERT_TRUE(engine::submit_typed_line(s, line));
    c.frame();
    ASSERT_TRUE(sheet_text_active(*c.app));
    const std::optional<TextQuad> frame = sheet_text_state(*c.app).layout.frame();
    ASSERT_TRUE(frame);
    const TextQuad box{geom::Vec2{0, -10}, {300, -10}, {300, -200}, {0, -200}};
    for (std::size_t i = 0; i < 4; ++i) {
      EXPECT_NEAR((*frame)[i].x, box[i].x, 1e-9) << i;
      EXPECT_NEAR((*frame)[i].y, box[i].y, 1e-9) << i;
    }
    c.type("Cavity wall");
    c.key(kKeyEnter);
    c.type("100 mm brick");
    if (k.chosen) sheet_text_state(*c.app).edit->choose_height(k.chosen);
    c.frame();
    EXPECT_EQ(sheet_text_state(*c.app).edit->height_in_effect(), k.chosen ? k.chosen : k.textsize);
    c.key(kKeyEnter, kCtrl);
    EXPECT_FALSE(s.running);
    std::vector<double> heights;
    c.doc().drawing->model.for_each([&](const doc::Entity& e) {
      if (const doc::MText* m = e.kind.get_if<doc::MText>()) heights.push_back(m->height);
    });
    ASSERT_EQ(heights.size(), 1u);
    EXPECT_EQ(heights[0], k.chosen ? k.chosen : k.textsize);
  }
}

// A box clicked rather than dragged has no width to wrap at: the frame grows with the
// text, which is stored as wide as the editor showed it, on one line.
TEST(SheetTextEditor, AClickedMTextGrowsWithItsText) {
  TextCanvas c;
  engine::Session& s = c.app->session;
  for (const char* line : {"mtext", "0,-10", "0.01,-10.01"}) ASSERT_TRUE(engine::submit_typed_line(s, line));
  c.frame();
  ASSERT_TRUE(sheet_text_active(*c.app));
  c.type("one two three");
  const std::optional<TextQuad> frame = sheet_text_state(*c.app).layout.frame();
  ASSERT_TRUE(frame);
  const double shown = (*frame)[1].x - (*frame)[0].x;
  EXPECT_GT(shown, 3 * engine::current_mtext_settings(s).height);
  c.key(kKeyEnter, kCtrl);
  EXPECT_FALSE(s.running);
  std::vector<doc::MText> made;
  c.doc().drawing->model.for_each([&](const doc::Entity& e) {
    if (const doc::MText* m = e.kind.get_if<doc::MText>()) made.push_back(*m);
  });
  ASSERT_EQ(made.size(), 1u);
  EXPECT_NEAR(made[0].width, shown, 1e-9);
  EXPECT_EQ(render::mtext_max_line_width(*c.doc().drawing, made[0]).first, 1u);
}

// An input method's composition shows at the caret and stays out of the text until it
// is committed, and its keys are its own; the window losing the keyboard drops it.
TEST(SheetTextEditor, ACompositionWaitsForItsCommitAndFocusLossDropsIt) {
  TextCanvas c;
  using Box = std::array<float, 4>;
  std::vector<std::pair<Box, Box>> areas;
  c.app->window.set_text_input_area = [&](Box text, Box caret) { areas.emplace_back(text, caret); };
  bool window_focused = true;
  c.app->window.has_input_focus = [&] { return window_focused; };
  std::vector<RawEvent>& events = command_line_state(*c.app).frame_events;
  auto compose = [&](std::string text, std::size_t cursor) {
    events.push_back(CompositionEvent{std::move(text), cursor});
    c.frame();
  };
  c.double_click(504, 412);
  c.key(kKeyEnd);
  const SheetTextState& st = sheet_text_state(*c.app);
  compose("に", 1);
  compose("にほ", 2);
  EXPECT_EQ(st.preedit, "にほ");
  EXPECT_EQ(st.preedit_cursor, 2u);
  c.key(kKeyBackspace);  // the input method's: the text keeps its E
  EXPECT_EQ(st.edit->chars(), U"NOTE");
  EXPECT_FALSE(c.app->session.pending_edit_text);
  // The input method ends the composition and commits its text.
  events.push_back(CompositionEvent{});
  c.type("日本");
  EXPECT_FALSE(st.preedit);
  EXPECT_EQ(st.edit->chars(), U"NOTE日本");

  // The candidate window goes beside the caret: a box a pixel wider on either side of
  // the upright caret line, within the text's frame.
  ASSERT_FALSE(areas.empty());
  const auto [text, caret] = areas.back();
  EXPECT_NEAR(caret[2] - caret[0], 2, 1e-3);
  EXPECT_GT(caret[3] - caret[1], 10);
  EXPECT_LE(text[0], caret[0]);
  EXPECT_GE(text[2], caret[2]);

  compose("か", 1);
  window_focused = false;
  const std::size_t told = areas.size();
  c.frame();
  EXPECT_FALSE(st.preedit);
  EXPECT_EQ(areas.size(), told) << "nothing to place while another window has the keyboard";
  window_focused = true;
  c.type("!");
  c.key(kKeyEnter, kCtrl);
  EXPECT_EQ(c.value(), "NOTE日本!");
}

TEST(SheetTextEditor, PastedLineBreaksBecomeSpacesInASingleLine) {
  TextCanvas c;
  c.double_click(504, 412);
  c.key(kKeyEnd);
  ImGui::SetClipboardText(" a\r\nb");
  c.key(kKeyV, kCtrl);
  c.key(kKeyEnter);
  EXPECT_EQ(c.value(), "NOTE a  b");
}

// At the end of a long unbroken line the caret stands far to the right of the screen;
// what is typed there goes in all the same.
TEST(SheetTextEditor, TypingAtTheEndOfALongLineFarOffTheScreen) {
  TextCanvas c;
  doc::MText m;
  m.insert = {0, -20, 0};
  m.height = 10;
  m.contents = "BOLD plain" + std::string(8000, 'q');
  const doc::Handle h = c.add(m);
  c.frame();
  c.double_click(502, 620);
  ASSERT_TRUE(sheet_text_active(*c.app));
  c.key(kKeyEnd, kCtrl);
  c.type("XYZ");
  c.key(kKeyEnter, kCtrl);
  ASSERT_FALSE(sheet_text_active(*c.app));
  const doc::SharedEntity* e = doc::entity_by_handle(*c.doc().drawing, h);
  ASSERT_TRUE(e);
  const std::string& stored = (*e)->kind.get_if<doc::MText>()->contents;
  EXPECT_TRUE(stored == m.contents + "XYZ") << "stored ..." << stored.substr(stored.size() - 6);
}

// Tab indents only a multiline text; Shift+Tab takes one tab off the caret's paragraph
// and leaves the other paragraphs and the caret's characters alone.
TEST(SheetTextEditor, TabIndentsOnlyAMultilineTextAndShiftTabTakesItBack) {
  TextCanvas c;
  c.double_click(504, 412);
  c.key(kKeyEnd);
  c.key(kKeyTab);
  c.key(kKeyTab, kShift);
  c.key(kKeyEnter);
  EXPECT_EQ(c.value(), "NOTE") << "a single line takes no tab";

  engine::Session& s = c.app->session;
  for (const char* line : {"mtext", "0,-10", "30,-20"}) ASSERT_TRUE(engine::submit_typed_line(s, line));
  c.frame();
  ASSERT_TRUE(sheet_text_active(*c.app));
  const SheetTextEdit& e = *sheet_text_state(*c.app).edit;
  c.type("a");
  c.key(kKeyEnter);
  c.key(kKeyTab);
  c.key(kKeyTab);
  c.type("bc");
  EXPECT_EQ(e.chars(), U"a\n\t\tbc");
  c.key(kKeyLeft);
  c.key(kKeyTab, kShift);
  EXPECT_EQ(e.chars(), U"a\n\tbc");
  EXPECT_EQ(e.caret(), 4u) << "the caret stays between b and c";
  c.key(kKeyTab, kShift);
  c.key(kKeyTab, kShift);  // no tab left to take
  EXPECT_EQ(e.chars(), U"a\nbc");
  EXPECT_EQ(e.caret(), 3u);
}

// The strip's ruler starts at the text's left edge, where its 0 is, and an indent marker
// at 0 is grabbed there, also on its half beyond the ruler's edge.
TEST(SheetTextEditor, TheRulerStartsAtTheTextAndItsMarkersAtZeroCanBeDragged) {
  TextCanvas c;
  engine::Session& s = c.app->session;
  for (const char* line : {"mtext", "-60,-10", "-30,-20"}) ASSERT_TRUE(engine::submit_typed_line(s, line));
  for (int i = 0; i < 4; ++i) c.frame();  // the strip settled on its measured size
  ASSERT_TRUE(sheet_text_active(*c.app));
  const auto ruler = std::ranges::find_if(c.app->control.observed, [](const ObservedElement& e) {
    return e.label == "Ruler" && e.role == "slider";
  });
  ASSERT_NE(ruler, c.app->control.observed.end());
  const float text_left = 20, top = ruler->top;  // x -60 on the canvas, so the wide strip fits
  EXPECT_FLOAT_EQ(ruler->left, text_left);

  // 2.5 units of text height at 8 points each: 20 points to a ruler unit.
  auto drag = [&](float from_x, float y, float to_x) -> const text::ParagraphFormat* {
    c.move(from_x, y);
    c.button(0, true);
    c.move(to_x, y);
    c.button(0, false);
    c.frame(1.0f);  // past the double-click time
    const std::optional<SheetTextEdit>& edit = sheet_text_state(*c.app).edit;
    return edit ? &edit->document().paragraphs.at(0) : nullptr;
  };
  const text::ParagraphFormat* para = drag(text_left - 4, top + 15, text_left + 40);  // the left-indent marker
  ASSERT_TRUE(para) << "the press ended the edit";
  EXPECT_DOUBLE_EQ(para->left_indent, 5);
  EXPECT_DOUBLE_EQ(para->first_indent, 0);
  para = drag(text_left + 40, top + 5, text_left + 10);  // the first-line marker, left of the new indent
  ASSERT_TRUE(para);
  EXPECT_DOUBLE_EQ(para->left_indent, 5);
  EXPECT_DOUBLE_EQ(para->first_indent, -3.75);
}

// The keyboard's field holds no character beyond U+FFFF: those of the text survive the
// typing around them, and one typed goes in where the caret is.
TEST(SheetTextEditor, CharactersBeyondTheBasicPlaneSurviveTheField) {
  testing::TestCanvas c;
  doc::Text t;
  t.height = 2;
  t.value = "N\U0001F600TE";
  const doc::Handle h = c.add(t);
  c.frame();
  c.double_click(504, 412);
  ASSERT_TRUE(sheet_text_active(*c.app));
  c.key(kKeyEnd);
  c.type("x");
  c.type("y");
  c.type("\U0001F603");
  c.key(kKeyLeft);
  c.type("z");
  c.key(kKeyBackspace);
  c.type("w");
  EXPECT_EQ(sheet_text_state(*c.app).edit->chars(), U"N\U0001F600TExyw\U0001F603");
  c.key(kKeyEnter, kCtrl);
  const doc::SharedEntity* e = doc::entity_by_handle(*c.doc().drawing, h);
  ASSERT_TRUE(e);
  EXPECT_EQ((*e)->kind.get_if<doc::Text>()->value, "N\U0001F600TExyw\U0001F603");
}

TEST(SheetTextEditor, UpAndDownFollowWrappedLines) {
  TextCanvas c;
  engine::Session& s = c.app->session;
  // A frame narrower than any word: each word wraps onto a line of its own.
  for (const char* line : {"mtext", "0,-10", "h", "2", "1.5,-30"}) ASSERT_TRUE(engine::submit_typed_line(s, line));
  c.frame();
  ASSERT_TRUE(sheet_text_active(*c.app));
  c.type("aa bb cc");
  const SheetTextEdit& e = *sheet_text_state(*c.app).edit;
  ASSERT_EQ(e.caret(), 8u);
  c.key(kKeyUp);
  EXPECT_GE(e.caret(), 3u);
  EXPECT_LE(e.caret(), 5u);
  c.key(kKeyUp);
  const std::size_t top = e.caret();
  EXPECT_LE(top, 2u);
  c.key(kKeyUp, kShift);  // no line above: the caret stays
  EXPECT_EQ(e.caret(), top);
  c.key(kKeyDown);
  EXPECT_GE(e.caret(), 3u);
  EXPECT_LE(e.caret(), 5u);
  // Home and End keep to the wrapped line the caret is on, End with Shift selecting it.
  c.key(kKeyHome);
  EXPECT_EQ(e.caret(), 3u);
  c.key(kKeyEnd, kShift);
  EXPECT_EQ(e.selection(), (std::pair<std::size_t, std::size_t>{3, 5}));
  c.key(kKeyDown);
  c.key(kKeyDown);  // no line below: the caret stays
  EXPECT_GE(e.caret(), 6u);
}

// Up and Down keep the column they started from across a shorter line.
TEST(SheetTextEditor, UpAndDownKeepTheirColumn) {
  TextCanvas c;
  engine::Session& s = c.app->session;
  for (const char* line : {"mtext", "0,-10", "h", "2", "60,-30"}) ASSERT_TRUE(engine::submit_typed_line(s, line));
  c.frame();
  ASSERT_TRUE(sheet_text_active(*c.app));
  c.type("abcdefgh");
  c.key(kKeyEnter);
  c.type("ab");
  c.key(kKeyEnter);
  c.type("abcdefgh");
  const SheetTextEdit& e = *sheet_text_state(*c.app).edit;
  c.key(kKeyUp);
  c.key(kKeyUp);
  ASSERT_EQ(e.caret(), 8u);  // the end of the first line
  c.key(kKeyDown);
  EXPECT_EQ(e.caret(), 11u);  // the short line's end
  c.key(kKeyDown);
  EXPECT_EQ(e.caret(), 20u);  // back at the column it started from
  // With Alt or Ctrl held an arrow moves no caret: the key is left to other handlers.
  for (const Modifiers held : {Modifiers{.alt = true}, kCtrl}) {
    c.key(kKeyUp, held);
    EXPECT_EQ(e.caret(), 20u);
  }
}

}  // namespace
}  // namespace quodra::ui
