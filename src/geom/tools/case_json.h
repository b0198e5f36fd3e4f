// JSON text of reals, points and lists for the case writers of the interop checks:
// every real in full precision, so the checker reads back exactly what was computed.
#pragma once

#include <cstdio>
#include <string>
#include <vector>

#include "geom/types.h"

namespace quodra::geom::cases {

inline std::string num(double v) {
  char buf[32];
  std::snprintf(buf, sizeof buf, "%.17g", v);
  return buf;
}
inline std::string pt(Vec2 p) { return "[" + num(p.x) + "," + num(p.y) + "]"; }
template <class T, class F>
std::string list(const std::vector<T>& v, F f) {
  std::string s = "[";
  for (std::size_t i = 0; i < v.size(); ++i) s += (i ? "," : "") + f(v[i]);
  return s + "]";
}
inline std::string reals(const std::vector<double>& v) { return list(v, num); }
inline std::string points(const std::vector<Vec2>& v) { return list(v, pt); }

}  // namespace quodra::geom::cases
