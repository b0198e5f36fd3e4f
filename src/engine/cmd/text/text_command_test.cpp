// TEXT typed at the command line and committed from the in-place editor.
#include <gtest/gtest.h>

#include <cmath>

#include "doc/drawing.h"
#include "doc/header_vars.h"
#include "engine/cmd/text/text_test_support.h"
#include "engine/session/operations.h"
#include "engine/session/session.h"

namespace quodra::engine {
namespace {

// Returns copies, so the result may outlive the session it was read from. The tests index into it
// and so rely on for_each visiting texts in the order they were added.
std::vector<doc::Text> texts(const Session& s) {
  std::vector<doc::Text> out;
  s.current_document()->drawing->model.for_each([&](const doc::Entity& e) {
    if (const auto* t = e.kind.get_if<doc::Text>()) out.push_back(*t);
  });
  return out;
}

using text_test::typed;

TEST(TextCommand, LinesBelowOneAnotherAsOneStep) {
  Session s = new_session();
  new_drawing_document(s, false);
  const std::size_t steps = s.current_document()->undo.steps.size();
  // The closing empty line is the Enter that ends the command. The third line then lies 2 * 5/3 *
  // 3 = 10 below the first, and all three lines together count as one undo step.
  for (std::string line : {"text", "0,0", "3", "0", "one", "two", "three", ""}) (void)submit_typed_line(s, line);
  const std::vector<doc::Text> t = texts(s);
  ASSERT_EQ(t.size(), 3u);
  EXPECT_NEAR(t[2].insert.y, -10, 1e-9);
  EXPECT_EQ(t[1].value, "two");
  EXPECT_EQ(s.current_document()->undo.steps.size(), steps + 1);
  const doc::HeaderValue* size = doc::header_var(s.current_document()->drawing->header, "TEXTSIZE");
  ASSERT_TRUE(size);
  EXPECT_EQ(std::get<double>(*size), 3);

  // Turned by 90 degrees, "below" points along +x, so the second line moves by 1.5 * 5/3 = 2.5 in
  // x.
  const Session turned = typed({"text", "0,0", "1.5", "90", "a", "b", ""});
  ASSERT_EQ(texts(turned).size(), 2u);
  EXPECT_NEAR(texts(turned)[1].insert.x, 2.5, 1e-9);
  EXPECT_NEAR(texts(turned)[1].rotation, std::numbers::pi / 2, 1e-12);

  // Justification is answered before the start point, and the two empty lines accept the default
  // height and rotation.
  const Session justified = typed({"text", "j", "mc", "1,1", "", "", "x", ""});
  ASSERT_EQ(texts(justified).size(), 1u);
  EXPECT_EQ(texts(justified)[0].valign, doc::TextVAlign::Middle);
  ASSERT_TRUE(texts(justified)[0].align_pt);

  const Session refused = typed({"text", "0,0", "-1"});
  EXPECT_TRUE(texts(refused).empty());
}

// Esc before a line is placed: no undo step, unless the run changed the text height.
TEST(TextCommand, CancelledBeforeALineLeavesNoStepOfItsOwn) {
  // Each run stops at a different point before any text is placed. The last one types 0.2, the
  // height the drawing already has, so TEXTSIZE keeps its value and no step is expected.
  const std::vector<std::vector<std::string>> runs = {
      {"text"}, {"text", "0,0"}, {"text", "0,0", ""}, {"text", "0,0", "", ""}, {"text", "0,0", "0.2", "0"}};
  for (const std::vector<std::string>& run : runs) {
    Session s = typed({});
    const doc::SharedDrawing before = s.current_document()->drawing;
    ASSERT_EQ(doc::header_real_or(before->header, "TEXTSIZE", 0), 0.2);
    for (const std::string& line : run) (void)submit_typed_line(s, line);
    ASSERT_TRUE(s.running);
    handle_escape(s);
    EXPECT_TRUE(s.current_document()->undo.steps.empty()) << run.size();
    EXPECT_EQ(s.current_document()->drawing, before) << run.size();
  }

  // A new height typed stays the drawing's, and that is a step of its own.
  Session s = typed({"text", "0,0", "6"});
  handle_escape(s);
  EXPECT_EQ(doc::header_real_or(s.current_document()->drawing->header, "TEXTSIZE", 0), 6);
  ASSERT_EQ(s.current_document()->undo.steps.size(), 1u);
  // An undo step holds the drawing as it was before the change, hence the old 0.2 here beside the
  // 6 in the current drawing.
  EXPECT_EQ(doc::header_real_or(s.current_document()->undo.steps[0].drawing->header, "TEXTSIZE", 0), 0.2);
}

TEST(TextCommand, InPlaceLines) {
  Session s = typed({"text", "0,0", "3", "0"});
  // One commit makes one line: the CR LF pair and the lone LF each turn into a single space. The
  // empty commit after it ends the command.
  set_pending_edited_text(s, "a\r\nb\nc");
  ASSERT_TRUE(commit_edited_text(s).value_or(false));
  set_pending_edited_text(s, "");
  (void)commit_edited_text(s);
  const std::vector<doc::Text> t = texts(s);
  ASSERT_EQ(t.size(), 1u);
  EXPECT_EQ(t[0].value, "a b c");
  EXPECT_FALSE(s.running);
}

}  // namespace
}  // namespace quodra::engine
