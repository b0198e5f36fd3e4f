// Draw order by call and typed, annotations to the front and hatches to the back.
#include <algorithm>
#include <set>

#include <nlohmann/json.hpp>

#include "engine/cmd/testing/session_fixture.h"
#include "engine/session/operations.h"

namespace quodra::engine {
namespace {

// Runs the draw order commands on ten lines and compares the order in which the model space holds
// them. Tests act through call with JSON arguments or through type, input and enter, then read the
// result with order. The vector ten keeps the creation order, so a position in it names a line for
// the whole test, however often the lines have moved since; hexes and at translate such positions
// into arguments and expected results.
struct DrawOrderTest : testing::SessionFixture {
  std::vector<doc::Handle> ten;
  void SetUp() override {
    SessionFixture::SetUp();
    // Line i stands at x = i and is added i-th, so position and handle agree at the start.
    for (int i = 0; i < 10; ++i) ten.push_back(line(i, 0, i, 1));
  }
  // Walks model space only; entities of a paper layout do not show up here.
  std::vector<doc::Handle> order() {
    std::vector<doc::Handle> out;
    drawing().model.for_each([&](const doc::Entity& e) { out.push_back(e.handle); });
    return out;
  }
  Json hexes(std::initializer_list<int> positions) {
    Json out = Json::array();
    for (int p : positions) out.push_back(hex(ten[p]));
    return out;
  }
  // The expected order as the original positions.
  std::vector<doc::Handle> at(std::initializer_list<int> positions) {
    std::vector<doc::Handle> out;
    for (int p : positions) out.push_back(ten[p]);
    return out;
  }
  // Gives an empty string when no command is asking, so a comparison fails instead of reading an
  // empty optional.
  std::string prompt_line() {
    std::optional<Prompt> p = active_prompt(s);
    return p ? prompt_line_text(*p) : std::string();
  }
};

// The same ten lines serve all the cases, so each case has to leave them in their first order.
// Raising them one at a time from ten[0] to ten[9] does that, whatever order the case left.
TEST_F(DrawOrderTest, EachOrder) {
  struct Case {
    const char* order;
    std::initializer_list<int> moved;
    std::initializer_list<int> reference;
    std::initializer_list<int> expected;
  };
  // The moved lines keep their own relative order, not that of the argument: {8, 3} to the back
  // gives 3, 8. With several references, above uses the topmost, so 0 and 9 land after 7, and
  // under uses the lowest, so 4 and 9 land between 0 and 1. The order of the references makes no
  // difference.
  const Case cases[] = {
      {"back", {8, 3}, {}, {3, 8, 0, 1, 2, 4, 5, 6, 7, 9}},
      {"FRONT", {5, 2, 5}, {}, {0, 1, 3, 4, 6, 7, 8, 9, 2, 5}},
      {"above", {0, 9}, {1, 7}, {1, 2, 3, 4, 5, 6, 7, 0, 9, 8}},
      {"under", {0, 9}, {7, 1}, {0, 9, 1, 2, 3, 4, 5, 6, 7, 8}},
      {"under", {4, 9}, {7, 1}, {0, 4, 9, 1, 2, 3, 5, 6, 7, 8}},
  };
  for (const Case& c : cases) {
    Json args{{"order", c.order}, {"handles", hexes(c.moved)}};
    if (c.reference.size()) args["reference"] = hexes(c.reference);
    HandlerResult r = call("draworder", args);
    ASSERT_TRUE(r) << r.error().text();
    // The set drops repeats: {5, 2, 5} must be answered with 2.
    EXPECT_EQ((*r)["moved"], std::set<int>(c.moved).size()) << c.order;
    EXPECT_EQ(order(), at(c.expected)) << c.order;
    // Back to the first order for the next case.
    for (doc::Handle h : ten) ASSERT_TRUE(call("draworder.front", {{"handles", {hex(h)}}}));
  }
}

// Checks the refusals first and then the calls that succeed without moving anything, so order can
// still be compared with the order at the start.
TEST_F(DrawOrderTest, RefusalsAndSkippedHandles) {
  const std::vector<doc::Handle> before = order();
  struct Case {
    Json args;
    std::string message;
  };
  const std::string p = "invalid parameters for `draworder`: ";
  // A missing `reference` is a parameter error, while one that names just the moved line or an
  // unknown handle gives "no reference objects". The word is matched without regard to case but
  // not trimmed, so " back " is refused.
  const Case cases[] = {
      {{{"order", "ABOVE"}, {"handles", hexes({1})}}, p + "`reference` (object handles) is required"},
      {{{"order", "sideways"}}, p + "`order` must be \"front\", \"back\", \"above\" or \"under\", got \"sideways\""},
      {{{"order", 3}}, p + "`order` must be \"front\", \"back\", \"above\" or \"under\", got 3"},
      {{{"order", " back "}}, p + "`order` must be \"front\", \"back\", \"above\" or \"under\", got \" back \""},
      {{{"order", "above"}, {"handles", hexes({1})}, {"reference", hexes({1})}}, "no reference objects"},
      {{{"order", "under"}, {"handles", hexes({1})}, {"reference", {"FFFFF"}}}, "no reference objects"},
  };
  for (const Case& c : cases) {
    HandlerResult r = call("draworder", c.args);
    ASSERT_FALSE(r) << c.args.dump();
    EXPECT_EQ(r.error().text(), c.message);
  }
  // The error carries the name of the form called, here with its dotted ending.
  HandlerResult under = call("draworder.under", {{"handles", hexes({1})}});
  ASSERT_FALSE(under);
  EXPECT_EQ(under.error().text(), "invalid parameters for `draworder.under`: `reference` (object handles) is required");
  // Unknown handles and those of another space are not counted, and move nothing.
  const doc::Handle paper =
      *doc::add_entity(edit(), doc::Space::paper("Layout1"), doc::default_common(), doc::Line{{0, 0, 0}, {1, 0, 0}});
  // Held for comparison: a call that moves nothing must leave the document's drawing equal to this
  // one.
  const doc::SharedDrawing drawing_before = doc().drawing;
  EXPECT_EQ(*call("draworder", {{"handles", {"FFFFF", hex(paper)}}}), (Json{{"moved", 0}}));
  EXPECT_EQ(*call("draworder", Json::object()), (Json{{"moved", 0}}));
  EXPECT_EQ(doc().drawing, drawing_before);
  EXPECT_EQ(order(), before);
  // With the layout current the paper line is the one found and ten[0] is skipped, so the count is
  // 1.
  doc().current_layout = "Layout1";
  EXPECT_EQ(*call("draworder", {{"handles", {hex(paper), hex(ten[0])}}}), (Json{{"moved", 1}}));
  // Model space has to be current again, or the next call would not find ten[9].
  doc().current_layout.reset();
  // The dotted form answers null on success, where `draworder` answers a count.
  EXPECT_TRUE(call("draworder.back", {{"handles", hexes({9})}})->is_null());
  EXPECT_EQ(order().front(), ten[9]);
}

// Without handles the session's selection is moved, and without an order it goes to the back. A
// locked layer does not prevent it, and two moved lines make a single undo step.
TEST_F(DrawOrderTest, SelectionLockedLayersAndUndo) {
  lock_layer("0");
  set_selection(s, {ten[9], ten[4]});
  const std::size_t steps = undo_steps();
  EXPECT_EQ(*call("draworder", Json::object()), (Json{{"moved", 2}}));
  EXPECT_EQ(order(), at({4, 9, 0, 1, 2, 3, 5, 6, 7, 8}));
  EXPECT_EQ(undo_steps(), steps + 1);
}

TEST_F(DrawOrderTest, AnnotationsFrontHatchesBack) {
  const doc::Handle text = add(doc::Text{});
  const doc::Handle dim = add(doc::Dimension{});
  const doc::Handle hatch = add(doc::Hatch{});
  const doc::Handle mtext = add(doc::MText{});
  // Sends the annotations to the bottom first, so that raising them later shows in the order.
  ASSERT_TRUE(call("draworder.back", {{"handles", {hex(text), hex(dim), hex(mtext)}}}));
  HandlerResult r = call("texttofront", {{"objects", "Text"}});
  ASSERT_TRUE(r);
  // Text covers both the single-line and the multiline text, hence 2, and the dimension stays
  // where it is.
  EXPECT_EQ(*r, (Json{{"moved", 2}, {"message", "2 object(s) brought to front."}}));
  EXPECT_EQ(order().back(), mtext);
  EXPECT_EQ(order()[order().size() - 2], text);
  // The word is taken as it stands, its case aside: blanks around it make it another word.
  for (const auto& [given, shown] : {std::pair{Json(1), "1"}, std::pair{Json(" Text "), "\" Text \""}}) {
    HandlerResult bad = call("texttofront", {{"objects", given}});
    ASSERT_FALSE(bad);
    EXPECT_EQ(bad.error().text(), std::string("invalid parameters for `texttofront`: `objects` must be \"text\", "
                                              "\"dimensions\", \"leaders\" or \"all\", got ") + shown);
  }
  EXPECT_EQ((*call("texttofront.dimensions", Json::object()))["moved"], 1);
  EXPECT_EQ(order().back(), dim);
  EXPECT_EQ(*call("hatchtoback", Json::object()), (Json{{"moved", 1}, {"message", "1 hatch object(s) sent to back."}}));
  EXPECT_EQ(order().front(), hatch);

  type("TEXTTOFRONT");
  EXPECT_EQ(prompt_line(), "Bring to front or [Text/Dimensions/Leaders/All] <All>:");
  enter();
  // The three are the text, the multiline text and the dimension. They were already in that order,
  // so the text ends up third from the top and the dimension last.
  EXPECT_EQ(last_echo(), "3 object(s) brought to front.");
  EXPECT_EQ(order()[order().size() - 3], text);
  EXPECT_EQ(order().back(), dim);
  // Typed answers: a word that names no kind is refused and asked again; blanks around
  // a kind and its first letter are fine.
  for (const char* answer : {" Leaders ", "d"}) {
    // The drawing holds no leaders, so the first round raises nothing and still ends the command;
    // the second raises the dimension.
    type("TEXTTOFRONT");
    type("x");
    EXPECT_EQ(last_echo(), "Invalid option keyword.") << answer;
    ASSERT_TRUE(s.running.has_value()) << answer;
    input(CommandInput::text(answer));
    EXPECT_FALSE(s.running.has_value()) << answer;
  }
  EXPECT_EQ(order().back(), dim);
}

TEST_F(DrawOrderTest, Typed) {
  type("DRAWORDER");
  // The pick adds the two lines, and the Enter after it closes the selection and brings up the
  // order question.
  input(CommandInput::handles({ten[2], ten[5]}));
  enter();
  EXPECT_EQ(prompt_line(), "Enter object ordering option or [Above objects/Under objects/Front/Back] <Back>:");
  type("nowhere");
  EXPECT_EQ(last_echo(), "Invalid option keyword.");
  type("above objects");
  EXPECT_EQ(prompt_line().rfind("Select reference objects", 0), 0u);
  input(CommandInput::handles({ten[0]}));
  enter();
  EXPECT_FALSE(s.running);
  EXPECT_EQ(order(), at({0, 2, 5, 1, 3, 4, 6, 7, 8, 9}));

  // Pick-first: the preset form goes straight to the references; Enter there ends the
  // command, moves nothing and writes nothing.
  set_selection(s, {ten[9]});
  type("draworder.under");
  EXPECT_EQ(prompt_line().rfind("Select reference objects", 0), 0u);
  // Remembers the history length, so that just the lines written after this point are searched.
  const std::size_t lines = s.history.size();
  enter();
  EXPECT_FALSE(s.running);
  EXPECT_EQ(std::count(s.history.begin() + lines, s.history.end(), "no reference objects"), 0);
  EXPECT_TRUE(doc().selection.empty());
  EXPECT_EQ(order().back(), ten[9]);

  set_selection(s, {ten[9]});
  type("DRAWORDER");
  // The pick-first selection has answered the object question, so this Enter takes the default of
  // the order question.
  enter();  // Back
  EXPECT_FALSE(s.running);
  EXPECT_EQ(order().front(), ten[9]);
  EXPECT_TRUE(doc().selection.empty());

  // A reference set of only the moved objects is reported and changes nothing.
  const std::vector<doc::Handle> before = order();
  // The selection is empty by now, so even the preset form asks for objects first: the first pick
  // is the object and the second the reference.
  type("draworder.above");
  input(CommandInput::handles({ten[3]}));
  enter();
  input(CommandInput::handles({ten[3]}));
  enter();
  EXPECT_EQ(last_echo(), "no reference objects");
  EXPECT_EQ(order(), before);
}

}  // namespace
}  // namespace quodra::engine
