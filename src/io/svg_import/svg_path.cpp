// Path data into entities. The data is parsed into subpaths in user space first, then
// each subpath is mapped and emitted: straight and circular pieces as polylines (circular
// arcs as bulges), Bézier pieces as cubic splines, other elliptical arcs flattened.
#include <algorithm>
#include <cmath>
#include <optional>
#include <variant>

#include "geom/spline_construction.h"
#include "io/svg_import/svg_importer.h"

namespace quodra::io {

namespace {

using geom::Vec2;

constexpr double kEpsilon = 2.220446049250313e-16;
constexpr double kTwoPi = 6.283185307179586;
constexpr double kTwoThirds = 0.6666666666666666;
// Counts runs of arguments rather than letters, so `L 1 1 2 2` uses two; closing a subpath uses
// none.
constexpr std::size_t kMaxCommands = 100000;
// Compared with the pending polyline after each segment, so a flattened arc may add its points
// before the check sees them.
constexpr std::size_t kMaxVertices = 100001;
// Checked before three points are added to a list that holds 3n + 1 of them: 99997 still passes
// and grows to 100000, and the next piece is refused. One spline therefore has at most 33333
// pieces.
constexpr std::size_t kMaxCurvePoints = 99999;

const std::string kMissing = "SVG: path command is missing coordinates";

// Segments hold absolute user-space points, since the parser has already resolved relative
// commands. Each one starts where the one before it ended, so no start is stored.
struct LineTo {
  Vec2 end;
};
// Quadratic curves are stored in this form too, raised to cubics by the parser.
struct CubicTo {
  Vec2 c1, c2, end;
};
// The radii are stored without sign and may be zero; `rotation` is in degrees.
struct ArcTo {
  bool large = false, sweep = false;
  double rx = 0, ry = 0, rotation = 0;
  Vec2 end;
};
using SvgSegment = std::variant<LineTo, CubicTo, ArcTo>;

Vec2 end_of(const SvgSegment& s) {
  return std::visit([](const auto& v) { return v.end; }, s);
}

// The parser hands over only subpaths with at least one segment, so a lone move draws nothing.
struct SvgSubpath {
  Vec2 start;
  std::vector<SvgSegment> segments;
  bool closed = false;
};

bool is_separator(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == ','; }
bool is_letter(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }
char upper(char c) { return c >= 'a' && c <= 'z' ? char(c - 'a' + 'A') : c; }

// The numbers one run of the command takes, or -1 for a letter that is no command here. The
// largest result, 7, is also the size of the argument array in `run()`, so the two must change
// together.
int argument_count(char upper_command) {
  switch (upper_command) {
    case 'M': case 'L': case 'T': return 2;
    case 'H': case 'V': return 1;
    case 'C': return 6;
    case 'S': case 'Q': return 4;
    case 'A': return 7;
    default: return -1;
  }
}

// Turns path data into subpaths, keeping the current point and the last control points between
// commands. It serves one `parse()` call, which moves the results out.
class PathParser {
 public:
  explicit PathParser(std::string_view d) : d_(d) {}

  std::expected<std::vector<SvgSubpath>, std::string> parse() {
    for (;;) {
      while (pos_ < d_.size() && is_separator(d_[pos_])) ++pos_;
      if (pos_ >= d_.size()) break;
      const char c = d_[pos_];
      if (c == 'Z' || c == 'z') {
        ++pos_;
        if (!current_.segments.empty()) {
          current_.closed = true;
          subpaths_.push_back(std::move(current_));
        }
        // Drawing may go on after a close without a new move, so the next subpath begins at the
        // same start point.
        current_ = SvgSubpath{start_, {}, false};
        point_ = start_;
        // A number straight after a close has no command to repeat: `M0 0 L1 0 Z 5 5` is an error.
        command_ = 0;
        previous_ = 'Z';
        continue;
      }
      if (is_letter(c)) {
        if (argument_count(upper(c)) < 0) return std::unexpected(fmt_unknown(c));
        ++pos_;
        command_ = c;
        if (auto ok = run(c, std::nullopt); !ok) return std::unexpected(ok.error());
        continue;
      }
      // The number is tried on a copy of the position; `pos_` moves only once the number is known
      // to belong to a command.
      std::size_t at = pos_;
      auto first = next_svg_number(d_, at);
      if (!first) break;  // neither a command nor a number: the rest is ignored
      if (command_ == 0) return std::unexpected(std::string("SVG: path data does not start with a command"));
      pos_ = at;
      // Further pairs after a move are lines, so `M0 0 10 0 10 5` is one move and two lines.
      // `command_` keeps the move letter, and the case still tells relative from absolute.
      const char repeated = command_ == 'M' ? 'L' : command_ == 'm' ? 'l' : command_;
      if (auto ok = run(repeated, *first); !ok) return std::unexpected(ok.error());
    }
    if (!current_.segments.empty()) subpaths_.push_back(std::move(current_));
    return std::move(subpaths_);
  }

