// Ortho, the isometric lattice, snap base and angle, polar angle lists.
#include "engine/snap/ortho_grid.h"

#include <cmath>
#include <numbers>
#include <string>

#include "doc/drawing.h"
#include "doc/header_vars.h"
#include "engine/detail/numbers.h"

namespace quodra::engine {

namespace {

using geom::Vec2;
constexpr double kHalfRoot3 = 0.8660254037844386;

double round_away(double v) { return std::round(v); }  // std::round rounds halves away from zero

}  // namespace

// fmod keeps the sign of `a`, hence the shift. A tiny negative such as −1e-17 plus 2π rounds to 2π
// itself, so the last line returns 0 to keep the result in [0, 2π).
double normalize_angle(double a) {
  if (!std::isfinite(a)) return 0;
  double r = std::fmod(a, geom::kTau);
  if (r < 0) r += geom::kTau;
  return r >= geom::kTau ? 0 : r;
}

// SNAPANG may be stored as an integer, a real or text, in degrees; the result is in radians. A
// missing or unusable value leaves the base at (0, 0) or the angle at 0.
std::pair<Vec2, double> snap_base_angle(const doc::Drawing& d) {
  Vec2 base{0, 0};
  if (const doc::HeaderValue* v = doc::header_var(d.header, "SNAPBASE"))
    if (const auto* p = std::get_if<geom::Vec3>(v); p && std::isfinite(p->x) && std::isfinite(p->y)) base = {p->x, p->y};
  double deg = 0;
  if (const doc::HeaderValue* v = doc::header_var(d.header, "SNAPANG")) {
    if (const auto* i = std::get_if<std::int64_t>(v)) deg = static_cast<double>(*i);
    else if (const auto* r = std::get_if<double>(v)) deg = *r;
    else if (const auto* t = std::get_if<std::string>(v)) {
      std::size_t a = t->find_first_not_of(" \t\r\n\f\v"), b = t->find_last_not_of(" \t\r\n\f\v");
      if (a != std::string::npos) {
        const std::string s = t->substr(a, b - a + 1);
        char* end = nullptr;
        const double parsed = std::strtod(s.c_str(), &end);
        // The whole trimmed text must be a number: "30" reads as 30, "30x" as 0.
        deg = (end && *end == '\0') ? parsed : 0;
      }
    }
  }
  if (!std::isfinite(deg)) deg = 0;
  return {base, deg * kRadPerDeg};
}

// The lattice is spanned by (h, u/2) and (0, u) in the frame turned by `theta` around `b`; i and j
// are the point's coordinates along these. With u = 1, no turn and base (0, 0), (0.9, 0.4) has i ≈
// 1.04, j ≈ −0.12 and snaps to (0.866, 0.5).
Vec2 iso_snap_point(Vec2 p, double u, Vec2 b, double theta) {
  if (!(u > 1e-12) || !std::isfinite(u)) return p;
  if (!std::isfinite(theta)) theta = 0;
  const double c = std::cos(theta), s = std::sin(theta);
  const Vec2 dd = p - b;
  const double m = dd.x * c + dd.y * s, r = dd.y * c - dd.x * s;
  const double h = u * kHalfRoot3;
  const double i = m / h, j = (r - (u / 2) * i) / u;
  if (!std::isfinite(i) || !std::isfinite(j)) return p;
  const double i0 = std::floor(i), j0 = std::floor(j);
  double best = std::numeric_limits<double>::infinity();
  Vec2 local{};
  // The lattice axes are not perpendicular, so rounding i and j separately could miss the nearest
  // node; all four corners of the cell are measured instead.
  for (auto [k, l] : {std::pair{i0, j0}, {i0 + 1, j0}, {i0, j0 + 1}, {i0 + 1, j0 + 1}}) {
    const Vec2 q{k * h, k * u / 2 + l * u};
    const double dist = std::hypot(q.x - m, q.y - r);
    if (dist < best) best = dist, local = q;
  }
  const Vec2 out{b.x + local.x * c - local.y * s, b.y + local.x * s + local.y * c};
  return geom::is_finite(out) ? out : p;
}

// The returned settings have snapmode off once this snap has been applied, so that a caller going
// on with them does not snap the point a second time.
std::pair<Vec2, Settings> iso_grid_snap(const doc::Drawing& d, const Settings& settings, Vec2 p) {
  if (!settings.snapmode || !settings.isodraft || settings.polarsnap) return {p, settings};
  auto [base, angle] = snap_base_angle(d);
  Settings out = settings;
  out.snapmode = false;
  return {iso_snap_point(p, settings.snapunit.y, base, angle), out};
}

// Projects `c` onto whichever of two axes through `b` takes the longer projection; on a tie the
// first axis wins.
Vec2 ortho_point(const Settings& s, Vec2 b, Vec2 c) {
  double axes[2];
  const Vec2 d = c - b;
  if (s.isodraft) {
    const double base = std::isfinite(s.snapang) ? s.snapang : 0;
    const int plane = static_cast<int>(s.isoplane) <= 2 ? static_cast<int>(s.isoplane) : 0;
    axes[0] = base + ISO_PLANE_AXES[plane][0] * kRadPerDeg, axes[1] = base + ISO_PLANE_AXES[plane][1] * kRadPerDeg;
  } else {
    const double q = s.snapang / (std::numbers::pi / 2);
    const double n = round_away(q);
    // At multiples of 90 degrees the coordinates are copied rather than projected, which keeps
    // them free of sine and cosine rounding. An angle that is not finite also ends here.
    if (!std::isfinite(q) || std::fabs(q - n) < 1e-12)
      return std::fabs(d.x) >= std::fabs(d.y) ? Vec2{c.x, b.y} : Vec2{b.x, c.y};
    axes[0] = s.snapang, axes[1] = s.snapang + std::numbers::pi / 2;
  }
  Vec2 best{};
  double best_s = -1;
  for (int k = 0; k < 2; ++k) {
    Vec2 e{std::cos(axes[k]), std::sin(axes[k])};
    double proj = geom::dot(d, e);
    if (proj < 0) e = -e, proj = -proj;
    if (k == 0 || proj > best_s) best_s = proj, best = e;
  }
  const Vec2 out = b + best * geom::dot(d, best);
  return geom::is_finite(out) ? out : c;
}

// Rounds the distance from `b` to whole steps along the ortho direction: with a step of 10, 26
// becomes 30, and 4 falls back to `b`.
Vec2 ortho_point_with_iso_step(const Settings& s, Vec2 b, Vec2 c) {
  const Vec2 p = ortho_point(s, b, c);
  const double u = s.snapunit.y;
  if (!(std::isfinite(u) && u > 1e-12 && s.snapmode && s.isodraft)) return p;
  const double t = geom::length(p - b);
  const Vec2 dir = t > 1e-9 ? (p - b) / t : Vec2{0, 0};
  const Vec2 out = b + dir * (round_away(t / u) * u);
  return geom::is_finite(out) ? out : p;
}

// Increments come first, so once they fill the 360 places the additional angles are dropped.
std::vector<double> polar_angle_list(double inc, const std::vector<double>& additional, double base) {
  if (!std::isfinite(base)) base = 0;
  std::vector<double> out;
  const auto add = [&](double a) {
    if (out.size() >= 360) return;
    // Shifting by π before normalising lets angles on both sides of 0 compare as equal.
    for (double q : out)
      if (std::fabs(normalize_angle(a - q + std::numbers::pi) - std::numbers::pi) < 1e-9) return;
    out.push_back(normalize_angle(a));
  };
  if (inc > 1e-6 && std::isfinite(inc)) {
    // The 1e-9 stops rounding from adding a step: 90 degrees gives 4 angles, 50 degrees gives 8.
    const double n = std::clamp(std::ceil(geom::kTau / inc - 1e-9), 1.0, 360.0);
    for (int j = 0; j < static_cast<int>(n); ++j) add(j * inc + base);
  } else {
    add(base);
  }
  for (double x : additional)
    if (std::isfinite(x)) add(x + base);
  return out;
}

}  // namespace quodra::engine
