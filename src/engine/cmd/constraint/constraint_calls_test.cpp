// The constraint commands by structured call and typed: adding, solving, refusals that
// leave the drawing as it was, one undo step each, parameters and settings.
#include <gtest/gtest.h>

#include <cmath>

#include "constraints/kinds.h"
#include "engine/cmd/constraint/constraint_calls.h"
#include "engine/cmd/constraint/constraint_refs.h"
#include "engine/cmd/testing/session_fixture.h"

namespace quodra::engine {
namespace {

struct ConstraintCalls : testing::SessionFixture {
  const doc::Line& line_at(doc::Handle h) { return *entity(h)->kind.get_if<doc::Line>(); }
};

TEST_F(ConstraintCalls, GeometricCallsSolveAndAnswerWithTheConstraint) {
  const doc::Handle a = line(0, 0, 10, 1), b = line(10.2, 0.3, 11, 7);
  auto fix = call("gcfix", {{"h1", hex(a)}, {"p1", "start"}});
  ASSERT_TRUE(fix) << fix.error().text();
  auto h = call("geomconstraint", {{"type", "gcHorizontal"}, {"h1", hex(a)}});
  ASSERT_TRUE(h) << h.error().text();
  // Two whole lines picked for a coincidence join their nearest ends.
  auto c = call("gccoincident", {{"h1", hex(a)}, {"h2", hex(b)}});
  ASSERT_TRUE(c) << c.error().text();
  EXPECT_EQ((*c)["type"], "Coincident");
  EXPECT_EQ((*c)["refs"][0]["sub"], "end");
  EXPECT_EQ((*c)["refs"][1]["sub"], "start");
  EXPECT_FALSE(c->contains("value"));
  EXPECT_NEAR(line_at(a).b.y, 0, 1e-9);
  EXPECT_NEAR(line_at(b).a.x, line_at(a).b.x, 1e-9);
  EXPECT_EQ(undo_steps(), 3u);
  const auto inspect = call("constraints.inspect", Json::object());
  ASSERT_TRUE(inspect);
  EXPECT_EQ((*inspect)["constraints"][1]["kind"], "horizontal");
  EXPECT_EQ((*inspect)["glyphs"][2]["kind"], "Coincident");
  EXPECT_EQ((*inspect)["glyphs"][2]["anchors"].size(), 2u);
  EXPECT_EQ((*inspect)["satisfied"], true);
  const auto dof = call("constraints.dof", Json::object());
  ASSERT_TRUE(dof);
  EXPECT_EQ((*dof)["status"], "under");
}

// A polyline named without a part is held by its first segment, also when it has only
// two vertices, so the constraint still finds its line once the polyline grows.
TEST_F(ConstraintCalls, APolylineNamedWithoutAPartIsHeldByItsFirstSegment) {
  doc::LwPolyline pl;
  for (geom::Vec2 v : {geom::Vec2{0, 0}, geom::Vec2{10, 1}}) pl.vertices.push_back({v});
  const doc::Handle p = add(pl);
  auto h = call("gchorizontal", {{"h1", hex(p)}});
  ASSERT_TRUE(h) << h.error().text();
  EXPECT_EQ((*h)["refs"][0]["sub"], "seg0");
  const auto& v = entity(p)->kind.get_if<doc::LwPolyline>()->vertices;
  EXPECT_NEAR(v[0].p.y, v[1].p.y, 1e-9);
}

TEST(ConstraintPicks, APickEquallyNearTwoSegmentsNamesTheFirst) {
  doc::LwPolyline pl;
  for (geom::Vec2 v : {geom::Vec2{0, 0}, geom::Vec2{10, 0}, geom::Vec2{10, 10}}) pl.vertices.push_back({v});
  const doc::Entity e{doc::Handle{1}, doc::default_common(), pl};
  EXPECT_EQ(nearest_sub_element(e, geom::Vec2{12, -2}), (doc::Sub{doc::Sub::Segment{0}}));
  EXPECT_EQ(nearest_sub_element(e, geom::Vec2{11, 5}), (doc::Sub{doc::Sub::Segment{1}}));
  EXPECT_EQ(nearest_sub_element(e, std::nullopt), (doc::Sub{doc::Sub::Segment{0}}));
  // A pick that measures as not a number still names the only segment.
  doc::LwPolyline one;
  for (geom::Vec2 v : {geom::Vec2{0, 0}, geom::Vec2{10, 0}}) one.vertices.push_back({v});
  const doc::Entity single{doc::Handle{2}, doc::default_common(), one};
  EXPECT_EQ(nearest_sub_element(single, geom::Vec2{std::nan(""), 0}), (doc::Sub{doc::Sub::Segment{0}}));
}

TEST(ConstraintPicks, FiltersByObjectOrByIdAndParametersByExactName) {
  const doc::Constraint c{7, doc::ConstraintKind::Horizontal,
                          {{doc::Handle{0x2A}, {doc::Sub::Whole{}}}}, "", ""};
  using Ids = std::optional<std::vector<std::uint32_t>>;
  using Handles = std::vector<doc::Handle>;
  EXPECT_FALSE(keep_constraint_after_delete(std::nullopt, Handles{doc::Handle{5}, doc::Handle{0x2A}}, c));
  EXPECT_TRUE(keep_constraint_after_delete(std::nullopt, Handles{doc::Handle{7}}, c));  // an id is not a handle
  EXPECT_FALSE(keep_constraint_after_delete(Ids{{3, 7}}, {}, c));
  EXPECT_TRUE(keep_constraint_after_delete(Ids{{0x2A}}, {}, c));
  // Given ids decide alone: the listed handle does not remove it.
  EXPECT_TRUE(keep_constraint_after_delete(Ids{{3}}, Handles{doc::Handle{0x2A}}, c));
  const doc::Constraint unreferenced{8, doc::ConstraintKind::Horizontal, {}, "", ""};
  EXPECT_TRUE(keep_constraint_after_delete(std::nullopt, Handles{doc::Handle{0x2A}}, unreferenced));

  const std::vector<doc::Parameter> params{{"D1", "1", ""}, {"d1", "2", ""}, {"d1", "3", ""}};
  ASSERT_NE(find_parameter_by_name(params, "d1"), nullptr);
  EXPECT_EQ(find_parameter_by_name(params, "d1")->expr, "2");
  EXPECT_EQ(find_parameter_by_name(params, " d1 "), nullptr);
}

TEST_F(ConstraintCalls, DimensionalCallsNameMeasureAndReSolveOnParameterChange) {
  const doc::Handle a = line(0, 0, 10, 0), c = add(doc::Circle{{20, 0, 0}, 2});
  ASSERT_TRUE(call("gcfix", {{"h1", hex(a)}, {"p1", "start"}}));
  ASSERT_TRUE(call("gchorizontal", {{"h1", hex(a)}}));
  auto d = call("dimconstraint", {{"h1", hex(a)}});
  ASSERT_TRUE(d) << d.error().text();
  EXPECT_EQ((*d)["type"], "Aligned");
  EXPECT_EQ((*d)["name"], "d1");
  EXPECT_EQ((*d)["expr"], "10");
  auto r = call("dcradius", {{"h1", hex(c)}, {"expr", " d1 / 4 "}, {"name", "r"}});
  ASSERT_TRUE(r) << r.error().text();
  EXPECT_EQ((*r)["expr"], "d1 / 4");
  EXPECT_EQ((*r)["value"], 2.5);
  auto set = call("parameters", {{"name", "d1"}, {"value", 16}});
  ASSERT_TRUE(set) << set.error().text();
  EXPECT_NEAR(line_at(a).b.x, 16, 1e-9);
  EXPECT_NEAR(entity(c)->kind.get_if<doc::Circle>()->radius, 4, 1e-9);
  EXPECT_EQ((*set)["message"], "d1 = 16 (16); r = d1 / 4 (4)");
  // A name is taken byte for byte: spaces around it or another letter case name nothing.
  auto spaced = call("parameters", {{"name", " d1 "}, {"value", 12}});
  ASSERT_FALSE(spaced);
  EXPECT_EQ(spaced.error().text(), "invalid parameter name ` d1 `");
  EXPECT_NEAR(line_at(a).b.x, 16, 1e-9);
  auto upper = call("parameters", {{"delete", " D1 "}});
  ASSERT_FALSE(upper);
  EXPECT_EQ(upper.error().text(), "no parameter ` D1 `");
  // The circle's radius depends on d1: deleting d1 would orphan it.
  auto del = call("delconstraint", {{"ids", {3}}});
  ASSERT_FALSE(del);
  EXPECT_EQ(del.error().text(), "`d1` is used by `r`");
  auto gone = call("delconstraint", {{"handles", {hex(c)}}});
  ASSERT_TRUE(gone);
  EXPECT_EQ((*gone)["removed"], 1);
  // An "expr" given as text wins over "value" even when empty, and an empty expression
  // holds the measured size: the line is not resized to 5.
  const doc::Handle b = line(0, 30, 7, 30);
  auto empty = call("dcaligned", {{"h1", hex(b)}, {"expr", ""}, {"value", 5}});
  ASSERT_TRUE(empty) << empty.error().text();
  EXPECT_EQ((*empty)["expr"], "7");
  EXPECT_NEAR(line_at(b).b.x, 7, 1e-9);
}

TEST_F(ConstraintCalls, RefusalsKeepTheDrawingAndAddNoUndoStep) {
  const doc::Handle a = line(0, 0, 10, 0), t = add(doc::Text{});
  ASSERT_TRUE(call("gcfix", {{"h1", hex(a)}}));
  const auto before = doc().drawing;
  const std::size_t steps = undo_steps();
  struct Case {
    std::string id;
    Json args;
    std::string message;
  };
  const std::vector<Case> cases = {
      {"gcfix", {{"p1", "start"}}, "`h1` is required"},
      {"geomconstraint", {{"type", "GCfix"}, {"h1", hex(a)}}, "unknown constraint type `GCfix`"},
      {"geomconstraint", {{"type", " fix"}, {"h1", hex(a)}}, "unknown constraint type ` fix`"},
      {"gcparallel", {{"h1", hex(a)}, {"p1", "start"}, {"h2", hex(a)}}, "Select a line or polyline segment"},
      {"gcsymmetric", {{"h1", hex(a)}, {"h2", hex(a)}}, "Symmetric needs 3 object(s)"},
      {"gccoincident", {{"h1", hex(a)}, {"p3", "nowhere"}}, "`p3`: unknown point `nowhere`"},
      {"gcfix", {{"h1", hex(t)}}, "Text objects cannot be constrained"},
      {"dcradius", {{"h1", hex(a)}}, "Select an arc, circle or ellipse"},
      {"dimconstraint", {{"type", "dcangle"}, {"h1", hex(a)}}, "Select an arc, circle or ellipse"},
      {"dimconstraint", {{"h1", hex(a)}, {"value", 12}}, "constraints conflict: #2, #1"},
      {"gchorizontal", {{"h1", hex(a)}}, "constraint would over-constrain the geometry (redundant with #1)"},
      {"parameters", {{"name", "w"}, {"value", "3"}}, "`expr` or `value` is required"},
      {"parameters", {{"name", "w"}, {"expr", "w + 1"}}, "parameter `w`: parameter `w` refers to itself"},
      {"constraintinfer", {{"value", 2}}, "`value` must be 0 or 1"},
      {"constraintbar", {{"mode", "Show"}, {"handles", {hex(a)}}}, "unknown mode `Show`"},
  };
  for (const Case& k : cases) {
    auto r = call(k.id, k.args);
    ASSERT_FALSE(r) << k.id << " " << k.args.dump();
    EXPECT_NE(r.error().text().find(k.message), std::string::npos) << r.error().text();
    EXPECT_EQ(doc().drawing, before) << k.id;
    EXPECT_EQ(undo_steps(), steps) << k.id;
  }
}

TEST_F(ConstraintCalls, SettingsAndDisplayAreClampedAndKept) {
  auto r = call("constraintsettings", {{"distanceTolerance", -3}, {"angleTolerance", 90}, {"barTransparency", 95.7},
                                       {"autoTypes", {"parallel", "radius", 7, "parallel"}}});
  ASSERT_TRUE(r);
  EXPECT_EQ((*r)["distanceTolerance"], 0.0);
  EXPECT_EQ((*r)["angleTolerance"], 45.0);
  EXPECT_EQ((*r)["barTransparency"], 90);
  EXPECT_EQ((*r)["autoTypes"], Json({"Parallel", "Parallel"}));
  auto hide = call("constraintbar", {{"mode", "hide"}, {"handles", {"2A"}}});
  ASSERT_TRUE(call("constraintbar", {{"mode", "hide"}, {"handles", {"2A"}}}));
  EXPECT_EQ(drawing().parametric.settings.bar_exceptions.size(), 1u);
  // The exceptions are listed as plain handle numbers.
  auto listed = call("constraintsettings", Json::object());
  ASSERT_TRUE(listed);
  EXPECT_EQ((*listed)["barExceptions"], Json::array({42}));
  EXPECT_EQ((*listed)["dimExceptions"], Json::array());
  auto all = call("dcdisplay.showall", Json::object());
  EXPECT_EQ((*all)["message"], "Dynamic constraints: showall");
  ASSERT_TRUE(call("constraintinfer", {{"value", "1 "}}));
  EXPECT_TRUE(drawing().parametric.settings.infer);
}

TEST_F(ConstraintCalls, AutoTypesAreKindNamesTrimmedAndAnEmptyListInfersNothing) {
  Json forty = Json::array();
  for (int i = 0; i < 40; ++i) forty.push_back(i % 2 ? "Vertical" : " tangent ");
  struct Case {
    Json given;
    std::vector<std::string> stored;
  };
  const std::vector<Case> cases = {
      {{" parallel ", "  gcTangent"}, {"Parallel", "Tangent"}},
      {{"parallel", "GCPARALLEL", "gcgcTangent", 7, "Perpendicular"}, {"Parallel", "Tangent", "Perpendicular"}},
      {forty, {}},
  };
  for (const Case& c : cases) {
    auto r = call("constraintsettings", {{"autoTypes", c.given}});
    ASSERT_TRUE(r);
    if (c.stored.empty()) {
      EXPECT_EQ((*r)["autoTypes"].size(), 32u);
      EXPECT_EQ((*r)["autoTypes"][31], "Vertical");
    } else {
      EXPECT_EQ((*r)["autoTypes"], Json(c.stored));
    }
  }
  // With inference on, a line drawn onto another's end gets the kinds the list names
  // that hold, and nothing when the list is empty or names none of them.
  struct Inferred {
    Json auto_types;
    std::vector<std::string> kinds;
  };
  const std::vector<Inferred> inferred = {
      {{"Equal", "Fix"}, {}},
      {Json::array(), {}},
      {{"Coincident", "Vertical", "Perpendicular"}, {"Coincident", "Vertical", "Perpendicular"}},
  };
  double y = 0;
  for (const Inferred& c : inferred) {
    y += 100;
    line(0, y, 10, y);
    ASSERT_TRUE(call("constraintsettings", {{"infer", true}, {"autoTypes", c.auto_types}}));
    ASSERT_TRUE(call("line", {{"points", {{10, y}, {10, y + 6}}}}));
    std::vector<std::string> kinds;
    for (const doc::Constraint& k : drawing().constraints) kinds.emplace_back(constraints::kind_display_name(k.kind));
    EXPECT_EQ(kinds, c.kinds) << c.auto_types.dump();
  }
}

TEST_F(ConstraintCalls, TypedCommandsAskPickAndApply) {
  const doc::Handle a = line(0, 0, 10, 1);
  type("GEOMCONSTRAINT");
  type("xyz");
  EXPECT_EQ(last_echo(), "Invalid option keyword.");
  enter();  // Horizontal
  click(5, 0.5);
  EXPECT_EQ(last_echo(), "Horizontal constraint #1 applied.");
  EXPECT_NEAR(line_at(a).a.y, line_at(a).b.y, 1e-9);
  type("DIMCONSTRAINT");
  enter();  // Aligned
  click(5, line_at(a).a.y);
  type("len=12");
  EXPECT_EQ(last_echo(), "len = 12");
  EXPECT_NEAR(std::abs(line_at(a).b.x - line_at(a).a.x), 12, 1e-9);
  EXPECT_EQ(drawing().constraints.back().name, "len");
  // Two points for a horizontal constraint, and a refused pick that keeps asking.
  const doc::Handle c = line(0, 20, 4, 23), e = add(doc::Circle{{30, 30, 0}, 2});
  type("GCHORIZONTAL");
  type("2Points");
  EXPECT_NE(prompt_line(s).find("Select first point"), std::string::npos) << prompt_line(s);
  click(0, 20);
  EXPECT_NE(prompt_line(s).find("Select second point"), std::string::npos) << prompt_line(s);
  click(4, 23);
  EXPECT_NEAR(line_at(c).a.y, line_at(c).b.y, 1e-9);
  type("DCALIGNED");
  click(32, 30);
  EXPECT_EQ(last_echo(), "Select a line or polyline segment");
  EXPECT_NE(prompt_line(s).find("Select object"), std::string::npos) << prompt_line(s);
  enter();
  EXPECT_EQ(entity(e)->kind.get_if<doc::Circle>()->radius, 2);
  type("CONSTRAINTINFER");
  type("2");
  EXPECT_EQ(last_echo(), "Requires an integer between 0 and 1.");
  type("1");
  EXPECT_TRUE(drawing().parametric.settings.infer);
}

TEST_F(ConstraintCalls, ClickingTheSamePointAgainPicksTheNextObjectThere) {
  const doc::Handle a = line(0, 0, 10, 0), b = line(5, -5, 6, 5);  // crossing at (5.5, 0)
  type("GCPERPENDICULAR");
  click(5.5, 0);
  click(5.5, 0);
  ASSERT_EQ(drawing().constraints.size(), 1u);
  const auto& refs = drawing().constraints.back().refs;
  ASSERT_EQ(refs.size(), 2u);
  EXPECT_NE(refs[0].handle, refs[1].handle);
  for (const doc::GeomRef& r : refs) EXPECT_TRUE(r.handle == a || r.handle == b);
}

TEST_F(ConstraintCalls, EditsKeepTheConstraintsAndErasingDropsThem) {
  // Two lines joined end to start, the first one horizontal: moving the first drags the
  // second's start along, within one undo step.
  const doc::Handle a = line(0, 0, 10, 0), b = line(10, 0, 10, 5);
  ASSERT_TRUE(call("gccoincident", {{"h1", hex(a)}, {"p1", "end"}, {"h2", hex(b)}, {"p2", "start"}}));
  ASSERT_TRUE(call("gchorizontal", {{"h1", hex(a)}}));
  const std::size_t steps = undo_steps();
  ASSERT_TRUE(call("move", {{"handles", {hex(a)}}, {"delta", {3, 4}}}));
  EXPECT_EQ(undo_steps(), steps + 1);
  EXPECT_NEAR(line_at(a).a.x, 3, 1e-9);  // the moved line stays where it was put
  EXPECT_NEAR(line_at(a).b.y, 4, 1e-9);
  EXPECT_NEAR(line_at(b).a.x, 13, 1e-9);
  EXPECT_NEAR(line_at(b).a.y, 4, 1e-9);
  // Dragging one end by its grip keeps that end where it was dropped.
  ASSERT_TRUE(call("grip.stretch", {{"handle", hex(a)}, {"index", 0}, {"to", {1, 6}}}));
  EXPECT_NEAR(line_at(a).a.x, 1, 1e-9);
  EXPECT_NEAR(line_at(a).a.y, 6, 1e-9);
  EXPECT_NEAR(line_at(a).b.y, 6, 1e-9);
  EXPECT_NEAR(line_at(b).a.y, 6, 1e-9);
  ASSERT_TRUE(call("gcfix", {{"h1", hex(b)}}));
  ASSERT_TRUE(call("erase", {{"handles", {hex(b)}}}));
  EXPECT_EQ(last_echo(), "2 constraint(s) removed with their objects.");
  EXPECT_EQ(drawing().constraints.size(), 1u);

  // An object erased by a call that is not declared to edit (as LISP's entdel does it)
  // takes its constraints along too.
  const doc::Handle c = line(0, 20, 10, 20);
  ASSERT_TRUE(call("gcfix", {{"h1", hex(c)}}));
  ASSERT_GT(drawing().constraints.size(), 1u);
  Catalog with_quiet_erase = *s.catalog;
  CommandSpec quiet = *find_command(*s.catalog, "erase");
  quiet.id = "test.quieterase";
  quiet.aliases = {};
  quiet.shortcut.reset();
  quiet.edits_drawing = false;
  with_quiet_erase.entries.push_back(quiet);
  s.catalog = &with_quiet_erase;
  auto erased = call("test.quieterase", {{"handles", {hex(c)}}});
  s.catalog = &command_catalog();
  ASSERT_TRUE(erased) << erased.error().text();
  EXPECT_EQ(drawing().constraints.size(), 1u);
}

TEST_F(ConstraintCalls, AnEditedRectangleKeepsItsConstraintsAndItsFixedCorner) {
  // Four lines joined corner to corner, two horizontal, two vertical, the first one fixed
  // at its start.
  const doc::Handle a = line(0, 0, 10, 0), b = line(10, 0, 10, 5), c = line(10, 5, 0, 5), d = line(0, 5, 0, 0);
  const doc::Handle sides[] = {a, b, c, d};
  for (int i = 0; i < 4; ++i)
    ASSERT_TRUE(call("gccoincident", {{"h1", hex(sides[i])}, {"p1", "end"}, {"h2", hex(sides[(i + 1) % 4])}, {"p2", "start"}}));
  for (doc::Handle h : {a, c}) ASSERT_TRUE(call("gchorizontal", {{"h1", hex(h)}}));
  for (doc::Handle h : {b, d}) ASSERT_TRUE(call("gcvertical", {{"h1", hex(h)}}));
  ASSERT_TRUE(call("gcfix", {{"h1", hex(a)}, {"p1", "start"}}));
  auto corners = [&] {
    std::vector<geom::Vec2> out;
    for (doc::Handle h : sides) out.push_back(line_at(h).a.xy());
    return out;
  };
  auto near = [](const std::vector<geom::Vec2>& got, const std::vector<geom::Vec2>& want) {
    for (std::size_t i = 0; i < want.size(); ++i)
      if (geom::length(got[i] - want[i]) > 1e-9) return false;
    return true;
  };
  // The opposite corner dragged by the grip of the top side's start: the rectangle
  // grows to it about the fixed corner.
  ASSERT_TRUE(call("grip.stretch", {{"handle", hex(c)}, {"index", 0}, {"to", {14, 8}}}));
  EXPECT_EQ(drawing().constraints.size(), 9u);
  EXPECT_TRUE(near(corners(), {{0, 0}, {14, 0}, {14, 8}, {0, 8}}));
  // The fixed corner dragged: it stays, and so does the rectangle.
  ASSERT_TRUE(call("grip.stretch", {{"handle", hex(a)}, {"index", 0}, {"to", {-3, -2}}}));
  EXPECT_TRUE(near(corners(), {{0, 0}, {14, 0}, {14, 8}, {0, 8}}));
  EXPECT_EQ(drawing().constraints.size(), 9u);
  // The same corner given a new place in the properties.
  ASSERT_TRUE(call("properties.set", {{"handles", {hex(c)}}, {"start", {20, 10}}}));
  EXPECT_TRUE(near(corners(), {{0, 0}, {20, 0}, {20, 10}, {0, 10}}));
  // Its right side stretched further.
  ASSERT_TRUE(call("stretch", {{"window", {{18, -1}, {22, 11}}}, {"delta", {5, 0}}}));
  EXPECT_TRUE(near(corners(), {{0, 0}, {25, 0}, {25, 10}, {0, 10}}));
  // Moved as a whole, it keeps its fixed corner all the same.
  ASSERT_TRUE(call("move", {{"handles", {hex(a), hex(b), hex(c), hex(d)}}, {"delta", {3, 4}}}));
  EXPECT_EQ(line_at(a).a.xy(), (geom::Vec2{0, 0}));
  EXPECT_EQ(drawing().constraints.size(), 9u);
  const auto inspect = call("constraints.inspect", Json::object());
  ASSERT_TRUE(inspect);
  EXPECT_EQ((*inspect)["satisfied"], true);
}

TEST_F(ConstraintCalls, InferenceTiesNewGeometryAndAutoconstrainAddsWhatHolds) {
  const doc::Handle a = line(0, 0, 10, 0);
  ASSERT_TRUE(call("constraintinfer", {{"value", 1}}));
  // A new line starting on the end of the first one, at a right angle.
  ASSERT_TRUE(call("line", {{"points", {{10, 0}, {10, 6}}}}));
  std::vector<std::string> kinds;
  for (const doc::Constraint& c : drawing().constraints) kinds.emplace_back(constraints::kind_display_name(c.kind));
  EXPECT_EQ(kinds, (std::vector<std::string>{"Coincident", "Vertical", "Perpendicular"}));
  ASSERT_TRUE(call("constraintinfer", {{"value", 0}}));
  const doc::Handle b = line(20, 0, 30, 0.01), c = line(30, 0.01, 30, 9);
  auto r = call("autoconstrain", {{"handles", {hex(b), hex(c)}}, {"types", {"gccoincident", 5, "Symmetrical"}}});
  ASSERT_TRUE(r) << r.error().text();
  EXPECT_EQ((*r)["added"], 1);
  EXPECT_EQ((*r)["message"], "1 constraint(s) applied to 2 object(s)");
  auto none = call("autoconstrain", {{"handles", {hex(a)}}, {"types", {"Tangent"}}});
  EXPECT_EQ((*none)["added"], 0);
  type("DELCONSTRAINT");
  input(CommandInput::handles({b}));
  EXPECT_EQ(last_echo(), "1 found, 1 total");
  input(CommandInput::enter());
  EXPECT_EQ(last_echo(), "1 constraint(s) removed");
}

TEST_F(ConstraintCalls, AutoconstrainTypesAreKindNamesTrimmedLikeTheSettingsList) {
  struct Case {
    Json types;
    int added;
  };
  const std::vector<Case> cases = {
      {{"Horizontal"}, 1},
      {{" horizontal "}, 1},
      {{"\tgchorizontal\n"}, 1},
      {{"GCHORIZONTAL"}, 0},
      {{" vertical "}, 0},
  };
  for (const Case& c : cases) {
    const doc::Handle h = line(0, 0, 10, 0);
    auto r = call("autoconstrain", {{"handles", {hex(h)}}, {"types", c.types}});
    ASSERT_TRUE(r) << r.error().text();
    EXPECT_EQ((*r)["added"], c.added) << c.types.dump();
  }
}

TEST_F(ConstraintCalls, SelectionCommandsTakeThePreselectionOrCollectPicksUntilEnter) {
  // Objects selected before the command: the operation runs at once and the selection
  // is left empty.
  const doc::Handle a = line(0, 0, 10, 0.01), b = line(10, 0.01, 10, 9);
  doc().selection = {a, b};
  type("AUTOCONSTRAIN");
  EXPECT_FALSE(s.running.has_value());
  EXPECT_FALSE(drawing().constraints.empty());
  EXPECT_TRUE(doc().selection.empty());

  // Without one, picks collect until Enter; Enter with nothing picked ends quietly.
  const std::size_t constraints = drawing().constraints.size();
  type("DCDISPLAY");
  EXPECT_EQ(prompt_line(s), "DCDISPLAY Select objects:");
  const std::size_t echoed = s.history.size();
  enter();
  EXPECT_FALSE(s.running.has_value());
  EXPECT_EQ(s.history.size(), echoed);
  type("DELCONSTRAINT");
  input(CommandInput::handles({a}));
  input(CommandInput::handles({b}));
  EXPECT_TRUE(s.running.has_value());
  EXPECT_EQ(drawing().constraints.size(), constraints);
  enter();
  EXPECT_FALSE(s.running.has_value());
  EXPECT_TRUE(drawing().constraints.empty());
}

}  // namespace
}  // namespace quodra::engine
