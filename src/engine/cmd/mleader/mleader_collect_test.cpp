// Multileaders with block content collected by call into one, in a row, a column or
// wrapped rows.
#include <gtest/gtest.h>

#include "doc/drawing.h"
#include "doc/extents/extents.h"
#include "engine/cmd/mleader/mleader_test_support.h"

namespace quodra::engine {
namespace {

using testing::V3;

// Each test builds block multileaders through the fixture, runs the structured call and compares
// the displayed boxes of the blocks, not their insertion points, with hand-computed corners. The
// merged multileader's own block is checked apart from the new references, whose order in "blocks"
// follows the order of the handles. Refused calls are checked by their message, including one that
// fails after the drawing has already been edited.
struct MleaderCollect : testing::MleaderFixture {
  // One leader starts 3 units left of and below the landing, and the layer "Notes" is what the new
  // references are later expected to inherit.
  doc::Handle boxed(double x, double y, std::string block = "BOX") {
    return mleader({{{x - 3, y - 3, 0}}}, {x, y, 0}, "Notes", std::move(block));
  }
  // The displayed box of a block reference value.
  geom::Extents box(const doc::Insert& ins) {
    return doc::entity_extents(drawing(), doc::Entity{doc::Handle{0}, doc::default_common(), ins});
  }
  void expect_box(const doc::Insert& ins, geom::Vec2 min, geom::Vec2 max) {
    const geom::Extents b = box(ins);
    EXPECT_NEAR(b.min.x, min.x, 1e-12);
    EXPECT_NEAR(b.min.y, min.y, 1e-12);
    EXPECT_NEAR(b.max.x, max.x, 1e-12);
    EXPECT_NEAR(b.max.y, max.y, 1e-12);
  }
  const doc::Insert& insert(const Json& hexed) { return *entity(handle_of(hexed))->kind.get_if<doc::Insert>(); }
};

TEST_F(MleaderCollect, LaysTheBlocksOutFromTheLocation) {
  struct Case {
    Json args;
    std::vector<std::pair<geom::Vec2, geom::Vec2>> boxes;  // first the merged one's, then each new reference's
  };
  // The unit boxes make the sums easy to follow. With gap 0.5 the second box of a row starts at 1
  // + 0.5 = 1.5, and the next row's top lies at -(1 + 0.5) = -1.5. Width 3 holds two boxes, which
  // end at 2.5; width 2 holds one, so the third row's top is at -3.
  const std::vector<Case> cases = {
      {{{"spacing", 0.5}}, {{{0, -1}, {1, 0}}, {{1.5, -1}, {2.5, 0}}}},
      {{{"spacing", 0.5}, {"mode", "Vertical"}}, {{{0, -1}, {1, 0}}, {{0, -2.5}, {1, -1.5}}}},
      {{{"spacing", 0.5}, {"mode", "wrap"}, {"width", 3}},
       {{{0, -1}, {1, 0}}, {{1.5, -1}, {2.5, 0}}, {{0, -2.5}, {1, -1.5}}}},
      {{{"spacing", 0.5}, {"mode", "wrap"}, {"width", 2}},
       {{{0, -1}, {1, 0}}, {{0, -2.5}, {1, -1.5}}, {{0, -4}, {1, -3}}}},
  };
  for (const Case& c : cases) {
    std::vector<doc::Handle> hs;
    Json list = Json::array();
    for (std::size_t i = 0; i < c.boxes.size(); ++i) {
      // The sources stand 10 apart at y 7, away from the target, so boxes left where they were
      // would not match.
      hs.push_back(boxed(10.0 * static_cast<double>(i), 7));
      list.push_back(hex(hs.back()));
    }
    Json args = c.args;
    args["handles"] = list;
    args["at"] = {0, 0};
    auto r = call("mleadercollect", args);
    ASSERT_TRUE(r) << r.error().text();
    EXPECT_EQ((*r)["handle"], hex(hs[0]));
    EXPECT_EQ((*r)["collected"], c.boxes.size());
    // One less than the number collected, because the first block stays inside the merged
    // multileader.
    ASSERT_EQ((*r)["blocks"].size(), c.boxes.size() - 1) << args.dump();
    const doc::MLeader* m = ml(hs[0]);
    ASSERT_TRUE(m && m->block);
    EXPECT_EQ(m->leaders.size(), c.boxes.size());
    EXPECT_EQ(m->landing, (V3{0, 0, 0}));
    EXPECT_EQ(m->dogleg, 0);
    EXPECT_FALSE(m->text);
    expect_box(*m->block, c.boxes[0].first, c.boxes[0].second);
    for (std::size_t i = 1; i < c.boxes.size(); ++i) {
      EXPECT_FALSE(entity(hs[i])) << "collected multileaders are deleted";
      const doc::Entity* ref = entity(handle_of((*r)["blocks"][i - 1]));
      ASSERT_TRUE(ref);
      EXPECT_EQ(ref->common.layer, "Notes");
      expect_box(*ref->kind.get_if<doc::Insert>(), c.boxes[i].first, c.boxes[i].second);
    }
  }
}

TEST_F(MleaderCollect, SpacingComesFromTheStyleAndEmptyBlocksSitOnTheCursor) {
  const doc::Handle a = boxed(0, 0, "EMPTY"), b = boxed(5, 5);
  // The empty block has no width, so the cursor advances by the gap alone: the unit box starts at
  // 2 + 0.09 = 2.09, and its top is at the location's y of 3.
  auto r = call("mleadercollect", Json{{"handles", {hex(a), hex(b)}}, {"at", {2, 3}}});
  ASSERT_TRUE(r) << r.error().text();
  EXPECT_EQ(ml(a)->block->insert, (V3{2, 3, 0}));
  // The style "Standard" is not among the drawing's records: the gap is 0.09.
  expect_box(insert((*r)["blocks"][0]), {2.09, 2}, {3.09, 3});
}

TEST_F(MleaderCollect, RefusesBadCallsAndChangesNothing) {
  const doc::Handle a = boxed(0, 0), b = boxed(5, 5);
  // Its content is text, so it does not count towards the two that are needed.
  const doc::Handle text_only = mleader({{{0, 0, 0}}}, {1, 1, 0});
  const std::string p = "invalid parameters for `mleadercollect`: ";
  const Json hs = Json::array({hex(a), hex(b)});
  struct Case {
    Json args;
    std::string message;
  };
  // The case with handles a, text_only and a again shows that a repeated handle counts once: a
  // single block multileader is left, which is too few.
  for (const Case& c : {
           Case{{{"handles", hs}}, p + "`at` ([x, y]) is required"},
           Case{{{"handles", hs}, {"at", {0, 0}}, {"spacing", "wide"}}, p + "`spacing` must be a non-negative number"},
           Case{{{"handles", hs}, {"at", {0, 0}}, {"mode", "wrap"}, {"width", 0}},
                p + "`width` (a positive number) is required for wrap"},
           Case{{{"handles", hs}, {"at", {0, 0}}, {"mode", "diagonal"}}, p + "`mode` must be horizontal, vertical or wrap"},
           Case{{{"handles", {hex(a), hex(text_only), hex(a)}}, {"at", {0, 0}}},
                p + "need two or more multileaders with block content"},
       })
    expect_refused("mleadercollect", c.args, c.message);

  // A block reference that cannot be added undoes the whole collection: the deleted
  // multileaders and their blocks come back.
  doc().current_layout = "Gone";
  // By the time the second block is added, the first multileader is already rewritten and the
  // second removed, so this exercises the restoring of the saved drawing.
  expect_refused("mleadercollect", Json{{"handles", hs}, {"at", {0, 0}}}, "no such space");
}

}  // namespace
}  // namespace quodra::engine
