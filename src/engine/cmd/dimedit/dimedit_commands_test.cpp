// The typed dimension-edit commands, driven as a user types and picks.
#include "engine/cmd/dimedit/dimedit_commands.h"

#include "doc/header_write.h"
#include "engine/cmd/dimedit/dimedit_test_support.h"
#include "engine/cmd/dimedit/dimension_tool_commands.h"
#include "engine/session/catalog.h"
#include "engine/session/operations.h"

namespace quodra::engine::testing {
namespace {

struct DimeditTyped : DimeditFixture {
  // Asks the running command for its prompt as the state stands now, so a test can check which
  // question comes next; the text is empty once no command runs.
  std::string prompt_text() { return s.running ? s.running->command->prompt(s).text : ""; }
};

TEST_F(DimeditTyped, DimeditRotateThenSelectEditsTheDimensionsInOneUndoStep) {
  // The line l is picked along with the two dimensions to show that other objects are skipped and
  // not counted.
  const doc::Handle a = linear({0, 0}, {10, 0}, 5), b = linear({0, 0}, {10, 0}, 8), l = line({0, -5}, {10, -5});
  type("ded");
  EXPECT_EQ(prompt_text(), "Enter type of dimension editing");
  type("shift");
  EXPECT_TRUE(echoed("Invalid option keyword."));
  type("R");
  EXPECT_EQ(prompt_text(), "Specify angle for dimension text");
  type("abc");
  EXPECT_TRUE(echoed("Requires a valid angle."));
  // 90 is read as degrees, while the stored rotation compared below is in radians, π/2.
  type("90");
  pick({a, l, b});
  type("");
  EXPECT_FALSE(running());
  EXPECT_EQ(last_echo(), "2 dimension(s) changed.");
  EXPECT_NEAR(dim(a).text_rotation, kPi / 2, 1e-12);
  EXPECT_NEAR(dim(b).text_rotation, kPi / 2, 1e-12);
  // Two dimensions change but only one undo step appears, so both edits must be made together.
  EXPECT_EQ(undo_steps(), 1u);
}

TEST_F(DimeditTyped, DimeditObliqueAndPickFirst) {
  const doc::Handle a = linear({0, 0}, {10, 0}, 5), l = line({0, -5}, {10, -5});
  s.settings.pickfirst = true;
  // dimedit.oblique asks for objects at once, then for the angle; Enter removes it.
  edit_dim(a).marks.oblique = 1.0;
  // The selection is complete before the command starts, so the object question is skipped and the
  // angle is the first thing asked.
  set_selection(s, {a, l});
  type("dimedit.oblique");
  EXPECT_EQ(prompt_text(), "Enter obliquing angle (press ENTER for none)");
  type("");
  EXPECT_FALSE(running());
  EXPECT_FALSE(dim(a).marks.oblique);
  // A successful edit clears the selection, which also keeps it from feeding the next command.
  EXPECT_TRUE(doc().selection.empty());
  // Only lines selected: nothing to edit.
  set_selection(s, {l});
  type("dimedit");
  // Enter takes the default, Home. The selected line then completes the selection in the same step
  // and is refused, so no pick is needed.
  type("");
  EXPECT_EQ(last_echo(), "No dimensions selected.");
  EXPECT_FALSE(running());
}

TEST_F(DimeditTyped, DimteditPicksOneDimensionAndSendsTheChosenMode) {
  const doc::Handle a = linear({0, 0}, {10, 0}, 5), l = line({0, -5}, {10, -5});
  type("dimted");
  pick({l});
  EXPECT_TRUE(echoed("Object selected is not a dimension."));
  // The line comes first in this pick, which shows that the dimension is found by kind and not by
  // position.
  pick({l, a});
  EXPECT_EQ(prompt_text(), "Specify new location for dimension text");
  // The preview exists as soon as the dimension is known, before any point is given.
  EXPECT_EQ(s.running->command->preview(s, {2, 9}).size(), 1u);
  type("R");
  EXPECT_FALSE(running());
  // The keyword reaches the call as "right" and is stored as an override on this dimension, with
  // textJust at 2.
  EXPECT_EQ(dim(a).overrides->at("textJust").get(), Json(2));
  // With one dimension among the objects chosen beforehand, its text is asked for at once;
  // the angle entry reads the drawing's angle units.
  s.settings.pickfirst = true;
  set_selection(s, {l, a});
  type("dimtedit");
  EXPECT_EQ(prompt_text(), "Specify new location for dimension text");
  type("A");
  // 30 degrees is expected back as π/6.
  type("30");
  EXPECT_NEAR(dim(a).text_rotation, kPi / 6, 1e-12);
  type("dimtedit");
  pick({a});
  // A point places the text by hand: besides the new position, the dimension must be marked as
  // having user-placed text.
  point(4, 12);
  EXPECT_TRUE(dim(a).user_text_pos);
  EXPECT_EQ(dim(a).text_mid.y, 12);
}

TEST_F(DimeditTyped, DimoverrideCollectsPairsThenTheDimensions) {
  const doc::Handle a = linear({0, 0}, {10, 0}, 5), b = linear({0, 0}, {10, 0}, 8);
  type("dov");
  // The name is refused before any value is asked, so the next line can give a correct name
  // straight away.
  type("dimfoo");
  EXPECT_TRUE(echoed("Unknown dimension variable \"dimfoo\"."));
  type("dimtxt");
  EXPECT_EQ(prompt_text(), "Enter new value for dimension variable DIMTXT");
  // Exponent form must arrive as the number 0.1 and not as text, which the comparison with
  // Json(0.1) below checks.
  type("1e-1");
  // This Enter ends the pairs; the one after the pick ends the selection and applies them.
  type("");
  pick({a, b});
  type("");
  EXPECT_EQ(last_echo(), "2 dimension(s) changed.");
  EXPECT_EQ(dim(b).overrides->at("dimtxt").get(), Json(0.1));
  type("dimoverride");
  type("c");
  pick({a});
  type("");
  // Clearing touches only the picked dimension, so b keeps the override given in the first run.
  EXPECT_FALSE(dim(a).overrides);
  EXPECT_TRUE(dim(b).overrides);
}

TEST_F(DimeditTyped, DimoverrideThatFailsAsksForObjectsAgain) {
  const doc::Handle a = linear({0, 0}, {50, 0}, 5);
  type("dimoverride");
  type("dimtxt");
  type("abc");  // sent as text, which the apply refuses
  type("");
  // A typed coordinate serves as a pick: the dimension line runs at y = 5 from x = 0 to 50, and
  // this is its middle.
  type("25,5");
  type("");
  EXPECT_TRUE(echoed("no valid dimension variables given (ignored: dimtxt)"));
  ASSERT_TRUE(running());
  EXPECT_EQ(prompt_text(), "Select objects");
  type("25,5");  // a pick again, not a variable name
  EXPECT_FALSE(echoed("Unknown dimension variable"));
  // Ends the second selection, which fails on the same stored value, so the command is still
  // running afterwards.
  type("");
  EXPECT_TRUE(running());
  type("");  // an empty selection ends it
  EXPECT_FALSE(running());
  // Neither failed attempt may leave a partial override behind.
  EXPECT_FALSE(dim(a).overrides);
}

TEST_F(DimeditTyped, DimbreakAndDiminspectAndDimjogline) {
  // Both lines run from y = 3 to 7 and so cross the dimension line at y = 5, at x = 4 and x = 6.
  // Picking only the first must give a single break at x = 4, where the default of all crossing
  // objects would include both.
  const doc::Handle a = linear({0, 0}, {10, 0}, 5), crossing = line({4, 3}, {4, 7});
  line({6, 3}, {6, 7});
  type("dimbreak");
  pick({crossing});
  EXPECT_TRUE(echoed("Object selected is not a dimension."));
  pick({a});
  pick({crossing});
  pick({a});  // the dimension itself never breaks itself
  type("");
  EXPECT_EQ(last_echo(), "1 dimension(s) changed.");
  ASSERT_EQ(dim(a).marks.breaks.size(), 1u) << "only the picked object breaks";
  EXPECT_NEAR(dim(a).marks.breaks[0].at.x, 4, 1e-9);

  type("diminspect");
  pick({a});
  type("");
  type("");  // round
  type("");  // no label
  type("");  // the default rate
  EXPECT_FALSE(running());
  // Three plain Enters after the selection give the round shape stored as 0, an empty label and
  // the 100% rate.
  EXPECT_EQ(dim(a).marks.inspect, (doc::Inspection{0, "", "100%"}));

  type("djl");
  pick({crossing});
  EXPECT_TRUE(echoed("Select a linear or aligned dimension."));
  pick({a});
  // The point lies on the dimension line, at y = 5, and is stored as the jog location unchanged.
  point(2, 5);
  EXPECT_FALSE(running());
  EXPECT_EQ(dim(a).marks.jog_line, (doc::Vec3{2, 5, 0}));
}

TEST_F(DimeditTyped, DimspaceAndBreaklineAndTolerance) {
  // The base dimension line is at y = 10 and the other at 13. A spacing of 4 must move the second
  // to 10 + 4 = 14 and leave the base in place.
  const doc::Handle base = linear({0, 0}, {10, 0}, 10), a = linear({0, 0}, {10, 0}, 13), l = line({0, -5}, {10, -5});
  type("dimspace");
  pick({l});
  EXPECT_TRUE(echoed("Select a dimension."));
  pick({base});
  pick({a});
  type("");
  // A negative spacing is refused without ending the command, so 4 can be typed next.
  type("-1");
  EXPECT_TRUE(echoed("Requires a non-negative number or Auto."));
  type("4");
  EXPECT_EQ(last_echo(), "1 dimension(s) spaced.");
  EXPECT_NEAR(dim(a).defpt.y, 14, 1e-9);

  type("breakline");
  EXPECT_EQ(last_echo(), "Block= (built-in), Size= 1.0000, Extension= 0.0000");
  type("S");
  type("0");
  EXPECT_TRUE(echoed("Requires a positive value."));
  type("2");
  point(0, 0);
  // The points are 1 apart and the symbol is 2 long, so this end point is refused. The first point
  // is kept, and the next one, 10 away, is accepted.
  point(1, 0);
  EXPECT_TRUE(echoed("The breakline must be at least as long as the symbol (2.0000)."));
  point(10, 0);
  // Enter leaves the symbol at its default place, the midpoint of the two points.
  type("");
  EXPECT_FALSE(running());
  EXPECT_EQ(all_of<doc::LwPolyline>().size(), 1u);
  type("breakline");
  EXPECT_EQ(last_echo(), "Block= (built-in), Size= 2.0000, Extension= 0.0000") << "the size stays for the next run";
  input(CommandInput::cancel());
  // A second session in the same process checks that the remembered size belongs to a session and
  // is not shared by all of them.
  Session other = new_session();
  new_drawing_document(other, false);
  (void)submit_typed_line(other, "breakline");
  EXPECT_EQ(other.history.back(), "Block= (built-in), Size= 1.0000, Extension= 0.0000")
      << "another session starts from the defaults";

  // The answers in turn are the characteristic, the first tolerance, no second tolerance, datum A,
  // Enter to end the datums, and the point that places the frame.
  type("tol");
  type("position");
  type("0.1");
  type("");
  type("A");
  type("");
  point(20, 20);
  EXPECT_FALSE(running());
  ASSERT_EQ(all_of<doc::Tolerance>().size(), 1u);
  EXPECT_NE(all_of<doc::Tolerance>()[0]->text.find("%%vA"), std::string::npos);
}

// Each run types its answers in turn and places the frame at (1, 1); `text` is the
// frame placed, or none when the command ended without placing one.
TEST_F(DimeditTyped, ToleranceAsksTheCharacteristicValuesAndDatums) {
  type("tolerance");
  std::optional<Prompt> p = active_prompt(s);
  ASSERT_TRUE(p);
  EXPECT_EQ(p->text, "Enter geometric characteristic");
  // The fourteen characteristics plus None.
  EXPECT_EQ(p->keywords.size(), 15u);
  EXPECT_EQ(p->default_keyword, "Position");
  type("");
  EXPECT_EQ(active_prompt(s)->text, "Enter first tolerance value");
  type("");
  type("");
  EXPECT_EQ(active_prompt(s)->text, "Enter datum reference 1");
  type("A");
  EXPECT_EQ(active_prompt(s)->text, "Enter datum reference 2");
  input(CommandInput::cancel());

  struct Case {
    std::vector<std::string_view> answers;
    std::optional<std::string> text;
  };
  // In the frame string %%v separates the fields. The third case covers the most: "su" is enough
  // for the surface profile, "%%c0.1(M)" turns into a diameter sign, 0.1 and a material mark,
  // "none" leaves the second tolerance empty, hence %%v%%v, and the third datum ends the questions
  // without an Enter. In the fifth case "m" and "j" are refused, so the characteristic is asked
  // until "roundness" is accepted.
  const Case cases[] = {
      {{"", "", "", ""}, "{\\Fgdt;j}"},
      {{"Flatness", "0.05", "", ""}, "{\\Fgdt;c}%%v0.05"},
      {{"su", "%%c0.1(M)", "none", "A", "B(M)", "C"}, "{\\Fgdt;d}%%v{\\Fgdt;n}0.1{\\Fgdt;m}%%v%%vA%%vB{\\Fgdt;m}%%vC"},
      {{"total runout", "0.2", "0.3", ""}, "{\\Fgdt;t}%%v0.2%%v0.3"},
      {{"m", "j", "roundness", "", "", ""}, "{\\Fgdt;e}"},
      {{"None", "", "", ""}, std::nullopt},
  };
  for (const Case& c : cases) {
    // Frames from earlier cases stay in the drawing, so each case compares against the count
    // before it.
    const std::size_t before = all_of<doc::Tolerance>().size();
    // Emptied for each case, so that a message found below was echoed by this run and not by an
    // earlier one.
    s.history.clear();
    type("tolerance");
    for (std::string_view a : c.answers) type(a);
    // The case without a frame has already ended by now, so a point is sent only while the command
    // still waits for one.
    if (running()) point(1, 1);
    EXPECT_FALSE(running());
    ASSERT_EQ(all_of<doc::Tolerance>().size(), before + (c.text ? 1 : 0)) << c.answers.front();
    if (c.text) {
      EXPECT_EQ(all_of<doc::Tolerance>().back()->text, *c.text) << c.answers.front();
    } else {
      EXPECT_TRUE(echoed("The feature control frame is empty.")) << c.answers.front();
    }
  }
  EXPECT_TRUE(echoed("The feature control frame is empty."));
  s.history.clear();
  type("tolerance");
  // One letter is not enough to settle on a characteristic here: the command says so and repeats
  // the question.
  type("m");
  EXPECT_EQ(last_echo(), "Requires a geometric characteristic or None.");
  EXPECT_EQ(active_prompt(s)->text, "Enter geometric characteristic");
  type("");
  point(3, 3);  // a point while a value is asked is ignored
  EXPECT_EQ(active_prompt(s)->text, "Enter first tolerance value");
  input(CommandInput::cancel());
}

// The frame takes the dimension style current at the start, as the drawing names it,
// even one its style table lacks.
TEST_F(DimeditTyped, TolerancePlacesItsFrameInTheCurrentDimensionStyle) {
  // Only the header names "Mech"; no style of that name is added to the table, yet the frame has
  // to carry the name.
  doc::set_drawing_header_var(doc().drawing, "DIMSTYLE", std::string("Mech"));
  type("tolerance");
  for (std::string_view a : {"flatness", "0.05", "", ""}) type(a);
  point(4, 2);
  EXPECT_FALSE(running());
  ASSERT_EQ(all_of<doc::Tolerance>().size(), 1u);
  const doc::Tolerance& t = *all_of<doc::Tolerance>()[0];
  EXPECT_EQ(t.style, "Mech");
  EXPECT_EQ(t.text, "{\\Fgdt;c}%%v0.05");
  EXPECT_EQ(t.insert, (doc::Vec3{4, 2, 0}));
  // No rotation is asked for, so the frame runs along the x axis.
  EXPECT_EQ(t.dir, (doc::Vec3{1, 0, 0}));
}

TEST_F(DimeditTyped, AliasesNameTheirCommands) {
  for (const auto& [alias, id] : std::vector<std::pair<std::string, std::string>>{
           {"dre", "dimreassociate"}, {"dda", "dimdisassociate"}, {"dimted", "dimtedit"}, {"dov", "dimoverride"},
           {"dimover", "dimoverride"}, {"ded", "dimedit"}, {"dimed", "dimedit"}, {"djl", "dimjogline"},
           {"tol", "tolerance"}})
    EXPECT_EQ(resolve_command_alias(*s.catalog, alias), id);
  // The select-then-run forms act on the picked objects at once.
  const doc::Handle l = line({0, 0}, {10, 0});
  // The points measured by the dimension are the two ends of the line, so reassociating has
  // something to attach them to, and the handle stored for the first point must be that line.
  const doc::Handle a = linear({0, 0}, {10, 0}, 5);
  type("dre");
  pick({a});
  type("");
  EXPECT_EQ(last_echo(), "1 of 1 dimension(s) associated.");
  EXPECT_EQ(dim(a).assoc.at(0).handle, l);
}

}  // namespace
}  // namespace quodra::engine::testing
