// Writes random multilines and regions with this drawing model's geometry as JSON on
// standard output, for independent libraries to check (see interop/*.py).
// Usage: doc_oracle_cases mlines|regions [count] [seed]
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <numbers>
#include <random>
#include <string>
#include <vector>

#include "doc/entity/mline_geometry.h"
#include "doc/entity/region_measures.h"
#include "geom/tools/case_json.h"

using namespace quodra;
using doc::Vec2;
using namespace quodra::geom::cases;

namespace {

// Used for every conversion between degrees and radians below: angles are drawn or listed in
// degrees where that reads better, but handed to the geometry in radians.
constexpr double kPi = std::numbers::pi;

std::string flag(bool b) { return b ? "true" : "false"; }

// Wraps one seeded engine. A distribution is built afresh for each draw, so only rng carries over
// between calls, and adding or removing a draw shifts the cases that come after it.
struct Gen {
  std::mt19937_64 rng;
  double uni(double a, double b) { return std::uniform_real_distribution<double>(a, b)(rng); }
  // Both ends are included: integer(0, 6) can return 6, which the seven-entry angle table in
  // mlines() relies on.
  int integer(int a, int b) { return std::uniform_int_distribution<int>(a, b)(rng); }
  bool coin(double p = 0.5) { return uni(0, 1) < p; }
};

// Paths that never turn by more than 150 degrees, so no miter reaches its stretch limit
// (where the two computations are meant to differ); now and then a vertex repeats.
std::vector<Vec2> mline_path(Gen& g, bool closed) {
  std::vector<Vec2> p;
  if (closed && g.coin(0.5)) {  // a convex polygon: every closing turn stays mild
    const int n = g.integer(3, 7);
    const Vec2 c{g.uni(-50, 50), g.uni(-50, 50)};
    const double r = g.uni(3, 20), a0 = g.uni(0, 2 * kPi);
    for (int i = 0; i < n; ++i) {
      // The turn at a corner is half the arc between its two neighbours, so a jitter of 0.2 steps
      // lets it reach 1.2 steps: 144 degrees for a triangle, still under the 150 limit.
      const double a = a0 + 2 * kPi * (i + g.uni(-0.2, 0.2)) / n;
      p.push_back(c + Vec2{std::cos(a), std::sin(a)} * r);
    }
    return p;
  }
  // Only the turns along the walk are bounded here. On a closed path the turns at the first and
  // last vertex depend on where the walk ends, so mlines() still has to pass the result through
  // mild().
  const int n = g.integer(closed ? 4 : 2, 7);
  Vec2 at{g.uni(-50, 50), g.uni(-50, 50)};
  double heading = g.uni(0, 2 * kPi);
  for (int i = 0; i < n; ++i) {
    p.push_back(at);
    if (i > 0 && g.coin(0.1)) p.push_back(at);
    heading += g.uni(-150, 150) * kPi / 180;
    at = at + Vec2{std::cos(heading), std::sin(heading)} * g.uni(1, 10);
  }
  return p;
}

// True when each miter vector is shorter than 15. The test is written as !(length < 15) so that a
// NaN length is refused as well.
bool mild(const doc::MLine& ml) {
  for (Vec2 m : doc::mline_miter_directions(ml))
    if (!(geom::length(m) < 15)) return false;
  return true;
}

// Prints a JSON array with one multiline per line. A count of zero or less gives an empty array.
void mlines(Gen& g, int count) {
  std::printf("[");
  for (int c = 0; c < count; ++c) {
    doc::MLineStyle s;
    s.name = "S" + std::to_string(c);
    const int elements = g.integer(1, 5);
    for (int e = 0; e < elements; ++e) s.elements.push_back(doc::MLineElement{g.uni(-3, 3), doc::Color::by_layer(), "BYLAYER"});
    s = doc::normalize_mline_style(s);
    // 90 degrees stands twice and so comes up in two of seven draws. The last entry is drawn on
    // each pass, whether or not it gets picked.
    const double angles[] = {90, 90, 45, 60, 120, 135, g.uni(20, 160)};
    s.start_caps = {g.coin(), g.coin(), g.coin(), angles[g.integer(0, 6)] * kPi / 180};
    s.end_caps = {g.coin(), g.coin(), g.coin(), kPi / 2};
    s.joints = g.coin();
    if (g.coin(0.3)) s.fill = doc::Color::index(2);
    const bool closed = g.coin(0.3);
    const double scales[] = {1, 2.5, 0.3, -1};
    const auto just = static_cast<doc::MLineJustification>(g.integer(0, 2));
    doc::MLine ml = doc::new_mline(s, mline_path(g, closed), closed, just, scales[g.integer(0, 3)]);
    // A refused path takes its count back and starts over with a new style, so the output still
    // holds exactly count cases and the comma logic, which looks at c, stays right.
    if (!mild(ml)) {
      --c;
      continue;
    }
    const doc::MLineGeometry geo = doc::mline_geometry(ml);
    // Arc angles are written as the geometry holds them, without conversion, unlike the cap angles
    // below, which go out in degrees.
    std::string segs = list(geo.segments, [](const geom::Segment& seg) {
      if (const auto* l = std::get_if<geom::LineGeom>(&seg)) return "{\"line\":[" + pt(l->start) + "," + pt(l->end) + "]}";
      const auto& a = std::get<geom::ArcSegment>(seg);
      return "{\"arc\":{\"center\":" + pt(a.arc.center) + ",\"radius\":" + num(a.arc.radius) +
             ",\"start\":" + num(a.arc.start_angle) + ",\"end\":" + num(a.arc.end_angle) + ",\"ccw\":" + flag(a.ccw) + "}}";
    });
    std::vector<Vec2> verts;
    for (const auto& v : ml.vertices) verts.push_back(v.p.xy());
    auto caps = [](const doc::MLineCaps& k) {
      return "{\"line\":" + flag(k.line) + ",\"outer_arc\":" + flag(k.outer_arc) + ",\"inner_arcs\":" + flag(k.inner_arcs) +
             ",\"angle\":" + num(k.angle * 180 / kPi) + "}";
    };
    // The strings behind the c_str() calls are temporaries that live until the whole printf
    // statement ends, so they must stay inside it. The offsets come from the normalized style, not
    // from the values first drawn.
    std::printf("%s{\"offsets\":%s,\"start\":%s,\"end\":%s,\"joints\":%s,\"fill\":%s,\"closed\":%s,"
                "\"justification\":%d,\"scale\":%s,\"vertices\":%s,\"pieces\":%s,\"segments\":%s,\"fill_rings\":%s}\n",
                c ? "," : "", list(s.elements, [](const doc::MLineElement& e) { return num(e.offset); }).c_str(),
                caps(s.start_caps).c_str(), caps(s.end_caps).c_str(), flag(s.joints).c_str(),
                flag(s.fill.has_value()).c_str(), flag(closed).c_str(), static_cast<int>(just),
                num(ml.scale).c_str(), points(verts).c_str(),
                list(geo.pieces, [](const doc::MLinePiece& p) { return "[" + pt(p.start) + "," + pt(p.end) + "]"; }).c_str(),
                segs.c_str(), list(geo.fill, points).c_str());
  }
  std::printf("]\n");
}

// A loop run the other way: the vertices reversed, each bulge moving to the vertex that
// now starts its piece, negated.
doc::HatchLoop reversed(doc::HatchLoop l) {
  const std::size_t n = l.vertices.size();
  std::vector<geom::PolyVertex> v(n);
  for (std::size_t i = 0; i < n; ++i) {
    v[i].p = l.vertices[n - 1 - i].p;
    // The piece that now starts at i used to start at vertex n - 2 - i. Adding another n before
    // the remainder keeps the unsigned index from wrapping at the last vertex: for n = 4 the
    // bulges come from 2, 1, 0, 3.
    v[i].bulge = -l.vertices[(2 * n - 2 - i) % n].bulge;
  }
  l.vertices = std::move(v);
  return l;
}

// Star-shaped around c between radii lo and hi, with eight or more corners so that its
// inner radius stays above 0.6 of lo; a slight bulge now and then.
doc::HatchLoop star(Gen& g, Vec2 c, double lo, double hi, bool bulges) {
  const int n = g.integer(8, 14);
  std::vector<double> a;
  // Each corner stays within its own step, so the angles rise and the loop runs counterclockwise.
  // Neighbours are at most 1.8 steps apart, 81 degrees for n = 8, where a straight edge stays
  // beyond cos(40.5°), about 0.76, of lo.
  for (int i = 0; i < n; ++i) a.push_back(2 * kPi * (i + g.uni(0.1, 0.9)) / n);
  doc::HatchLoop l;
  for (double t : a) l.vertices.push_back({c + Vec2{std::cos(t), std::sin(t)} * g.uni(lo, hi), 0.0});
  if (bulges)
    for (auto& v : l.vertices) v.bulge = g.coin(0.4) ? g.uni(-0.08, 0.08) : 0.0;
  return l;
}

doc::HatchLoop circle(Vec2 c, double r) {
  doc::HatchLoop l;
  // A bulge is the tangent of a quarter of the arc's angle, so 1 is a half turn and two vertices
  // close the circle.
  l.vertices = {{c + Vec2{r, 0}, 1.0}, {c - Vec2{r, 0}, 1.0}};
  return l;
}

doc::HatchLoop rounded_rect(Vec2 c, double w, double h, double r) {
  // tan(90° / 4), about 0.414. The radius must not exceed half the shorter side, or the straight
  // edges would run backwards; region() passes at most 0.4 of size against a half height of 0.7.
  const double b = std::tan(kPi / 8);  // a quarter turn
  const double x0 = c.x - w / 2, x1 = c.x + w / 2, y0 = c.y - h / 2, y1 = c.y + h / 2;
  doc::HatchLoop l;
  l.vertices = {{{x0 + r, y0}, 0}, {{x1 - r, y0}, b}, {{x1, y0 + r}, 0}, {{x1, y1 - r}, b},
                {{x1 - r, y1}, 0}, {{x0 + r, y1}, b}, {{x0, y1 - r}, 0}, {{x0, y0 + r}, b}};
  return l;
}

// One to three islands, each an outer shape with up to two holes, a hole sometimes
// holding an island of its own; loops run either way.
doc::Region region(Gen& g) {
  doc::Region r;
  // The exponent is uniform, so sizes from 0.1 to 1000 are spread evenly over the powers of ten.
  const double size = std::pow(10.0, g.uni(-1, 3));
  const Vec2 origin = g.coin(0.3) ? Vec2{g.uni(-1e5, 1e5), g.uni(-1e5, 1e5)} : Vec2{};
  const int islands = g.integer(1, 3);
  for (int k = 0; k < islands; ++k) {
    // Centres lie 3 sizes apart in x and an outer shape reaches about one size from its centre, so
    // islands keep about one size of space between them.
    const Vec2 c = origin + Vec2{3.0 * size * k, g.uni(-size, size)};
    const int shape = g.integer(0, 2);
    if (shape == 0) r.loops.push_back(star(g, c, 0.8 * size, size, true));
    else if (shape == 1) r.loops.push_back(circle(c, size));
    else r.loops.push_back(rounded_rect(c, 1.6 * size, 1.4 * size, g.uni(0.05, 0.4) * size));
    const int holes = g.integer(0, 2);
    for (int h = 0; h < holes; ++h) {
      // Two holes sit at 0.25 of size to either side with radius 0.2. They reach 0.45 from the
      // centre, inside the 0.48 that the star outline keeps (0.6 of 0.8), and leave 0.1 between
      // each other.
      const Vec2 hc = c + Vec2{holes == 2 ? (h ? 0.25 : -0.25) * size : 0.0, 0.0};
      const double hr = (holes == 2 ? 0.2 : 0.4) * size;
      doc::HatchLoop hole = g.coin() ? circle(hc, hr) : star(g, hc, 0.6 * hr, hr, false);
      hole.outer = false;
      r.loops.push_back(hole);
      // The inner island reaches 0.3 of hr, while a star-shaped hole keeps at least 0.36 (0.6 of
      // 0.6), so the two loops do not cross.
      if (g.coin(0.3)) r.loops.push_back(star(g, hc, 0.15 * hr, 0.3 * hr, false));
    }
  }
  for (auto& l : r.loops)
    if (g.coin()) l = reversed(l);
  return r;
}

void regions(Gen& g, int count) {
  std::printf("[");
  for (int c = 0; c < count; ++c) {
    const doc::Region r = region(g);
    doc::Region classified = r;
    // The copy loses the generator's flags before it is classified, so the result depends on the
    // geometry alone. The output carries both: "outer" as generated and "classified" as computed.
    for (auto& l : classified.loops) l.outer = true;
    doc::classify_region_loops(classified);
    const doc::RegionMassProperties m = doc::region_mass_properties(r);
    std::string loops = list(r.loops, [](const doc::HatchLoop& l) {
      return "{\"outer\":" + flag(l.outer) + ",\"vertices\":" +
             list(l.vertices, [](const geom::PolyVertex& v) { return "[" + num(v.p.x) + "," + num(v.p.y) + "," + num(v.bulge) + "]"; }) + "}";
    });
    std::printf("%s{\"loops\":%s,\"area\":%s,\"perimeter\":%s,\"centroid\":%s,\"extents\":[%s,%s],\"classified\":%s}\n",
                c ? "," : "", loops.c_str(), num(m.area).c_str(), num(m.perimeter).c_str(), pt(m.centroid).c_str(),
                pt(m.extents.min).c_str(), pt(m.extents.max).c_str(),
                list(classified.loops, [](const doc::HatchLoop& l) { return flag(l.outer); }).c_str());
  }
  std::printf("]\n");
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 2) {
    std::fprintf(stderr, "usage: doc_oracle_cases mlines|regions [count] [seed]\n");
    return 2;
  }
  const std::string what = argv[1];
  // atoi gives 0 for text that is not a number, which prints an empty array. The fixed default
  // seed makes a run without arguments repeatable.
  const int count = argc > 2 ? std::atoi(argv[2]) : 200;
  Gen g{std::mt19937_64(argc > 3 ? std::strtoull(argv[3], nullptr, 10) : 29)};
  if (what == "mlines") mlines(g, count);
  else if (what == "regions") regions(g, count);
  else return 2;
  return 0;
}
