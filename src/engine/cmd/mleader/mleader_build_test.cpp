// New multileaders: built under the current style, given their leader type and block
// content, and made by the structured mleader and leader calls.
#include <gtest/gtest.h>

#include <limits>

#include <fmt/format.h>

#include "base/ascii.h"

#include "doc/dim_style.h"
#include "doc/drawing.h"
#include "engine/cmd/mleader/mleader_build.h"
#include "engine/cmd/mleader/mleader_test_support.h"

namespace quodra::engine {
namespace {

using testing::MleaderFixture;
using testing::V3;

// Checks how a multileader is put together, first by calling the build functions directly and then
// through the structured `mleader` and `leader` calls. The first group looks at returned values
// without adding them to the drawing, while the second reads the new entities back by the handles
// in the result. Expected positions follow from the style in force: the fixture's gives a landing
// of 0.36 and a gap of 0.09, and tests that need other sizes replace the styles or set a header
// variable first.
constexpr double kEps = 1e-12;  // sums of exact decimal inputs

// Insertion points come out of sums such as 10 + 0.09 + 0.36, which need not equal the decimal
// literal exactly, so each coordinate is compared within kEps.
void expect_near3(V3 a, V3 b) {
  EXPECT_NEAR(a.x, b.x, kEps);
  EXPECT_NEAR(a.y, b.y, kEps);
  EXPECT_NEAR(a.z, b.z, kEps);
}

struct MleaderBuild : MleaderFixture {};

// The side is decided by the landing against the arrowhead, not by the last segment. From x = 0 to
// 10 the text lands at 10 + 0.45 with attachment 4; from 10 to 0 it lands at 0 - 0.45 with
// attachment 6.
TEST_F(MleaderBuild, PlacesTheTextBesideTheLandingOnTheSideOfTheContent) {
  struct Case {
    std::vector<geom::Vec2> points;
    V3 insert;
    int attach;
  };
  for (const Case& c : {Case{{{0, 0}, {5, 5}, {10, 5}}, {10.45, 5, 0}, 4}, Case{{{10, 0}, {0, 5}}, {-0.45, 5, 0}, 6}}) {
    const std::optional<doc::MLeader> m = build_mleader(s, c.points, "A", true);
    ASSERT_TRUE(m);
    ASSERT_EQ(m->leaders.size(), 1u);
    // The last point is stored as the landing and not repeated in the leader line, hence one
    // vertex fewer than points.
    EXPECT_EQ(m->leaders[0].size(), c.points.size() - 1);
    EXPECT_EQ(m->leaders[0][0], (V3{c.points[0].x, c.points[0].y, 0}));
    EXPECT_EQ(m->landing, (V3{c.points.back().x, c.points.back().y, 0}));
    EXPECT_DOUBLE_EQ(m->dogleg, 0.36);
    ASSERT_TRUE(m->text);
    expect_near3(m->text->insert, c.insert);
    EXPECT_EQ(m->text->attach, c.attach);
    EXPECT_DOUBLE_EQ(m->text->height, 0.18);
    EXPECT_FALSE(m->block);
  }
}

TEST_F(MleaderBuild, LineFeedsBecomeParagraphBreaksAndNoLandingLeavesTheGapAlone) {
  const std::optional<doc::MLeader> m = build_mleader(s, {{0, 0}, {10, 5}}, "one\ntwo", false);
  ASSERT_TRUE(m && m->text);
  EXPECT_EQ(m->text->contents, "one\\Ptwo");
  EXPECT_EQ(m->dogleg, 0);
  // Without a landing only the gap of 0.09 separates the text from the landing point.
  expect_near3(m->text->insert, {10.09, 5, 0});
  // No points gives no multileader, even though a drawing is open.
  EXPECT_FALSE(build_mleader(s, {}, "A", true));
}

TEST_F(MleaderBuild, FindsTheCurrentStyleIgnoringCaseAndFallsBackToTheFirstRecord) {
  doc::Drawing& d = edit();
  // The two records differ in every size, so each value checked below shows which record was used.
  d.mleader_styles = {doc::MLeaderStyle{"First", 1, 2, 0.5, 3, "Standard", false},
                      doc::MLeaderStyle{"Notes", 0.5, 0.25, 0.1, 1, "Mono", false}};
  set_var("CMLEADERSTYLE", std::string("NOTES"));
  std::optional<doc::MLeader> m = build_mleader(s, {{0, 0}, {10, 5}}, "A", true);
  ASSERT_TRUE(m && m->text);
  EXPECT_EQ(m->style, "Notes");
  EXPECT_EQ(m->arrow_size, 0.5);
  EXPECT_EQ(m->text->style, "Mono");
  // Notes has a gap of 0.1 and a landing of 1, so the text stands at 10 + 1.1.
  expect_near3(m->text->insert, {11.1, 5, 0});

  set_var("CMLEADERSTYLE", std::string("Missing"));
  m = build_mleader(s, {{0, 0}, {10, 5}}, "A", true);
  ASSERT_TRUE(m);
  EXPECT_EQ(m->style, "First");
  EXPECT_EQ(m->dogleg, 3);
}

// One point is enough here, because without leader lines it serves as the location. The text,
// first built 0.45 to the right, comes back to (4,2).
TEST_F(MleaderBuild, LeaderTypeNoneDropsTheLinesAndPutsTheTextOnTheLanding) {
  std::optional<doc::MLeader> m = build_mleader(s, {{4, 2}}, "A", true);
  ASSERT_TRUE(m);
  auto r = apply_mleader_options(s, *m, MleaderOptions{.leader_type = MleaderLeaderType::None});
  ASSERT_TRUE(r);
  const doc::MLeader* out = r->get_if<doc::MLeader>();
  ASSERT_TRUE(out && out->text);
  EXPECT_TRUE(out->leaders.empty());
  EXPECT_EQ(out->dogleg, 0);
  EXPECT_EQ(out->text->insert, (V3{4, 2, 0}));
  EXPECT_EQ(out->text->attach, 1);

  // The earlier call worked on a copy, so m still has its leader and text for the spline case.
  r = apply_mleader_options(s, *m, MleaderOptions{.leader_type = MleaderLeaderType::Spline});
  ASSERT_TRUE(r);
  EXPECT_TRUE(r->get_if<doc::MLeader>()->spline);
}

// A block stands at the end of the landing without the text's gap: 10 + 0.36, or 0 - 0.36 on the
// left. Centred, BOX would have its middle at (10.86,5.5), so the insertion point goes back to
// (9.86,4.5).
TEST_F(MleaderBuild, BlockContentReplacesTheTextAtTheEndOfTheLanding) {
  struct Case {
    std::string block;
    bool center;
    std::vector<geom::Vec2> points;
    V3 insert;
  };
  // BOX spans (0,0)-(1,1), so centring moves its insertion point by half a unit; EMPTY
  // has nothing to centre.
  for (const Case& c : {Case{"BOX", false, {{0, 0}, {10, 5}}, {10.36, 5, 0}},
                        Case{"BOX", false, {{10, 0}, {0, 5}}, {-0.36, 5, 0}},
                        Case{"BOX", true, {{0, 0}, {10, 5}}, {9.86, 4.5, 0}},
                        Case{"EMPTY", true, {{0, 0}, {10, 5}}, {10.36, 5, 0}}}) {
    std::optional<doc::MLeader> m = build_mleader(s, c.points, "dropped", true);
    ASSERT_TRUE(m);
    auto r = apply_mleader_options(s, *m, MleaderOptions{.block = c.block, .center_attachment = c.center});
    ASSERT_TRUE(r);
    const doc::MLeader* out = r->get_if<doc::MLeader>();
    ASSERT_TRUE(out && out->block) << c.block;
    EXPECT_FALSE(out->text);
    EXPECT_EQ(out->block->block, c.block);
    expect_near3(out->block->insert, c.insert);
  }
}

TEST_F(MleaderBuild, ResolvesBlockNamesToTheDrawingsSpelling) {
  // This block really exists, so its refusal comes from the asterisk and not from a failed lookup.
  define_block("*U7", {doc::Line{{0, 0, 0}, {1, 0, 0}}});
  auto r = resolve_mleader_block(s, "  box ");
  ASSERT_TRUE(r);
  EXPECT_EQ(*r, "BOX");
  for (const char* name : {"*U7", " nothere "}) {
    r = resolve_mleader_block(s, name);
    ASSERT_FALSE(r) << name;
    EXPECT_EQ(r.error().text(), fmt::format("Block \"{}\" not found.", base::trim_ascii(name)));
  }
}

struct MleaderCall : MleaderFixture {};

// A point may be written as a string or as an object, and both forms may stand in one list.
TEST_F(MleaderCall, MakesOneMultileaderWithItsPointsInAnyForm) {
  auto r = call("mleader", Json{{"points", Json::array({"0,0", {{"x", 10}, {"y", 5}}})}});
  ASSERT_TRUE(r) << r.error().text();
  const doc::MLeader* m = ml(handle_of((*r)["handle"]));
  ASSERT_TRUE(m);
  ASSERT_EQ(m->leaders.size(), 1u);
  EXPECT_EQ(m->leaders[0], (std::vector<V3>{{0, 0, 0}}));
  EXPECT_EQ(m->landing, (V3{10, 5, 0}));
  EXPECT_DOUBLE_EQ(m->dogleg, 0.36);
  EXPECT_FALSE(m->text);
  EXPECT_EQ(undo_steps(), 1u);

  // A single point is accepted because the leader type is none, and the type is matched without
  // regard to case.
  r = call("mleader", Json{{"points", {{3, 3}}}, {"leaderType", "NONE"}, {"text", "note"}});
  ASSERT_TRUE(r) << r.error().text();
  m = ml(handle_of((*r)["handle"]));
  ASSERT_TRUE(m && m->text);
  EXPECT_TRUE(m->leaders.empty());
  EXPECT_EQ(m->text->contents, "note");
}

TEST_F(MleaderCall, BlockContentDropsTheText) {
  auto r = call("mleader", Json{{"points", {{0, 0}, {10, 5}}}, {"text", "x"}, {"block", "box"},
                                {"blockAttach", "Insertion"}});
  ASSERT_TRUE(r) << r.error().text();
  const doc::MLeader* m = ml(handle_of((*r)["handle"]));
  ASSERT_TRUE(m && m->block);
  EXPECT_FALSE(m->text);
  // The lower-case name in the call is stored with the drawing's own spelling.
  EXPECT_EQ(m->block->block, "BOX");
}

TEST_F(MleaderCall, RefusesBadArgumentsAndChangesNothing) {
  const std::string p = "invalid parameters for `mleader`: ";
  // One unreadable point spoils the whole list, and the message is the same as for a missing list.
  // The NaN coordinate at the end is treated the same way.
  expect_refused("mleader", Json{{"points", {{0, 0}, "x"}}}, p + "`points` (arrow … landing) is required");
  expect_refused("mleader", Json::object(), p + "`points` (arrow … landing) is required");
  expect_refused("mleader", Json{{"points", {{0, 0}}}}, p + "need an arrowhead and a landing point");
  expect_refused("mleader", Json{{"points", {{0, 0}, {1, 1}}}, {"leaderType", "curly"}},
                 p + "`leaderType` must be \"straight\", \"spline\" or \"none\"");
  // The attachment is read before the block is looked up.
  expect_refused("mleader", Json{{"points", {{0, 0}, {1, 1}}}, {"block", "missing"}, {"blockAttach", "top"}},
                 p + "`blockAttach` must be \"center\" or \"insertion\"");
  // The lookup's own message, with the name trimmed, follows the usual prefix for invalid
  // parameters.
  expect_refused("mleader", Json{{"points", {{0, 0}, {1, 1}}}, {"block", " missing "}},
                 p + "Block \"missing\" not found.");
  expect_refused("mleader", Json{{"points", {{0, 0}, {std::numeric_limits<double>::quiet_NaN(), 1}}}},
                 p + "`points` (arrow … landing) is required");
}

TEST_F(MleaderCall, LeaderPlacesItsTextByTheDimensionStylesHeight) {
  // An empty string still makes a text entity, so two handles come back. In the `mleader` call an
  // empty text would give no text content.
  auto r = call("leader", Json{{"points", {{0, 0}, {2, 2}}}, {"text", ""}});
  ASSERT_TRUE(r) << r.error().text();
  ASSERT_EQ((*r)["handles"].size(), 2u);
  const doc::Leader* l = entity(handle_of((*r)["handles"][0]))->kind.get_if<doc::Leader>();
  ASSERT_TRUE(l);
  EXPECT_EQ(l->vertices.size(), 2u);
  EXPECT_TRUE(l->arrow);

  doc::Drawing& d = edit();
  doc::DimStyle tall;
  tall.name = "Tall";
  tall.text_height = 0.25;
  d.dim_styles.push_back(tall);
  set_var("DIMSTYLE", std::string("tall"));
  r = call("leader", Json{{"points", {{0, 0}, {2, 2}, {4, 2}}}, {"text", "A"}});
  ASSERT_TRUE(r) << r.error().text();
  // The leader keeps the name as the header variable spells it, though the record found for the
  // height is called "Tall".
  EXPECT_EQ(entity(handle_of((*r)["handles"][0]))->kind.get_if<doc::Leader>()->style, "tall");
  const doc::MText* t = entity(handle_of((*r)["handles"][1]))->kind.get_if<doc::MText>();
  ASSERT_TRUE(t);
  // The text stands half its height to the right of and above the last point: 4 + 0.125 and 2 +
  // 0.125.
  EXPECT_EQ(t->insert, (V3{4.125, 2.125, 0}));
  EXPECT_EQ(t->height, 0.25);

  expect_refused("leader", Json{{"points", {{0, 0}}}}, "invalid parameters for `leader`: need 2+ points");
  expect_refused("leader", Json{{"text", "A"}}, "invalid parameters for `leader`: `points` is required");
}

}  // namespace
}  // namespace quodra::engine
