// Hatch edge loops: elliptical and spline edges kept exactly through a save, the
// outline taken from them, and an edited outline written by its vertices.
#include <gtest/gtest.h>

#include <cmath>

#include <fmt/format.h>

#include "io/dxf_read/dxf_reader.h"
#include "io/dxf_read/dxf_text_for_tests.h"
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

// One solid HATCH per loop text (edge pairs after the 92 flags, or a polyline path),
// in a file of its own, read back.
std::vector<doc::Hatch> hatches_read(const std::vector<std::string>& loops) {
  std::string text = dxf({{0, "SECTION"}, {2, "ENTITIES"}});
  int handle = 0x100;
  for (const std::string& loop : loops)
    text += dxf({{0, "HATCH"}, {5, fmt::format("{:X}", handle++)}, {100, "AcDbEntity"}, {8, "0"},
                 {100, "AcDbHatch"}, {10, "0"}, {20, "0"}, {30, "0"}, {2, "SOLID"}, {70, "1"}, {71, "0"},
                 {91, "1"}}) +
            loop + dxf({{97, "0"}, {75, "0"}, {76, "1"}, {98, "0"}});
  auto d = read_dxf_document(text + dxf({{0, "ENDSEC"}, {0, "EOF"}}));
  std::vector<doc::Hatch> out;
  if (!d) return out;
  d->model.for_each([&](const doc::Entity& e) {
    if (const auto* h = e.kind.get_if<doc::Hatch>()) out.push_back(*h);
  });
  return out;
}

std::string edge_loop(int edges, std::initializer_list<std::pair<int, std::string>> pairs) {
  return dxf({{92, "1"}, {93, std::to_string(edges)}}) + dxf(pairs);
}

std::string line_edge(geom::Vec2 a, geom::Vec2 b) {
  return dxf({{72, "1"}, {10, fmt::format("{}", a.x)}, {20, fmt::format("{}", a.y)}, {11, fmt::format("{}", b.x)},
              {21, fmt::format("{}", b.y)}});
}

// A quadratic spline edge of control points (0, 0), (w / 2, w) and (w, 0): the parabola
// y = 2x - 2x² / w.
std::string parabola_edge(double w) {
  return dxf({{72, "4"}, {94, "2"}, {73, "0"}, {74, "0"}, {95, "6"}, {96, "3"}, {40, "0"}, {40, "0"}, {40, "0"},
              {40, "1"}, {40, "1"}, {40, "1"}, {10, "0"}, {20, "0"}, {10, fmt::format("{}", w / 2)},
              {20, fmt::format("{}", w)}, {10, fmt::format("{}", w)}, {20, "0"}});
}

std::vector<geom::Vec2> points_of(const doc::HatchLoop& l) {
  std::vector<geom::Vec2> out;
  for (const doc::PolyVertex& v : l.vertices) out.push_back(v.p);
  return out;
}

TEST(HatchEdges, OutlinesOfLinesArcsAndPolylinePaths) {
  struct Case { const char* what; std::string loop; std::vector<doc::PolyVertex> outline; };
  const double b = std::tan(-M_PI / 8);
  const Case cases[] = {
      {"lines keep both ends", edge_loop(2, {}) + line_edge({0, 0}, {4, 0}) + line_edge({4, 1}, {0, 1}),
       {{{0, 0}}, {{4, 0}}, {{4, 1}}, {{0, 1}}}},
      {"a chain of lines closes without its first point again",
       edge_loop(3, {}) + line_edge({0, 0}, {4, 0}) + line_edge({4, 0}, {4, 3}) + line_edge({4, 3}, {0, 0}),
       {{{0, 0}}, {{4, 0}}, {{4, 3}}}},
      {"a clockwise arc from 0 to 90 degrees runs to -90",
       edge_loop(2, {{72, "2"}, {10, "0"}, {20, "0"}, {40, "2"}, {50, "0"}, {51, "90"}, {73, "0"}}) +
           line_edge({0, -2}, {2, 0}),
       {{{2, 0}, b}, {{0, -2}}}},
      {"a polyline path's last vertex back on its first goes",
       dxf({{92, "3"}, {72, "0"}, {73, "1"}, {93, "4"}, {10, "0"}, {20, "0"}, {10, "1"}, {20, "0"}, {10, "1"},
            {20, "1"}, {10, "0"}, {20, "1e-10"}}),
       {{{0, 0}}, {{1, 0}}, {{1, 1}}}},
  };
  for (const Case& c : cases) {
    const std::vector<doc::Hatch> read = hatches_read({c.loop});
    ASSERT_EQ(read.size(), 1u) << c.what;
    ASSERT_EQ(read[0].loops.size(), 1u) << c.what;
    const std::vector<doc::PolyVertex>& got = read[0].loops[0].vertices;
    ASSERT_EQ(got.size(), c.outline.size()) << c.what;
    for (std::size_t i = 0; i < got.size(); ++i) {
      EXPECT_NEAR(got[i].p.x, c.outline[i].p.x, 1e-12) << c.what << " " << i;
      EXPECT_NEAR(got[i].p.y, c.outline[i].p.y, 1e-12) << c.what << " " << i;
      EXPECT_NEAR(got[i].bulge, c.outline[i].bulge, 1e-12) << c.what << " " << i;
    }
  }
}