 private:
  static std::string fmt_unknown(char c) { return std::string("SVG: unknown path command `") + c + "`"; }

  // Reads one full set of arguments and applies it. `first` is the number `parse()` has already
  // consumed when a command repeats without its letter.
  std::expected<void, std::string> run(char command, std::optional<double> first) {
    if (++commands_ > kMaxCommands) return std::unexpected(std::string("SVG: path has too many segments"));
    const char u = upper(command);
    const int n = argument_count(u);
    double a[7] = {};
    for (int i = 0; i < n; ++i) {
      if (i == 0 && first) {
        a[0] = *first;
        continue;
      }
      // Arc flags are single characters that may touch what follows: `a5 5 0 0110 10` has the
      // flags 0 and 1 and then the end 10, 10. Reading them as ordinary numbers would swallow part
      // of the end point.
      if (u == 'A' && (i == 3 || i == 4)) {
        while (pos_ < d_.size() && is_separator(d_[pos_])) ++pos_;
        if (pos_ >= d_.size() || (d_[pos_] != '0' && d_[pos_] != '1')) return std::unexpected(kMissing);
        a[i] = d_[pos_++] == '1' ? 1.0 : 0.0;
        continue;
      }
      auto v = next_svg_number(d_, pos_);
      if (!v) return std::unexpected(kMissing);
      a[i] = *v;
    }
    // Every point of a relative command is measured from the current point before the command, not
    // from the point listed before it.
    const Vec2 off = command != u ? point_ : Vec2{};
    auto pt = [&](int i) { return Vec2{a[i], a[i + 1]} + off; };
    // Mirroring applies only right after a curve of the same family. `quadratic()` also sets
    // `last_c2_`, so the previous letter decides, not the stored point.
    const bool after_cubic = previous_ == 'C' || previous_ == 'S';
    const bool after_quad = previous_ == 'Q' || previous_ == 'T';
    switch (u) {
      case 'M':
        if (!current_.segments.empty()) subpaths_.push_back(std::move(current_));
        start_ = pt(0);
        current_ = SvgSubpath{start_, {}, false};
        point_ = start_;
        break;
      case 'L': line(pt(0)); break;
      case 'H': line({a[0] + off.x, point_.y}); break;
      case 'V': line({point_.x, a[0] + off.y}); break;
      case 'C': cubic(pt(0), pt(2), pt(4)); break;
      // The first control point mirrors the previous one through the current point: at (10, 0)
      // with a last control point of (8, 3) it is (12, -3).
      case 'S': cubic(after_cubic ? point_ * 2.0 - last_c2_ : point_, pt(0), pt(2)); break;
      case 'Q': quadratic(pt(0), pt(2)); break;
      case 'T': quadratic(after_quad ? point_ * 2.0 - last_q_ : point_, pt(0)); break;
      case 'A': {
        const Vec2 end = pt(5);
        current_.segments.push_back(ArcTo{a[3] == 1.0, a[4] == 1.0, std::fabs(a[0]), std::fabs(a[1]), a[2], end});
        point_ = end;
        break;
      }
    }
    previous_ = u;
    return {};
  }

  void line(Vec2 end) {
    current_.segments.push_back(LineTo{end});
    point_ = end;
  }
  void cubic(Vec2 c1, Vec2 c2, Vec2 end) {
    current_.segments.push_back(CubicTo{c1, c2, end});
    last_c2_ = c2;
    point_ = end;
  }
  // Raises the curve to an identical cubic. From (0, 0) through (3, 6) to (6, 0) the control
  // points become (2, 4) and (4, 4). `point_` must still be the start here; `cubic()` moves it
  // afterwards.
  void quadratic(Vec2 q, Vec2 end) {
    last_q_ = q;
    cubic(point_ + (q - point_) * kTwoThirds, end + (q - end) * kTwoThirds, end);
  }

