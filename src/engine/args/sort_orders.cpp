// Shared sort orders.
#include "engine/args/sort_orders.h"

#include <algorithm>
#include <cmath>

#include "base/ascii.h"
#include "text/unicode.h"

namespace quodra::engine {

// Compares how far the points lie from `o` along `d`. For descending order the arguments are
// swapped rather than the answer negated, so equal keys still compare false both ways, as a sort
// requires.
bool mleader_align_order(geom::Vec2 a, geom::Vec2 b, geom::Vec2 o, geom::Vec2 d, bool descending) {
  const auto key = [&](geom::Vec2 p) { return (p.x - o.x) * d.x + (p.y - o.y) * d.y; };
  return descending ? geom::total_less(key(b), key(a)) : geom::total_less(key(a), key(b));
}

bool name_then_path_order(std::string_view name_a, const std::filesystem::path& path_a, std::string_view name_b,
                          const std::filesystem::path& path_b) {
  if (name_a != name_b) return name_a < name_b;
  return path_a < path_b;
}

// The case chosen matters for signs between 'Z' and 'a': '_' (95) sorts after the letters here (65
// to 90), but before them in ascii_lowercase_less (97 to 122). The casts put bytes of 128 and up
// after ASCII even where char is signed.
bool ascii_uppercase_less(std::string_view a, std::string_view b) {
  return std::lexicographical_compare(a.begin(), a.end(), b.begin(), b.end(), [](char x, char y) {
    return static_cast<unsigned char>(base::ascii_upper(x)) < static_cast<unsigned char>(base::ascii_upper(y));
  });
}

bool ascii_lowercase_less(std::string_view a, std::string_view b) {
  return std::lexicographical_compare(a.begin(), a.end(), b.begin(), b.end(), [](char x, char y) {
    return static_cast<unsigned char>(base::ascii_lower(x)) < static_cast<unsigned char>(base::ascii_lower(y));
  });
}

bool lowercase_less(std::string_view a, std::string_view b) {
  // std::string compares its bytes as unsigned.
  return text::unicode_lower(a) < text::unicode_lower(b);
}

// A name missing from `counts` counts as 0. Equal counts compare false both ways, so this order
// alone does not settle ties.
bool count_descending_less(const std::map<std::string, std::uint64_t>& counts, std::string_view a,
                            std::string_view b) {
  const auto count = [&](std::string_view name) {
    const auto it = counts.find(std::string(name));
    return it == counts.end() ? std::uint64_t{0} : it->second;
  };
  return count(a) > count(b);
}

// Sums signed triangles fanned out from the first point, so the parts outside a concave loop
// cancel. For (0,0), (2,0), (2,1), (0,1) the terms are 2 and 2, giving an area of 2. Measuring
// from the first point keeps the products small when the loop lies far from the origin.
double loop_area(const std::vector<geom::Vec2>& pts) {
  if (pts.size() < 3) return 0;
  const geom::Vec2 o = pts.front();
  double sum = 0;
  for (std::size_t i = 1; i + 1 < pts.size(); ++i) {
    const geom::Vec2 p = pts[i] - o, q = pts[i + 1] - o;
    sum += p.x * q.y - q.x * p.y;
  }
  return std::abs(sum) / 2;
}

// `a` and `b` are positions in `loops`; one past the end counts as area 0, like a loop of fewer
// than three points.
bool loop_area_less(const std::vector<std::vector<geom::Vec2>>& loops, std::size_t a, std::size_t b) {
  const auto area = [&](std::size_t i) { return i < loops.size() ? loop_area(loops[i]) : 0.0; };
  // A NaN is greater than every number: with a plain < it would tie with everything,
  // which is no ordering a sort may be given.
  const double x = area(a), y = area(b);
  if (std::isnan(y)) return !std::isnan(x);
  return x < y;
}

}  // namespace quodra::engine
