// Automatic constraining's clusters and its candidate test: how constraints group and
// merge, what a candidate costs its cluster when refused, and that the incremental rank
// test of a large cluster agrees with the dense one.
#include <gtest/gtest.h>

#include <limits>

#include "constraints/clusters.h"
#include "constraints/inference.h"
#include "constraints/test_util.h"
#include "doc/drawing_lookup.h"
#include "doc/entity/entity.h"

namespace quodra::constraints {
namespace {

using doc::GeomRef;
using doc::Handle;
using doc::Sub;
using testing::end;
using testing::line;
using testing::start;
using testing::whole;

doc::Constraint make_numbered(std::string_view kind, std::vector<GeomRef> refs, std::uint32_t id = 0, std::string expr = {}) {
  return {id, *kind_from_text(kind), std::move(refs), "", std::move(expr)};
}
std::size_t live_clusters(const AutoConstrainState& s) {
  return static_cast<std::size_t>(std::count_if(s.clusters.begin(), s.clusters.end(), [](const auto& c) { return c.has_value(); }));
}

TEST(Clusters, GroupMergeAndNextId) {
  doc::Drawing d = doc::new_drawing();
  auto empty = build_autoconstrain_state(d, {});
  ASSERT_TRUE(empty);
  EXPECT_TRUE(empty->clusters.empty());
  EXPECT_EQ(empty->next_id, 1u);

  const Handle a = line(d, 0, 0, 1, 0), b = line(d, 1, 0, 2, 0), c = line(d, 5, 5, 6, 5), e = line(d, 9, 9, 9, 10);
  d.constraints = {make_numbered("Horizontal", {whole(a)}, 1), make_numbered("Coincident", {end(a), start(b)}, 2),
                   make_numbered("Horizontal", {whole(c)}, 3), make_numbered("Vertical", {whole(e)}, 4), make_numbered("Vertical", {whole(e), whole(e)}, 9)};
  auto s = build_autoconstrain_state(d, {});
  ASSERT_TRUE(s);
  ASSERT_EQ(s->clusters.size(), 3u);
  EXPECT_EQ(s->clusters[0]->constraints, (std::vector<std::size_t>{0, 1}));
  EXPECT_EQ(s->clusters[0]->handles, (std::vector<Handle>{a, b}));
  EXPECT_EQ(s->clusters[2]->handles, (std::vector<Handle>{e}));  // named twice, held once
  EXPECT_EQ(s->next_id, 10u);

  // A constraint on two clusters joins them into the larger; of equal ones the later wins.
  merge_into_cluster(*s, {0, 1}, 5, {a, c}, std::nullopt);
  EXPECT_TRUE(s->clusters[0] && !s->clusters[1]);
  EXPECT_EQ(s->clusters[0]->constraints, (std::vector<std::size_t>{0, 1, 2, 5}));
  EXPECT_EQ(s->handle_cluster.at(c), 0u);
  merge_into_cluster(*s, {}, 6, {}, std::nullopt);  // no references: a cluster of its own
  ASSERT_EQ(s->clusters.size(), 4u);
  EXPECT_TRUE(s->clusters[3]->handles.empty());
  const Handle f = line(d, 20, 0, 21, 0);
  merge_into_cluster(*s, {}, 7, {f}, std::nullopt);
  merge_into_cluster(*s, touched_clusters(*s, {f}), 8, {f}, std::nullopt);
  ASSERT_EQ(s->clusters[4]->constraints.size(), s->clusters[2]->constraints.size());
  merge_into_cluster(*s, {2, 4}, 10, {}, std::nullopt);
  EXPECT_FALSE(s->clusters[2]);
  EXPECT_EQ(s->clusters[4]->constraints, (std::vector<std::size_t>{3, 4, 7, 8, 10}));
  EXPECT_EQ(s->handle_cluster.at(e), 4u);

  d.constraints.back().id = std::numeric_limits<std::uint32_t>::max();
  EXPECT_EQ(build_autoconstrain_state(d, {})->next_id, std::numeric_limits<std::uint32_t>::max());
  d.constraints.push_back(make_numbered("Distance", {whole(a)}, 11, "width * 2"));
  EXPECT_FALSE(build_autoconstrain_state(d, {}));  // an unknown parameter: nothing can be tested
}

TEST(Candidates, AcceptRefuseJoinAndKeepIds) {
  doc::Drawing d = doc::new_drawing();
  const Handle a = line(d, 0, 0, 10, 0), b = line(d, 10, 0, 10, 5), c = line(d, 20, 1, 30, 2);
  d.constraints = {make_numbered("Horizontal", {whole(a)}, 1), make_numbered("Vertical", {whole(b)}, 2)};
  auto s = build_autoconstrain_state(d, {});
  ASSERT_TRUE(s);

  // Already holding: accepted without moving, and the cluster keeps its problem.
  auto id = try_add_inferred_constraint(*s, d, make_numbered("Coincident", {end(a), start(b)}));
  ASSERT_TRUE(id) << fmt_solve_error(id.error());
  EXPECT_EQ(*id, 3u);
  EXPECT_EQ(live_clusters(*s), 1u);
  EXPECT_TRUE(s->clusters[s->handle_cluster.at(a)]->problem);

  // Repeating what holds: refused as redundant, and the refusal takes no id.
  auto again = try_add_inferred_constraint(*s, d, make_numbered("Perpendicular", {whole(a), whole(b)}));
  ASSERT_FALSE(again);
  EXPECT_EQ(fmt_solve_error(again.error()),
            "constraint would over-constrain the geometry (redundant with existing constraints)");
  auto same = try_add_inferred_constraint(*s, d, make_numbered("Coincident", {end(a), start(b)}));
  ASSERT_FALSE(same);
  EXPECT_EQ(same.error().kind, SolveError::Kind::Redundant);
  EXPECT_EQ(d.constraints.size(), 3u);

  // A candidate on a line no constraint uses yet needs a solve: the line moves. The
  // candidate is stored as offered, under the state's next id in place of its own.
  doc::Constraint offered = make_numbered("Horizontal", {whole(c)}, 99);
  offered.name = "nm";
  offered.expr = "ex";
  id = try_add_inferred_constraint(*s, d, offered);
  ASSERT_TRUE(id) << fmt_solve_error(id.error());
  EXPECT_EQ(*id, 4u);
  offered.id = 4;
  EXPECT_EQ(d.constraints.back(), offered);
  const auto* moved = (*doc::entity_by_handle(d, c))->kind.get_if<doc::Line>();
  EXPECT_NEAR(moved->a.y, moved->b.y, 1e-9);
  EXPECT_EQ(live_clusters(*s), 2u);
  EXPECT_FALSE(s->clusters[s->handle_cluster.at(c)]->problem);  // its geometry moved

  // A conflict across two clusters leaves both as they were; a fitting one joins them.
  const doc::Drawing before = d;
  auto clash = try_add_inferred_constraint(*s, d, make_numbered("Perpendicular", {whole(a), whole(c)}));
  ASSERT_FALSE(clash);
  EXPECT_EQ(fmt_solve_error(clash.error()), "constraints conflict: #5");
  EXPECT_EQ(d.constraints, before.constraints);
  EXPECT_EQ(live_clusters(*s), 2u);
  id = try_add_inferred_constraint(*s, d, make_numbered("Coincident", {end(b), start(c)}));
  ASSERT_TRUE(id) << fmt_solve_error(id.error());
  EXPECT_EQ(*id, 5u);
  EXPECT_EQ(live_clusters(*s), 1u);

  // Bad references are the candidate's own error under the id it would have taken.
  auto bad = try_add_inferred_constraint(*s, d, make_numbered("Horizontal", {whole(Handle{0xFFFFF})}));
  ASSERT_FALSE(bad);
  EXPECT_EQ(fmt_solve_error(bad.error()), "constraint 6: no such object FFFFF");

  // A Fix goes through the ordinary add and the clusters are built again.
  const double work = s->work;
  id = try_add_inferred_constraint(*s, d, make_numbered("Fix", {start(a)}));
  ASSERT_TRUE(id) << fmt_solve_error(id.error());
  EXPECT_EQ(s->next_id, *id + 1);
  EXPECT_GE(s->work, work);
  EXPECT_TRUE(constraints_satisfied(d));
}

TEST(Candidates, AGeometricCandidateFitsUpTo5000Constraints) {
  doc::Drawing d = doc::new_drawing();
  const Handle held = line(d, 0, 0, 1, 0), loose = line(d, 0, 5, 1, 6);
  d.constraints.assign(4999, make_numbered("Horizontal", {whole(held)}));
  for (std::size_t i = 0; i < d.constraints.size(); ++i) d.constraints[i].id = i + 1;
  auto s = build_autoconstrain_state(d, {});
  ASSERT_TRUE(s);
  auto id = try_add_inferred_constraint(*s, d, make_numbered("Vertical", {whole(loose)}));
  ASSERT_TRUE(id) << fmt_solve_error(id.error());
  EXPECT_EQ(*id, 5000u);
  auto refused = try_add_inferred_constraint(*s, d, make_numbered("Coincident", {start(held), start(loose)}));
  ASSERT_FALSE(refused);
  EXPECT_EQ(fmt_solve_error(refused.error()), "too many constraints");
}

TEST(Candidates, SizeLimitsOfTheTestedSystem) {
  // A chain of lines joined end to start (two rows per join) with repeated Horizontals on
  // the first line (one row each); the candidate is one more Horizontal. At most 800 rows,
  // and free unknowns times rows squared at most 400,000,000 (156 lines: 624 unknowns).
  struct Case {
    int lines;
    std::size_t rows;  // with the candidate's
    std::string_view message;
  };
  const std::string_view redundant = "constraint would over-constrain the geometry (redundant with existing constraints)";
  const std::string_view too_large = "constraint system too large to solve";
  for (const Case& k : {Case{1, 800, redundant}, Case{1, 801, too_large}, Case{156, 800, redundant},
                        Case{157, 800, too_large}}) {
    doc::Drawing d = doc::new_drawing();
    std::vector<Handle> ls;
    auto y = [](int j) { return j < 2 ? 0.0 : j % 2; };  // the first line already horizontal
    for (int i = 0; i < k.lines; ++i) ls.push_back(line(d, i, y(i), i + 1, y(i + 1)));
    for (std::size_t i = 0; i + 1 < ls.size(); ++i)
      d.constraints.push_back(make_numbered("Coincident", {end(ls[i]), start(ls[i + 1])}));
    d.constraints.push_back(make_numbered("Horizontal", {whole(ls[0])}));
    while (2 * (ls.size() - 1) + (d.constraints.size() - (ls.size() - 1)) + 1 < k.rows)
      d.constraints.push_back(make_numbered("Horizontal", {whole(ls[0])}));
    for (std::size_t i = 0; i < d.constraints.size(); ++i) d.constraints[i].id = i + 1;
    auto s = build_autoconstrain_state(d, {});
    ASSERT_TRUE(s);
    const std::size_t before = d.constraints.size();
    auto got = try_add_inferred_constraint(*s, d, make_numbered("Horizontal", {whole(ls[0])}));
    ASSERT_FALSE(got) << k.lines << " " << k.rows;
    EXPECT_EQ(fmt_solve_error(got.error()), k.message) << k.lines << " " << k.rows;
    EXPECT_EQ(d.constraints.size(), before);
  }
}

TEST(Candidates, IncrementalRankTestOfALargeClusterAgreesWithTheDenseOne) {
  // A chain of 70 joined lines is large enough that candidates are judged by projecting
  // their rows onto the cluster's kept row basis.
  doc::Drawing d = doc::new_drawing();
  std::vector<Handle> ls;
  for (int i = 0; i < 70; ++i) {
    const double x = i * 10.0, y = (i % 2) * 10.0;
    ls.push_back(line(d, x, y, x + 10, (i % 2) ? 0.0 : 10.0));
  }
  for (std::size_t i = 0; i + 1 < ls.size(); ++i)
    d.constraints.push_back(make_numbered("Coincident", {end(ls[i]), start(ls[i + 1])}, i + 1));
  std::vector<doc::Constraint> offers;
  for (std::size_t i = 0; i + 2 < ls.size(); i += 2) offers.push_back(make_numbered("Parallel", {whole(ls[i]), whole(ls[i + 2])}));
  // Every line parallel to the first already: these repeat the others.
  offers.push_back(make_numbered("Parallel", {whole(ls[0]), whole(ls[4])}));
  offers.push_back(make_numbered("Parallel", {whole(ls[2]), whole(ls[8])}));
  offers.push_back(make_numbered("Equal", {whole(ls[1]), whole(ls[3])}));
  offers.push_back(make_numbered("Equal", {whole(ls[1]), whole(ls[3])}));

  doc::Drawing dense = d;
  auto s = build_autoconstrain_state(d, {});
  ASSERT_TRUE(s);
  bool basis_kept = false;
  int refused = 0;
  for (const doc::Constraint& c : offers) {
    auto got = try_add_inferred_constraint(*s, d, c);
    auto want = add_constraint(dense, c, {});
    ASSERT_EQ(got.has_value(), want.has_value())
        << kind_display_name(c.kind) << " " << (got ? fmt_solve_error(want.error()) : fmt_solve_error(got.error()));
    if (!got) {
      EXPECT_EQ(got.error().kind, want.error().kind);
      ++refused;
    }
    const auto& cl = s->clusters[s->handle_cluster.at(ls[0])];
    basis_kept = basis_kept || (cl->problem && cl->problem->basis && !cl->problem->basis->vectors.empty());
  }
  EXPECT_TRUE(basis_kept);
  EXPECT_EQ(refused, 3);
  EXPECT_EQ(d.constraints.size(), dense.constraints.size());
  EXPECT_TRUE(constraints_satisfied(d));
}

}  // namespace
}  // namespace quodra::constraints