  std::string_view d_;
  std::size_t pos_ = 0;
  std::size_t commands_ = 0;
  char command_ = 0;
  char previous_ = 0;
  Vec2 start_, point_, last_c2_, last_q_;
  SvgSubpath current_;
  std::vector<SvgSubpath> subpaths_;
};

// The signed angle from p to q, negative when the cross product is. Clamping keeps rounding from
// pushing the cosine outside the domain of `acos`, and the floor on the divisor avoids dividing by
// zero.
double angle_between(Vec2 p, Vec2 q) {
  const double c = std::clamp(geom::dot(p, q) / std::max(geom::length(p) * geom::length(q), 2.2250738585072014e-308),
                              -1.0, 1.0);
  const double a = std::acos(c);
  return geom::cross(p, q) < 0 ? -a : a;
}

// The emission of one subpath: the pending polyline vertices and spline control points,
// both mapped, flushed as the kind of piece changes.
class Emitter {
 public:
  explicit Emitter(SvgImporter& im) : im_(im), m_(im.matrix()) {
    const double a = m_.a, b = m_.b, c = m_.c, d = m_.d;
    det_ = m_.det();
    const double tol = 1e-9 * std::max(a * a + b * b + c * c + d * d, 1.0);
    // True when the matrix only turns, mirrors and scales evenly: its two columns are equally long
    // and perpendicular. Only then does a circle stay a circle that a bulge can express.
    similar_ = std::fabs((a * a + b * b) - (c * c + d * d)) <= tol && std::fabs(a * c + b * d) <= tol && det_ != 0;
    // The length factor of such a matrix: an even scale of 2 has determinant 4 and factor 2.
    scale_ = std::sqrt(std::fabs(det_));
  }

  SvgResult emit(const SvgSubpath& s) {
    vertices_.clear();
    curve_.clear();
    p_ = m_.apply(s.start);
    // `p_` is the mapped pen and `user` the same place before mapping; flattened arcs need the
    // latter to find their centre.
    Vec2 user = s.start;
    for (const SvgSegment& seg : s.segments) {
      SvgResult ok;
      if (const auto* l = std::get_if<LineTo>(&seg)) ok = line(l->end);
      else if (const auto* c = std::get_if<CubicTo>(&seg)) ok = cubic(*c);
      else ok = arc(std::get<ArcTo>(seg), user);
      if (!ok) return ok;
      user = end_of(seg);
      if (vertices_.size() > kMaxVertices) return std::unexpected(std::string("SVG: one path has too many vertices"));
    }
    // At most one of the two buffers holds anything here, because each kind of piece flushes the
    // other before it adds its own.
    if (vertices_.size() >= 2)
      if (auto ok = emit_polyline(s.closed); !ok) return ok;
    if (curve_.size() >= 4) return emit_spline();
    return {};
  }

 private:
  SvgResult emit_polyline(bool closed) {
    doc::LwPolyline p;
    p.vertices = std::move(vertices_);
    p.closed = closed;
    vertices_.clear();
    return add_svg_entity(im_, std::move(p));
  }
  // The pending points are Bézier pieces end to end (3n + 1 points). Uniform knots would
  // make one smoothed B-spline of them that misses the joints; a triple knot at each
  // joint keeps every piece the Bézier curve the file describes.
  SvgResult emit_spline() {
    // Counted before the points are moved away. Seven points are two pieces, with knots 0 four
    // times, 0.5 three times and 1 four times: 11, which is the points plus the degree plus one.
    const std::size_t pieces = (curve_.size() - 1) / 3;
    geom::Spline s = geom::spline_from_control_points(std::move(curve_), 3);
    curve_.clear();
    s.knots.assign(4, 0.0);
    for (std::size_t j = 1; j < pieces; ++j)
      s.knots.insert(s.knots.end(), 3, static_cast<double>(j) / static_cast<double>(pieces));
    s.knots.insert(s.knots.end(), 4, 1.0);
    return add_svg_entity(im_, std::move(s));
  }
  SvgResult flush_curve() {
    if (curve_.empty()) return {};
    return emit_spline();
  }

  SvgResult line(Vec2 end) {
    if (auto ok = flush_curve(); !ok) return ok;
    // After a curve the polyline starts at the joint, so the pen is stored before it moves.
    if (vertices_.empty()) vertices_.push_back({p_});
    p_ = m_.apply(end);
    vertices_.push_back({p_});
    return {};
  }