// Curves are flattened to within 0.001 of their size (ellipses: of the major axis) or
// 0.001 (splines), whatever the drawing's extent.
TEST(HatchEdges, CurvesAreFlattenedWithinTheirTolerance) {
  const std::vector<doc::Hatch> read = hatches_read(
      {edge_loop(1, {{72, "3"}, {10, "5"}, {20, "5"}, {11, "100"}, {21, "0"}, {40, "1"}, {50, "0"}, {51, "360"},
                     {73, "1"}}),
       edge_loop(1, {{72, "3"}, {10, "0"}, {20, "0"}, {11, "10"}, {21, "0"}, {40, "0.5"}, {50, "0"}, {51, "90"},
                     {73, "0"}}),
       edge_loop(2, {}) + parabola_edge(1000) + line_edge({1000, 0}, {0, 0})});
  ASSERT_EQ(read.size(), 3u);
  // The full circle of radius 100: on the curve, chords within 0.1 of it, no closing copy.
  const std::vector<geom::Vec2> circle = points_of(read[0].loops.at(0));
  ASSERT_GT(circle.size(), 2u);
  EXPECT_GT(geom::length(circle.back() - circle.front()), 1e-9);
  for (std::size_t i = 0; i < circle.size(); ++i) {
    const geom::Vec2 p = circle[i], q = circle[(i + 1) % circle.size()];
    EXPECT_NEAR(geom::length(p - geom::Vec2{5, 5}), 100, 1e-9) << i;
    const double half = geom::length(q - p) / 2;
    EXPECT_LE(100 - std::sqrt(100 * 100 - half * half), 0.1 + 1e-12) << i;
  }
  // Clockwise from 0 to 90: from the major axis's end down to the minor axis's.
  const std::vector<geom::Vec2> arc = points_of(read[1].loops.at(0));
  ASSERT_GT(arc.size(), 2u);
  EXPECT_NEAR(arc.front().x, 10, 1e-12);
  EXPECT_NEAR(arc.back().y, -5, 1e-12);
  // The parabola: every point on it, every chord within 0.001 of it (its height over a
  // chord of run dx is dx² / 2w), and its last point kept where the line starts.
  const std::vector<geom::Vec2> parabola = points_of(read[2].loops.at(0));
  ASSERT_GT(parabola.size(), 2u);
  EXPECT_NEAR(parabola.back().x, 1000, 1e-9);
  for (std::size_t i = 0; i < parabola.size(); ++i) {
    const geom::Vec2 p = parabola[i];
    EXPECT_NEAR(p.y, 2 * p.x - 2 * p.x * p.x / 1000, 1e-6) << i;
    if (i + 1 < parabola.size()) {
      EXPECT_LE(std::pow(parabola[i + 1].x - p.x, 2) / 2000, 0.001) << i;
    }
  }
}

