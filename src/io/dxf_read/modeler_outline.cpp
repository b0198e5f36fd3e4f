// The text form of modeler data walked from its body through lumps, shells, faces,
// loops and coedges to the edges' points and curves, in the body's placement.
#include "io/dxf_read/modeler_outline.h"

#include <algorithm>
#include <charconv>
#include <cstddef>
#include <cmath>
#include <string_view>

#include "doc/entity/region_measures.h"
#include "dxf/modeler_lines.h"

namespace quodra::io {

namespace {

constexpr double kModelerPi = 3.141592653589793;
constexpr std::size_t kModelerRecordCap = 1'000'000;

struct ModelerRecord {
  std::string_view type;
  std::vector<std::string_view> fields;
};

struct ModelerData {
  std::string text;  // the decoded lines after the header, joined
  std::vector<ModelerRecord> records;
  // The body's placement: p' = (p · m) · scale + t, rows of m as the data lists them.
  double m[3][3] = {{1, 0, 0}, {0, 1, 0}, {0, 0, 1}};
  double t[3] = {0, 0, 0};
  double scale = 1.0;
};

bool modeler_digit(char c) { return c >= '0' && c <= '9'; }

// Stored lines have every character but the space turned into 159 minus its code; a
// plain writer's lines start with the version number.
std::string modeler_line(std::string_view line, bool turned) {
  // The pairs give a caret as "^ ", as a text file writes it.
  std::string out = dxf::unescape_modeler_line(line);
  if (turned)
    for (char& c : out)
      if (c != ' ') c = char(159 - static_cast<unsigned char>(c));
  return out;
}

std::optional<double> modeler_real(std::string_view s) {
  double v = 0;
  auto [p, ec] = std::from_chars(s.data(), s.data() + s.size(), v);
  if (ec != std::errc() || p != s.data() + s.size() || !std::isfinite(v)) return std::nullopt;
  return v;
}

// "$n" gives n, "$-1" none.
std::optional<std::size_t> modeler_pointer(std::string_view s) {
  if (s.size() < 2 || s[0] != '$') return std::nullopt;
  std::int64_t v = -1;
  auto [p, ec] = std::from_chars(s.data() + 1, s.data() + s.size(), v);
  if (ec != std::errc() || p != s.data() + s.size() || v < 0) return std::nullopt;
  return std::size_t(v);
}

// Fills `data` in place: its records view its text.
bool parse_modeler_text(std::span<const std::string> lines, ModelerData& data) {
  if (lines.size() < 4) return false;
  std::string_view first = lines[0];
  while (!first.empty() && first.front() == ' ') first.remove_prefix(1);
  if (first.empty()) return false;
  const bool turned = !modeler_digit(first.front());
  const std::string version_line = modeler_line(first, turned);
  int version = 0;
  auto [vp, vec] = std::from_chars(version_line.data(), version_line.data() + version_line.size(), version);
  (void)vp;
  if (vec != std::errc() || version < 100) return false;
  for (std::size_t i = 3; i < lines.size(); ++i) {
    data.text += modeler_line(lines[i], turned);
    data.text += ' ';
  }
  std::string_view rest = data.text;
  ModelerRecord cur;
  bool open = false;
  while (!rest.empty()) {
    std::size_t b = rest.find_first_not_of(" \t\r\n");
    if (b == std::string_view::npos) break;
    rest.remove_prefix(b);
    std::size_t e = rest.find_first_of(" \t\r\n");
    std::string_view tok = rest.substr(0, e);
    rest.remove_prefix(e == std::string_view::npos ? rest.size() : e);
    if (tok.starts_with("End-of-")) break;
    // "@n" announces a text of n characters after one space, spaces and all.
    if (tok.size() > 1 && tok[0] == '@') {
      std::size_t n = 0;
      auto [np, nec] = std::from_chars(tok.data() + 1, tok.data() + tok.size(), n);
      if (nec != std::errc() || np != tok.data() + tok.size() || rest.size() < n + 1) return false;
      tok = rest.substr(1, n);
      rest.remove_prefix(n + 1);
    }
    if (!open) {
      cur = {tok, {}};
      open = true;
      if (tok == "#") return false;
    } else if (tok == "#") {
      if (data.records.size() >= kModelerRecordCap) return false;
      // From version 7 on a record's attribute is followed by an identifier and, but in
      // a placement, a further pointer; without them the fields are those of before.
      if (version >= 700) {
        const std::size_t extra = cur.type == "transform" ? 1 : 2;
        if (cur.fields.size() < 1 + extra) return false;
        cur.fields.erase(cur.fields.begin() + 1, cur.fields.begin() + 1 + std::ptrdiff_t(extra));
      }
      data.records.push_back(std::move(cur));
      open = false;
    } else {
      cur.fields.push_back(tok);
    }
  }
  return !open && !data.records.empty();
}

class OutlineWalk {
 public:
  explicit OutlineWalk(ModelerData& d) : d_(d) {}

