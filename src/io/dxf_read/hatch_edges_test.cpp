// Hatch edge loops: elliptical and spline edges kept exactly through a save, the
// outline taken from them, and an edited outline written by its vertices.
#include <gtest/gtest.h>

#include <cmath>

#include "io/dxf_read/dxf_reader.h"
#include "io/dxf_read/hatch_edges.h"
#include "io/dxf_write/dxf_writer.h"
#include "io/dxf_write/sample_drawings.h"

namespace quodra::io {
namespace {

using dxf::DxfPair;

doc::HatchLoop curved_loop() {
  geom::Spline s;
  s.degree = 2;
  s.control = {{10, 0}, {12, 4}, {0, 6}};
  s.knots = {0, 0, 0, 1, 1, 1};
  s.weights = {1, 0.5, 1};
  s.fit = {{10, 0}, {0, 6}};
  s.fit_opts.start_tangent = geom::Vec2{0, 1};
  doc::HatchLoop l;
  l.edges = {{doc::HatchEdge::Line{{0, 6}, {0, 0}}},
             {doc::HatchEdge::EllipseArc{{5, 0}, {5, 0}, 0.5, M_PI, 2 * M_PI, true}},
             {s}};
  l.vertices = flatten_hatch_edges(l.edges);
  return l;
}

const doc::Hatch& hatch_of(const doc::Drawing& d, doc::Handle h) { return *(*d.model.find(h))->kind.get_if<doc::Hatch>(); }

TEST(HatchEdges, CurvedEdgesComeBackExactly) {
  doc::Drawing d = sample_new_drawing();
  doc::Hatch h;
  h.loops = {curved_loop()};
  doc::Handle kept = *doc::add_entity(d, doc::Space::model(), doc::default_common(), h);
  h.loops[0].vertices[1].p.x += 1;  // an edited outline: its edges no longer count
  doc::Handle edited = *doc::add_entity(d, doc::Space::model(), doc::default_common(), h);

  auto bytes = write_dxf(d, {dxf::DrawingVersion::R2018, false});
  ASSERT_TRUE(bytes);
  auto back = read_dxf_document(*bytes);
  ASSERT_TRUE(back);
  ASSERT_EQ(hatch_of(*back, kept).loops.size(), 1u);
  const doc::HatchLoop& l = hatch_of(*back, kept).loops[0];
  ASSERT_EQ(l.edges.size(), 3u);
  EXPECT_EQ(std::get<doc::HatchEdge::Line>(l.edges[0].v), std::get<doc::HatchEdge::Line>(curved_loop().edges[0].v));
  const auto& el = std::get<doc::HatchEdge::EllipseArc>(l.edges[1].v);
  EXPECT_EQ(el.ratio, 0.5);
  EXPECT_NEAR(el.start, M_PI, 1e-12);
  EXPECT_EQ(std::get<geom::Spline>(l.edges[2].v), std::get<geom::Spline>(curved_loop().edges[2].v));
  EXPECT_EQ(l.vertices.size(), curved_loop().vertices.size());

  const doc::HatchLoop& e = hatch_of(*back, edited).loops.at(0);
  EXPECT_TRUE(e.edges.empty());
  EXPECT_EQ(e.vertices, h.loops[0].vertices);
}

TEST(HatchEdges, SplineFitCountAndSourceCountTold) {
  // A spline edge followed directly by the loop's source count, and one with fit data.
  std::vector<DxfPair> p = {DxfPair::integer(72, 4), DxfPair::integer(94, 1), DxfPair::integer(73, 0),
                            DxfPair::integer(74, 0), DxfPair::integer(95, 4), DxfPair::integer(96, 2),
                            DxfPair::real(40, 0), DxfPair::real(40, 0), DxfPair::real(40, 1), DxfPair::real(40, 1),
                            DxfPair::real(10, 0), DxfPair::real(20, 0), DxfPair::real(10, 4), DxfPair::real(20, 0),
                            DxfPair::integer(97, 1), DxfPair::text(330, "2A")};
  std::size_t i = 0;
  auto edges = read_hatch_edges(p, i, 1);
  ASSERT_EQ(edges.size(), 1u);
  EXPECT_TRUE(std::get<geom::Spline>(edges[0].v).fit.empty());
  EXPECT_EQ(p[i].code, 97) << "the source count is left to the loop";
  p.insert(p.begin() + 14, {DxfPair::integer(97, 1), DxfPair::real(11, 2), DxfPair::real(21, 0)});
  i = 0;
  edges = read_hatch_edges(p, i, 1);
  EXPECT_EQ(std::get<geom::Spline>(edges.at(0).v).fit, (std::vector<geom::Vec2>{{2, 0}}));
  EXPECT_EQ(p[i].code, 97);
  EXPECT_EQ(dxf::pair_value_as_int(p[i]), 1);
  EXPECT_EQ(p[i + 1].code, 330);
}

}  // namespace
}  // namespace quodra::io
