// Building the synthetic drawing.
#include "synthetic_drawing.h"

#include <cmath>

#include "doc/header_vars.h"

namespace quodra::cli {

double synthetic_side(std::uint64_t n) { return std::sqrt(static_cast<double>(n)) * 10.0; }

// Draws exactly one random number per vertex, so a call moves the caller's generator on by six.
std::vector<geom::PolyVertex> polyline_vertices(double x, double y, double m, PerfRng& rng) {
  std::vector<geom::PolyVertex> out;
  out.reserve(6);
  for (int k = 0; k < 6; ++k) {
    double u = rng.uniform();
    // With u in [0, 1) the height stays within 0.3 m of y: u = 0 gives y - 0.3 m and u = 0.5 gives
    // y. The bulge on vertex 2 curves the segment from there to vertex 3.
    out.push_back(geom::PolyVertex{{(k * m) * 0.3 + x, ((2 * m) * u - m) * 0.3 + y}, k == 2 ? 0.4 : 0.0, 0, 0});
  }
  return out;
}

// The order and number of draws define the drawing. Every entity takes three for x, y and m; line
// and arc take two more, the polyline six, circle and text none. An added or moved draw changes
// everything after it.
std::expected<doc::Drawing, std::string> build_synthetic_drawing(std::uint64_t n) {
  doc::Drawing d = doc::new_drawing();
  d.header = doc::imperial_header_vars();
  const double side = synthetic_side(n);
  PerfRng rng{kSyntheticSeed};
  for (std::uint64_t i = 0; i < n; ++i) {
    double x = side * rng.uniform(), y = side * rng.uniform();
    double m = rng.uniform() * 7.5 + 0.5;
    doc::EntityKind kind;
    switch (i % 5) {
      case 0: {
        double u4 = rng.uniform(), u5 = rng.uniform();
        // The end lies within m of the start on each axis, so it may fall outside the square.
        kind = doc::Line{{x, y, 0}, {(2 * m) * u4 - m + x, (2 * m) * u5 - m + y, 0}};
        break;
      }
      case 1:
        kind = doc::Circle{{x, y, 0}, 0.5 * m};
        break;
      case 2: {
        double u4 = rng.uniform(), u5 = rng.uniform();
        // The start is in [0, 3) and the end in [3.2, 6.2), so the end is always the larger and
        // the sweep stays below a full turn.
        kind = doc::Arc{{x, y, 0}, 0.5 * m, 3.0 * u4, 3.0 * u5 + 3.2};
        break;
      }
      case 3: {
        doc::LwPolyline p;
        p.vertices = polyline_vertices(x, y, m, rng);
        // Polylines have i = 3, 8, 13 and so on, so open and closed ones alternate, beginning with
        // an open one.
        p.closed = i % 2 == 0;
        kind = std::move(p);
        break;
      }
      default: {
        doc::Text t;
        t.value = "T" + std::to_string(i);
        t.style = "Standard";
        t.insert = {x, y, 0};
        t.height = 0.2 * m;
        t.rotation = 0;
        t.width_factor = 1.0;
        t.oblique = 0;
        kind = std::move(t);
        break;
      }
    }
    auto added = doc::add_entity(d, doc::Space::model(), doc::default_common(), std::move(kind));
    if (!added) return std::unexpected(added.error().message());
  }
  return d;
}

}  // namespace quodra::cli