// A file may flatten about 2,000 spline edges; the later ones are outlined by their
// control points, and still written back as the splines they are.
TEST(HatchEdges, SplinesPastTheFilesBudgetKeepTheirControlPoints) {
  const std::vector<std::string> loops(2000, edge_loop(1, {}) + parabola_edge(10));
  const std::vector<doc::Hatch> read = hatches_read(loops);
  ASSERT_EQ(read.size(), 2000u);
  EXPECT_GT(read[1998].loops.at(0).vertices.size(), 3u);
  EXPECT_EQ(points_of(read[1999].loops.at(0)), (std::vector<geom::Vec2>{{0, 0}, {5, 10}, {10, 0}}));

  doc::Drawing d = sample_new_drawing();
  doc::Handle last = *doc::add_entity(d, doc::Space::model(), doc::default_common(), read[1999]);
  auto bytes = write_dxf(d, {dxf::DrawingVersion::R2018, false});
  ASSERT_TRUE(bytes);
  auto back = read_dxf_document(*bytes);
  ASSERT_TRUE(back);
  const doc::HatchLoop& l = hatch_of(*back, last).loops.at(0);
  ASSERT_EQ(l.edges.size(), 1u);
  EXPECT_TRUE(std::holds_alternative<geom::Spline>(l.edges[0].v));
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
  ASSERT_TRUE(edges);
  ASSERT_EQ(edges->size(), 1u);
  EXPECT_TRUE(std::get<geom::Spline>((*edges)[0].v).fit.empty());
  EXPECT_EQ(p[i].code, 97) << "the source count is left to the loop";
  p.insert(p.begin() + 14, {DxfPair::integer(97, 1), DxfPair::real(11, 2), DxfPair::real(21, 0)});
  i = 0;
  edges = read_hatch_edges(p, i, 1);
  ASSERT_TRUE(edges);
  EXPECT_EQ(std::get<geom::Spline>(edges->at(0).v).fit, (std::vector<geom::Vec2>{{2, 0}}));
  EXPECT_EQ(p[i].code, 97);
  EXPECT_EQ(dxf::pair_value_as_int(p[i]), 1);
  EXPECT_EQ(p[i + 1].code, 330);
  // A fit count of 0 with the loop's next edge after it: that edge is read too.
  std::vector<DxfPair> q(p.begin(), p.begin() + 14);
  q.insert(q.end(), {DxfPair::integer(97, 0), DxfPair::integer(72, 1), DxfPair::real(10, 4), DxfPair::real(20, 0),
                     DxfPair::real(11, 0), DxfPair::real(21, 0), DxfPair::integer(97, 0)});
  i = 0;
  edges = read_hatch_edges(q, i, 2);
  ASSERT_TRUE(edges);
  ASSERT_EQ(edges->size(), 2u);
  EXPECT_EQ(std::get<doc::HatchEdge::Line>((*edges)[1].v), (doc::HatchEdge::Line{{4, 0}, {0, 0}}));
  EXPECT_EQ(i, q.size() - 1);
}

// Pairs written "code value|code value|…", the value being all after the first space.
std::string pairs_text(std::string_view written) {
  std::string out;
  while (!written.empty()) {
    const std::size_t bar = std::min(written.find('|'), written.size());
    const std::string_view one = written.substr(0, bar);
    const std::size_t space = one.find(' ');
    out += fmt::format("{}\n{}\n", one.substr(0, space), one.substr(space + 1));
    written.remove_prefix(std::min(bar + 1, written.size()));
  }
  return out;
}

// What a HATCH record of these pairs (after its subclass marker) reads as: per loop its
// vertex count and source handles, per pattern line its dash count, the origin; "none"
// when the record gives no entity. A line 1F stands ready as a source.
std::string hatch_summary(std::string_view body) {
  const std::string text = dxf({{0, "SECTION"}, {2, "ENTITIES"}, {0, "LINE"}, {5, "1F"}, {100, "AcDbEntity"},
                                {8, "0"}, {100, "AcDbLine"}, {10, "0"}, {20, "0"}, {11, "1"}, {21, "0"}, {0, "HATCH"},
                                {5, "100"}, {100, "AcDbEntity"}, {8, "0"}, {100, "AcDbHatch"}}) +
                           pairs_text(body) + dxf({{0, "ENDSEC"}, {0, "EOF"}});
  auto d = read_dxf_document(text);
  if (!d) return "unread";
  std::string out = "none";
  d->model.for_each([&](const doc::Entity& e) {
    const auto* h = e.kind.get_if<doc::Hatch>();
    if (!h) return;
    out = "loops";
    for (const doc::HatchLoop& l : h->loops) {
      out += fmt::format(" {}", l.vertices.size());
      for (doc::Handle s : l.sources) out += fmt::format("/{:X}", s.value);
    }
    out += " lines";
    for (const doc::PatternLine& pl : h->pattern_lines) out += fmt::format(" {}", pl.dashes.size());
    out += fmt::format(" origin {},{}", h->origin.x, h->origin.y);
  });
  return out;
}

