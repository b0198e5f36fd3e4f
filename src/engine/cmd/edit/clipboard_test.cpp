// Cut, copy, paste, clear and the selection commands, driven through a session.
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "doc/drawing.h"
#include "doc/drawing_lookup.h"
#include "engine/cmd/edit/clipboard.h"
#include "engine/session/operations.h"

namespace quodra::engine {
namespace {

using doc::Handle;

// Drives the edit commands on a real session, both as direct calls with JSON arguments and as
// typed commands fed one input at a time. Objects and layers are set up by changing the current
// drawing directly, and the tests then compare replies, clipboard, selection, prompts and drawing.
// Each test starts with a new document and an empty clipboard, since the clipboard is not part of
// the session and would carry over. Commands that act on the selection depend on what the previous
// step left selected, so the order of calls inside a test matters.
struct EditFixture : ::testing::Test {
  Session s = new_session();
  void SetUp() override {
    clear_clipboard();
    new_drawing_document(s, false);
  }
  void TearDown() override { clear_clipboard(); }
  DocumentSlot& doc() { return *s.current_document(); }
  // Adds a line to model space without running a command and returns its handle. The layer name is
  // stored as given and no layer is created here, so a test that needs a locked or switched-off
  // layer sets it up separately.
  Handle line(double ax, double ay, double bx, double by, std::string layer = "0") {
    doc::Drawing& d = doc::drawing_make_mut(doc().drawing);
    doc::Common c = doc::default_common();
    c.layer = std::move(layer);
    return *doc::add_entity(d, doc::Space::model(), c, doc::Line{{ax, ay, 0}, {bx, by, 0}});
  }
  void lock_layer(const std::string& name) {
    doc::Drawing& d = doc::drawing_make_mut(doc().drawing);
    // The layer has to exist before the loop, which only changes records it finds and would
    // otherwise lock nothing.
    doc::ensure_layer(d, name);
    for (doc::Layer& l : d.layers)
      if (l.name == name) l.locked = true;
  }
  // Expects the handle of an existing line: a malformed handle, a missing object or another kind
  // of entity is not checked for.
  doc::Line line_of(const std::string& hex) {
    return *(*doc::entity_by_handle(*doc().drawing, *doc::parse_hex_handle(hex)))->kind.get_if<doc::Line>();
  }
  HandlerResult call(std::string_view id, const Json& args) { return run_command_handler(s, id, args); }
  std::string hex(Handle h) { return doc::handle_hex(h); }
};

TEST_F(EditFixture, CopyWithBasePointThenPaste) {
  Handle l = line(10, 10, 12, 10);
  // The same handle is given twice and must be copied once.
  auto c = call("copybase", {{"base", {10, 10}}, {"handles", {hex(l), hex(l)}}});
  EXPECT_EQ((*c)["copied"], 1);
  // The base point (10,10) lands on (15,10), a shift of (5,0), so the line's start moves from
  // (10,10) to (15,10).
  auto p = call("pasteclip", {{"at", {15, 10}}});
  ASSERT_TRUE(p) << p.error().text();
  EXPECT_EQ(line_of((*p)["handles"][0]).a, (geom::Vec3{15, 10, 0}));
  EXPECT_EQ(doc().selection.size(), 1u);
  auto q = call("pasteclip", Json::object());  // the clipboard stays: on the original
  EXPECT_EQ(line_of((*q)["handles"][0]).a, (geom::Vec3{10, 10, 0}));
  EXPECT_EQ(doc().undo.steps.back().label, "Paste");

  // pasteorig is for another drawing only.
  EXPECT_NE(call("pasteorig", Json::object()).error().text().find("pastes into another drawing"), std::string::npos);
  // The clipboard stays as it was. Only the current document changes, and that is enough to make
  // the command available.
  new_drawing_document(s, false);
  auto o = call("pasteorig", Json::object());
  ASSERT_TRUE(o) << o.error().text();
  EXPECT_EQ(line_of((*o)["handles"][0]).a, (geom::Vec3{10, 10, 0}));

  // Without a target point the block is inserted at the base point, so its content appears at the
  // original coordinates.
  auto b = call("pasteblock", Json::object());
  ASSERT_TRUE(b) << b.error().text();
  EXPECT_EQ((*b)["block"].get<std::string>().rfind("A$C", 0), 0u);
  const auto* ins = (*doc::entity_by_handle(*doc().drawing, *doc::parse_hex_handle((*b)["handle"].get<std::string>())))
                        ->kind.get_if<doc::Insert>();
  ASSERT_TRUE(ins);
  EXPECT_EQ(ins->insert, (geom::Vec3{10, 10, 0}));
}

TEST_F(EditFixture, InteractiveCopyWithBasePointAndPaste) {
  Handle l = line(10, 10, 12, 10);
  ASSERT_TRUE(submit_typed_line(s, "copybase"));
  EXPECT_NE(prompt_line(s).find("Specify base point"), std::string::npos) << prompt_line(s);
  ASSERT_TRUE(submit_input(s, CommandInput::enter()));  // Enter does not end the command
  EXPECT_NE(prompt_line(s).find("Specify base point"), std::string::npos) << prompt_line(s);
  // The base point is asked for before the objects, so the point must be submitted first.
  ASSERT_TRUE(submit_input(s, CommandInput::point(10, 10)));
  EXPECT_NE(prompt_line(s).find("Select objects"), std::string::npos) << prompt_line(s);
  ASSERT_TRUE(submit_input(s, CommandInput::handles({l})));
  ASSERT_TRUE(submit_input(s, CommandInput::enter()));
  EXPECT_FALSE(s.running);
  EXPECT_EQ(session_clipboard().base_point, (geom::Vec2{10, 10}));
  // Objects picked at the prompt do not stay selected after the copy, unlike a selection made
  // before the command.
  EXPECT_TRUE(doc().selection.empty());
  ASSERT_TRUE(submit_typed_line(s, "pasteclip"));
  // From base point (10,10) to (20,0) the shift is (10,-10), which takes the line's end from
  // (12,10) to (22,0).
  ASSERT_TRUE(submit_input(s, CommandInput::point(20, 0)));
  EXPECT_FALSE(s.running);
  ASSERT_EQ(doc().selection.size(), 1u);
  EXPECT_EQ(line_of(hex(doc().selection[0])).b, (geom::Vec3{22, 0, 0}));

  // Enter at the objects prompt with nothing selected ends the command quietly.
  clear_clipboard();
  // The paste left its result selected. Without this the command would copy that selection at once
  // and never reach the objects prompt.
  doc().selection.clear();
  ASSERT_TRUE(submit_typed_line(s, "copybase"));
  ASSERT_TRUE(submit_input(s, CommandInput::point(0, 0)));
  // An unchanged history length after Enter shows that the command ended without echoing a
  // message.
  const std::size_t echoed = s.history.size();
  ASSERT_TRUE(submit_input(s, CommandInput::enter()));
  EXPECT_FALSE(s.running);
  EXPECT_TRUE(session_clipboard().objects.empty());
  EXPECT_EQ(s.history.size(), echoed) << s.history.back();
}

TEST_F(EditFixture, BasePointCommandsTakeThePreselectionAtTheBasePoint) {
  // A pre-selection is copied as soon as the base point is given; a copy leaves it
  // selected, a cut empties it.
  Handle a = line(0, 0, 1, 0), b = line(0, 1, 1, 1);
  doc().selection = {a, b};
  ASSERT_TRUE(submit_typed_line(s, "copybase"));
  ASSERT_TRUE(s.running);
  EXPECT_NE(prompt_line(s).find("Specify base point"), std::string::npos) << prompt_line(s);
  ASSERT_TRUE(submit_input(s, CommandInput::point(5, 5)));
  EXPECT_FALSE(s.running);
  EXPECT_EQ(session_clipboard().objects.size(), 2u);
  EXPECT_EQ(session_clipboard().base_point, (geom::Vec2{5, 5}));
  EXPECT_EQ(doc().selection, (std::vector<Handle>{a, b}));

  // The copy left both lines selected, so this cut takes them as soon as it has its base point.
  ASSERT_TRUE(submit_typed_line(s, "cutbase"));
  ASSERT_TRUE(submit_input(s, CommandInput::point(1, 1)));
  EXPECT_FALSE(s.running);
  EXPECT_EQ(doc().drawing->model.count(), 0u);
  EXPECT_TRUE(doc().selection.empty());

  // Everything on a locked layer: the cut's message is echoed and the command ends.
  lock_layer("L");
  Handle c = line(0, 2, 1, 2, "L");
  // The cut emptied the selection, so this time the command goes on to ask for objects after the
  // base point.
  ASSERT_TRUE(submit_typed_line(s, "cutbase"));
  ASSERT_TRUE(submit_input(s, CommandInput::point(0, 0)));
  ASSERT_TRUE(submit_input(s, CommandInput::handles({c})));
  ASSERT_TRUE(submit_input(s, CommandInput::enter()));
  EXPECT_FALSE(s.running);
  EXPECT_EQ(s.history.back(), "1 object was on a locked layer. Nothing was cut.");
  EXPECT_EQ(doc().drawing->model.count(), 1u);
}

TEST_F(EditFixture, CopyingNothingEmptiesTheClipboard) {
  line(0, 0, 1, 1);
  // Copying with nothing selected is a success with a count of 0, not an error, although the
  // drawing has a line. The refusal only comes with the paste that follows.
  EXPECT_EQ((*call("copyclip", Json::object()))["copied"], 0);
  EXPECT_EQ(call("pasteclip", Json::object()).error().text(),
            "command `pasteclip` is not available right now: the clipboard is empty");
}

// Paste as block, like paste, is not available with an empty clipboard, and touches nothing.
TEST_F(EditFixture, PasteAsBlockWithAnEmptyClipboardChangesNothing) {
  line(0, 0, 1, 1);
  ASSERT_TRUE(call("copyclip", Json::object()));  // nothing selected: the clipboard empties
  // The address of the drawing is compared as well as its content: the command must stop before it
  // even asks for a drawing it may change.
  const auto* before = doc().drawing.get();
  // The handle counter is checked too, since a block name or a merge started too early would use
  // up handles without leaving an object.
  const std::uint64_t seed = doc().drawing->handle_seed;
  const std::size_t steps = doc().undo.steps.size();
  auto r = call("pasteblock", Json{{"at", {5, 5}}});
  ASSERT_FALSE(r);
  EXPECT_EQ(r.error().text(), "command `pasteblock` is not available right now: the clipboard is empty");
  EXPECT_EQ(doc().drawing.get(), before);
  EXPECT_EQ(doc().drawing->handle_seed, seed);
  EXPECT_EQ(doc().undo.steps.size(), steps);
  EXPECT_EQ(doc().drawing->blocks.size(), before->blocks.size());

  // Typed, it does not start either.
  auto typed = submit_typed_line(s, "pasteblock");
  ASSERT_FALSE(typed);
  EXPECT_EQ(typed.error().text(), "command `pasteblock` is not available right now: the clipboard is empty");
  EXPECT_FALSE(s.running);
  EXPECT_EQ(doc().drawing.get(), before);
}

TEST_F(EditFixture, CutLeavesLockedObjects) {
  lock_layer("L");
  Handle a = line(0, 0, 1, 0), b = line(0, 1, 1, 1), c = line(0, 2, 1, 2, "L");
  doc().selection = {a, b, c};
  auto r = call("cutclip", Json::object());
  // The count covers only the objects that were removed, and the message gives the one left behind
  // in the singular.
  EXPECT_EQ(*r, (Json{{"cut", 2}, {"message", "1 object was on a locked layer."}}));
  EXPECT_EQ(doc().drawing->model.count(), 1u);
  // The selection is emptied completely, including the locked line that is still in the drawing.
  EXPECT_TRUE(doc().selection.empty());

  Handle d = line(0, 3, 1, 3, "L");
  // Handles passed in the arguments are used here, as the selection is empty. When all of them are
  // locked, the cut must leave the clipboard alone, or the objects of the earlier cut would be
  // lost.
  auto none = call("cutclip", {{"handles", {hex(c), hex(d)}}});
  EXPECT_EQ(*none, (Json{{"cut", 0}, {"message", "2 objects were on a locked layer. Nothing was cut."}}));
  EXPECT_EQ(session_clipboard().objects.size(), 2u);  // from the first cut
}

TEST_F(EditFixture, EraseSelectionSkipsLocked) {
  lock_layer("L");
  Handle a = line(0, 0, 1, 0), b = line(0, 1, 1, 1), c = line(0, 2, 1, 2), d = line(0, 3, 1, 3, "L");
  // With an empty selection the command is refused as unavailable and gives no count of zero.
  EXPECT_EQ(call("erase.selection", Json::object()).error().text(),
            "command `erase.selection` is not available right now: nothing selected");
  doc().selection = {a, b, c, d};
  EXPECT_EQ((*call("erase.selection", Json::object()))["erased"], 3);
  EXPECT_TRUE(doc().selection.empty());
}

// Erasing most of a space builds it afresh from what it keeps, erasing a few takes them
// out one by one: either way the rest keep their draw order and records, and undo
// brings everything back.
TEST_F(EditFixture, EraseSelectionKeepsTheRestInDrawOrder) {
  for (const bool most : {true, false}) {
    // Layers belong to a drawing, so the locked layer has to be made again for each new document.
    new_drawing_document(s, false);
    lock_layer("L");
    std::vector<Handle> all;
    for (int i = 0; i < 3000; ++i) all.push_back(line(i, 0, i, 1, i == 7 ? "L" : "0"));
    std::vector<Handle> chosen, expected;
    for (int i = 0; i < 3000; ++i) {
      // With most set, everything is picked but the numbers ending in 3, which is 2700 lines
      // including the locked number 7. Otherwise the 300 ending in 3 are picked, plus number 7.
      const bool pick = ((i % 10 == 3) != most) || i == 7;
      if (pick) chosen.push_back(all[std::size_t(i)]);
      // Number 7 is picked and also expected to remain, because its layer is locked. That leaves
      // 301 lines in the first pass and 2700 in the second.
      if (!pick || i == 7) expected.push_back(all[std::size_t(i)]);
    }
    chosen.push_back(chosen.front());  // a repeat counts once
    // Holding this pointer keeps the drawing as it was before the erase, so its records can be
    // compared afterwards.
    const DrawingPtr before = doc().drawing;
    doc().selection = chosen;
    // The first pass chooses 2701 entries with the repeat and erases 2699, the second chooses 302
    // and erases 300.
    const std::size_t erased = chosen.size() - 2;  // the repeat, and the one on the locked layer
    EXPECT_EQ((*call("erase.selection", Json::object()))["erased"], erased) << most;
    std::vector<Handle> order;
    doc().drawing->model.for_each([&](const doc::Entity& e) { order.push_back(e.handle); });
    EXPECT_EQ(order, expected) << most;
    // Equal addresses mean that the surviving object is the very same record, not an equal copy of
    // it.
    EXPECT_EQ(doc::entity_by_handle(*doc().drawing, expected.back())->get(),
              doc::entity_by_handle(*before, expected.back())->get());
    // A single undo must restore all the lines in their old draw order, not append them at the
    // end.
    ASSERT_TRUE(call("u", Json::object())) << most;
    std::vector<Handle> restored;
    doc().drawing->model.for_each([&](const doc::Entity& e) { restored.push_back(e.handle); });
    EXPECT_EQ(restored, all) << most;
  }
}

TEST_F(EditFixture, SelectForms) {
  Handle a = line(1, 1, 2, 2), b = line(5, 5, 20, 20);
  struct Case {
    Json args;
    Json handles;
  };
  // The rows run in order on one session and build on each other: the row with add finds b and a
  // already selected and changes nothing, and the empty arguments just report that selection. The
  // window's corners may come in any order. Line b runs from (5,5) to (20,20), so it leaves the
  // window and is found only by crossing. The point (10,10.2) is about 0.14 from b, within the
  // aperture of 0.5, while (10,12) is about 1.41 away and selects nothing.
  const Case cases[] = {
      {{{"window", {{10, 10}, {0, 0}}}}, {hex(a)}},
      {{{"window", {{0, 0}, {10, 10}}}, {"crossing", true}}, {hex(a), hex(b)}},
      {{{"at", {10, 10.2}}, {"aperture", 0.5}}, {hex(b)}},
      {{{"at", {10, 12}}, {"aperture", 0.5}}, Json::array()},
      {{{"fence", {{0, 3}, {3, 0}}}}, {hex(a)}},
      {{{"handles", {hex(b), hex(b), hex(a)}}}, {hex(b), hex(a)}},
      {{{"add", true}, {"handles", {hex(a)}}}, {hex(b), hex(a)}},
      {Json::object(), {hex(b), hex(a)}},
  };
  for (const Case& c : cases) {
    auto r = call("select", c.args);
    ASSERT_TRUE(r) << c.args.dump() << ": " << r.error().text();
    EXPECT_EQ((*r)["handles"], c.handles) << c.args.dump();
    EXPECT_EQ((*r)["selected"], c.handles.size());
  }
  // Clear wins over the handles given with it, and the reply then has no handle list.
  EXPECT_EQ(*call("select", {{"clear", true}, {"handles", {hex(a)}}}), (Json{{"selected", 0}}));
  EXPECT_EQ(call("select", {{"window", {{0, 0}}}}).error().text(),
            "invalid parameters for `select`: window needs 2 corners");
}

TEST_F(EditFixture, SelectAllSkipsLockedAndOffLayers) {
  lock_layer("L");
  line(0, 0, 1, 1);
  line(0, 0, 1, 1, "L");
  {
    doc::Drawing& d = doc::drawing_make_mut(doc().drawing);
    doc::ensure_layer(d, "OFF");
    for (doc::Layer& l : d.layers)
      if (l.name == "OFF") l.on = false;
  }
  line(0, 0, 1, 1, "OFF");
  // Of the three lines only the one on layer 0 counts. Null arguments are accepted in place of an
  // empty object.
  EXPECT_EQ((*call("selectall", nullptr))["selected"], 1);
  EXPECT_EQ((*call("ai_deselect", nullptr))["selected"], 0);
  EXPECT_TRUE(doc().selection.empty());
}

TEST_F(EditFixture, CutPasteAndClearRecordUndoStepsCopiesDoNot) {
  const char* expected[] = {"u", "undo", "redo", "mredo", "cutclip", "cutbase", "copyclip", "copybase",
                            "pasteclip", "pasteblock", "pasteorig", "erase.selection", "selectall",
                            "ai_deselect", "select"};
  for (const char* id : expected) {
    const CommandSpec* e = find_command(*s.catalog, id);
    ASSERT_TRUE(e) << id;
    // The flag must be true for exactly the ids that begin with cut or paste and for
    // erase.selection. The undo and redo commands are expected to have it false, like copying and
    // selecting.
    EXPECT_EQ(e->edits_drawing, std::string_view(id).starts_with("cut") || std::string_view(id).starts_with("paste") ||
                                    std::string_view(id) == "erase.selection")
        << id;
  }
}

}  // namespace
}  // namespace quodra::engine