  std::optional<std::vector<doc::HatchLoop>> run() {
    std::vector<doc::HatchLoop> loops;
    bool found_body = false;
    for (const ModelerRecord& body : d_.records) {
      if (body.type != "body") continue;
      found_body = true;
      if (body.fields.size() < 4) return std::nullopt;
      if (!placement(body.fields[3])) return std::nullopt;
      for (auto lump = ptr(body.fields[1], "lump"); lump; lump = next(*lump, "lump"))
        for (auto shell = ptr(at(*lump, 2), "shell"); shell; shell = next(*shell, "shell"))
          for (auto face = ptr(at(*shell, 3), "face"); face; face = next(*face, "face"))
            if (!add_face(*face, loops)) return std::nullopt;
      if (failed_) return std::nullopt;
    }
    if (!found_body || failed_ || loops.empty()) return std::nullopt;
    doc::Region r;
    r.loops = std::move(loops);
    doc::classify_region_loops(r);
    return std::move(r.loops);
  }

 private:
  ModelerData& d_;
  bool failed_ = false;
  std::size_t steps_ = 0;

  std::string_view at(std::size_t rec, std::size_t field) {
    const auto& f = d_.records[rec].fields;
    if (field >= f.size()) {
      failed_ = true;
      return {};
    }
    return f[field];
  }
  // The record a pointer names when it is of the given type; a null pointer gives none,
  // a pointer out of range or to another type fails the walk.
  std::optional<std::size_t> ptr(std::string_view field, std::string_view type) {
    if (failed_ || ++steps_ > 4 * kModelerRecordCap) {
      failed_ = true;
      return std::nullopt;
    }
    auto p = modeler_pointer(field);
    if (!p) return std::nullopt;
    if (*p >= d_.records.size() || d_.records[*p].type != type) {
      failed_ = true;
      return std::nullopt;
    }
    return p;
  }
  std::optional<std::size_t> next(std::size_t rec, std::string_view type) { return ptr(at(rec, 1), type); }

  bool reals(std::size_t rec, std::size_t from, std::size_t n, double* out) {
    for (std::size_t i = 0; i < n; ++i) {
      auto v = modeler_real(at(rec, from + i));
      if (!v) return false;
      out[i] = *v;
    }
    return true;
  }
  // A body's placement, the identity when it has none.
  bool placement(std::string_view field) {
    d_.m[0][0] = d_.m[1][1] = d_.m[2][2] = 1;
    d_.m[0][1] = d_.m[0][2] = d_.m[1][0] = d_.m[1][2] = d_.m[2][0] = d_.m[2][1] = 0;
    d_.t[0] = d_.t[1] = d_.t[2] = 0;
    d_.scale = 1;
    auto p = modeler_pointer(field);
    if (!p) return true;
    const std::size_t rec = *p;
    if (rec >= d_.records.size() || d_.records[rec].type != "transform") return false;
    double v[13];
    if (!reals(rec, 1, 13, v)) return false;
    for (int r = 0; r < 3; ++r)
      for (int c = 0; c < 3; ++c) d_.m[r][c] = v[r * 3 + c];
    for (int i = 0; i < 3; ++i) d_.t[i] = v[9 + i];
    d_.scale = v[12];
    return true;
  }
  doc::Vec3 place_vector(const double* p) const {
    double o[3];
    for (int c = 0; c < 3; ++c) o[c] = (p[0] * d_.m[0][c] + p[1] * d_.m[1][c] + p[2] * d_.m[2][c]) * d_.scale;
    return {o[0], o[1], o[2]};
  }
  doc::Vec3 place_point(const double* p) const {
    doc::Vec3 v = place_vector(p);
    return {v.x + d_.t[0], v.y + d_.t[1], v.z + d_.t[2]};
  }

  std::optional<doc::Vec3> vertex_point(std::string_view field) {
    auto v = ptr(field, "vertex");
    if (!v) return std::nullopt;
    // The point is a vertex's last field (newer data puts a number before it).
    const auto& fields = d_.records[*v].fields;
    if (fields.size() < 3) return std::nullopt;
    auto p = ptr(fields.back(), "point");
    double xyz[3];
    if (!p || !reals(*p, 1, 3, xyz)) return std::nullopt;
    return place_point(xyz);
  }

  bool add_face(std::size_t face, std::vector<doc::HatchLoop>& out) {
    // A plane parallel to the plan, else the outline in plan is not the region's.
    const std::size_t surface_at = 5;
    auto p = modeler_pointer(at(face, surface_at));
    if (!p || *p >= d_.records.size() || d_.records[*p].type != "plane-surface") return false;
    double n[3];
    if (!reals(*p, 4, 3, n)) return false;
    const doc::Vec3 normal = place_vector(n);
    const double len = std::sqrt(normal.x * normal.x + normal.y * normal.y + normal.z * normal.z);
    if (!(len > 0) || std::hypot(normal.x, normal.y) > 1e-9 * len) return false;
    for (auto loop = ptr(at(face, 2), "loop"); loop; loop = next(*loop, "loop")) {
      doc::HatchLoop l;
      if (!add_loop(*loop, l.vertices)) return false;
      if (l.vertices.size() >= 2) out.push_back(std::move(l));
    }
    return !failed_;
  }