TEST(HatchRecord, PathsSourcesPatternLinesAndMarkersAsTheRecordHoldsThem) {
  const std::string square = "92 2|72 0|73 1|93 4|10 0|20 0|10 1|20 0|10 1|20 1|10 0|20 1";
  const std::string solid = "2 SOLID|70 1|71 1|91 1|";
  std::string many_sources, kept_sources;
  for (int k = 0; k < 5000; ++k) many_sources += "|330 1F";
  for (int k = 0; k < 4096; ++k) kept_sources += "/1F";
  struct Case { const char* what; std::string body, want; };
  const Case cases[] = {
      {"a 97 that no handle follows is passed over", solid + square + "|97 2|40 1|97 1|330 1F|75 0",
       "loops 4/1F lines origin 0,0"},
      {"a second such 97 leaves the path without sources",
       solid + square + "|97 2|40 1|97 1|40 2|97 1|330 1F|75 0", "loops 4 lines origin 0,0"},
      {"an unknown edge type is passed over",
       solid + "92 1|93 3|72 7|72 1|10 0|20 0|11 1|21 0|72 1|10 1|20 0|11 1|21 1|97 0|75 0",
       "loops 3 lines origin 0,0"},
      {"a path of no vertices stays", solid + "92 2|72 0|73 1|93 0|97 0|75 0", "loops 0 lines origin 0,0"},
      {"a path missing", "2 SOLID|70 1|71 0|91 2|" + square + "|97 0|75 0", "none"},
      {"vertices ending early", solid + "92 2|72 0|73 1|93 5|10 0|20 0|10 1|20 0|10 1|20 1|97 0|75 0", "none"},
      {"an x without its y", solid + "92 2|72 0|73 1|93 2|10 0|20 0|10 1|97 0|75 0", "none"},
      {"fewer edges than counted", solid + "92 1|93 3|72 1|10 0|20 0|11 1|21 0|72 1|10 1|20 0|11 1|21 1|97 0|75 0",
       "none"},
      {"pattern lines from the 78, every 49 a dash, up to a foreign group",
       "2 USER|70 0|71 0|91 1|" + square +
           "|97 0|75 0|76 1|52 0|41 1|77 0|78 3|53 45|43 0|44 0|45 0|46 1|79 0|53 0|43 0|44 0|45 0|46 1|79 1|49 "
           "0.5|49 -0.25|47 1|53 90|43 0|44 0|45 0|46 0.3|79 0|98 0",
       "loops 4 lines 0 2 origin 0,0"},
      {"no 53 right after the 78: no lines", "2 USER|70 0|71 0|91 1|" + square + "|97 0|75 0|78 1|79 0|53 0|46 1",
       "loops 4 lines origin 0,0"},
      {"the origin marker as written", solid + square + "|97 0|75 0|1001 VANTEL|1000 HATCH|1011 3|1021 4|1031 0",
       "loops 4 lines origin 3,4"},
      {"a marker with spaces is not the marker",
       solid + square + "|97 0|75 0|1001 VANTEL|1000  HATCH |1011 3|1021 4|1031 0", "loops 4 lines origin 0,0"},
      {"an edge path without its count", solid + "92 1|97 0|75 0", "none"},
      {"a polyline path without its count", solid + "92 2|72 0|10 0|20 0|97 0|75 0", "none"},
      {"an edge count further on", solid + "92 1|97 0|93 1|72 1|10 0|20 0|11 5|21 0|75 0", "loops 2 lines origin 0,0"},
      {"at most 4096 sources", solid + square + "|97 5000" + many_sources + "|75 0",
       "loops 4" + kept_sources + " lines origin 0,0"},
  };
  for (const Case& c : cases) EXPECT_EQ(hatch_summary(c.body), c.want) << c.what;
}

