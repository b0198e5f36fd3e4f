// The outline walk of a closed multiline.
#include "engine/curves/mline_vertices.h"

#include <gtest/gtest.h>

namespace quodra::engine {
namespace {

doc::MLine closed_of(std::size_t n) {
  doc::MLine ml;
  ml.closed = true;
  for (std::size_t i = 0; i < n; ++i) ml.vertices.push_back({{double(i), 0, 0}, {{0, double(i), double(i) + 1}}});
  return ml;
}

std::vector<double> xs(const std::vector<doc::MLineVertex>& v) {
  std::vector<double> out;
  for (const auto& x : v) out.push_back(x.p.x);
  return out;
}

TEST(MLineVerticesAfter, RoundTheOutlineEndingAtTheCutSegmentsStart) {
  struct Case {
    std::size_t n, a;
    std::vector<double> want;
  };
  for (const Case& c : {Case{4, 1, {2, 3, 0, 1}}, Case{4, 3, {0, 1, 2, 3}}, Case{2, 0, {1, 0}}}) {
    std::vector<doc::MLineVertex> out;
    mline_vertices_after(closed_of(c.n), c.a, out);
    EXPECT_EQ(xs(out), c.want) << c.n << " vertices, segment " << c.a;
  }
  // Vertices are copied whole, cuts included, and appended after what is there.
  std::vector<doc::MLineVertex> out{{{9, 9, 0}, {}}};
  mline_vertices_after(closed_of(3), 0, out);
  ASSERT_EQ(out.size(), 4u);
  EXPECT_EQ(out[1].cuts, closed_of(3).vertices[1].cuts);
}

}  // namespace
}  // namespace quodra::engine
