// HATCHEDIT driven as a user types it: the menu, each option's prompts and the edit it ends in.
#include <gtest/gtest.h>

#include <functional>
#include <numbers>

#include "engine/cmd/hatch/hatch_family.h"
#include "engine/cmd/hatch/hatch_patterns.h"
#include "engine/cmd/hatch/hatch_test_support.h"
#include "engine/cmd/hatch/hatchedit_command.h"
#include "engine/session/prompt.h"

namespace quodra::engine {
namespace {

using hatch_test::HatchFixture;

using hatch_test::square;

// Runs the command against a drawing with two equal hatches and one line, partly through typed
// lines and partly by calling the command object directly. `SetUp` builds that drawing, and `run`
// feeds a script to the session the way a user would, leaving its effects to be read from the
// history, the undo steps and the hatch itself. `target` is the hatch being edited, `other` shows
// that unselected hatches stay as they were, and `stray` is the object that must be passed over.
// `SetUp` has to bear being called repeatedly, since the script test calls it again for each case.
struct HatcheditTypedFixture : HatchFixture {
  doc::Handle target, other, stray;
  void SetUp() override {
    HatchFixture::SetUp();
    // Takes the last document in the list instead of a fixed index, as `SetUp` can run more than
    // once in a test.
    s.current = s.documents.size() - 1;
    // Loaded patterns live outside the session, so they are cleared before and after each test to
    // keep one test from seeing another's.
    clear_hatch_patterns();
    rect(0, 0, 10, 10);
    doc::Hatch h;
    h.pattern = "ANSI31";
    h.solid = false;
    // Differs from the default of 1, so a test can tell a kept scale from a reset one.
    h.scale = 2;
    // Counted from 1, loop 2 is a small square inside loop 1, and loop 3 stands apart on the
    // right. Removing loops, splitting the hatch and finding its corners all give distinct results
    // on this layout.
    h.loops = {doc::HatchLoop{square(0, 0, 10, 10), true, {}}, doc::HatchLoop{square(2, 2, 4, 4), false, {}},
               doc::HatchLoop{square(20, 0, 30, 10), true, {}}};
    target = add(h);
    other = add(h);
    stray = line(50, 50, 60, 60);
  }
  void TearDown() override { clear_hatch_patterns(); }

