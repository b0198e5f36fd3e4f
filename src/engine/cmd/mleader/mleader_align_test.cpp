// Multileaders aligned by call: distribute, current spacing, fixed spacing and
// parallel segments, and the refusals that leave the drawing alone.
#include <gtest/gtest.h>

#include <cmath>

#include "engine/cmd/mleader/mleader_test_support.h"

namespace quodra::engine {
namespace {

using testing::V3;

// Multileaders are built through the shared fixture, aligned by the structured call, and read back
// from the drawing to see where their landings went. The helper `align` writes handles as hex
// strings, makes the call and returns its result, so a test states just the multileaders, the
// arguments and the expected count. Later calls in a test start from the landings the earlier ones
// left, so the order of the calls matters. The last test covers refusals and the exact message of
// each one.
struct MleaderAlign : testing::MleaderFixture {
  doc::Handle at(double x, double y) { return mleader({{{x - 1, y - 1, 0}}}, {x, y, 0}); }
  geom::Vec2 landing(doc::Handle h) { return ml(h)->landing.xy(); }
  Json align(const std::vector<doc::Handle>& hs, Json args) {
    Json list = Json::array();
    for (doc::Handle h : hs) list.push_back(hex(h));
    args["handles"] = list;
    auto r = call("mleaderalign", args);
    EXPECT_TRUE(r) << (r ? "" : r.error().text());
    return r ? *r : Json();
  }
};

// Along the line from (0,0) to (10,0) the landings project to 9, 1 and 4, so the order is b, c, a,
// whatever the order of the handles. Three landings over a length of 10 stand 5 apart: 0, 5 and
// 10.
TEST_F(MleaderAlign, DistributeSpreadsTheLandingsInTheirOrderAlongTheLine) {
  const doc::Handle a = at(9, 3), b = at(1, 4), c = at(4, -2);
  EXPECT_EQ(align({a, b, c}, {{"option", "distribute"}, {"points", {{0, 0}, {10, 0}}}}), (Json{{"aligned", 3}}));
  EXPECT_EQ(landing(b), (geom::Vec2{0, 0}));
  EXPECT_EQ(landing(c), (geom::Vec2{5, 0}));
  EXPECT_EQ(landing(a), (geom::Vec2{10, 0}));
  // The arrowhead stays; the text travels with the landing.
  EXPECT_EQ(ml(a)->leaders[0][0], (V3{8, 2, 0}));
  // The landing of a moved by (1,-3). Its text began 0.45 to the right of the landing, at
  // (9.45,3), and the same move brings it to (10.45,0).
  EXPECT_EQ(ml(a)->text->insert, (V3{10.45, 0, 0}));
  // The three moves together make one undo step.
  EXPECT_EQ(undo_steps(), 1u);

  const doc::Handle one = at(3, 3);
  // A single multileader leaves no interval to divide, so it takes the first of the two points.
  align({one}, {{"option", "distribute"}, {"points", {{1, 1}, {10, 0}}}});
  EXPECT_EQ(landing(one), (geom::Vec2{1, 1}));
}

TEST_F(MleaderAlign, CurrentKeepsThePositionAlongTheLineAndSpacingSetsIt) {
  const doc::Handle ref = at(0, 0), a = at(3, 4), b = at(7, -2), c = at(-1, 1);
  // Four handles go in and three are counted, because the reference is among them and stays put.
  // With no option given, each other landing keeps its x and drops onto the line y = 0, so (3,4)
  // becomes (3,0).
  EXPECT_EQ(align({ref, a, b, c}, {{"to", hex(ref)}, {"direction", {{0, 0}, {1, 0}}}}), (Json{{"aligned", 3}}));
  EXPECT_EQ(landing(a), (geom::Vec2{3, 0}));
  EXPECT_EQ(landing(b), (geom::Vec2{7, 0}));
  EXPECT_EQ(landing(c), (geom::Vec2{-1, 0}));
  EXPECT_EQ(landing(ref), (geom::Vec2{0, 0}));

  // The reference may be written with a plus sign and blanks around it.
  align({a, b, c}, {{"to", " +" + hex(ref) + " "}, {"spacing", 2}, {"direction", {{0, 0}, {1, 0}}}});
  // Spacing counts outward from the reference on each side. Before this call the landings are at
  // 3, 7 and -1, so a and b take the first and second places ahead, 2 and 4, and c the first place
  // behind, -2.
  EXPECT_EQ(landing(a), (geom::Vec2{2, 0}));
  EXPECT_EQ(landing(b), (geom::Vec2{4, 0}));
  EXPECT_EQ(landing(c), (geom::Vec2{-2, 0}));

  // A spacing of zero is accepted and puts the landings on the reference's own, whatever the
  // direction.
  align({a, b}, {{"to", hex(ref)}, {"spacing", 0}, {"angle", 90}});
  EXPECT_EQ(landing(a), (geom::Vec2{0, 0}));
  EXPECT_EQ(landing(b), (geom::Vec2{0, 0}));
}

// The reference's segment runs straight up from (0,0) to (0,2). The last segment of a runs from
// (5,1) to (8,5), a length of 5, so turned upward about (5,1) it ends at (5,6). The multileader
// without a leader has no segment to turn, so it is skipped and not counted.
TEST_F(MleaderAlign, ParallelTurnsTheLastSegmentToTheReferences) {
  const doc::Handle ref = mleader({{{0, 0, 0}}}, {0, 2, 0});
  const doc::Handle a = mleader({{{5, 0, 0}, {5, 1, 0}}}, {8, 5, 0});
  const doc::Handle bare = mleader({}, {9, 9, 0});
  EXPECT_EQ(align({a, bare}, {{"to", hex(ref)}, {"option", "Parallel"}}), (Json{{"aligned", 1}}));
  EXPECT_NEAR(landing(a).x, 5, 1e-12);
  EXPECT_NEAR(landing(a).y, 6, 1e-12);
  EXPECT_EQ(landing(bare), (geom::Vec2{9, 9}));
}

TEST_F(MleaderAlign, RefusesBadCallsAndChangesNothing) {
  const doc::Handle ref = at(0, 0), a = at(3, 4);
  const doc::Handle stuck = mleader({{{0, 0, 0}}}, {5, 5, 0}, "L");
  lock_layer("L");
  const doc::Handle bare = mleader({}, {1, 1, 0});
  const doc::Handle l = line(0, 0, 1, 1);
  const std::string p = "invalid parameters for `mleaderalign`: ";
  const Json hs = Json::array({hex(a)});
  struct Case {
    Json args;
    std::string message;
  };
  // Several cases break more than one rule and so fix the order of the checks. A malformed
  // `direction` or `points` is reported before the missing `to`, and multileaders on a locked
  // layer give "no multileaders to align" before the missing `points` is noticed.
  for (const Case& c : {
           Case{{{"handles", hs}, {"to", -1}}, p + "`to` must be an object handle"},
           Case{{{"handles", hs}, {"spacing", -1}}, p + "`spacing` must be a non-negative number"},
           Case{{{"handles", hs}, {"option", "spacing"}}, p + "`spacing` (a number) is required"},
           Case{{{"handles", hs}, {"option", "fan"}}, p + "`option` must be current, distribute, parallel or spacing"},
           Case{{{"handles", hs}, {"direction", {{0, 0}}}}, p + "`direction` needs two points"},
           Case{{{"handles", hs}, {"points", "x"}}, p + "`points` must be [[x,y],[x,y]]"},
           Case{{{"handles", {hex(stuck)}}, {"option", "distribute"}}, p + "no multileaders to align"},
           Case{{{"handles", hs}, {"option", "distribute"}}, p + "`points` (first and last position) are required"},
           Case{{{"handles", hs}, {"option", "distribute"}, {"points", {{1, 1}, {1, 1}}}}, p + "the two points coincide"},
           Case{{{"handles", hs}, {"angle", 0}}, p + "`to` (the multileader to align to) is required"},
           Case{{{"handles", hs}, {"to", hex(l)}, {"angle", 0}}, p + "`to` is not a multileader"},
           Case{{{"handles", hs}, {"to", hex(bare)}, {"option", "parallel"}}, p + "the reference multileader has no leader"},
           Case{{{"handles", hs}, {"to", hex(ref)}}, p + "`direction` (two points or an angle) is required"},
           Case{{{"handles", hs}, {"to", hex(ref)}, {"direction", {{2, 2}, {2, 2}}}}, p + "the direction is zero"},
       })
    expect_refused("mleaderalign", c.args, c.message);
}

}  // namespace
}  // namespace quodra::engine
