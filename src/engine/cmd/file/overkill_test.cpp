// OVERKILL over small drawings: duplicates, collinear lines, arcs on one circle,
// polyline vertices, the options and the handler's argument checks.
#include "engine/cmd/file/overkill.h"

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include <algorithm>
#include <numbers>

#include "doc/drawing.h"
#include "doc/drawing_lookup.h"
#include "engine/forms/entity_json.h"
#include "engine/session/operations.h"

namespace quodra::engine {
namespace {

using doc::EntityKind;
// Multiplying degrees by this gives radians, so 180 * kDeg is pi.
constexpr double kDeg = std::numbers::pi / 180.0;

doc::Line line(double ax, double ay, double bx, double by) { return doc::Line{{ax, ay, 0}, {bx, by, 0}}; }
// Takes degrees and stores radians. The arcs share the centre (0, 0) and the radius 5, so two arcs
// of a case differ in their angles alone and lie on the one circle the table also uses.
doc::Arc arc(double from_deg, double to_deg) { return doc::Arc{{0, 0, 0}, 5, from_deg * kDeg, to_deg * kDeg}; }
doc::LwPolyline pline(std::vector<geom::Vec2> points, bool closed = false) {
  doc::LwPolyline p;
  for (auto q : points) p.vertices.push_back(geom::PolyVertex{q});
  p.closed = closed;
  return p;
}

// A polyface mesh on the unit square's corners with the given faces.
doc::Polyline3d mesh(std::vector<doc::MeshFace> faces) {
  // Faces count the four points from 1, and a 0 in fourth place marks a triangle: {1, 2, 3, 0}
  // with {1, 3, 4, 0} covers the same square as {1, 2, 3, 4}, cut along a diagonal.
  return doc::Polyline3d{{{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 1, 0}}, false, true, std::move(faces)};
}
// A region read from a file whose outline could not be recovered from its modeler data.
doc::Region region(const char* data) {
  doc::Region r;
  // The caller's text goes into group 1 alone, so two of these regions can differ in nothing but
  // that text.
  r.modeler = {{100, "AcDbModelerGeometry"}, {70, "1"}, {1, data}};
  return r;
}

// Adds the objects to model space in the given order, which decides the keeper in the tests below.
// layers[i] goes with kinds[i]; objects past the end of the layer list stay on the default layer.
Session session_with(const std::vector<EntityKind>& kinds, const std::vector<std::string>& layers = {}) {
  Session s = new_session();
  new_drawing_document(s, true);
  doc::Drawing& d = doc::drawing_make_mut(s.current_document()->drawing);
  for (std::size_t i = 0; i < kinds.size(); ++i) {
    doc::Common c = doc::default_common();
    if (i < layers.size()) c.layer = layers[i];
    (void)doc::add_entity(d, doc::Space::model(), c, kinds[i]);
  }
  return s;
}

// The geometry as JSON text with every number on a 1e-9 grid, so that merged lines
// computed along a slanted direction compare with their exact ends.
std::vector<std::string> kinds_text(const std::vector<EntityKind>& kinds) {
  std::vector<std::string> out;
  for (const EntityKind& k : kinds) {
    Json j = entity_kind_to_json_value(k)->get();
    // A merge along a slanted line may end at 14.999999999999998 where 15 is expected; on the grid
    // both print alike.
    quantize_json_numbers(j, 1e-9);
    out.push_back(j.dump());
  }
  return out;
}

// Lists the survivors in the order the model is walked, so a comparison checks which object was
// kept and where it stands, not just how many are left.
std::vector<std::string> model_kinds(const Session& s) {
  std::vector<EntityKind> out;
  s.current_document()->drawing->model.for_each([&](const doc::Entity& e) { out.push_back(e.kind); });
  return kinds_text(out);
}

struct Case {
  const char* name;
  std::vector<EntityKind> input;
  // An empty {} in the table makes a null value here, which the loop turns into an empty object,
  // so such a case runs with the default options.
  Json args;
  std::vector<EntityKind> expected;
  // In the order duplicates, overlapping objects, polyline segments: {2, 0, 0} is two deleted
  // duplicates.
  OverkillCounts counts;
};

// Each case gets a session of its own and one handler call. The three counts and the remaining
// geometry are checked apart, since a merge can leave the right shape under the wrong count.
TEST(Overkill, PhasesOverSmallDrawings) {
  const Case cases[] = {
      {"identical lines", {line(0, 0, 1, 1), line(0, 0, 1, 1), line(0, 0, 1, 1)}, {}, {line(0, 0, 1, 1)}, {2, 0, 0}},
      {"partial overlap", {line(0, 0, 10, 0), line(5, 0, 15, 0)}, {}, {line(0, 0, 15, 0)}, {0, 1, 0}},
      {"partial overlap off", {line(0, 0, 10, 0), line(5, 0, 15, 0)}, {{"partialOverlap", false}},
       {line(0, 0, 10, 0), line(5, 0, 15, 0)}, {}},
      {"touching", {line(0, 0, 10, 0), line(10, 0, 20, 0)}, {}, {line(0, 0, 10, 0), line(10, 0, 20, 0)}, {}},
      {"touching end to end", {line(0, 0, 10, 0), line(10, 0, 20, 0)}, {{"endToEnd", true}}, {line(0, 0, 20, 0)},
       {0, 1, 0}},
      {"gap", {line(0, 0, 10, 0), line(10.5, 0, 20, 0)}, {{"endToEnd", true}},
       {line(0, 0, 10, 0), line(10.5, 0, 20, 0)}, {}},
      {"inside", {line(2, 0, 8, 0), line(0, 0, 10, 0)}, {{"partialOverlap", false}}, {line(0, 0, 10, 0)}, {0, 1, 0}},
      {"keeps the keeper's orientation", {line(10, 0, 0, 0), line(5, 0, 15, 0)}, {}, {line(15, 0, 0, 0)}, {0, 1, 0}},
      {"opposite directions", {line(0, 0, 10, 10), line(15, 15, 5, 5)}, {}, {line(0, 0, 15, 15)}, {0, 1, 0}},
      {"circle swallows an arc", {arc(0, 90), doc::Circle{{0, 0, 0}, 5}}, {}, {doc::Circle{{0, 0, 0}, 5}}, {0, 1, 0}},
      {"overlapping arcs", {arc(0, 90), arc(45, 180)}, {}, {arc(0, 180)}, {0, 1, 0}},
      {"touching arcs", {arc(0, 90), arc(90, 180)}, {}, {arc(0, 90), arc(90, 180)}, {}},
      {"arcs close the circle", {arc(0, 180), arc(180, 360)}, {{"endToEnd", true}}, {doc::Circle{{0, 0, 0}, 5}},
       {0, 1, 0}},
      {"arc inside across zero", {arc(300, 60), arc(0, 30)}, {}, {arc(300, 60)}, {0, 1, 0}},
      {"straight run", {pline({{0, 0}, {5, 0}, {10, 0}})}, {}, {pline({{0, 0}, {10, 0}})}, {0, 0, 1}},
      {"repeated vertex", {pline({{0, 0}, {0, 0}, {10, 0}})}, {}, {pline({{0, 0}, {10, 0}})}, {0, 0, 1}},
      {"closing repeat", {pline({{0, 0}, {10, 0}, {10, 10}, {0, 0}}, true)}, {},
       {pline({{0, 0}, {10, 0}, {10, 10}}, true)}, {0, 0, 1}},
      {"plines off", {pline({{0, 0}, {5, 0}, {10, 0}})}, {{"plines", false}}, {pline({{0, 0}, {5, 0}, {10, 0}})}, {}},
      // Two objects whose points agree are no duplicates when what else they keep differs.
      {"meshes with other faces", {mesh({{1, 2, 3, 0}, {1, 3, 4, 0}}), mesh({{1, 2, 3, 4}})}, {},
       {mesh({{1, 2, 3, 0}, {1, 3, 4, 0}}), mesh({{1, 2, 3, 4}})}, {}},
      {"same mesh twice", {mesh({{1, 2, 3, 4}}), mesh({{1, 2, 3, 4}})}, {}, {mesh({{1, 2, 3, 4}})}, {1, 0, 0}},
      {"regions with other modeler data", {region("koo o n o"), region("koo km n o")}, {},
       {region("koo o n o"), region("koo km n o")}, {}},
  };
  for (const Case& c : cases) {
    Session s = session_with(c.input);
    auto result = overkill_handler(s, c.args.is_null() ? Json::object() : c.args);
    // Stops the test on failure, because the lines below read the result.
    ASSERT_TRUE(result.has_value()) << c.name;
    EXPECT_EQ((*result)["duplicates"], c.counts.duplicates) << c.name;
    EXPECT_EQ((*result)["overlapping"], c.counts.overlapping) << c.name;
    EXPECT_EQ((*result)["segments"], c.counts.segments) << c.name;
    EXPECT_EQ(model_kinds(s), kinds_text(c.expected)) << c.name;
  }
}

// The first two calls run on one session: the first must leave both lines, or the second, which
// ignores the layer, would have nothing to merge. The later parts each start from a new session.
TEST(Overkill, PropertiesLocksAndSelection) {
  // Different layers stay apart unless the layer is ignored; the first keeps layer A.
  Session s = session_with({line(0, 0, 1, 0), line(0, 0, 1, 0)}, {"A", "B"});
  ASSERT_TRUE(overkill_handler(s, Json::object()).has_value());
  EXPECT_EQ(s.current_document()->drawing->model.count(), 2u);
  ASSERT_TRUE(overkill_handler(s, Json{{"ignore", {"LAYER"}}}).has_value());
  ASSERT_EQ(s.current_document()->drawing->model.count(), 1u);
  s.current_document()->drawing->model.for_each([](const doc::Entity& e) { EXPECT_EQ(e.common.layer, "A"); });

  // A locked layer is untouched; an empty handle list changes nothing.
  Session locked = session_with({line(0, 0, 1, 0), line(0, 0, 1, 0)}, {"L", "L"});
  doc::Drawing& d = doc::drawing_make_mut(locked.current_document()->drawing);
  // The lines are added first and the layer is locked afterwards, so the lock is in force only for
  // the command.
  for (auto& layer : d.layers)
    if (layer.name == "L") layer.locked = true;
  auto r = overkill_handler(locked, Json::object());
  ASSERT_TRUE(r.has_value());
  EXPECT_EQ((*r)["deleted"], 0);
  Session listed = session_with({line(0, 0, 1, 0), line(0, 0, 1, 0)});
  // An empty list names no objects and is not the same as a missing key: without the key,
  // identical lines are compared and merged.
  r = overkill_handler(listed, Json{{"handles", Json::array()}});
  ASSERT_TRUE(r.has_value());
  EXPECT_EQ((*r)["deleted"], 0);

  // Tolerance: points 1e-7 apart are duplicates by default, never with tolerance 0.
  for (auto [tolerance, left] : {std::pair{1e-6, 1u}, std::pair{0.0, 2u}}) {
    Session t = session_with({doc::Point{{1, 1, 0}}, doc::Point{{1 + 1e-7, 1, 0}}});
    ASSERT_TRUE(overkill_handler(t, Json{{"tolerance", tolerance}}).has_value());
    EXPECT_EQ(t.current_document()->drawing->model.count(), left) << tolerance;
  }
}

// Compares whole errors, so the command name and the wording are both fixed. The drawing is empty,
// which leaves the arguments as the one thing that can make a call fail.
TEST(Overkill, HandlerArgumentsAndMessage) {
  Session s = session_with({});
  // The third row has two bad arguments and expects the message about the tolerance, so that one
  // is checked first. Property names must match in full: "plot" is refused though "plotstyle"
  // exists. A refused value is shown as JSON, which is why a string has quotes and the number 3
  // has none.
  const std::pair<Json, std::string> bad[] = {
      {Json{{"tolerance", -0.5}}, "tolerance must be a number from 0 to 1000000"},
      {Json{{"tolerance", 2000000}}, "tolerance must be a number from 0 to 1000000"},
      {Json{{"tolerance", "0.1"}, {"ignore", "x"}}, "`tolerance` must be a number"},
      {Json{{"ignore", "color"}}, "`ignore` must be a list of property names, got \"color\""},
      {Json{{"ignore", {"plot"}}}, "`ignore`: unknown property \"plot\""},
      {Json{{"ignore", {3}}}, "`ignore`: unknown property 3"},
      {Json{{"plines", 1}}, "`plines` must be true or false"},
  };
  for (const auto& [args, message] : bad) {
    auto r = overkill_handler(s, args);
    ASSERT_FALSE(r.has_value()) << args.dump();
    EXPECT_EQ(r.error(), CommandError::invalid_params("overkill", message));
  }
  // Null and an empty array count as no arguments, and property names are read without regard to
  // case.
  for (const Json& args : {Json(nullptr), Json::array(), Json{{"ignore", {"Color", "LAYER", "plotstyle"}}}})
    EXPECT_TRUE(overkill_handler(s, args).has_value()) << args.dump();
  // The second line adds objects and segments, 1 + 4 = 5, and names the 4 segments in brackets;
  // with no segments the brackets are left out, as the next check shows.
  EXPECT_EQ(overkill_message({2, 1, 4}),
            "2 duplicate(s) deleted\n5 overlapping object(s) or segment(s) deleted (4 polyline segment(s))");
  EXPECT_EQ(overkill_message({}), "0 duplicate(s) deleted\n0 overlapping object(s) or segment(s) deleted");
  // new_session alone has no document; session_with adds one, so it cannot be used for this error.
  Session none = new_session();
  EXPECT_EQ(run_overkill(none, std::nullopt, OverkillOptions{}).error(), CommandError::no_active_document());
}

// With objects already selected the command goes straight to its options. A wrong keyword leaves
// it running, and an empty line accepts the options and does the work.
TEST(Overkill, TypedCommandWithPreselection) {
  Session s = session_with({line(0, 0, 1, 0), line(0, 0, 1, 0)});
  std::vector<doc::Handle> all;
  s.current_document()->drawing->model.for_each([&](const doc::Entity& e) { all.push_back(e.handle); });
  // Must come before the command is typed, since the prompt checked next depends on it.
  set_selection(s, all);
  ASSERT_TRUE(submit_typed_line(s, "overkill").has_value());
  EXPECT_NE(prompt_line(s).find("Enter an option to change"), std::string::npos) << prompt_line(s);
  // Submitting succeeds even for a bad keyword: the complaint goes to the history, and the empty
  // line further down still reaches the same command.
  ASSERT_TRUE(submit_typed_line(s, "xyz").has_value());
  EXPECT_NE(std::find(s.history.begin(), s.history.end(), "Invalid option keyword."), s.history.end());
  ASSERT_TRUE(submit_typed_line(s, "").has_value());
  EXPECT_EQ(s.current_document()->drawing->model.count(), 1u);
  // The message is echoed line by line, whole.
  const auto last_two = std::vector<std::string>(s.history.end() - 2, s.history.end());
  EXPECT_EQ(last_two, (std::vector<std::string>{"1 duplicate(s) deleted", "0 overlapping object(s) or segment(s) deleted"}));
  // After the work the command has ended and the selection, which held the deleted line's handle,
  // is empty.
  EXPECT_TRUE(s.current_document()->selection.empty());
  EXPECT_FALSE(s.running.has_value());
}

}  // namespace
}  // namespace quodra::engine