  // Each line is typed; "" is Enter, "<esc>" Esc, "<kw:...>" the keyword itself, and
  // "<sel:target>" / "<sel:stray>" hand those objects over as a pick.
  void run(const std::vector<std::string>& lines) {
    // Results are discarded, so a refused line does not stop the script. For a keyword, 5
    // characters are cut off, the four of "<kw:" and the closing ">": "<kw:Style>" hands over
    // "Style".
    for (const std::string& l : lines) {
      if (l == "<esc>") {
        handle_escape(s);
      } else if (l.starts_with("<kw:")) {
        (void)submit_input(s, CommandInput::keyword(l.substr(4, l.size() - 5)));
      } else if (l == "<sel:target>") {
        (void)submit_input(s, CommandInput::handles({target}));
      } else if (l == "<sel:stray>") {
        (void)submit_input(s, CommandInput::handles({stray}));
      } else if (l.empty()) {
        (void)submit_input(s, CommandInput::enter());
      } else {
        (void)typed(l);
      }
    }
  }
  // Looks the hatch up anew on each call, so it shows the state after the latest edit. It requires
  // that `target` is still a hatch in the drawing.
  const doc::Hatch& T() { return *hatch(target); }
};

TEST_F(HatcheditTypedFixture, Scripts) {
  struct Case {
    const char* what;
    // When true, the line is selected along with the hatch, so the command's filter is exercised
    // as well. When false, the script has to pick the hatch itself.
    bool preselect;
    std::vector<std::string> lines;
    std::vector<std::string> echoes;  // each must appear in the history
    std::size_t undo_steps;           // added by the script
    // May be null, for scripts where the history and the undo count say enough.
    std::function<void(HatcheditTypedFixture&)> check;
  };
  // Some scripts contain refused answers on purpose, to show that the question stays open. In the
  // first, "abc", "0", "-1" and Enter all fail before "2" is accepted, and together they leave a
  // single undo step.
  const Case cases[] = {
      {"remove a loop by its number from 1",
       true,
       {"hatchedit", "<kw:remove Boundary>", "abc", "0", "-1", "", "2"},
       {"Enter a positive boundary loop number."},
       1,
       [](HatcheditTypedFixture& f) {
         ASSERT_EQ(f.T().loops.size(), 2u);
         // The small square was loop 2, so the square on the right has moved up into its place.
         EXPECT_EQ(f.T().loops[1].vertices, square(20, 0, 30, 10));
       }},
      {"properties: pattern, kept scale, angle",
       true,
       {"he", "<kw:Properties>", "nope", "ansi37", "", "30"},
       {"Unknown pattern NOPE."},
       1,
       [](HatcheditTypedFixture& f) {
         EXPECT_EQ(f.T().pattern, "ANSI37");
         // The empty line at the scale question kept the 2 from `SetUp`.
         EXPECT_EQ(f.T().scale, 2.0);
         EXPECT_NEAR(f.T().angle, std::numbers::pi / 6, 1e-12);
         EXPECT_EQ(f.hatch(f.other)->pattern, "ANSI31");  // only the selected hatch
       }},
      {"origin: Use current ends without an edit", true, {"he", "o", "u"}, {}, 0, nullptr},
      {"origin: a point", true, {"he", "o", "5,6"}, {}, 1,
       [](HatcheditTypedFixture& f) { EXPECT_EQ(f.T().origin, (geom::Vec2{5, 6})); }},
      {"origin: a corner", true, {"he", "o", "<kw:top riGht>"}, {}, 1,
       [](HatcheditTypedFixture& f) { EXPECT_EQ(f.T().origin, (geom::Vec2{30, 10})); }},
      {"style by its letter", true, {"he", "s", "o"}, {}, 1, [](HatcheditTypedFixture& f) { EXPECT_EQ(f.T().style, 1); }},
      {"recreate boundary, associated", true, {"he", "<kw:recreate Boundary>", "", "y"}, {"3 object(s) created."}, 1,
       [](HatcheditTypedFixture& f) {
         EXPECT_TRUE(f.T().associative);
         // Three loops give three new objects, and the associated hatch refers to one of them per
         // loop.
         EXPECT_EQ(f.T().loops[2].sources.size(), 1u);
       }},
      {"recreate boundary, not associated", true, {"he", "<kw:recreate Boundary>", "", "maybe"},
       {"3 object(s) created."}, 1, [](HatcheditTypedFixture& f) { EXPECT_FALSE(f.T().associative); }},
      {"separate hatches", true, {"he", "h"}, {"1 object(s) created."}, 1,
       [](HatcheditTypedFixture& f) { EXPECT_EQ(f.T().loops.size(), 2u); }},
      {"a word that is no option", true, {"he", "zzz", ""}, {"Choose one of the options."}, 0, nullptr},
      {"asked for hatches first", false, {"he", "<sel:stray>", "<sel:target>", "<kw:Style>", "i"}, {"No hatch selected."},
       1, [](HatcheditTypedFixture& f) { EXPECT_EQ(f.T().style, 2); }},
      {"Esc cancels once hatches are known", true, {"he", "<kw:Properties>", "net", "<esc>"}, {}, 0,
       [](HatcheditTypedFixture& f) { EXPECT_EQ(f.T().pattern, "ANSI31"); }},
      {"a failing edit is echoed and ends the command", true, {"he", "<kw:add Point>", "500,500"},
       {"Valid hatch boundary not found."}, 0, nullptr},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // Gives each case a fresh drawing, on top of the call the test framework has already made.
    SetUp();
    set_selection(s, c.preselect ? std::vector<doc::Handle>{stray, target} : std::vector<doc::Handle>{});
    // Counted after `SetUp`, so that steps made while building the drawing are not charged to the
    // script.
    const std::size_t steps = doc().undo.steps.size();
    run(c.lines);
    // Each script must bring the command to its end, whether by an edit, by Enter, by Esc or by a
    // failing edit.
    EXPECT_FALSE(s.running.has_value());
    for (const std::string& e : c.echoes) EXPECT_TRUE(echoed(e)) << e;
    EXPECT_EQ(doc().undo.steps.size(), steps + c.undo_steps);
    if (c.check) c.check(*this);
  }
}

// Each menu option is reached by typing it; where two options share a capital, the
// letter names the first and the other is reached by its words.
TEST_F(HatcheditTypedFixture, EveryMenuOptionIsReachedByTyping) {
  set_selection(s, {target});
  const Prompt menu = hatch_edit_from_selection(s).prompt(s);
  EXPECT_EQ(menu.keywords, (std::vector<std::string>{"Disassociate", "Style", "Properties", "recreate Boundary",
                                                     "ASsociate", "separate Hatches", "Origin", "add Point",
                                                     "add Object", "remove Boundary"}));
  // A full keyword must resolve to itself and not to another option that shares a letter or word
  // with it.
  for (const std::string& k : menu.keywords) EXPECT_EQ(match_prompt_keyword(menu, k), k) << k;
  // Disassociate and separate Hatches are left out, because they run an edit at once and lead to
  // no state of their own. "p" arrives at Pattern, the first question of Properties.
  const std::pair<const char*, std::uint8_t> reached[] = {
      {"p", HatcheditCommand::Pattern},       {"add p", HatcheditCommand::AddPoint},
      {"o", HatcheditCommand::Origin},        {"add o", HatcheditCommand::AddObject},
      {"b", HatcheditCommand::BoundaryType},  {"remove b", HatcheditCommand::RemoveLoop},
      {"s", HatcheditCommand::Style},         {"as", HatcheditCommand::AssociateObjects},
      {"add point", HatcheditCommand::AddPoint}, {"remove boundary", HatcheditCommand::RemoveLoop},
  };
  for (const auto& [typed_text, state] : reached) {
    SCOPED_TRACE(typed_text);
    // A new command for each row, since the first answer moves it out of the menu.
    HatcheditCommand cmd = hatch_edit_from_selection(s);
    const std::optional<std::string> k = match_prompt_keyword(menu, typed_text);
    ASSERT_TRUE(k);
    // The resolved keyword is passed on and not the typed letters, because the menu compares whole
    // words exactly.
    ASSERT_TRUE(cmd.input(s, CommandInput::keyword(*k)));
    EXPECT_EQ(cmd.state(), state);
  }
}

TEST_F(HatcheditTypedFixture, PromptsShowTheHatchsValues) {
  set_selection(s, {stray, target});
  HatcheditCommand cmd = hatch_edit_from_selection(s);
  // The line was selected first, yet only the hatch is taken over.
  EXPECT_EQ(cmd.hatches(), std::vector<doc::Handle>{target});
  EXPECT_EQ(cmd.prompt(s).text, "Enter a hatch option");
  ASSERT_TRUE(cmd.input(s, CommandInput::keyword("Properties")));
  EXPECT_EQ(cmd.prompt(s).default_keyword, "ANSI31");
  ASSERT_TRUE(cmd.input(s, CommandInput::text("brick")));
  EXPECT_EQ(cmd.pending().pattern, "BRICK");
  // The hatch's scale of 2, shown with four decimals.
  EXPECT_EQ(cmd.prompt(s).default_keyword, "2.0000");
  ASSERT_TRUE(cmd.input(s, CommandInput::text("-3")));  // not above 0: asked again
  EXPECT_EQ(cmd.state(), HatcheditCommand::Scale);
  ASSERT_TRUE(cmd.input(s, CommandInput::text("3")));
  // Held by the command only. The drawing keeps its old scale until the angle has been answered.
  EXPECT_EQ(cmd.pending().scale, 3.0);
  EXPECT_EQ(cmd.prompt(s).text, "Specify an angle for the hatch pattern");

  // Angles run clockwise: the typed angle is negated.
  doc::set_header_var(edit().header, "ANGDIR", std::int64_t{1});
  // The last of the three answers runs the edit, so pattern, scale and angle reach the hatch
  // together.
  ASSERT_TRUE(cmd.input(s, CommandInput::text("30")));
  EXPECT_NEAR(hatch(target)->angle, -std::numbers::pi / 6, 1e-12);
  EXPECT_EQ(hatch(target)->pattern, "BRICK");
  EXPECT_EQ(hatch(target)->scale, 3.0);

  // Built directly, the command does not look at the selection, so it asks for a hatch although
  // one is still selected.
  HatcheditCommand none;
  EXPECT_EQ(none.prompt(s).text, "Select hatch object");
  EXPECT_FALSE(none.text_input(s, "x", std::nullopt));
}

TEST(HatcheditCatalog, EntryInTheHatchGroup) {
  std::vector<std::string_view> ids;
  for (const CommandSpec& e : hatch_command_specs()) ids.push_back(e.id);
  // The comparison covers order as well as content, so adding or moving an entry in the group
  // means changing this list.
  const std::vector<std::string_view> group{"hatch", "gradient", "boundary", "region", "hatchedit", "hatchpick"};
  EXPECT_EQ(ids, group);
  const CommandSpec* e = find_command(command_catalog(), "hatchedit");
  // Stops the test if the entry is missing, since the checks that follow go through the pointer.
  ASSERT_TRUE(e);
  EXPECT_EQ(e->title, "Hatch Edit");
  EXPECT_EQ(e->menu_path, (std::vector<std::string_view>{"Modify", "Object", "Hatch..."}));
  EXPECT_EQ(e->aliases, (std::vector<std::string_view>{"he", "-hatchedit"}));
  EXPECT_TRUE(e->edits_drawing);
  EXPECT_FALSE(e->transparent);
  EXPECT_EQ(e->precondition, &require_document);
  // Aliases resolve without regard to case, and the leading hyphen is part of the alias.
  EXPECT_EQ(resolve_command_alias(command_catalog(), "-HatchEdit"), "hatchedit");
}

}  // namespace
}  // namespace quodra::engine
