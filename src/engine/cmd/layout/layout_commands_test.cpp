/*
 * Drives the layout, viewport and clipping commands as a user would, by typed words, clicks and
 * Enter, and checks the drawing, the echoed lines and whether a command is still waiting.
 * Structured calls mostly serve to prepare a drawing, so that the typed part under test stays
 * short. The session starts in the Model tab with Layout1 and Layout2, and tests of paper
 * viewports first make Layout1 current. Inputs within a test build on one another: a command left
 * waiting would take the next typed word as its answer, so tests finish or cancel it before
 * starting another.
 */
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "doc/drawing_lookup.h"
#include "engine/cmd/testing/session_fixture.h"
#include "engine/session/operations.h"
#include "engine/session/prompt.h"

namespace quodra::engine {
namespace {

// The helpers read the live session each time, so they may be called between two inputs of a
// running command.
struct TypedLayout : testing::SessionFixture {
  bool has_layout(std::string_view name) {
    for (const auto& l : drawing().layouts)
      if (l.name == name) return true;
    return false;
  }
  bool running() { return s.running.has_value(); }
  // Searches the whole history for an exact line, for messages that need not be the last one;
  // last_echo() looks at the end only.
  bool echoed(std::string_view line) {
    return std::find(s.history.begin(), s.history.end(), line) != s.history.end();
  }
  // Leaves out viewport id 1, which in DXF stands for the paper sheet itself, so the result counts
  // the viewports a user made. An unknown layout name gives 0.
  std::size_t viewports_on(std::string_view name) {
    std::size_t n = 0;
    for (const auto& l : drawing().layouts)
      if (l.name == name)
        l.entities.for_each([&](const doc::Entity& e) {
          const doc::Viewport* v = e.kind.get_if<doc::Viewport>();
          n += v && v->id != 1;
        });
    return n;
  }
};

TEST_F(TypedLayout, NewCopyRenameDelete) {
  type("layout");
  type("n");
  // Sent as raw text with blanks around it, to show that the layout is named "A" and not "  A  ".
  input(CommandInput::text("  A  "));
  EXPECT_TRUE(has_layout("A"));
  EXPECT_EQ(viewports_on("A"), 1u);
  EXPECT_FALSE(running());
  type("lo");
  type("c");
  // Lower case on purpose: the lookup finds "A", and the message below shows the stored spelling.
  type("a");
  enter();  // the offered copy name
  EXPECT_TRUE(has_layout("A (2)"));
  EXPECT_TRUE(echoed("Layout \"A\" copied to \"A (2)\"."));
  type("layout");
  type("r");
  type("a");
  // A rename offers no default, so Enter is refused and the prompt waits for a real name.
  enter();
  EXPECT_TRUE(running());
  EXPECT_EQ(last_echo(), "Requires a layout name.");
  type("Plan");
  EXPECT_TRUE(has_layout("Plan"));
  type("layout");
  type("d");
  type("plan");
  EXPECT_FALSE(has_layout("Plan"));
  EXPECT_TRUE(echoed("Layout \"Plan\" deleted."));
}

TEST_F(TypedLayout, EachChangeIsOneUndoStepAndAFailureLeavesNone) {
  std::size_t steps = undo_steps();
  type("layout");
  type("n");
  input(CommandInput::text("Sheet"));
  EXPECT_EQ(undo_steps(), steps + 1);
  steps = undo_steps();
  // Three viewports from one call still make a single undo step.
  ASSERT_TRUE(call("mview", Json{{"layout", "Sheet"}, {"count", 3}}));
  EXPECT_EQ(undo_steps(), steps + 1);
  steps = undo_steps();
  // Kept to show that the failed call puts no other drawing in place. The rectangle from (0,0) to
  // (0,5) has no width, so the call must refuse it without adding an undo step.
  const DrawingPtr before = doc().drawing;
  EXPECT_FALSE(call("mview", Json{{"layout", "Sheet"}, {"p1", {0, 0}}, {"p2", {0, 5}}}));
  EXPECT_EQ(undo_steps(), steps);
  EXPECT_EQ(doc().drawing, before);
}

TEST_F(TypedLayout, BareMessagesAndOptionPrompt) {
  type("layout");
  type("c");
  type("Nope");
  // The call's message without its "invalid parameters" frame. The wrong name leaves the command
  // running, hence the cancel before the next one.
  EXPECT_EQ(last_echo(), "no layout `Nope`");
  EXPECT_TRUE(running());
  input(CommandInput::cancel());
  type("layout");
  type("Template");
  EXPECT_TRUE(echoed("LAYOUT Template is not available yet."));
  EXPECT_FALSE(running());
  type("layout");
  enter();  // make current
  // Typed in lower case; the current layout must still take the stored name "Layout2".
  type("layout2");
  EXPECT_EQ(doc().current_layout, std::optional<std::string>("Layout2"));
}

TEST_F(TypedLayout, ListsByPattern) {
  ASSERT_TRUE(call("layout.new", Json{{"name", "Bridge"}, {"viewport", false}}));
  type("layout");
  type("?");
  type("B*,Layout2");
  EXPECT_TRUE(echoed("Active Layout: Model"));
  // Bridge was added last and so comes after Layout2 in tab order, although its pattern was typed
  // first. The two lines are checked by position because the order matters here.
  const auto n = s.history.size();
  EXPECT_EQ(s.history[n - 2], "Layout: Layout2");
  EXPECT_EQ(s.history[n - 1], "Layout: Bridge");
  type("layout");
  type("?");
  type("Q*");
  EXPECT_EQ(last_echo(), "No layout matches \"Q*\".");
}

TEST_F(TypedLayout, NewLayoutEntry) {
  type("layout.new");
  // Unlike LAYOUT, this entry shows the whole framed message. The prompt survives it, so the Enter
  // that follows can take the offered name, Layout3, the next after Layout1 and Layout2.
  type("Model");
  EXPECT_TRUE(running());
  EXPECT_EQ(last_echo(), "invalid parameters for `layout.new`: `Model` is reserved");
  enter();
  EXPECT_TRUE(has_layout("Layout3"));
}

TEST_F(TypedLayout, MviewInTheModelTabAndOnALayout) {
  // Refused at once in the Model tab, without leaving a prompt behind.
  type("mview");
  EXPECT_EQ(last_echo(), "** Command not allowed in Model Tab ** (switch to a layout first)");
  EXPECT_FALSE(running());
  ASSERT_TRUE(call("layout.set", Json{{"name", "Layout1"}}));
  type("mv");
  enter();  // Fit: one viewport over the printable area
  EXPECT_EQ(last_echo(), "1 viewport(s) created, zoomed to the model extents.");
  EXPECT_TRUE(selection_handles(s).empty());  // fitted, not drawn: nothing selected
  type("mview");
  click(1, 1);
  click(3, 3);
  ASSERT_EQ(selection_handles(s).size(), 1u);  // the one viewport drawn by its corners
  EXPECT_TRUE(doc::entity_by_handle(drawing(), selection_handles(s)[0])->get()->kind.is<doc::Viewport>());
  type("mview");
  type("2");
  // Left does not fit two viewports, so it is refused and the arrangement question stays open for
  // "h".
  type("Left");
  EXPECT_EQ(last_echo(), "Invalid option keyword.");
  type("h");
  click(0, 0);
  click(4, 4);
  // One fitted, one drawn by its corners and two side by side or stacked from the last command: 1
  // + 1 + 2 = 4.
  EXPECT_EQ(viewports_on("Layout1"), 4u);
  type("vports.2");
  // ON is an option of MVIEW but not of this entry, which waits for a point or one of its own
  // keywords.
  type("ON");
  EXPECT_EQ(last_echo(), "Requires a point or option keyword.");
  input(CommandInput::cancel());
}

TEST_F(TypedLayout, VportsEntriesTileTheModelTab) {
  // Four tiles are made without a question, whereas two need an arrangement first.
  type("vports.4");
  EXPECT_FALSE(running());
  EXPECT_EQ(drawing().vports.front().tiles.size(), 4u);  // the live tiling
  type("vports.2");
  EXPECT_NE(prompt_line(s).find("[Horizontal/Vertical]"), std::string::npos);
  EXPECT_TRUE(running());  // it asks how the two are arranged
}

TEST_F(TypedLayout, MviewRestoresTheLiveTilingIntoThePrintableArea) {
  ASSERT_TRUE(call("layout.set", Json{{"name", "Layout1"}}));
  type("mview");
  type("r");
  // Listing the saved configurations and naming an unknown one both keep the prompt, so the two
  // Enters below still reach it: the first takes *Active, the second Fit.
  type("?");
  EXPECT_EQ(last_echo(), "No saved viewport configurations.");
  type("Nope");
  EXPECT_EQ(last_echo(), "Could not find viewport configuration \"Nope\".");
  enter();  // *Active
  enter();  // Fit
  EXPECT_EQ(last_echo(), "1 viewport(s) restored from \"*Active\".");
  // The live tiling starts with a single tile, so one viewport is restored.
  EXPECT_EQ(viewports_on("Layout1"), 1u);
}

TEST_F(TypedLayout, MviewLockSelectsViewportsOnce) {
  ASSERT_TRUE(call("layout.set", Json{{"name", "Layout1"}}));
  auto made = call("mview", Json{{"p1", {0, 0}}, {"p2", {4, 4}}});
  ASSERT_TRUE(made);
  type("mview");
  type("l");
  type("on");
  click(2, 2);
  EXPECT_EQ(last_echo(), "1 viewport(s) selected.");
  // A viewport already picked is not counted a second time; the same point now finds nothing.
  click(2, 2);
  EXPECT_EQ(last_echo(), "No viewport found there.");
  enter();
  const doc::Handle vp = handle_of((*made)["viewports"][0]);
  EXPECT_TRUE(entity(vp)->kind.get_if<doc::Viewport>()->locked);
  ASSERT_TRUE(call("mview", Json{{"option", "off"}, {"handle", hex(vp)}}));
  type("mview");
  type("on");
  click(2, 2);  // a viewport that is off can still be picked to turn it on
  enter();
  EXPECT_TRUE(entity(vp)->kind.get_if<doc::Viewport>()->on);
}

TEST_F(TypedLayout, WhereViewportsOverlapAPickTakesTheOneDrawnOnTop) {
  ASSERT_TRUE(call("layout.set", Json{{"name", "Layout1"}}));
  // The squares span 0 to 40 and 20 to 60, so they share 20 to 40 and the pick at 30 lies in both.
  // The second was made later and is on top, so it alone goes off.
  auto first = call("mview", Json{{"p1", {0, 0}}, {"p2", {40, 40}}});
  auto second = call("mview", Json{{"p1", {20, 20}}, {"p2", {60, 60}}});
  ASSERT_TRUE(first && second);
  type("mview");
  type("off");
  click(30, 30);  // inside both
  EXPECT_EQ(last_echo(), "1 viewport(s) selected.");
  enter();
  EXPECT_TRUE(entity(handle_of((*first)["viewports"][0]))->kind.get_if<doc::Viewport>()->on);
  EXPECT_FALSE(entity(handle_of((*second)["viewports"][0]))->kind.get_if<doc::Viewport>()->on);
}

TEST_F(TypedLayout, APointJustOutsideAViewportFindsNone) {
  ASSERT_TRUE(call("layout.set", Json{{"name", "Layout1"}}));
  auto made = call("mview", Json{{"p1", {10, 10}}, {"p2", {110, 90}}});
  ASSERT_TRUE(made);
  const doc::Handle vp = handle_of((*made)["viewports"][0]);
  ASSERT_TRUE(call("view.set", Json{{"center", {60, 50}}, {"height", 300}}));  // the pick box spans over a unit
  type("mview");
  type("off");
  // Half a unit left of the border at x = 10. The enlarged view makes the pick box reach the
  // border, yet the point itself has to lie in the viewport.
  click(9.5, 50);  // near the border, outside the viewport
  EXPECT_EQ(last_echo(), "No viewport found there.");
  // Enter with nothing selected ends the command and changes no viewport.
  enter();
  EXPECT_FALSE(running());
  EXPECT_TRUE(entity(vp)->kind.get_if<doc::Viewport>()->on);

  type("mview");
  type("off");
  click(10, 50);  // the edge itself belongs to the viewport
  EXPECT_EQ(last_echo(), "1 viewport(s) selected.");
  enter();
  EXPECT_FALSE(entity(vp)->kind.get_if<doc::Viewport>()->on);
}

TEST_F(TypedLayout, APickedViewportIsFoundInsideItsClipOutlineOnly) {
  ASSERT_TRUE(call("layout.set", Json{{"name", "Layout1"}}));
  auto made = call("mview", Json{{"p1", {0, 0}}, {"p2", {10, 10}}});
  ASSERT_TRUE(made);
  const doc::Handle vp = handle_of((*made)["viewports"][0]);
  const doc::Handle circle =
      *doc::add_entity(edit(), doc::Space::paper("Layout1"), doc::default_common(), doc::Circle{{5, 5, 0}, 2});
  ASSERT_TRUE(call("vpclip", Json{{"handle", hex(vp)}, {"object", hex(circle)}}));
  type("mview");
  type("l");
  type("on");
  // The circle's box runs from 3 to 7, so the point is in the box. Its distance from the centre is
  // 1.8 times the root of 2, about 2.55, which is more than the radius 2.
  click(3.2, 3.2);  // inside the viewport's rectangle (the circle's box), outside the circle
  EXPECT_EQ(last_echo(), "No viewport found there.");
  click(5, 5);
  EXPECT_EQ(last_echo(), "1 viewport(s) selected.");
  enter();

  // A selected clip boundary does not stand for its viewport; the viewport itself does.
  type("mview");
  type("off");
  input(CommandInput::handles({circle}));
  EXPECT_EQ(last_echo(), "No viewport found there.");
  // A mixed selection keeps the viewport and drops the circle, so the count is 1.
  input(CommandInput::handles({circle, vp}));
  EXPECT_EQ(last_echo(), "1 viewport(s) selected.");
  enter();
  EXPECT_FALSE(entity(vp)->kind.get_if<doc::Viewport>()->on);

  // With its boundary gone the viewport's rectangle decides again.
  doc::remove_entity_by_handle(edit(), circle);
  type("mview");
  type("l");
  type("off");
  // The same point that missed before now hits. The viewport is still off from the previous step,
  // which does not prevent picking it.
  click(3.2, 3.2);
  EXPECT_EQ(last_echo(), "1 viewport(s) selected.");
  enter();
}

TEST_F(TypedLayout, VpclipWithASelectedViewportAsksForTheBoundary) {
  ASSERT_TRUE(call("layout.set", Json{{"name", "Layout1"}}));
  auto made = call("mview", Json{{"p1", {0, 0}}, {"p2", {10, 10}}});
  ASSERT_TRUE(made);
  const doc::Handle vp = handle_of((*made)["viewports"][0]);
  // A viewport selected beforehand answers the first prompt, so VPCLIP starts with the clipping
  // object and Enter there chooses a polygon.
  doc().selection = {vp};
  type("vpclip");
  EXPECT_TRUE(running());
  enter();  // polygonal
  click(1, 1);
  click(5, 1);
  click(5, 5);
  type("c");
  EXPECT_FALSE(running());
  EXPECT_TRUE(entity(vp)->kind.get_if<doc::Viewport>()->clip.has_value());
}

// A missed pick is answered and the prompt stays, so a script or a LISP call carries on.
TEST_F(TypedLayout, VpclipAnswersAMissAndKeepsItsPrompt) {
  ASSERT_TRUE(call("layout.set", Json{{"name", "Layout1"}}));
  auto made = call("mview", Json{{"p1", {0, 0}}, {"p2", {10, 10}}});
  ASSERT_TRUE(made);
  const doc::Handle vp = handle_of((*made)["viewports"][0]);
  // An entity that exists but is no viewport, placed well away from the viewport so that no pick
  // can confuse the two.
  const doc::Handle far_line =
      *doc::add_entity(edit(), doc::Space::paper("Layout1"), doc::default_common(), doc::Line{{50, 50, 0}, {60, 50, 0}});
  // One missed answer, with the line it must echo and the prompt that must still be waiting
  // afterwards. viewport_first selects the viewport beforehand, which starts VPCLIP at its second
  // prompt.
  struct Case {
    const char* what;
    bool viewport_first;
    CommandInput miss;
    const char* echo;
    const char* prompt;
  };
  const Case cases[] = {
      {"a point on no viewport", false, CommandInput::point(-1000, -1000), "No viewport found there.",
       "Select viewport to clip"},
      {"handles holding no viewport", false, CommandInput::handles({far_line}),
       "No viewport found there.", "Select viewport to clip"},
      {"a point a hair outside its border", false, CommandInput::point(10.0001, 5), "No viewport found there.",
       "Select viewport to clip"},
      {"a point on no object", true, CommandInput::point(-1000, -1000), "No object found.",
       "Select clipping object"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // A selection left by an earlier case would skip the first prompt and test the wrong step.
    doc().selection.clear();
    if (c.viewport_first) doc().selection = {vp};
    type("vpclip");
    // The miss has to count as accepted input with a message, not as an error, because an error
    // would stop a script at this line.
    EXPECT_TRUE(submit_input(s, c.miss).has_value());
    EXPECT_EQ(last_echo(), c.echo);
    ASSERT_TRUE(running());
    EXPECT_EQ(active_prompt(s)->text, c.prompt);
    input(CommandInput::cancel());
  }
  EXPECT_FALSE(entity(vp)->kind.get_if<doc::Viewport>()->clip.has_value());

  // The whole script runs: Enter ends VPCLIP and the next command goes on.
  doc().selection.clear();
  // The point misses, the blank line is the Enter that ends VPCLIP, and the remaining lines create
  // a layout. After exists only if the script got past the miss.
  const auto ran = run_script(s, "VPCLIP\n-1000,-1000\n\nLAYOUT\nNEW\nAfter\n");
  ASSERT_TRUE(ran) << ran.error().text();
  EXPECT_TRUE(has_layout("After"));
}

// Of two overlapping viewports the one drawn later is on top and is the one clipped; a
// clip boundary is not a viewport, neither selected beforehand nor at the prompt.
TEST_F(TypedLayout, VpclipTakesTheTopmostViewportAndNotItsBoundary) {
  ASSERT_TRUE(call("layout.set", Json{{"name", "Layout1"}}));
  // The squares span 10 to 100 and 50 to 150, so (70,70) is inside both and the later one must
  // win.
  auto below = call("mview", Json{{"p1", {10, 10}}, {"p2", {100, 100}}});
  auto above = call("mview", Json{{"p1", {50, 50}}, {"p2", {150, 150}}});
  ASSERT_TRUE(below && above);
  const doc::Handle low = handle_of((*below)["viewports"][0]);
  const doc::Handle top = handle_of((*above)["viewports"][0]);
  doc().selection.clear();
  type("vpclip");
  click(70, 70);  // inside both
  enter();        // polygonal
  click(60, 60);
  click(90, 60);
  click(90, 90);
  // Enter closes the outline after three points, as the option "c" does in the test above.
  enter();
  EXPECT_FALSE(running());
  EXPECT_FALSE(entity(low)->kind.get_if<doc::Viewport>()->clip.has_value());
  const auto clip = entity(top)->kind.get_if<doc::Viewport>()->clip;
  ASSERT_TRUE(clip.has_value());

  // clip holds the handle of the boundary entity. With that alone selected VPCLIP must still ask
  // for a viewport, and naming the boundary at the prompt is answered as a miss.
  doc().selection = {*clip};
  type("vpclip");
  ASSERT_TRUE(running());
  EXPECT_EQ(active_prompt(s)->text, "Select viewport to clip");
  input(CommandInput::handles({*clip}));
  EXPECT_EQ(last_echo(), "No viewport found there.");
  EXPECT_EQ(active_prompt(s)->text, "Select viewport to clip");
  input(CommandInput::cancel());
}

}  // namespace
}  // namespace quodra::engine