  SvgResult cubic(const CubicTo& c) {
    if (vertices_.size() >= 2) {
      if (auto ok = emit_polyline(false); !ok) return ok;
    }
    vertices_.clear();
    if (curve_.empty()) curve_.push_back(p_);
    if (curve_.size() >= kMaxCurvePoints)
      return std::unexpected(std::string("SVG: one path has too many curve points"));
    curve_.push_back(m_.apply(c.c1));
    curve_.push_back(m_.apply(c.c2));
    p_ = m_.apply(c.end);
    curve_.push_back(p_);
    return {};
  }

  SvgResult arc(const ArcTo& a, Vec2 from) {
    const Vec2 end = m_.apply(a.end);
    // Ends that meet once mapped draw nothing, which also keeps the chord that `circular()`
    // divides by above zero.
    if (geom::length(end - p_) <= kEpsilon) return {};
    if (a.rx == 0 || a.ry == 0) return line(a.end);
    if (similar_ && a.rx == a.ry) return circular(a, end);
    return flattened(a, from, end);
  }

  SvgResult circular(const ArcTo& a, Vec2 end) {
    const double r = a.rx * scale_;
    if (!std::isfinite(r)) return line(a.end);
    if (auto ok = flush_curve(); !ok) return ok;
    const double dx = end.x - p_.x, dy = end.y - p_.y;
    const double chord = std::sqrt(dx * dx + dy * dy);
    // A radius too short to span the ends grows to half the chord: ends 10 apart with radius 3 get
    // radius 5, a half circle.
    const double rr = 2 * r < chord ? chord / 2 : r;
    // A mirroring matrix, such as one that flips y, reverses the direction in which the arc runs.
    const bool ccw = (det_ < 0) != a.sweep;
    double h = std::sqrt(std::max(rr * rr - chord * chord / 4, 0.0));
    // A positive offset puts the centre left of the chord, right for a small counterclockwise arc
    // or a large clockwise one. From (1, 0) to (0, 1) with radius 1, small and counterclockwise,
    // the centre is (0, 0).
    if (a.large == ccw) h = -h;
    const Vec2 center = (p_ + end) / 2.0 + Vec2{-dy, dx} * (h / chord);
    const double t1 = std::atan2(p_.y - center.y, p_.x - center.x);
    const double t2 = std::atan2(end.y - center.y, end.x - center.x);
    double sweep = std::fmod(t2 - t1, kTwoPi);
    if (sweep < 0) sweep += kTwoPi;
    sweep = settle_sweep(sweep, ccw, a.large);
    if (vertices_.empty()) vertices_.push_back({p_});
    // The bulge belongs to the vertex where the arc starts, so it is set before the end is added.
    // A quarter turn gives about 0.414, a half turn 1, and clockwise arcs are negative.
    vertices_.back().bulge = std::tan(sweep / 4);
    vertices_.push_back({end});
    p_ = end;
    return {};
  }

  // A sweep in [0, 2π) turned into the signed sweep of the arc's direction; an arc whose
  // ends meet is a full turn when the large-arc flag asks for it.
  static double settle_sweep(double sweep, bool ccw, bool large) {
    if (ccw) {
      if (sweep <= kEpsilon) return large ? kTwoPi : kEpsilon;
      return sweep;
    }
    if (sweep >= kTwoPi) return large ? -kTwoPi : -kEpsilon;
    // Clockwise, three quarters of a turn in becomes a quarter turn back: 3π/2 gives -π/2.
    return sweep - kTwoPi;
  }