// A hatch scale of zero or below places the pattern lines at scale 1, as they are drawn:
// the lines read are the file's own turned back by the hatch angle, and a save writes
// them where the file had them.
TEST(HatchRecord, PatternLinesOfAScaleNotAboveZeroArePlacedAtOne) {
  struct Case {
    const char* scale_and_line;
    doc::PatternLine want;
  };
  const double r = std::sqrt(2.0);
  const Case cases[] = {
      {"52 90|41 0|77 0|78 1|53 45|43 3|44 4|45 1|46 2|79 0", {-45, {4, -3}, {1.5 * r, 0.5 * r}, {}}},
      {"52 0|41 -2|77 0|78 1|53 45|43 4|44 4|45 2|46 2|79 1|49 2", {45, {4, 4}, {2 * r, 0}, {2}}},
  };
  const std::string square = "92 3|72 0|73 1|93 3|10 0|20 0|10 1|20 0|10 0|20 1|97 0";
  for (const Case& c : cases) {
    const std::string body = std::string("2 USER|70 0|71 0|91 1|") + square + "|75 0|76 1|" + c.scale_and_line;
    auto d = read_dxf_document(dxf({{0, "SECTION"}, {2, "ENTITIES"}, {0, "HATCH"}, {5, "100"}, {100, "AcDbEntity"},
                                    {8, "0"}, {100, "AcDbHatch"}}) +
                               pairs_text(body) + dxf({{0, "ENDSEC"}, {0, "EOF"}}));
    ASSERT_TRUE(d) << d.error().message;
    auto lines = [](const doc::Drawing& drawing) {
      std::vector<doc::PatternLine> out;
      drawing.model.for_each([&](const doc::Entity& e) {
        if (const auto* h = e.kind.get_if<doc::Hatch>()) out = h->pattern_lines;
      });
      return out;
    };
    const auto got = lines(*d);
    ASSERT_EQ(got.size(), 1u) << c.scale_and_line;
    EXPECT_NEAR(got[0].angle, c.want.angle, 1e-9) << c.scale_and_line;
    EXPECT_NEAR(got[0].origin.x, c.want.origin.x, 1e-9) << c.scale_and_line;
    EXPECT_NEAR(got[0].origin.y, c.want.origin.y, 1e-9) << c.scale_and_line;
    EXPECT_NEAR(got[0].delta.x, c.want.delta.x, 1e-9) << c.scale_and_line;
    EXPECT_NEAR(got[0].delta.y, c.want.delta.y, 1e-9) << c.scale_and_line;
    EXPECT_EQ(got[0].dashes, c.want.dashes) << c.scale_and_line;
    auto saved = write_dxf(*d, {dxf::DrawingVersion::R2018, false});
    ASSERT_TRUE(saved) << saved.error();
    auto back = read_dxf_document(*saved);
    ASSERT_TRUE(back) << back.error().message;
    EXPECT_EQ(lines(*back), got) << c.scale_and_line;
  }
}

// Only the external flag makes a path an outer one: a path flagged outermost but not
// external lies inside the external path, as the hole around a text does.
TEST(HatchRecord, OnlyExternalPathsAreOuter) {
  auto path = [](int flags, double r) {
    return fmt::format("|92 {}|72 0|73 1|93 4|10 {}|20 {}|10 {}|20 {}|10 {}|20 {}|10 {}|20 {}|97 0", flags, -r, -r, r,
                       -r, r, r, -r, r);
  };
  const std::string body =
      "2 SOLID|70 1|71 0|91 4" + path(7, 10) + path(22, 5) + path(18, 3) + path(3, 1) + "|75 0|76 1|98 0";
  auto d = read_dxf_document(dxf({{0, "SECTION"}, {2, "ENTITIES"}, {0, "HATCH"}, {5, "100"}, {100, "AcDbEntity"},
                                  {8, "0"}, {100, "AcDbHatch"}}) +
                             pairs_text(body) + dxf({{0, "ENDSEC"}, {0, "EOF"}}));
  ASSERT_TRUE(d) << d.error().message;
  std::vector<bool> outer;
  d->model.for_each([&](const doc::Entity& e) {
    if (const auto* h = e.kind.get_if<doc::Hatch>())
      for (const doc::HatchLoop& l : h->loops) outer.push_back(l.outer);
  });
  EXPECT_EQ(outer, (std::vector<bool>{true, false, false, true}));
}

}  // namespace
}  // namespace quodra::io
