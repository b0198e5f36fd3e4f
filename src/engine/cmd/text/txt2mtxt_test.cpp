// Text to MText: merging in reading order, one by one, the pieces and the call.
#include <gtest/gtest.h>

#include <fmt/format.h>

#include <cmath>
#include <limits>
#include <nlohmann/json.hpp>

#include "doc/drawing.h"
#include "doc/drawing_lookup.h"
#include "engine/cmd/text/txt2mtxt_call.h"
#include "engine/entities/current_space_edits.h"
#include "engine/session/operations.h"
#include "engine/session/prompt.h"
#include "engine/session/session.h"

namespace quodra::engine {
namespace {

// Only position, value and height are set. Alignment, width factor and oblique angle keep their
// defaults, and the tests change them where needed.
doc::Text text_at(double x, double y, std::string value, double height = 2.5) {
  doc::Text t;
  t.insert = {x, y, 0};
  t.value = std::move(value);
  t.height = height;
  return t;
}

// Each fixture holds its own session with a new drawing, so handles and kept settings do not carry
// over between tests.
struct Txt2mtxtFixture {
  Session s = new_session();
  Txt2mtxtFixture() { new_drawing_document(s, false); }
  doc::Handle add(doc::EntityKind k, std::string layer = "0") {
    doc::Common c;
    c.layer = std::move(layer);
    // value() throws when the entity cannot be added, which stops the test at its setup instead of
    // at a later check.
    return add_entity_to_space(s, doc::Space::model(), c, std::move(k)).value();
  }
  // Returns null once the entity is gone; the tests use that to check that merged texts were
  // removed.
  const doc::Entity* get(doc::Handle h) const {
    const doc::SharedEntity* e = doc::entity_by_handle(*s.current_document()->drawing, h);
    return e ? e->get() : nullptr;
  }
  // Writes the handles as upper-case hex strings, the form in which the calls take and return
  // them.
  Json handles(std::initializer_list<doc::Handle> hs) const {
    Json a = Json::array();
    for (doc::Handle h : hs) a.push_back(fmt::format("{:X}", h.value));
    return a;
  }
};

TEST(Txt2Mtxt, PiecesAndSingleConversion) {
  doc::Text t = text_at(0, 0, "a\\b{c}\nd", 5);
  // The backslash and braces are escaped and the newline becomes \P. Height 5 differs from the
  // base 2.5, so the piece is wrapped in a group with \H5.
  EXPECT_EQ(text_piece_contents(t, 2.5), "{\\H5;a\\\\b\\{c\\}\\Pd}");
  // With the base height equal to the text's own, both the height code and the group around it
  // disappear.
  EXPECT_EQ(text_piece_contents(t, 5), "a\\\\b\\{c\\}\\Pd");
  t.width_factor = 0.8;
  t.oblique = 1.0;
  // The oblique angle is stored in radians and written in degrees: 1.0 becomes 57.29577951308232.
  EXPECT_EQ(text_piece_contents(t, 5), "{\\W0.8;\\Q57.29577951308232;a\\\\b\\{c\\}\\Pd}");

  doc::Text right = text_at(1, 1, "r");
  right.halign = doc::TextHAlign::Right;
  right.align_pt = doc::Vec3{7, 8, 0};
  const doc::MText m = text_to_mtext(right);
  // Attachment 9 is bottom right. A right-aligned Text sits at its alignment point {7, 8}, not at
  // its insert point {1, 1}.
  EXPECT_EQ(m.attach, 9);
  EXPECT_EQ(m.insert, (doc::Vec3{7, 8, 0}));
  right.halign = doc::TextHAlign::Middle;
  right.valign = doc::TextVAlign::Top;
  // Middle overrides the vertical alignment: Top is set as well, yet the result is 5, middle
  // centre.
  EXPECT_EQ(text_to_mtext(right).attach, 5);
  right.halign = doc::TextHAlign::Fit;
  // Fit goes back to the insert point although an alignment point is still set. The vertical
  // alignment is still Top from above, hence attachment 1, top left.
  EXPECT_EQ(text_to_mtext(right).insert, (doc::Vec3{1, 1, 0}));
  EXPECT_EQ(text_to_mtext(right).attach, 1);
}

// An MText keeps its contents, with a height code only where its own height is usable and
// differs from the target; other kinds give nothing.
TEST(Txt2Mtxt, EachEntityGivesItsPiece) {
  const auto mtext = [](double height) {
    doc::MText m;
    m.height = height;
    m.contents = "m\\Lx{y}";
    return doc::Entity{{}, {}, m};
  };
  // Zero, infinite and NaN heights get no code, while a height of 1 against a target of 0 still
  // counts as different and gets one.
  const struct {
    doc::Entity entity;
    double target;
    const char* piece;
  } cases[] = {
      {mtext(2.5), 2.5, "m\\Lx{y}"},
      {mtext(2.5), 5, "{\\H2.5;m\\Lx{y}}"},
      {mtext(0), 5, "m\\Lx{y}"},
      {mtext(std::numeric_limits<double>::infinity()), 5, "m\\Lx{y}"},
      {mtext(std::nan("")), 5, "m\\Lx{y}"},
      {mtext(1), 0, "{\\H1;m\\Lx{y}}"},
      {doc::Entity{{}, {}, text_at(0, 0, "t", 5)}, 2.5, "{\\H5;t}"},
      {doc::Entity{{}, {}, doc::Line{}}, 2.5, ""},
  };
  for (const auto& c : cases) EXPECT_EQ(text_to_mtext_piece(c.entity, c.target), c.piece) << c.piece;
}

TEST(Txt2Mtxt, CombinesInReadingOrder) {
  Txt2mtxtFixture f;
  const doc::Handle low = f.add(text_at(0, 10, "low"));
  const doc::Handle right = f.add(text_at(5, 20, "right"));
  const doc::Handle left = f.add(text_at(0, 20, "left", 5));
  // Lies 0.0000001 below "low" at the same x, and is expected right after it in the merged
  // contents.
  const doc::Handle row = f.add(text_at(0, 9.9999999, "row"));
  // "low" is passed twice but must appear only once in the result.
  HandlerResult r = run_command_handler(f.s, "txt2mtxt", {{"handles", f.handles({low, right, left, row, low})}});
  ASSERT_TRUE(r) << r.error().text();
  // The MText takes over the handle of the first text in reading order, here "left", though it was
  // third in the list.
  EXPECT_EQ(r->at("handles"), f.handles({left}));
  const doc::MText* m = f.get(left)->kind.get_if<doc::MText>();
  ASSERT_TRUE(m);
  // The first text's height, 5, becomes the height of the whole MText, so the three texts of
  // height 2.5 each carry their own code.
  EXPECT_EQ(m->contents, "left\\P{\\H2.5;right}\\P{\\H2.5;low}\\P{\\H2.5;row}");
  EXPECT_EQ(m->height, 5);
  EXPECT_EQ(m->attach, 1);
  EXPECT_EQ(m->width, 0);
  EXPECT_FALSE(f.get(low));
  EXPECT_FALSE(f.get(right));

  Txt2mtxtFixture w;
  const doc::Handle a = w.add(text_at(0, 30, "A")), b = w.add(text_at(0, 20, "BB")), c = w.add(text_at(0, 10, "C"));
  // Handles go in from bottom to top. Sorting by "selection" has to keep that order, so the lowest
  // text comes first and its handle survives.
  r = run_command_handler(w.s, "txt2mtxt", {{"handles", w.handles({c, b, a})}, {"wrap", true}, {"sort", "selection"}});
  ASSERT_TRUE(r) << r.error().text();
  const doc::MText* wrapped = w.get(c)->kind.get_if<doc::MText>();
  ASSERT_TRUE(wrapped);
  EXPECT_EQ(wrapped->contents, "C BB A");
  // Wrapping joins the texts with spaces instead of \P and needs a width to break at; the
  // unwrapped merge above has width 0.
  EXPECT_GT(wrapped->width, 0);
}

TEST(Txt2Mtxt, OneByOneLockedAndMessages) {
  Txt2mtxtFixture f;
  doc::Layer locked;
  locked.name = "Locked";
  locked.locked = true;
  doc::drawing_make_mut(f.s.current_document()->drawing).layers.push_back(locked);
  const doc::Handle t1 = f.add(text_at(0, 0, "one"));
  // The layer is written in lower case on purpose: it has to match "Locked" regardless of case.
  const doc::Handle t2 = f.add(text_at(0, 5, "two"), "locked");
  doc::MText mt;
  mt.contents = "m";
  const doc::Handle m = f.add(mt, "Locked");
  // Read after the setup edits, so the comparison further down covers only the three refused
  // calls.
  const std::uint64_t before = f.s.current_document()->change_counter;

  // When combining, one object on a locked layer fails the whole call. One by one, the same MText
  // is no candidate at all, so the next call answers with the other message.
  HandlerResult r = run_command_handler(f.s, "txt2mtxt", {{"handles", f.handles({m})}});
  ASSERT_FALSE(r);
  EXPECT_EQ(r.error().text(), "1 object(s) on a locked layer.");
  r = run_command_handler(f.s, "txt2mtxt", {{"handles", f.handles({m})}, {"combine", false}});
  EXPECT_EQ(r ? "" : r.error().text(), "No text objects selected.");
  // No handles are passed, yet the error concerns `sort`.
  r = run_command_handler(f.s, "txt2mtxt", {{"sort", "down"}});
  EXPECT_EQ(r ? "" : r.error().text(),
            "invalid parameters for `txt2mtxt`: `sort` must be \"topdown\" or \"selection\", got \"down\"");
  EXPECT_EQ(f.s.current_document()->change_counter, before);

  // The next call names no handles and therefore works on this selection.
  set_selection(f.s, {t1, t2});
  r = run_command_handler(f.s, "txt2mtxt", {{"combine", false}});
  ASSERT_TRUE(r) << r.error().text();
  // One by one, a locked text is skipped and reported in the message while the call still
  // succeeds.
  EXPECT_EQ(r->at("message"), "1 object(s) on a locked layer.");
  EXPECT_TRUE(f.get(t1)->kind.is<doc::MText>());
  EXPECT_TRUE(f.get(t2)->kind.is<doc::Text>());
  EXPECT_TRUE(f.s.current_document()->selection.empty());
  // Exactly one step since the setup: the refused calls added none.
  EXPECT_EQ(f.s.current_document()->change_counter, before + 1);
}

TEST(Txt2Mtxt, TypedSettingsAreKeptForTheNextRun) {
  Txt2mtxtFixture f;
  const doc::Handle a = f.add(text_at(0, 30, "A")), b = f.add(text_at(0, 20, "BB")), c = f.add(text_at(0, 10, "C"));
  auto type = [&](std::string_view line) { (void)submit_typed_line(f.s, line); };
  type("txt2mtxt");
  EXPECT_EQ(f.s.history.back(), "Current settings: Combine= Yes, Sort top-down= Yes, Word-wrap= No");
  // Combining off skips the other two questions; an unknown answer asks again.
  type("se");
  type("maybe");
  EXPECT_EQ(prompt_line_text(*active_prompt(f.s)), "Combine text into a single MTEXT? [Yes/No] <Yes>:");
  type("n");
  // The values stand in the order combine, sort, wrap. Sort stays true because its question was
  // skipped.
  EXPECT_EQ(f.s.txt2mtxt_options, (Txt2MtxtOptions{false, true, false}));
  EXPECT_EQ(prompt_line_text(*active_prompt(f.s)), "Select objects or [SEttings]:");
  type("se");
  type("y");
  type("n");
  // Checked while the word-wrap question is still open, which shows that each answer is stored as
  // soon as it is given.
  EXPECT_EQ(f.s.txt2mtxt_options, (Txt2MtxtOptions{true, false, false}));
  type("y");
  EXPECT_EQ(f.s.txt2mtxt_options, (Txt2MtxtOptions{true, false, true}));
  (void)submit_input(f.s, CommandInput::handles({c, b, a}));
  type("");
  EXPECT_FALSE(f.s.running);
  const doc::MText* m = f.get(c)->kind.get_if<doc::MText>();
  ASSERT_TRUE(m);
  EXPECT_EQ(m->contents, "C BB A");
  EXPECT_FALSE(f.get(a));

  // The next run starts from the kept answers; the pick-first selection runs at once.
  const doc::Handle d = f.add(text_at(0, 0, "D"));
  // Set before the command starts, so it finds a complete selection and never prompts.
  set_selection(f.s, {d});
  type("txt2mtxt");
  EXPECT_EQ(f.s.history.back(), "Current settings: Combine= Yes, Sort top-down= No, Word-wrap= Yes");
  EXPECT_FALSE(f.s.running);
  EXPECT_TRUE(f.get(d)->kind.is<doc::MText>());
  EXPECT_TRUE(f.s.current_document()->selection.empty());

  // No text among the picks says so; Enter with nothing picked ends quietly.
  set_selection(f.s, {c});
  type("txt2mtxt");
  // The entity is already an MText from the first merge, so no Text is left to convert.
  EXPECT_EQ(f.s.history.back(), "No text objects selected.");
  type("txt2mtxt");
  // Counted after the command has echoed its settings line, so only output caused by the Enter
  // below could change it.
  const std::size_t lines = f.s.history.size();
  type("");
  EXPECT_FALSE(f.s.running);
  EXPECT_EQ(f.s.history.size(), lines);
}

}  // namespace
}  // namespace quodra::engine
