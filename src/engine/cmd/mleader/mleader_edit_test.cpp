// Stored multileaders edited by call: leader lines added and removed, the gathering
// and locking rules, alignment and collection.
#include <gtest/gtest.h>

#include "doc/drawing.h"
#include "doc/drawing_lookup.h"
#include "doc/entity_edits.h"
#include "doc/extents/extents.h"
#include "engine/cmd/mleader/mleader_edit.h"
#include "engine/cmd/mleader/mleader_test_support.h"

namespace quodra::engine {
namespace {

using testing::V3;

// Edits stored multileaders through the structured call instead of typed input. Most tests build a
// multileader, send arguments with `call`, and compare the JSON answer and the leader lines then
// in the drawing. Refusals go through `expect_refused`, which also checks that the drawing and the
// undo history are untouched. The last two tests turn to the gathering and keyword helpers, which
// are called directly.
struct MleaderEdit : testing::MleaderFixture {
  // Three leader lines from (0,0), (0,5) and (0,10) to a landing at (10,5).
  doc::Handle three() { return mleader({{{0, 0, 0}}, {{0, 5, 0}}, {{0, 10, 0}}}, {10, 5, 0}); }
};

TEST_F(MleaderEdit, AddsOneVertexLeaderLinesInOrder) {
  const doc::Handle h = three();
  // A `mode` that is not text falls back to adding, while an unknown word is refused. Both points
  // together make one undo step.
  auto r = call("mleaderedit", Json{{"handle", hex(h)}, {"points", {{20, 0}, {20, 10}}}, {"mode", 3}});
  ASSERT_TRUE(r) << r.error().text();
  EXPECT_EQ(*r, (Json{{"added", 2}}));
  const doc::MLeader* m = ml(h);
  ASSERT_EQ(m->leaders.size(), 5u);
  EXPECT_EQ(m->leaders[3], (std::vector<V3>{{20, 0, 0}}));
  EXPECT_EQ(m->leaders[4], (std::vector<V3>{{20, 10, 0}}));
  EXPECT_EQ(m->landing, (V3{10, 5, 0}));
  EXPECT_EQ(undo_steps(), 1u);
}

TEST_F(MleaderEdit, RemovesByIndexAndByNearestPoint) {
  doc::Handle h = three();
  // Indices refer to the list as it was before the call, and a repeated one counts once: 1, 1, 0
  // removes the first two lines and leaves the third.
  auto r = call("mleaderedit", Json{{"handle", hex(h)}, {"mode", "REMOVE"}, {"index", {1, 1, 0}}});
  ASSERT_TRUE(r) << r.error().text();
  EXPECT_EQ(*r, (Json{{"removed", 2}}));
  EXPECT_EQ(ml(h)->leaders, (std::vector<std::vector<V3>>{{{0, 10, 0}}}));

  // A point halfway between two lines takes the earlier one; a far point still picks.
  h = three();
  // The `.remove` form wins over `mode`, and the handle may be a plain number. (0,2.5) takes the
  // line from (0,0) and (-100,30) the one from (0,10).
  r = call("mleaderedit.remove", Json{{"handle", h.value}, {"mode", "add"}, {"points", {{0, 2.5}, {-100, 30}}}});
  ASSERT_TRUE(r) << r.error().text();
  EXPECT_EQ(*r, (Json{{"removed", 2}}));
  EXPECT_EQ(ml(h)->leaders, (std::vector<std::vector<V3>>{{{0, 5, 0}}}));
}

TEST_F(MleaderEdit, TakesTheHandleAsTrimmedHexWithAnOptionalPlus) {
  const doc::Handle h = three();
  const std::string hx = hex(h);
  std::string lower = hx;
  // std::tolower is undefined for negative values, which a plain char can hold, hence the cast.
  for (char& c : lower) c = char(std::tolower(static_cast<unsigned char>(c)));
  std::size_t lines = 3;
  for (const std::string& given : {" +" + hx + " ", "+" + lower, "\t" + hx}) {
    auto r = call("mleaderedit", Json{{"handle", given}, {"points", {{20, 0}}}});
    ASSERT_TRUE(r) << given << ": " << r.error().text();
    EXPECT_EQ(ml(h)->leaders.size(), ++lines) << given;
  }
  // One leading plus is dropped and no more: a second sign, a minus or a lone plus does not make a
  // hex number.
  for (const std::string& given : {std::string("+"), "++" + hx, "-" + hx})
    expect_refused("mleaderedit", Json{{"handle", given}, {"points", {{20, 0}}}},
                   "`handle`: \"" + given + "\" is not an object handle (a hex string such as \"1A2\")");
}

TEST_F(MleaderEdit, RefusesBadCallsAndChangesNothing) {
  const doc::Handle h = three();
  const doc::Handle bare = mleader({}, {0, 0, 0});
  const doc::Handle l = line(0, 0, 1, 1);
  const doc::Handle locked = mleader({{{0, 0, 0}}}, {5, 5, 0}, "Fixed");
  lock_layer("Fixed");
  (void)doc::set_entity_layer(edit(), locked, "FIXED");  // differs from the record in letter case only
  const std::string p = "invalid parameters for `mleaderedit`: ";
  const std::string hx = hex(h);
  struct Case {
    std::string id;
    Json args;
    std::string message;
  };
  // Where two arguments are bad, the order of checks shows: `mode` is reported before the missing
  // `points`, and a wrong object before a bad `index`. 2.0 is refused although whole, and the
  // valid 0 beside it removes nothing.
  for (const Case& c : {
           Case{"mleaderedit", Json::object(), p + "`handle` (a multileader) is required"},
           Case{"mleaderedit", {{"handle", hx}, {"points", "x"}}, p + "`points` must be [[x,y]...]"},
           Case{"mleaderedit", {{"handle", hx}, {"mode", "move"}}, p + "`mode` must be \"add\" or \"remove\""},
           Case{"mleaderedit", {{"handle", hx}, {"points", Json::array()}}, p + "`points` (arrowhead locations) is required"},
           Case{"mleaderedit.add", {{"handle", hex(l)}, {"points", {{1, 1}}}}, p + "`handle` is not a multileader"},
           Case{"mleaderedit.add", {{"handle", hex(locked)}, {"points", {{1, 1}}}}, p + "the multileader is on a locked layer"},
           Case{"mleaderedit.remove", {{"handle", hx}, {"index", {7, 5}}}, p + "no leader 5 (the multileader has 3)"},
           Case{"mleaderedit.remove", {{"handle", hx}, {"index", {0, 2.0}}}, p + "`index` must be non-negative whole numbers"},
           Case{"mleaderedit.remove", {{"handle", hx}, {"index", -1}}, p + "`index` must be a non-negative whole number"},
           Case{"mleaderedit.remove", {{"handle", hex(bare)}, {"points", {{1, 1}}}},
                p + "`points` or `index` (the leaders to remove) is required"},
           Case{"mleaderedit.remove", {{"handle", hex(l)}, {"index", "x"}}, p + "`handle` is not a multileader"},
       })
    expect_refused(c.id, c.args, c.message);
}

TEST_F(MleaderEdit, GathersOnceInFirstOrderAndFindsLayouts) {
  const doc::Handle a = three(), b = three();
  const doc::Handle locked = mleader({{{0, 0, 0}}}, {5, 5, 0}, "L");
  lock_layer("L");
  const doc::Handle boxed = mleader({{{0, 0, 0}}}, {5, 5, 0}, "0", "BOX");
  // b is listed twice and counted once, a is the excluded reference, and the locked one and a
  // handle no object has are skipped, which leaves b and boxed in the order given.
  std::vector<GatheredMleader> g = gather_mleaders(s, {b, a, b, locked, boxed, doc::Handle{0xFFFF}}, a, false);
  ASSERT_EQ(g.size(), 2u);
  EXPECT_EQ(g[0].handle, b);
  EXPECT_EQ(g[1].handle, boxed);
  // With the last argument true, text multileaders drop out and those with a block stay.
  g = gather_mleaders(s, {a, boxed}, std::nullopt, true);
  ASSERT_EQ(g.size(), 1u);
  EXPECT_EQ(g[0].handle, boxed);

  doc::Drawing& d = edit();
  // Stored in a layout instead of the model and without leader lines, so one added point gives a
  // count of 1.
  const doc::Handle paper = *doc::add_entity(d, doc::Space::paper(d.layouts.at(0).name), doc::default_common(),
                                             doc::MLeader{});
  EXPECT_TRUE(call("mleaderedit", Json{{"handle", hex(paper)}, {"points", {{1, 1}}}}));
  EXPECT_EQ(ml(paper)->leaders.size(), 1u);
}

TEST_F(MleaderEdit, KeywordsMatchByTheirFirstLetters) {
  struct Case {
    const char* answer;
    const char* keyword;
    bool match;
  };
  // The answer is trimmed and compared as a prefix, ignoring case. Matching begins at the
  // keyword's first letter, so `m` finds the phrase and `p` does not, despite its capital; a blank
  // answer matches nothing.
  for (const Case& c : {Case{" d ", "Distribute", true}, Case{"m", "make segments Parallel", true},
                        Case{"p", "make segments Parallel", false}, Case{"   ", "Options", false},
                        Case{"optionsx", "Options", false}, Case{"OPT", "Options", true}})
    EXPECT_EQ(keyword_matches(c.answer, c.keyword), c.match) << c.answer << " / " << c.keyword;
}

}  // namespace
}  // namespace quodra::engine
