// Drawing groups: the name rule, the operations on the group list, the structured
// calls, the typed commands and the clean-up after erasing.
#include <string>
#include <vector>

#include <fmt/format.h>

#include "base/utf8.h"
#include "engine/cmd/testing/session_fixture.h"
#include "engine/groups/drawing_groups.h"

namespace quodra::engine {
namespace {

using doc::Handle;

// Gives the tests numbered lines, short access to the group list and checks on what a call leaves
// behind. lines(n) puts line i at x = i, which pick_line relies on. put_group writes to the list
// directly, so a test can set up states that create_group would refuse or clean, such as an empty
// group, an unknown handle or a repeated member.
struct Groups : testing::SessionFixture {
  std::vector<Handle> lines(int n) {
    std::vector<Handle> out;
    for (int i = 0; i < n; ++i) out.push_back(line(i, 0, i, 1));
    return out;
  }
  Json hexes(const std::vector<Handle>& hs) {
    Json a = Json::array();
    for (Handle h : hs) a.push_back(hex(h));
    return a;
  }
  // The reference points into the current drawing, so fetch it again after a change instead of
  // keeping it.
  const std::vector<doc::DrawingGroup>& groups() { return drawing().groups; }
  // No name rule, clash check or handle filter runs here; what is passed is what is stored.
  void put_group(std::string name, std::vector<Handle> members, bool selectable = true) {
    edit().groups.push_back(doc::DrawingGroup{std::move(name), "", std::move(members), selectable});
  }
  std::vector<std::string> names() {
    std::vector<std::string> out;
    for (const auto& g : groups()) out.push_back(g.name);
    return out;
  }
  // The call fails with the text and leaves the drawing and its undo history alone.
  void expect_refused(std::string_view id, const Json& args, std::string_view text) {
    // Taken before the call, since a refusal has to come before the first edit: the same shared
    // drawing must still be in place afterwards.
    const doc::SharedDrawing before = doc().drawing;
    const std::size_t steps = undo_steps();
    auto r = call(id, args);
    // ASSERT leaves just this helper, not the test that called it, so a loop over refusals goes on
    // with its next case. The dumped arguments tell which case failed.
    ASSERT_FALSE(r) << args.dump();
    EXPECT_EQ(r.error().text(), text) << args.dump();
    EXPECT_EQ(doc().drawing, before) << args.dump();
    EXPECT_EQ(undo_steps(), steps);
  }
  // A pick on the line at x = i, as lines(n) draws them.
  void pick_line(const std::vector<Handle>& h, std::size_t i) { pick(h[i], {double(i), 0.5}); }
  // The start must not exceed the history's length, so callers note s.history.size() before the
  // command they watch.
  std::vector<std::string> echoes_since(std::size_t from) {
    return std::vector<std::string>(s.history.begin() + static_cast<std::ptrdiff_t>(from), s.history.end());
  }
};

// The length limit lies between 255 and 256 characters. Blanks alone are no name, but a blank
// inside one is fine. A leading star is refused because generated names such as *A1 use it. Tab
// and the two bytes C2 85 (U+0085) are control characters, while a letter outside ASCII is
// allowed.
TEST(GroupNames, Rule) {
  // The literal with C2 85 is split before the b because a hex escape takes in every hex digit
  // that follows, and b is one.
  struct Case {
    std::string name;
    bool valid;
  } cases[] = {
      {"Doors", true},         {std::string(255, 'x'), true}, {std::string(256, 'x'), false},
      {"", false},             {"   ", false},                {"*A1", false},
      {"a:b", false},          {"a,b", false},                {"a\tb", false},
      {"a\xC2\x85" "b", false}, {"T\xC3\xBCr", true},          {"a`b", false},
      {"a=b", false},          {"a b", true},
  };
  for (const Case& c : cases) EXPECT_EQ(is_valid_group_name(c.name), c.valid) << c.name;
}

TEST_F(Groups, CreateNamesAndMembers) {
  auto h = lines(3);
  // Surrounding blanks are trimmed; a handle given twice and an unknown one count once / not at all.
  auto made = create_group(s, "  Doors ", "front", {h[0], h[1], h[0], Handle{0xFFFFF}}, true);
  ASSERT_TRUE(made);
  EXPECT_EQ(*made, "Doors");
  EXPECT_EQ(groups().back().members, (std::vector<Handle>{h[0], h[1]}));
  EXPECT_EQ(groups().back().description, "front");

  // The stored name is the trimmed one and the comparison ignores ASCII case, so DOORS meets
  // Doors.
  auto clash = create_group(s, "DOORS", "", {h[2]}, true);
  ASSERT_FALSE(clash);
  EXPECT_EQ(clash.error().text(), "invalid parameters for `group`: a group named \"DOORS\" already exists");
  EXPECT_EQ(create_group(s, "a:b", "", {h[2]}, true).error().text(),
            "invalid parameters for `group`: \"a:b\" is not a valid group name");
  // Unknown handles are dropped first; with none left, the call is refused just like one without
  // objects.
  EXPECT_EQ(create_group(s, "x", "", {Handle{0xFFFFF}}, true).error().text(),
            "invalid parameters for `group`: no objects to group");
  // Non-ASCII letters are not folded.
  ASSERT_TRUE(create_group(s, "T\xC3\xBCr", "", {h[2]}, true));
  // The two names differ only in the case of the u with dots (C3 BC against C3 9C), so they count
  // as different and can stand side by side.
  EXPECT_TRUE(create_group(s, "T\xC3\x9Cr", "", {h[2]}, true));
}

// With 1 and 3 taken, the first call fills the gap with *A2. Then 1 to 3 are taken and the next
// call gets *A4.
TEST_F(Groups, AnonymousNamesTakeTheLowestFreeNumber) {
  auto h = lines(1);
  put_group("*A1", {h[0]});
  put_group("*A3", {h[0]});
  EXPECT_EQ(*create_group(s, std::nullopt, "", h, true), "*A2");
  // A name of blanks is treated as no name at all, so it leads to a generated one and not to the
  // error for an invalid name.
  EXPECT_EQ(*create_group(s, "   ", "", h, true), "*A4");
  edit().groups.clear();
  // A stored lower-case *a1 still occupies number 1, because generated names are also compared
  // without regard to ASCII case.
  put_group("*a1", {h[0]});
  EXPECT_EQ(*create_group(s, std::nullopt, "", h, true), "*A2");
}

TEST_F(Groups, LimitComesBeforeTheNameRule) {
  auto h = lines(1);
  // The list is filled directly with equal names, which create_group would reject as clashes from
  // the second one on.
  edit().groups.assign(kMaxDrawingGroups, doc::DrawingGroup{"g", "", {h[0]}, true});
  // The name is valid and not in use, so only the length of the list can cause this refusal.
  EXPECT_EQ(create_group(s, "fresh", "", h, true).error().text(),
            "invalid parameters for `group`: the drawing has too many groups");
  EXPECT_EQ(group_list_lines(drawing()).size(), kMaxDrawingGroups);
}

// The run of count members starting at from is taken out, then put back so that its first member
// lands at index to. For 1, 3, 2 the members 1 and 2 leave 0, 3, 4 behind and go in at index 3,
// giving 0, 3, 4, 1, 2. Refused are a run past the end (4 + 2 is more than 5), a count of zero and
// a target of 5 in a list whose last index is 4.
TEST_F(Groups, Reorder) {
  auto h = lines(5);
  struct Case {
    std::uint64_t from, to, count;
    std::vector<int> order;  // empty: refused
  } cases[] = {
      {1, 3, 2, {0, 3, 4, 1, 2}}, {4, 0, 1, {4, 0, 1, 2, 3}}, {0, 0, 1, {0, 1, 2, 3, 4}},
      {4, 0, 2, {}},              {0, 0, 0, {}},              {0, 5, 1, {}},
  };
  for (const Case& c : cases) {
    // Each case starts from a fresh group, so an earlier reordering can't affect the expected
    // order.
    edit().groups = {doc::DrawingGroup{"G", "", h, true}};
    auto r = reorder_group_members(s, 0, c.from, c.to, c.count);
    if (c.order.empty()) {
      ASSERT_FALSE(r);
      EXPECT_EQ(r.error().text(), "invalid parameters for `-group`: positions must be within 0-4");
      continue;
    }
    ASSERT_TRUE(r) << c.from << " " << c.to << " " << c.count;
    std::vector<Handle> want;
    for (int i : c.order) want.push_back(h[static_cast<std::size_t>(i)]);
    EXPECT_EQ(groups()[0].members, want) << c.from << " " << c.to << " " << c.count;
  }
  // An empty group has no valid position, yet the message still gives the range as 0-0 instead of
  // counting below zero.
  edit().groups = {doc::DrawingGroup{"E", "", {}, true}};
  EXPECT_EQ(reorder_group_members(s, 0, 0, 0, 1).error().text(),
            "invalid parameters for `-group`: positions must be within 0-0");
}

TEST_F(Groups, MembersAddedRemovedAndFound) {
  auto h = lines(3);
  put_group("A", {h[0], h[1]});
  put_group("B", {h[1]});
  // Adding members already there changes nothing and copies nothing.
  const doc::SharedDrawing before = doc().drawing;
  EXPECT_EQ(*add_group_members(s, 0, {h[0], h[1]}), 0u);
  EXPECT_EQ(doc().drawing, before);
  // The first handle is in no group and is passed over. The second is in A and B, and the later
  // one, index 1, is returned.
  EXPECT_EQ(*find_group_of_objects(groups(), {h[2], h[1]}), 1u);
  // C holds the same handle twice, but it must still appear only once per handle asked for.
  put_group("C", {h[0], h[1], h[1]});
  // Per handle, latest group first; a handle given twice gives its groups twice.
  EXPECT_EQ(groups_containing_handles(groups(), {h[1]}), (std::vector<std::size_t>{2, 1, 0}));
  // The answers are joined in the order of the handles: h[1] gives 2, 1, 0, then h[0] gives 2, 0
  // because B lacks it, and h[2] adds nothing.
  EXPECT_EQ(groups_containing_handles(groups(), {h[1], h[0], h[2]}), (std::vector<std::size_t>{2, 1, 0, 2, 0}));
  EXPECT_EQ(groups_containing_handles(groups(), {h[0], h[0]}), (std::vector<std::size_t>{2, 0, 2, 0}));
  edit().groups.pop_back();
  // The repeated handle counts as one removal. It was B's only member, so the group itself is
  // deleted along with it.
  auto r = remove_group_members(s, 1, {h[1], h[1]});
  ASSERT_TRUE(r);
  EXPECT_EQ(r->removed, 1u);
  EXPECT_TRUE(r->deleted);
  EXPECT_EQ(names(), (std::vector<std::string>{"A"}));
}

TEST_F(Groups, ErasingMembersShrinksAndDropsGroups) {
  auto h = lines(3);
  ASSERT_TRUE(call("group", {{"name", "Pair"}, {"handles", hexes({h[0], h[1]})}}));
  ASSERT_TRUE(call("group", {{"handles", hexes({h[2]})}}));
  const std::size_t steps = undo_steps();
  // One erase hits both groups: Pair keeps h[1], and the unnamed group loses its only member and
  // disappears. The clean-up belongs to the same undo step as the erasing, so one undo covers
  // both.
  ASSERT_TRUE(call("erase", {{"handles", hexes({h[0], h[2]})}}));
  EXPECT_EQ(names(), (std::vector<std::string>{"Pair"}));
  EXPECT_EQ(groups()[0].members, (std::vector<Handle>{h[1]}));
  EXPECT_EQ(undo_steps(), steps + 1);
  // An empty group read from a file stays while every stored member exists, and goes
  // with the first change that leaves a member gone; a call that changes nothing does
  // not touch the drawing.
  put_group("Empty", {});
  const doc::SharedDrawing before = doc().drawing;
  ASSERT_TRUE(call("groups.list", Json::object()));
  EXPECT_EQ(doc().drawing, before);
  // This call edits the drawing, but every stored member still exists, so Empty survives it.
  ASSERT_TRUE(call("group", {{"name", "Third"}, {"handles", hexes({h[1]})}}));
  EXPECT_EQ(names(), (std::vector<std::string>{"Pair", "Empty", "Third"}));
  // Pair and Third both lose their last member here, which triggers the clean-up that also takes
  // Empty away.
  ASSERT_TRUE(call("erase", {{"handles", hexes({h[1]})}}));
  EXPECT_TRUE(groups().empty());
  // Not while the Block Editor shows a block in place of the drawing's spaces.
  auto kept = lines(2);
  // The handle names no object, so an ordinary clean-up would drop this group. That it stays after
  // the erase shows the clean-up did not run.
  put_group("Outside", {Handle{0xFFFFF}});
  doc().block_editor_open = true;
  ASSERT_TRUE(call("erase", {{"handles", hexes({kept[0]})}}));
  EXPECT_EQ(names(), (std::vector<std::string>{"Outside"}));
  doc().block_editor_open = false;
  edit().groups.clear();
  // Typed commands prune too.
  auto more = lines(2);
  ASSERT_TRUE(call("group", {{"handles", hexes(more)}}));
  set_selection(s, {more[0]});
  type("erase");
  EXPECT_EQ(groups().at(0).members, (std::vector<Handle>{more[1]}));
}

// The object the commands below erase, and what the calls do beside it.
Handle g_erased;
// Removes the object straight from the model without touching the groups, so only the clean-up
// after the call can take the handle out of them.
void erase_it(Session& s) { doc::drawing_make_mut(s.current_document()->drawing).model.remove(g_erased); }
HandlerResult erase_then_fail(Session& s, const Json&) {
  erase_it(s);
  return std::unexpected(CommandError::message("failed"));
}
// The editor flag is true when the call begins and false when it ends, which is the change that
// makes the clean-up stand aside.
HandlerResult erase_and_close_the_editor(Session& s, const Json&) {
  erase_it(s);
  s.current_document()->block_editor_open = false;
  return Json();
}
const CommandSpec kEraseThenFail{.id = "erasethenfail", .title = "Erase Then Fail", .handler = erase_then_fail,
                                 .edits_drawing = true};
const CommandSpec kCloseEditor{.id = "closeeditor", .title = "Close Editor", .handler = erase_and_close_the_editor,
                               .edits_drawing = true};
// Stands in for the catalog's lookup. The entries are constants at namespace scope, so the
// returned pointers outlive the call; another id gives null.
const CommandSpec* test_entries(const Catalog&, std::string_view id) {
  return id == kEraseThenFail.id ? &kEraseThenFail : id == kCloseEditor.id ? &kCloseEditor : nullptr;
}

// The work is over when start returns Done, before any question. The other two overrides exist to
// complete the interface.
struct ErasesAtStart : InteractiveCommand {
  std::string_view name() const override { return "ERASESATSTART"; }
  Prompt prompt(Session&) override { return {}; }
  StepResult start(Session& s) override {
    erase_it(s);
    return Step::Done;
  }
  StepResult input(Session&, const CommandInput&) override { return Step::Continue; }
};

// However the work ends, a member it erased leaves its group, but for a call that
// opened or closed the Block Editor, whose spaces the members were compared against.
TEST_F(Groups, ErasedMembersLeaveAfterEveryEnd) {
  auto h = lines(4);
  put_group("G", h);
  // A command under a name that is no catalog id (one LISP defines, say).
  g_erased = h[0];
  ASSERT_TRUE(activate_command(s, "notacatalogid", std::make_unique<ErasesAtStart>(), false));
  EXPECT_EQ(groups()[0].members, (std::vector<Handle>{h[1], h[2], h[3]}));
  ASSERT_FALSE(doc().undo.steps.empty());
  // With no catalog entry to take a title from, the undo step gets the general label.
  EXPECT_EQ(doc().undo.steps.back().label, "Command");
  // A call that fails after erasing keeps the erasure, and its undo step.
  g_erased = h[1];
  const std::size_t steps = undo_steps();
  auto failed = run_command_handler(s, "erasethenfail", Json::object(), test_entries);
  ASSERT_FALSE(failed);
  EXPECT_EQ(failed.error().text(), "failed");
  EXPECT_EQ(groups()[0].members, (std::vector<Handle>{h[2], h[3]}));
  EXPECT_EQ(undo_steps(), steps + 1);
  // Closing the Block Editor skips the clean-up for that call.
  g_erased = h[2];
  // Set directly and not by a command, so the change from open to closed happens inside the call
  // being tested.
  doc().block_editor_open = true;
  ASSERT_TRUE(run_command_handler(s, "closeeditor", Json::object(), test_entries));
  // h[2] is still listed although its line is gone, because the clean-up was skipped.
  EXPECT_EQ(groups()[0].members, (std::vector<Handle>{h[2], h[3]}));
}

TEST_F(Groups, EntitiesInsideBlocksAreNoMembers) {
  doc::Drawing& d = edit();
  doc::BlockDefinition b = doc::new_block_definition("B");
  // The handle is a real one issued by the drawing, so the refusal below comes from where the
  // entity lives and not from an unknown number.
  const Handle inside = *doc::take_handle(d);
  b.entities.upsert(doc::Entity{inside, doc::default_common(), doc::Line{{0, 0, 0}, {1, 0, 0}}});
  d.blocks.emplace("B", std::make_shared<const doc::BlockDefinition>(std::move(b)));
  expect_refused("group", {{"handles", Json::array({hex(inside)})}}, "invalid parameters for `group`: no objects to group");
  auto h = lines(1);
  put_group("Mixed", {inside, h[0]});
  // The list is written directly, so the handle inside the block is stored, and live_groups leaves
  // it out of what it returns.
  EXPECT_EQ(live_groups(drawing()), (std::vector<doc::DrawingGroup>{{"Mixed", "", {h[0]}, true}}));
}

TEST_F(Groups, Calls) {
  auto h = lines(3);
  expect_refused("group", Json::object(), "invalid parameters for `group`: no objects to group");
  set_selection(s, {h[0], h[1]});
  // Without handles the current selection is grouped. A name that is not a string counts as none,
  // hence *A1.
  auto made = call("group", {{"selectable", "true"}, {"name", 7}});
  ASSERT_TRUE(made);
  EXPECT_EQ(*made, (Json{{"name", "*A1"}, {"members", 2}}));
  EXPECT_TRUE(groups()[0].selectable);
  ASSERT_TRUE(call("group", {{"name", "G1"}, {"handles", hexes({h[2]})}}));
  ASSERT_TRUE(call("group", {{"name", "G2"}, {"handles", hexes({h[2]})}, {"description", "d"}}));

  auto list = call("groups.list", Json::object());
  ASSERT_TRUE(list);
  EXPECT_EQ((*list)["groups"][0], (Json{{"name", "*A1"},
                                        {"description", ""},
                                        {"selectable", true},
                                        {"unnamed", true},
                                        {"members", hexes({h[0], h[1]})}}));
  // G2 has a typed name, so the flag is false for it and true for *A1 above.
  EXPECT_EQ((*list)["groups"][2]["unnamed"], false);

  // A name string is split at commas, so "," leaves no names and ends as if no group were found,
  // while the array entry "" is looked up as it stands. Lookup by call does not trim: " nope"
  // keeps its blank in the message. New names clash regardless of case, as g2 does with G2. The
  // number 1.0 is refused for a position even though its value is whole.
  struct Refusal {
    std::string id;
    Json args;
    std::string text;
  } refusals[] = {
      {"ungroup", {{"name", ","}}, "invalid parameters for `ungroup`: the objects are not in a group"},
      {"ungroup", {{"name", Json::array({""})}}, "invalid parameters for `ungroup`: no group named \"\""},
      {"ungroup", {{"name", Json::array({3})}}, "invalid parameters for `ungroup`: `name` must hold group names"},
      {"ungroup", {{"name", 3}}, "invalid parameters for `ungroup`: `name` must be a group name or an array of names, got 3"},
      {"ungroup", {{"handles", Json::array({"FFFFF"})}}, "invalid parameters for `ungroup`: the objects are not in a group"},
      {"groupedit", Json::object(), "invalid parameters for `groupedit`: `name` is required"},
      {"groupedit", {{"name", " nope"}}, "invalid parameters for `groupedit`: no group named \" nope\""},
      {"groupedit", {{"name", "G1"}, {"add", Json::array({"ZZ"})}},
       "invalid parameters for `groupedit`: `add`: \"ZZ\" is not an object handle"},
      {"groupedit", {{"name", "G1"}, {"add", "1A"}},
       "invalid parameters for `groupedit`: `add` must be an array of object handles, got \"1A\""},
      {"groupedit", {{"name", "G1"}, {"add", Json::array({"FFFFF"})}},
       "invalid parameters for `groupedit`: `add`: no object with handle FFFFF"},
      {"groupedit", {{"name", "G1"}, {"rename", "g2"}},
       "invalid parameters for `groupedit`: \"g2\" is not a valid new group name, or a group of that name exists"},
      {"-group", {{"option", ""}}, "invalid parameters for `-group`: unknown option ``"},
      {"-group", {{"option", "order"}, {"name", "G1"}, {"from", 1.0}, {"to", 0}},
       "invalid parameters for `-group`: `from` must be a whole number from 0"},
      {"-group", {{"option", "order"}, {"name", "G1"}, {"from", 0}}, "invalid parameters for `-group`: `to` is required"},
      {"-group", {{"option", "rename"}, {"name", "G1"}}, "invalid parameters for `-group`: `newName` is required"},
      {"-group", {{"option", "add"}}, "invalid parameters for `-group`: `name` is required"},
  };
  for (const Refusal& r : refusals) expect_refused(r.id, r.args, r.text);

  // G1 is found as g1, and add takes a handle as hex text or as a number. The new name is trimmed
  // and differs from the old one only in case, which is no clash with the group itself. One member
  // plus two gives three.
  auto edited = call("groupedit", {{"name", "g1"}, {"add", Json::array({hex(h[0]), h[1].value})}, {"rename", " g1 "}});
  ASSERT_TRUE(edited);
  EXPECT_EQ(*edited, (Json{{"name", "g1"}, {"members", 3}}));
  // Removing the last member deletes the group, so the rename no longer applies and the answer
  // carries the old name.
  auto gone = call("groupedit", {{"name", "G2"}, {"remove", hexes({h[2]})}, {"rename", "Other"}});
  EXPECT_EQ(*gone, (Json{{"name", "G2"}, {"members", 0}, {"deleted", true}}));

  // Ungrouping by objects takes every group holding one of them.
  auto ungrouped = call("ungroup", {{"handles", hexes({h[0]})}});
  ASSERT_TRUE(ungrouped);
  // h[0] was added to g1 above, so both groups go. They are reported in list order, earliest
  // first.
  EXPECT_EQ(*ungrouped, (Json{{"ungrouped", {"*A1", "g1"}}}));
  EXPECT_TRUE(groups().empty());
}

TEST_F(Groups, DashGroupCall) {
  auto h = lines(4);
  ASSERT_TRUE(call("-group", {{"name", "Alpha"}, {"handles", hexes(h)}}));
  ASSERT_TRUE(call("-group", {{"option", "create"}, {"name", "b"}, {"handles", hexes({h[0]})}}));
  ASSERT_TRUE(call("-group", {{"name", "Zed"}, {"handles", hexes({h[1]})}}));

  // The text is split at the comma, trimmed and matched with wildcards regardless of case, so
  // Alpha and b match and Zed does not.
  auto listed = call("-group", {{"option", "?"}, {"name", "A*, B"}});
  ASSERT_TRUE(listed);
  ASSERT_EQ((*listed)["groups"].size(), 2u);
  EXPECT_EQ((*listed)["groups"][1], (Json{{"name", "b"}, {"description", ""}, {"selectable", true},
                                          {"members", hexes({h[0]})}}));

  // Members 1 to 3 are taken out, leaving 0, and go in at index 0, which gives 1, 2, 3, 0.
  auto order = call("-group", {{"option", "order"}, {"name", "alpha"}, {"from", 1}, {"to", 0}, {"count", 3}});
  ASSERT_TRUE(order);
  EXPECT_EQ((*order)["members"], hexes({h[1], h[2], h[3], h[0]}));
  // Without a value the option flips the current state, so the same call twice ends where it
  // began.
  EXPECT_EQ(*call("-group", {{"option", "selectable"}, {"name", "Alpha"}}), (Json{{"selectable", false}}));
  EXPECT_EQ(*call("-group", {{"option", "selectable"}, {"name", "Alpha"}}), (Json{{"selectable", true}}));
  EXPECT_EQ(*call("-group", {{"option", "remove"}, {"name", "b"}, {"handles", hexes({h[0]})}}),
            (Json{{"removed", 1}, {"deleted", true}}));
  EXPECT_EQ(*call("-group", {{"option", "rename"}, {"name", "Zed"}, {"newName", " Zeta "}}), (Json{{"name", "Zeta"}}));
  // The option word is trimmed and matched regardless of case.
  EXPECT_EQ(*call("-group", {{"option", " Explode "}, {"name", "Zeta"}}), (Json{{"ungrouped", {"Zeta"}}}));
  EXPECT_EQ(names(), (std::vector<std::string>{"Alpha"}));
}

TEST_F(Groups, TypedGroup) {
  auto h = lines(4);
  set_selection(s, {h[0], h[1], h[2]});
  std::size_t mark = s.history.size();
  type("group");
  EXPECT_FALSE(s.running);
  EXPECT_EQ(echoes_since(mark).back(), "Unnamed group *A1 created with 3 object(s).");

  // Cleared so that the next GROUP asks its questions instead of taking the old selection.
  set_selection(s, {});
  type("group");
  type("n");
  input(CommandInput::text("a:b"));
  EXPECT_EQ(last_echo(), "\"a:b\" is not a valid group name.");
  // The refused name left the question open, so this text answers it again.
  input(CommandInput::text(" Doors "));
  type("d");
  input(CommandInput::text(" front "));
  // Counted after the name and description are given, so the single new step comes from finishing
  // the group.
  const std::size_t steps = undo_steps();
  pick_line(h, 3);
  enter();
  EXPECT_EQ(last_echo(), "Group \"Doors\" created with 1 object(s).");
  EXPECT_EQ(undo_steps(), steps + 1);
  EXPECT_EQ(groups().back().description, "front");
  EXPECT_TRUE(doc().selection.empty());

  // Nothing selected: no group, no message.
  const std::size_t count = groups().size();
  mark = s.history.size();
  type("group");
  enter();
  EXPECT_FALSE(s.running);
  EXPECT_EQ(groups().size(), count);

  type("group");
  type("n");
  type("?");
  EXPECT_EQ(last_echo(), "Doors: front, 1 object(s), selectable");
}

TEST_F(Groups, TypedUngroupAndGroupedit) {
  auto h = lines(3);
  put_group("First", {h[0], h[1]});
  put_group("Second", {h[0]});

  type("ungroup");
  pick_line(h, 2);
  EXPECT_EQ(last_echo(), "The object is not a member of any group.");
  // h[0] is in both groups, but a pick dissolves only the later one. The structured call would
  // take both.
  pick_line(h, 0);
  EXPECT_EQ(last_echo(), "Group Second ungrouped.");
  EXPECT_EQ(names(), (std::vector<std::string>{"First"}));

  type("groupedit");
  type("n");
  input(CommandInput::text("nope"));
  EXPECT_EQ(last_echo(), "No group named \"nope\".");
  input(CommandInput::text("first"));
  type("a");
  pick_line(h, 2);
  enter();
  EXPECT_EQ(last_echo(), "1 object(s) added to group First.");

  // h[2] was just added to First, so it now belongs to two groups.
  put_group("Other", {h[2]});
  type("groupedit");
  // h[1] is only in First, which makes that the group to rename.
  pick_line(h, 1);
  type("ren");
  input(CommandInput::text("OTHER"));
  EXPECT_EQ(last_echo(), "invalid parameters for `groupedit`: a group named \"OTHER\" already exists");
  EXPECT_TRUE(s.running);
  // The clash kept the command at its question. A new spelling of the group's own name is
  // accepted.
  input(CommandInput::text("FIRST"));
  EXPECT_EQ(last_echo(), "Group First renamed to FIRST.");

  type("groupedit");
  pick_line(h, 2);  // the later group wins
  type("r");
  pick_line(h, 2);
  enter();
  EXPECT_EQ(last_echo(), "Group Other has no objects left and was deleted.");
  EXPECT_EQ(names(), (std::vector<std::string>{"FIRST"}));
}

TEST_F(Groups, TypedDashGroup) {
  auto h = lines(4);
  type("-group");
  // The three Enters take the default option, which creates a group, then leave out the name and
  // the description.
  enter();
  enter();
  enter();
  pick_line(h, 0);
  pick_line(h, 1);
  enter();
  EXPECT_EQ(last_echo(), "Group *A1 created with 2 object(s).");

  type("-group");
  type("c");
  input(CommandInput::text("*A9"));
  EXPECT_EQ(last_echo(), "\"*A9\" is not a valid group name.");
  input(CommandInput::text("Four"));
  input(CommandInput::text("all of them"));
  input(CommandInput::handles(h));
  enter();
  EXPECT_EQ(last_echo(), "Group Four created with 4 object(s).");

  type("-group");
  type("o");
  input(CommandInput::text("four"));
  // Four members have the positions 0 to 3, so 4 is one too far and 1.5 is no whole number. Each
  // bad answer repeats the question.
  for (std::string_view bad : {"4", "1.5"}) {
    input(CommandInput::text(std::string(bad)));
    EXPECT_EQ(last_echo(), "Requires a whole number between 0 and 3.");
  }
  input(CommandInput::text("1"));
  input(CommandInput::text("0"));
  // Counting from position 1, only three of the four members remain, so the upper limit is 3 here.
  input(CommandInput::text("4"));
  EXPECT_EQ(last_echo(), "Requires a whole number between 1 and 3.");
  input(CommandInput::text("3"));
  EXPECT_EQ(last_echo(), "Group reordered.");
  EXPECT_EQ(groups()[1].members, (std::vector<Handle>{h[1], h[2], h[3], h[0]}));

  type("-group");
  type("s");
  input(CommandInput::text("Four"));
  // The question is worded from the current state and its default is the change, so Enter alone
  // makes the group unselectable.
  EXPECT_EQ(prompt_line_text(s.running->command->prompt(s)),
            "Group Four is selectable. Make it unselectable? [Yes/No] <Y>:");
  enter();
  EXPECT_FALSE(groups()[1].selectable);

  type("-group");
  type("?");
  input(CommandInput::text("F*"));
  EXPECT_EQ(last_echo(), "Four: all of them, 4 object(s), not selectable");
  type("-group");
  type("?");
  input(CommandInput::text("nothing*"));
  EXPECT_EQ(last_echo(), "No matching groups found.");

  type("-group");
  type("e");
  input(CommandInput::text("four"));
  EXPECT_EQ(last_echo(), "Group Four ungrouped.");
  // Dissolving a group leaves its objects in the drawing.
  EXPECT_EQ(model_count(), 4u);

  type("-group");
  type("bogus");
  EXPECT_EQ(last_echo(), "Invalid option keyword.");
}

// Every option that names an existing group refuses an unknown name at once, trimmed, and
// asks for the name again.
TEST_F(Groups, TypedDashGroupUnknownName) {
  auto h = lines(1);
  put_group("DOORS", {h[0]});
  for (std::string_view option : {"a", "r", "o", "ren", "s", "e"}) {
    for (std::string_view typed : {"Nope", " Nope ", "\tnope"}) {
      type("-group");
      type(option);
      input(CommandInput::text(std::string(typed)));
      // The message quotes the trimmed text, so all three spellings must give a name without
      // blanks or tabs around it.
      EXPECT_EQ(last_echo(), fmt::format("No group named \"{}\".", base::trim_unicode(typed)))
          << option << " [" << typed << "]";
      EXPECT_TRUE(s.running) << option;  // asks for the name again
      // Ends the command that is still waiting, so the next round starts from a new one.
      input(CommandInput::cancel());
    }
  }
  // Answered as a LISP routine answers, one whole text.
  type("-group");
  type("a");
  ASSERT_TRUE(submit_text_input(s, " Nope ", false));
  EXPECT_EQ(last_echo(), "No group named \"Nope\".");
  input(CommandInput::text(" doors "));
  EXPECT_EQ(prompt_line(s), "-GROUP Select objects to add to the group:");  // found, trimmed
  input(CommandInput::cancel());
  EXPECT_EQ(names(), (std::vector<std::string>{"DOORS"}));
}

}  // namespace
}  // namespace quodra::engine
