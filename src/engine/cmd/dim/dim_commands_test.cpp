// The typed dimension commands: prompts, options, picks, refusals, the chain's Undo,
// and the catalog entries of the family.
#include <numbers>

#include <nlohmann/json.hpp>

#include "engine/cmd/dim/dim_test_support.h"
#include "engine/session/catalog.h"

namespace quodra::engine {
namespace {

using geom::Vec2;
using testing::expect_near;

// Drives the dimension commands as a user would, with typed words and points, then checks the
// prompt, the echo and the resulting dimension. `last` follows the session's `last_dimension`
// handle, so it shows what the latest successful creation left behind, and is null before there is
// one. Where a test needs a dimension to start from, `call` makes it from named arguments, without
// prompts. The closing test leaves the session aside and reads the command catalog.
struct DimCommands : testing::DimFixture {
  const doc::Dimension* last() { return s.last_dimension ? dim(*s.last_dimension) : nullptr; }
  std::size_t undo_steps() { return doc().undo.steps.size(); }
  // The text of the dimension previewed under the cursor; "(none)" when nothing is shown.
  std::string previewed_text() {
    // Needs a running command, since `s.running` is dereferenced directly. The cursor is fixed at
    // (5, 30), which is enough because the callers look at the text and not at the place.
    std::vector<doc::EntityKind> p = s.running->command->preview(s, {5, 30});
    const auto* d = p.size() == 1 ? p.front().get_if<doc::Dimension>() : nullptr;
    return d ? d->text : "(none)";
  }
};

TEST_F(DimCommands, LinearFromThreePoints) {
  // Counted before the command starts: the three points together must add a single undo step.
  const std::size_t steps = undo_steps();
  type("dli");
  EXPECT_EQ(running(), "DIMLINEAR");
  EXPECT_EQ(prompt_line(), "Specify first extension line origin <select object>:");
  point(0, 0);
  point(10, 5);
  EXPECT_EQ(prompt_line(), "Specify dimension line location or [Mtext/Text/Angle/Horizontal/Vertical/Rotated]:");
  point(20, 2);  // beside the points: vertical
  EXPECT_EQ(running(), "");
  ASSERT_TRUE(last());
  EXPECT_EQ(std::get<doc::DimKind::Linear>(last()->kind.v).rotation, std::numbers::pi / 2);
  // The vertical distance between the origins, 5 - 0. A horizontal dimension of the same points
  // would read 10.0000.
  EXPECT_EQ(last_echo(), "Dimension text = 5.0000");
  EXPECT_EQ(undo_steps(), steps + 1);
}

TEST_F(DimCommands, TextAngleAndRotationOptions) {
  type("dimlinear");
  point(0, 0);
  point(10, 0);
  type("t");
  EXPECT_EQ(prompt_line(), "Enter dimension text (<> = measurement):");
  EXPECT_EQ(previewed_text(), "");  // the dimension stays on show while its text is typed
  type("<> mm");
  // Asking for the angle next shows that the options can be given one after another before the
  // location, and that the text typed earlier is kept.
  type("a");
  EXPECT_EQ(previewed_text(), "<> mm");
  type("abc");
  EXPECT_EQ(last_echo(), "Requires a valid angle.");
  // A bad angle repeats the same question instead of falling back to the location prompt.
  EXPECT_EQ(prompt_line(), "Specify angle of dimension text:");
  type("30");
  type("r");
  type("nope");
  EXPECT_EQ(last_echo(), "Requires a valid angle.");
  EXPECT_EQ(previewed_text(), "<> mm");
  type("45");
  // Once a rotation is given, Horizontal, Vertical and Rotated are no longer offered.
  EXPECT_EQ(prompt_line(), "Specify dimension line location or [Mtext/Text/Angle]:");
  point(5, 5);
  ASSERT_TRUE(last());
  EXPECT_EQ(last()->text, "<> mm");
  // Angles are typed in degrees and stored in radians: 30 becomes pi/6, and the rotation of 45
  // becomes pi/4.
  EXPECT_NEAR(last()->text_rotation, std::numbers::pi / 6, 1e-12);
  EXPECT_NEAR(std::get<doc::DimKind::Linear>(last()->kind.v).rotation, std::numbers::pi / 4, 1e-12);
  // The `<>` gives way to the measurement: 10 along x, measured at 45 degrees, is 10 * cos 45 =
  // 7.0711, and the typed " mm" follows it.
  EXPECT_EQ(last_echo(), "Dimension text = 7.0711 mm");
}

TEST_F(DimCommands, EmptyTextAnswerKeepsTheText) {
  type("dimaligned");
  point(0, 0);
  point(3, 4);
  EXPECT_EQ(prompt_line(), "Specify dimension line location or [Mtext/Text/Angle]:");
  type("m");
  // The empty answer returns to the location prompt and leaves the override text empty, which
  // means that the measurement is shown.
  type("");
  EXPECT_EQ(prompt_line(), "Specify dimension line location or [Mtext/Text/Angle]:");
  point(0, 5);
  ASSERT_TRUE(last());
  EXPECT_TRUE(std::holds_alternative<doc::DimKind::Aligned>(last()->kind.v));
  EXPECT_EQ(last()->text, "");
}

TEST_F(DimCommands, ObjectPickedAfterEnter) {
  add(doc::Circle{{0, 0, 0}, 5});
  add(doc::Text{.insert = {30, 30, 0}, .height = 1, .value = "x"});
  type("dimlinear");
  // Enter in place of the first origin switches to picking an object.
  type("");
  EXPECT_EQ(prompt_line(), "Select object to dimension:");
  point(100, 100);
  EXPECT_EQ(last_echo(), "*Invalid selection*");
  // This pick does hit the text. The refusal is about its kind, and the command goes on waiting
  // for another object, as the next point shows.
  point(30.2, 30.3);
  EXPECT_EQ(last_echo(), "Object cannot be dimensioned this way.");
  // On the circle of radius 5 about (0,0). The origins become the two ends of its horizontal
  // diameter, (-5,0) and (5,0), wherever the circle was touched on that axis.
  point(5, 0);
  EXPECT_EQ(prompt_line(), "Specify dimension line location or [Mtext/Text/Angle/Horizontal/Vertical/Rotated]:");
  point(0, 8);
  ASSERT_TRUE(last());
  expect_near(last()->p13, {-5, 0});
  expect_near(last()->p14, {5, 0});
}

TEST_F(DimCommands, EnterAfterTheFirstOriginCreatesNothing) {
  type("dimlinear");
  point(1, 1);
  // After the first origin Enter ends the command; it asks for an object only when no origin has
  // been given.
  type("");
  EXPECT_EQ(running(), "");
  EXPECT_EQ(count(), 0u);
  EXPECT_FALSE(s.last_dimension);
}

TEST_F(DimCommands, ARepeatedPickIsMeasuredAsNothing) {
  // A second origin on the first, a leader on its feature, a chained point on the last
  // origin: each is a point like any other, and the dimension measures 0 (an ordinate
  // its coordinate).
  type("dimlinear");
  point(1, 1);
  point(1, 1);
  EXPECT_EQ(prompt_line(), "Specify dimension line location or [Mtext/Text/Angle/Horizontal/Vertical/Rotated]:");
  point(1, 4);
  ASSERT_TRUE(last());
  EXPECT_DOUBLE_EQ(last()->measurement, 0);
  type("dimcontinue");
  point(1, 1);
  type("");
  // The chained dimension runs from the second origin (1,1) to the same point, and still counts as
  // a dimension of its own.
  EXPECT_EQ(count(), 2u);
  EXPECT_DOUBLE_EQ(last()->measurement, 0);
  type("dimordinate");
  point(3, 2);
  point(3, 2);
  EXPECT_EQ(running(), "");
  EXPECT_EQ(count(), 3u);
  // The feature is at (3,2) and the leader has no length; the coordinate taken is then y, so 2 and
  // not 3.
  EXPECT_DOUBLE_EQ(last()->measurement, 2);
}

TEST_F(DimCommands, CommitFailureKeepsThePoints) {
  // The current layout names a space that does not exist, so the add fails at the last point,
  // after the origins were accepted.
  doc().current_layout = "Gone";
  const doc::SharedDrawing before = doc().drawing;
  type("dimlinear");
  point(0, 0);
  point(10, 0);
  point(5, 5);
  EXPECT_EQ(running(), "DIMLINEAR");
  EXPECT_EQ(prompt_line(), "Specify dimension line location or [Mtext/Text/Angle/Horizontal/Vertical/Rotated]:");
  // `add_dimension` puts the earlier drawing back when the store refuses, so nothing done on the
  // way to the failure remains.
  EXPECT_EQ(doc().drawing, before);
  EXPECT_FALSE(s.last_dimension);
  doc().current_layout.reset();
  // The location alone completes the dimension, which proves that both origins outlived the failed
  // attempt.
  point(5, 5);
  EXPECT_EQ(running(), "");
  ASSERT_TRUE(last());
  EXPECT_DOUBLE_EQ(last()->measurement, 10);
}

TEST_F(DimCommands, Ordinate) {
  type("dor");
  EXPECT_EQ(prompt_line(), "Specify feature location:");
  point(10, 10);
  EXPECT_EQ(prompt_line(), "Specify leader endpoint or [Xdatum/Ydatum/Mtext/Text/Angle]:");
  // The leader runs straight up from the feature, which chooses the x datum.
  point(10, 20);
  ASSERT_TRUE(last());
  EXPECT_TRUE(std::get<doc::DimKind::Ordinate>(last()->kind.v).x_type);
  type("dimordinate");
  point(10, 10);
  // The keyword settles the datum: the same upward leader, which gave x above, now gives a y
  // ordinate.
  type("y");
  EXPECT_EQ(prompt_line(), "Specify leader endpoint or [Mtext/Text/Angle]:");
  type("t");
  type("x");
  type("t");
  // Opening the text question a second time keeps the earlier answer on show until a new one is
  // typed.
  EXPECT_EQ(previewed_text(), "x");
  type("x");
  point(10, 20);
  EXPECT_FALSE(std::get<doc::DimKind::Ordinate>(last()->kind.v).x_type);
  expect_near(last()->p13, {10, 10});
  expect_near(last()->p14, {10, 20});
}

TEST_F(DimCommands, ContinueRefusesWithoutABase) {
  // The drawing is not empty, so the refusal is due to the lack of a dimension and nothing else.
  line({0, 0}, {1, 1});
  type("dimcontinue");
  EXPECT_EQ(last_echo(), "No linear dimension to continue. Create one with DIMLINEAR first.");
  // The base is the last dimension a dimension command made: a line drawn after it leaves
  // it the base, typed or called.
  ASSERT_TRUE(call("dimlinear", {{"p1", {0, 0}}, {"p2", {10, 0}}, {"at", {5, 5}}}));
  line({0, 10}, {10, 10});
  EXPECT_TRUE(call("dimbaseline", {{"points", {{20, 0}}}}));
  type("dimcontinue");
  EXPECT_EQ(running(), "DIMCONTINUE");
  cancel_command(s);
  EXPECT_EQ(running(), "");
}

TEST_F(DimCommands, ContinueBaselineAndUndo) {
  ASSERT_TRUE(call("dimlinear", {{"p1", {0, 0}}, {"p2", {10, 0}}, {"at", {5, 5}}}));
  const doc::Handle first = *s.last_dimension;
  type("dco");
  EXPECT_EQ(running(), "DIMCONTINUE");
  EXPECT_EQ(prompt_line(), "Specify a second extension line origin or [Select/Undo] <Select>:");
  point(20, 0);
  // The chain now reads 0 to 10, 10 to 20 and 20 to 30, each starting at the second origin of the
  // one before.
  point(30, 0);
  expect_near(last()->p13, {20, 0});
  type("u");
  expect_near(last()->p14, {20, 0});  // the first new one is the base again
  type("u");
  EXPECT_EQ(s.last_dimension, first);  // back to where the command started
  point(25, 0);
  // With both chained dimensions undone, the new one starts at the second origin of the first
  // dimension, (10,0).
  expect_near(last()->p13, {10, 0});
  type("");
  EXPECT_EQ(running(), "");
  // The first dimension and the one from 10 to 25; the two undone are out of the drawing.
  EXPECT_EQ(count(), 2u);

  // Baseline from the dimension just made: its first origin, one spacing further out.
  type("dimbaseline");
  EXPECT_EQ(running(), "DIMBASELINE");
  point(40, 0);
  // The base is the dimension from 10 to 25, so the shared origin is (10,0) and not the (0,0)
  // where the chain began.
  expect_near(last()->p13, {10, 0});
  expect_near(last()->p14, {40, 0});
  // The base's dimension line lies at y 5, above origins at y 0; the spacing of 0.38 moves the new
  // one to 5.38.
  expect_near(last()->defpt, {5, 5.38});
}

TEST_F(DimCommands, SelectPicksTheDimensionToGoOnFrom) {
  ASSERT_TRUE(call("dimlinear", {{"p1", {0, 0}}, {"p2", {10, 0}}, {"at", {5, 5}}}));
  const doc::Handle low = *s.last_dimension;
  ASSERT_TRUE(call("dimlinear", {{"p1", {0, 20}}, {"p2", {10, 20}}, {"at", {5, 25}}}));
  type("dimcontinue");
  type("s");
  EXPECT_EQ(prompt_line(), "Select continued dimension:");
  point(50, 90);
  EXPECT_EQ(last_echo(), "*Invalid selection*");
  EXPECT_EQ(prompt_line(), "Select continued dimension:");
  point(1, 5);  // on the lower one's dimension line, nearer its first extension line
  EXPECT_EQ(s.last_dimension, low);
  // Since the pick was nearer (0,0), the chain leaves from there to the left and stays on the same
  // dimension line.
  point(-10, 0);
  expect_near(last()->p13, {0, 0});
  expect_near(last()->p14, {-10, 0});
  expect_near(last()->defpt, {5, 5});
  type("u");
  EXPECT_EQ(s.last_dimension, low) << "Undo goes back to the picked dimension";
  type("");

  // The last dimension gone (taken back with U, or erased): the command refuses to start,
  // even with other linear dimensions in the drawing.
  ASSERT_TRUE(call("dimlinear", {{"p1", {0, 40}}, {"p2", {10, 40}}, {"at", {5, 45}}}));
  // Two linear dimensions remain, at y 0 and y 20, but neither is taken in place of the erased
  // one.
  ASSERT_TRUE(call("erase", {{"handles", Json::array({doc::handle_hex(*s.last_dimension)})}}));
  type("dimbaseline");
  EXPECT_EQ(running(), "");
  EXPECT_EQ(last_echo(), "No linear dimension to continue. Create one with DIMLINEAR first.");
}

TEST_F(DimCommands, MovedLineMovesItsDimension) {
  const doc::Handle l = line({0, 0}, {10, 0});
  // Made from the line itself rather than from two points, so the dimension refers to the line and
  // follows it.
  ASSERT_TRUE(call("dimlinear", {{"object", doc::handle_hex(l)}, {"at", {5, 5}}}));
  const doc::Handle d = *s.last_dimension;
  ASSERT_TRUE(call("move", {{"handles", Json::array({doc::handle_hex(l)})}, {"from", {0, 0}}, {"to", {3, 4}}}));
  expect_near(dim(d)->p13, {3, 4});
  expect_near(dim(d)->p14, {13, 4});
  // The dimension line point shifts by the same (3,4) as the origins, from (5,5) to (8,9), so the
  // dimension keeps its distance from the line.
  expect_near(dim(d)->defpt, {8, 9});
}

TEST_F(DimCommands, ExplodedDimensionKeepsItsProperties) {
  doc::Drawing& d = edit();
  doc::ensure_layer(d, "Dims");
  // The dimension takes the current layer when it is added; its pieces must then inherit that
  // layer from it.
  doc::set_header_text(d.header, "CLAYER", "Dims");
  ASSERT_TRUE(call("dimlinear", {{"p1", {0, 0}}, {"p2", {10, 0}}, {"at", {5, 5}}}));
  ASSERT_TRUE(call("explode", {{"handles", Json::array({doc::handle_hex(*s.last_dimension)})}}));
  std::size_t lines = 0, texts = 0;
  drawing().model.for_each([&](const doc::Entity& e) {
    EXPECT_EQ(e.common.layer, "Dims");
    EXPECT_FALSE(e.kind.is<doc::Dimension>());
    // Each test adds 0 or 1. Either entity type is accepted as a line, since the count matters
    // here and not the representation.
    lines += e.kind.is<doc::Line>() || e.kind.is<doc::LwPolyline>();
    texts += e.kind.is<doc::MText>();
  });
  EXPECT_EQ(lines, 4u);  // the dimension line in two halves about the text, two extension lines
  EXPECT_EQ(texts, 1u);
}

TEST(DimCatalog, EntriesOfTheFamily) {
  const Catalog& c = command_catalog();
  const struct {
    const char* id;
    const char* title;
    std::vector<std::string_view> aliases;
  } cases[] = {{"dimlinear", "Linear", {"dli", "dimlin"}},    {"dimaligned", "Aligned", {"dal", "dimali"}},
               {"dimordinate", "Ordinate", {"dor", "dimord"}}, {"dimcontinue", "Continue", {"dco", "dimcont"}},
               {"dimbaseline", "Baseline", {"dba", "dimbase"}}, {"dim", "Dimension", {}}};
  for (const auto& e : cases) {
    const CommandSpec* entry = find_command(c, e.id);
    ASSERT_TRUE(entry) << e.id;
    EXPECT_EQ(entry->title, e.title);
    EXPECT_EQ(entry->aliases, e.aliases);
    // The menu path ends in the same title, so renaming a command means changing both.
    EXPECT_EQ(entry->menu_path, (std::vector<std::string_view>{"Dimension", e.title}));
    EXPECT_TRUE(entry->edits_drawing && !entry->transparent && entry->factory && entry->handler) << e.id;
    EXPECT_EQ(entry->precondition, &require_document);
    // Resolving an alias back to its id also shows that no other command answers to it first.
    for (std::string_view a : e.aliases) EXPECT_EQ(resolve_command_alias(c, a), e.id);
  }
  // `dim` called with arguments behaves as `dimlinear`, because both share one handler.
  EXPECT_EQ(find_command(c, "dim")->handler, find_command(c, "dimlinear")->handler);
}

}  // namespace
}  // namespace quodra::engine
