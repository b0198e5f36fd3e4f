/*
 * Pins down the JSON that remote control reads for tracking. The first two tests call the
 * converters directly and compare dumped text, so member names, null handling and number form are
 * all covered; nlohmann::json keeps object keys sorted, which makes that text stable. The last
 * test goes through "ui.inspect" to show that the session's own tracking state reaches the report.
 */
#include "ui/control/tracking_forms.h"

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include <cmath>

#include "ui/control/control_test_support.h"

namespace quodra::ui {
namespace {

using nlohmann::json;
using testing::ControlFixture;

TEST(TrackingForms, ShapesPathsAndStatesPrintTheirMembersInOrder) {
  // The braces fill arc, start, end, center and radius in that order. As arc is false, the two
  // zeros must not appear and "gap" is null.
  EXPECT_EQ(track_shape_to_json(engine::TrackCircle{false, 0, 0, {1, 2}, 3}).dump(),
            R"({"center":{"x":1.0,"y":2.0},"gap":null,"kind":"circle","radius":3.0})");
  // A value that is not finite becomes null on its own: the start 0.5 survives beside the NaN end.
  EXPECT_EQ(track_shape_to_json(engine::TrackCircle{true, 0.5, NAN, {1, 2}, 3})["gap"].dump(), "[0.5,null]");
  EXPECT_EQ(track_shape_to_json(engine::TrackEllipse{false, 0, 0, {0, 0}, {4, 0}, 0.5}).dump(),
            R"({"center":{"x":0.0,"y":0.0},"gap":null,"kind":"ellipse","major":{"x":4.0,"y":0.0},"ratio":0.5})");
  EXPECT_EQ(track_shape_to_json(engine::TrackLine{{INFINITY, 1}, {0, 1}}).dump(),
            R"({"dir":{"x":0.0,"y":1.0},"kind":"line","origin":{"x":null,"y":1.0}})");

  engine::TrackingResult r;
  r.point = {5, 0};
  // The members are the geometry, the label, the origin and the kind; the label is reported as
  // "name" and the origin as "from".
  r.paths.push_back({engine::TrackRay{{0, 0}, {1, 0}}, "Polar: 5 < 0", {0, 0}, engine::PathKind::Polar});
  const json state = track_state_to_json(r);
  EXPECT_FALSE(state.contains("object"));
  EXPECT_EQ(state["paths"][0].dump(),
            R"({"from":{"x":0.0,"y":0.0},"kind":"polar","name":"Polar: 5 < 0","shape":{"dir":{"x":1.0,"y":0.0},)"
            R"("kind":"ray","origin":{"x":0.0,"y":0.0}}})");
  r.label = "Endpoint";
  EXPECT_EQ(track_state_to_json(r)["object"], "Endpoint");

  // Lists the path kinds with the names remote readers depend on; a new kind needs a row here as
  // well.
  const struct {
    engine::PathKind kind;
    const char* name;
  } kinds[] = {{engine::PathKind::Polar, "polar"},
               {engine::PathKind::Tracking, "alignment"},
               {engine::PathKind::Extension, "extension"},
               {engine::PathKind::Parallel, "parallel"},
               {engine::PathKind::ApparentIntersection, "apparent"}};
  for (const auto& k : kinds) EXPECT_EQ(track_kind_name(k.kind), k.name);
}

TEST(TrackingForms, AcquiredPointsCarryOnlyTheirOwnMembers) {
  // Joins the member names with a space after each, in the sorted order of the object, so one
  // string comparison catches both a missing and a surplus member.
  const auto keys = [](const json& o) {
    std::string k;
    for (auto it = o.begin(); it != o.end(); ++it) k += it.key() + " ";
    return k;
  };
  engine::AcquiredSnapPoint snapped{{}, {}, "Endpoint", {1, 1}};
  EXPECT_EQ(keys(acquired_point_to_json(snapped)), "at kind name ");
  // Sets the second extension alone, which must give "ext2" without an "ext" beside it.
  snapped.second = engine::TrackLine{{1, 1}, {1, 0}};
  EXPECT_EQ(keys(acquired_point_to_json(snapped)), "at ext2 kind name ");
  EXPECT_EQ(keys(acquired_point_to_json(engine::TempTrackPoint{{2, 2}})), "at kind ");
  EXPECT_EQ(acquired_point_to_json(engine::AcquiredParallel{{0, 0}, {0, 1}})["dir"].dump(), R"({"x":0.0,"y":1.0})");
  EXPECT_EQ(acquired_point_to_json(engine::AcquiredApparent{engine::TrackLine{{0, 0}, {1, 0}}, {3, 0}})["shape"]["kind"],
            "line");
}

TEST_F(ControlFixture, TheInspectionReportShowsTheSessionsTracking) {
  json tracking = call("ui.inspect")["result"]["tracking"];
  EXPECT_EQ(tracking["acquired"], json::array());
  EXPECT_EQ(tracking["track"], nullptr);
  // tracking_report writes no "tooltip"; the inspection report adds that member to the same
  // object.
  EXPECT_EQ(tracking["tooltip"], json::array());

  app->session.tracking.acquired.push_back(engine::TempTrackPoint{{2, 3}});
  engine::TrackingResult r;
  r.point = {2, 8};
  r.paths.push_back({engine::TrackLine{{2, 3}, {0, 1}}, "Tracking", {2, 3}, engine::PathKind::Tracking});
  app->session.tracking.last_result = r;
  // The earlier JSON is a copy taken before the session changed, so the report has to be asked for
  // again.
  tracking = call("ui.inspect")["result"]["tracking"];
  EXPECT_EQ(tracking["acquired"].dump(), R"([{"at":{"x":2.0,"y":3.0},"kind":"temporary"}])");
  EXPECT_EQ(tracking["track"]["point"].dump(), R"({"x":2.0,"y":8.0})");
  EXPECT_EQ(tracking["track"]["paths"][0]["kind"], "alignment");
}

}  // namespace
}  // namespace quodra::ui