  // The centre form of an arc in user space: points center + R(φ)·(rx·cos t, ry·sin t)
  // for t from theta over delta, the radii grown when they cannot reach the end.
  struct CentreArc {
    Vec2 center;
    double rx = 0, ry = 0, cp = 1, sp = 0, theta = 0, delta = 0;
  };
  // Both radii must be nonzero, which `arc()` ensures. The sweep flag is used as written, since
  // the points are mapped afterwards and any mirroring happens there.
  static CentreArc centre_arc(const ArcTo& a, Vec2 from) {
    CentreArc c;
    const double phi = a.rotation * 0.017453292519943295;
    c.cp = std::cos(phi), c.sp = std::sin(phi);
    const double cp = c.cp, sp = c.sp;
    const double hx = (from.x - a.end.x) / 2, hy = (from.y - a.end.y) / 2;
    const double x1 = cp * hx + sp * hy, y1 = -sp * hx + cp * hy;
    double rx = a.rx, ry = a.ry;
    // Above 1 the ellipse cannot reach both ends, and both radii grow by one factor to keep its
    // shape: radii 4 and 2 with ends 10 apart along x give 25/16, so they become 5 and 2.5.
    const double lambda = x1 * x1 / (rx * rx) + y1 * y1 / (ry * ry);
    if (lambda > 1) {
      rx *= std::sqrt(lambda);
      ry *= std::sqrt(lambda);
    }
    const double num = std::max(rx * rx * ry * ry - rx * rx * y1 * y1 - ry * ry * x1 * x1, 0.0);
    const double den = std::max(rx * rx * y1 * y1 + ry * ry * x1 * x1, 2.2250738585072014e-308);
    double k = std::sqrt(num / den);
    // Two ellipses of this size pass through both ends; the flags pick the centre.
    if (a.large == a.sweep) k = -k;
    const double cx1 = k * rx * y1 / ry, cy1 = -k * ry * x1 / rx;
    c.center = {cp * cx1 - sp * cy1 + (from.x + a.end.x) / 2, sp * cx1 + cp * cy1 + (from.y + a.end.y) / 2};
    const Vec2 u{(x1 - cx1) / rx, (y1 - cy1) / ry}, v{(-x1 - cx1) / rx, (-y1 - cy1) / ry};
    c.theta = angle_between({1, 0}, u);
    double delta = std::fmod(angle_between(u, v), kTwoPi);
    if (delta < 0) delta += kTwoPi;
    c.delta = settle_sweep(delta, a.sweep, a.large);
    c.rx = rx;
    c.ry = ry;
    return c;
  }

  SvgResult flush_pieces() {
    if (vertices_.size() >= 2) {
      if (auto ok = emit_polyline(false); !ok) return ok;
    }
    vertices_.clear();
    if (curve_.size() >= 4) {
      if (auto ok = emit_spline(); !ok) return ok;
    }
    curve_.clear();
    return {};
  }

  SvgResult flattened(const ArcTo& a, Vec2 from, Vec2 end) {
    // Earlier pieces go out first, so a flattened arc opens its own polyline, which later lines
    // and circular arcs continue.
    if (auto ok = flush_pieces(); !ok) return ok;
    const CentreArc c = centre_arc(a, from);
    const double cp = c.cp, sp = c.sp, rx = c.rx, ry = c.ry, delta = c.delta;
    const double big = std::max(rx, ry);
    std::size_t n = 8;
    if (big > 0.05) {
      // The step whose chord strays at most 0.05 user units from a circle of the larger radius:
      // radius 100 takes 50 pieces for a half turn. The lower bound keeps the step above zero for
      // huge radii.
      const double step = 2 * std::max(std::acos(1 - std::min(0.05 / big, 1.0)), 1e-6);
      const double pieces = std::ceil(std::fabs(delta) / step);
      // Bounded before the cast, because converting a non-finite or oversized double to an integer
      // is undefined.
      n = static_cast<std::size_t>(std::clamp(std::isfinite(pieces) ? pieces : 10000.0, 8.0, 10000.0));
    }
    vertices_.push_back({p_});
    for (std::size_t i = 0; i <= n; ++i) {
      const double t = c.theta + static_cast<double>(i) * delta / static_cast<double>(n);
      const double ct = std::cos(t), st = std::sin(t);
      const Vec2 q{c.center.x + cp * rx * ct - sp * ry * st, c.center.y + sp * rx * ct + cp * ry * st};
      vertices_.push_back({m_.apply(q)});
    }
    // The pen takes the mapped end itself, not the last computed point, so rounding does not carry
    // into the next piece.
    p_ = end;
    return {};
  }

  SvgImporter& im_;
  const geom::Affine2 m_;
  double det_ = 0, scale_ = 0;
  bool similar_ = false;
  Vec2 p_;
  std::vector<geom::PolyVertex> vertices_;
  std::vector<Vec2> curve_;
};

}  // namespace

SvgResult import_svg_path(SvgImporter& im, const SvgElement& element) {
  auto d = svg_attr(element, "d");
  if (!d) return {};
  // The whole path is parsed before anything is emitted, so malformed data adds no entities.
  auto subpaths = PathParser(*d).parse();
  if (!subpaths) return std::unexpected(std::move(subpaths.error()));
  Emitter emitter(im);
  for (const SvgSubpath& s : *subpaths)
    if (auto ok = emitter.emit(s); !ok) return ok;
  return {};
}

}  // namespace quodra::io
