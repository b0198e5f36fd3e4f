// Tab cycling of object snaps: the candidate list at the cursor (running snap first,
// then single modes by distance, one entry per mode and place), which candidate each
// Tab shows, when the cycle ends, and the point modifiers holding the shown point.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

#include "doc/drawing.h"
#include "doc/entity/sheet_kinds.h"
#include "engine/canvas_input/canvas_input_testing.h"
#include "engine/canvas_input/snap_cycle.h"
#include "engine/session/operations.h"
#include "engine/snap/osnap_modes.h"

namespace quodra::engine {
namespace {

// Two lines meeting at the origin, with a point prompt running.
struct Corner {
  Session session = new_session();
  DocumentSlot* doc = nullptr;

  Corner() {
    new_drawing_document(session, false);
    doc = session.current_document();
    store_layout_view(*doc, {0, 0}, 100);
    add_line(0, 0, 2, 0);
    add_line(0, 0, 0, 2);
    session.settings.osmode = kOsnapEnd | kOsnapMid | kOsnapIntersection | kOsnapNearest;
    prompt("Specify first point");
  }
  void add_line(double x0, double y0, double x1, double y1) {
    doc::Drawing& d = doc::drawing_make_mut(doc->drawing);
    (void)doc::add_entity(d, doc::Space::model(), doc::default_common(), doc::Line{{x0, y0, 0}, {x1, y1, 0}});
  }
  void prompt(std::string text, bool exempt = false) {
    Prompt p = new_prompt(text, true, false, false, false, false);
    p.modifiers_at_select = exempt;
    testing::run_prompt(session, *doc, "test", std::move(p));
  }
};

double dist(geom::Vec2 a, geom::Vec2 b) { return std::hypot(a.x - b.x, a.y - b.y); }

TEST(SnapCandidates, RunningSnapFirstThenSingleModesByDistanceWithoutRepeats) {
  Corner c;
  const geom::Vec2 pointer{0.3, 0.05};
  const std::vector<SnapResult> list = snap_candidates(c.session, pointer, 1.5);
  ASSERT_GE(list.size(), 4u);  // the running snap, nearest, endpoint / intersection, midpoint
  const SnapResult running =
      osnap_at_cursor(*c.doc->drawing, {}, nullptr, pointer.x, pointer.y, 1.5, c.session.settings.osmode, std::nullopt,
                      false)
          .result;
  EXPECT_EQ(list[0].mode, running.mode);
  EXPECT_EQ(list[0].point, running.point);
  for (std::size_t i = 2; i < list.size(); ++i)
    EXPECT_LE(dist(list[i - 1].point, pointer), dist(list[i].point, pointer) + 1e-12) << i;
  for (std::size_t i = 0; i < list.size(); ++i)
    for (std::size_t j = i + 1; j < list.size(); ++j)
      EXPECT_FALSE(list[i].mode == list[j].mode && dist(list[i].point, list[j].point) < 1e-9) << i << " " << j;
  // The endpoint and the intersection at the origin are two modes: both are offered.
  auto has = [&](std::uint32_t mode) {
    return std::ranges::any_of(list, [&](const SnapResult& r) { return r.mode == mode && dist(r.point, {0, 0}) < 1e-9; });
  };
  EXPECT_TRUE(has(kOsnapEnd));
  EXPECT_TRUE(has(kOsnapIntersection));
}

TEST(SnapCandidates, ThroughAViewportOnlyWhatItShows) {
  Corner c;
  doc::Drawing& d = doc::drawing_make_mut(c.doc->drawing);
  // Model space from (80, 40) to (120, 60), with layer Notes frozen in the viewport.
  doc::Viewport vp;
  vp.id = 2;
  vp.center = {5, 5, 0};
  vp.width = 4;
  vp.height = 2;
  vp.view_center = {100, 50};
  vp.view_height = 20;
  vp.frozen_layers = {"Notes"};
  const doc::Handle h = *doc::add_entity(d, doc::Space::paper(d.layouts.at(0).name), doc::Common{}, vp);
  c.add_line(100, 50, 102, 50);
  c.add_line(130, 50, 132, 50);  // outside the window
  doc::Common notes = doc::default_common();
  notes.layer = "Notes";
  (void)doc::add_entity(d, doc::Space::model(), notes, doc::Line{{100, 52, 0}, {102, 52, 0}});
  c.doc->current_layout = d.layouts.at(0).name;
  c.doc->active_viewport_handle = h;
  ++c.doc->display_generation;

  EXPECT_FALSE(snap_candidates(c.session, {100.3, 50.1}, 1.5).empty());
  EXPECT_TRUE(snap_candidates(c.session, {130.3, 50.1}, 1.5).empty());
  for (const SnapResult& r : snap_candidates(c.session, {100.3, 51.9}, 1.5))
    EXPECT_LT(r.point.y, 51) << "a point of the frozen layer's line at " << r.point.x << ", " << r.point.y;
}

TEST(SnapCandidates, ModesInForce) {
  Corner c;
  c.session.settings.osmode |= kOsnapSuspended;
  EXPECT_EQ(cursor_snap_modes(c.session), 0u);
  EXPECT_TRUE(snap_candidates(c.session, {0.3, 0.05}, 1.5).empty());
  // A one-shot snap replaces the running modes, also while they are suspended.
  c.session.point_modifiers = {PointModifier{.kind = PointModifier::Kind::SnapOverride, .modes = kOsnapMid}};
  EXPECT_EQ(cursor_snap_modes(c.session), kOsnapMid);
  for (const SnapResult& r : snap_candidates(c.session, {0.8, 0.05}, 1.5)) EXPECT_EQ(r.mode, kOsnapMid);
}

TEST(SnapCycle, EachTabShowsTheNextCandidateUntilThePointerLeaves) {
  Corner c;
  const geom::Vec2 pointer{0.3, 0.05};
  const std::vector<SnapResult> list = snap_candidates(c.session, pointer, 1.5);
  ASSERT_GE(list.size(), 3u);
  SnapCycle cycle;
  EXPECT_FALSE(cycle_snap_candidates(c.session, cycle, pointer, 1.5));  // no Tab yet
  cycle.requested = true;
  std::optional<SnapResult> shown = cycle_snap_candidates(c.session, cycle, pointer, 1.5);
  ASSERT_TRUE(shown);
  EXPECT_EQ(shown->point, list[1].point);
  EXPECT_EQ(shown->mode, list[1].mode);
  // Without a new Tab the same candidate stays; a second Tab shows the third.
  EXPECT_EQ(cycle_snap_candidates(c.session, cycle, pointer, 1.5)->point, list[1].point);
  cycle.requested = true;
  shown = cycle_snap_candidates(c.session, cycle, pointer, 1.5);
  ASSERT_TRUE(shown);
  EXPECT_EQ(shown->point, list[2].point);
  EXPECT_EQ(shown->mode, list[2].mode);
  // Farther than the aperture from where the cycle began, it ends by itself.
  EXPECT_FALSE(cycle_snap_candidates(c.session, cycle, {2.0, 0.05}, 1.5));
  EXPECT_FALSE(cycle.active);
  // The index wraps round the list.
  cycle = {};
  for (std::size_t i = 0; i < list.size(); ++i) {
    cycle.requested = true;
    (void)cycle_snap_candidates(c.session, cycle, pointer, 1.5);
  }
  cycle.requested = true;
  EXPECT_EQ(cycle_snap_candidates(c.session, cycle, pointer, 1.5)->point, list[(list.size() + 1) % list.size()].point);
}

TEST(SnapCycle, OnlyAtPointPrompts) {
  struct Case {
    const char* text;
    bool exempt;
    bool cycles;
  };
  for (const Case& k : {Case{"Select objects", false, false}, Case{"Select objects", true, true},
                        Case{"Selec", false, true}, Case{"Specify next point", false, true}}) {
    Corner c;
    c.prompt(k.text, k.exempt);
    SnapCycle cycle{.requested = true};
    EXPECT_EQ(cycle_snap_candidates(c.session, cycle, {0.3, 0.05}, 1.5).has_value(), k.cycles) << k.text;
  }
  // Nor while a selection window waits for its second corner.
  Corner c;
  c.session.window_corner = geom::Vec2{5, 5};
  SnapCycle cycle{.requested = true};
  EXPECT_FALSE(cycle_snap_candidates(c.session, cycle, {0.3, 0.05}, 1.5));
}

TEST(SnapCycle, ShownPointFollowsThePointModifiers) {
  Corner c;
  c.add_line(1, 1, 3, 1);
  c.session.settings.osmode = kOsnapEnd;
  // An angle override holds the candidate to its line; a stored tracking point to an axis.
  c.session.point_modifiers = {PointModifier{.kind = PointModifier::Kind::AngleOverride, .base = {0, -1}, .dir = {1, 0}}};
  SnapCycle cycle{.requested = true};
  std::optional<SnapResult> shown = cycle_snap_candidates(c.session, cycle, {1.1, 1.1}, 0.5);
  ASSERT_TRUE(shown);
  EXPECT_NEAR(shown->point.y, -1, 1e-12);
  c.session.point_modifiers = {PointModifier{.kind = PointModifier::Kind::Tracking, .stored = geom::Vec2{5, 0.5}}};
  cycle = {.requested = true};
  shown = cycle_snap_candidates(c.session, cycle, {1.1, 1.1}, 0.5);
  ASSERT_TRUE(shown);
  EXPECT_NEAR(shown->point.y, 0.5, 1e-12);  // x differs more: the tracking point's y is kept
}

}  // namespace
}  // namespace quodra::engine