  bool add_loop(std::size_t loop, std::vector<geom::PolyVertex>& out) {
    auto first = ptr(at(loop, 2), "coedge");
    if (!first) return false;
    std::size_t c = *first;
    for (std::size_t guard = 0;; ++guard) {
      if (guard > d_.records.size() || !add_coedge(c, out)) return false;
      auto n = ptr(at(c, 1), "coedge");
      if (!n) return false;
      c = *n;
      if (c == *first) return true;
    }
  }

  bool add_coedge(std::size_t coedge, std::vector<geom::PolyVertex>& out) {
    auto edge = ptr(at(coedge, 4), "edge");
    if (!edge) return false;
    // An edge lists its vertices, coedge, curve and sense; newer data puts a parameter
    // after each vertex.
    const std::size_t k = modeler_pointer(at(*edge, 2)) || at(*edge, 2) == "$-1" ? 0 : 1;
    const bool co_forward = at(coedge, 5) == "forward";
    const bool edge_forward = at(*edge, 5 + 2 * k) == "forward";
    auto a = vertex_point(at(*edge, 1));
    auto b = vertex_point(at(*edge, 2 + k));
    if (!a || !b) return false;
    const doc::Vec3 s = co_forward ? *a : *b, e = co_forward ? *b : *a;
    auto curve = modeler_pointer(at(*edge, 4 + 2 * k));
    if (!curve || *curve >= d_.records.size()) return false;
    const ModelerRecord& cr = d_.records[*curve];
    if (cr.type == "straight-curve") {
      out.push_back({s.xy(), 0.0});
      return true;
    }
    if (cr.type != "ellipse-curve") return false;
    double v[10];
    if (!reals(*curve, 1, 10, v)) return false;
    const doc::Vec3 c = place_point(v), n = place_vector(v + 3), major = place_vector(v + 6);
    const double ratio = v[9];
    const double r = std::hypot(major.x, major.y);
    if (!(r > 0) || !(ratio > 0) || std::abs(n.z) <= 0) return false;
    // P(t) = c + u·r·cos t + w·r·ratio·sin t, w the major axis turned a quarter about
    // the normal; the coedge runs along rising t when its sense and the edge's agree.
    const geom::Vec2 u{major.x / r, major.y / r};
    const geom::Vec2 w = n.z > 0 ? geom::Vec2{-u.y, u.x} : geom::Vec2{u.y, -u.x};
    auto param = [&](doc::Vec3 p) {
      const geom::Vec2 d{p.x - c.x, p.y - c.y};
      return std::atan2(geom::dot(d, w) / (r * ratio), geom::dot(d, u) / r);
    };
    auto point_at = [&](double t) {
      return geom::Vec2{c.x + u.x * r * std::cos(t) + w.x * r * ratio * std::sin(t),
                        c.y + u.y * r * std::cos(t) + w.y * r * ratio * std::sin(t)};
    };
    const double t0 = param(s), t1 = param(e);
    const bool rising = co_forward == edge_forward;
    double sweep = std::fmod(rising ? t1 - t0 : t0 - t1, 2 * kModelerPi);
    if (sweep < 0) sweep += 2 * kModelerPi;
    if (sweep <= 1e-12) sweep = 2 * kModelerPi;  // a closed edge goes all round
    if (!rising) sweep = -sweep;
    if (std::abs(ratio - 1.0) < 1e-9) {
      // A circular arc: one bulge, or two halves past a half turn. Rising t turns
      // counter-clockwise in plan when the normal points up.
      const double plan = n.z > 0 ? sweep : -sweep;
      if (std::abs(plan) <= kModelerPi) {
        out.push_back({s.xy(), std::tan(plan / 4)});
      } else {
        out.push_back({s.xy(), std::tan(plan / 8)});
        out.push_back({point_at(t0 + sweep / 2), std::tan(plan / 8)});
      }
      return true;
    }
    const std::size_t steps = std::max<std::size_t>(4, std::size_t(std::ceil(std::abs(sweep) / (2 * kModelerPi) * 64)));
    for (std::size_t k = 0; k < steps; ++k)
      out.push_back({point_at(t0 + sweep * double(k) / double(steps)), 0.0});
    return true;
  }
};

}  // namespace

std::optional<std::vector<doc::HatchLoop>> region_outline_from_modeler_text(std::span<const std::string> lines) {
  ModelerData data;
  if (!parse_modeler_text(lines, data)) return std::nullopt;
  return OutlineWalk(data).run();
}

}  // namespace quodra::io
