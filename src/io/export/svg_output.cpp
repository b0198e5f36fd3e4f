// Writing display lists as SVG text, and the view export and plot roads to it.
#include "io/export/svg_output.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <map>
#include <numbers>
#include <tuple>
#include <unordered_map>

#include <fmt/format.h>
#include <tbb/blocked_range.h>
#include <tbb/concurrent_unordered_map.h>
#include <tbb/parallel_for.h>
#include <tbb/parallel_pipeline.h>

#include "base/byte_sink.h"
#include "base/utf8.h"
#include "doc/header_vars.h"
#include "io/export/sheet_geometry.h"
#include "render/entity_extents.h"
#include "render/glyph_geometry.h"
#include "render/render_view.h"
#include "render/stroke_styles.h"
#include "text/glyph_path.h"

namespace quodra::io {

namespace {

// The namespace of the attributes written on the root of a drawing's own SVG: the
// mapping of its user units back to drawing units, and the drawing's units code.
constexpr const char* kSvgOwnNamespace = "urn:x-quodra:svg";

// fmt::format_to into the string, through a buffer on the stack: a large drawing writes
// millions of numbers, and formatting straight into the string's back inserter costs
// several times the formatting itself.
template <typename... T>
void put(std::string& out, fmt::format_string<T...> f, T&&... args) {
  char buf[128];
  const auto r = fmt::format_to_n(buf, sizeof buf, f, std::forward<T>(args)...);
  if (r.size <= sizeof buf) out.append(buf, r.size);
  else fmt::format_to(std::back_inserter(out), f, std::forward<T>(args)...);
}

// ` name"v"` with v rounded to `decimals` places, no trailing zeros; nothing when it
// rounds to zero (the attribute's default).
void offset(std::string& out, std::string_view name, double v, int decimals) {
  char buf[64];
  const auto r = fmt::format_to_n(buf, sizeof buf, "{:.{}f}", v, decimals);
  std::string_view t(buf, std::min(r.size, sizeof buf));
  if (t.find('.') != std::string_view::npos) {
    while (t.back() == '0') t.remove_suffix(1);
    if (t.back() == '.') t.remove_suffix(1);
  }
  if (t == "0" || t == "-0") return;
  out += name;
  out += t;
  out += '"';
}

// Primitives one stretch of the SVG holds; stretches are written side by side, a few
// in flight at a time.
constexpr std::size_t kStretch = 4096;

using render::DisplayList;
using render::DisplayPrimitive;
using render::PrimitiveKind;

struct SvgFrame {
  double left = 0, top = 0, w = 1, h = 1, d = 1;
  int decimals = 6;
  bool window = false;
  Vec2 view_center;
};

SvgFrame frame_of(const Extents& extents, std::optional<ExportWindow> window) {
  double x0, y0, x1, y1;
  bool margin = true;
  if (window && window->x0 <= window->x1 && window->y0 <= window->y1) {
    x0 = window->x0, y0 = window->y0, x1 = window->x1, y1 = window->y1;
    margin = false;
  } else {
    x0 = extents.min.x, y0 = extents.min.y, x1 = extents.max.x, y1 = extents.max.y;
  }
  SvgFrame f;
  f.window = !margin;
  double sw, sh, m;
  if (!(x1 >= x0) || !(y1 >= y0)) {
    sw = sh = 1;
    m = margin ? 0.02 : 0.0;
    f.left = 0;
    f.top = 1;
    f.view_center = {0.5, 0.5};
  } else {
    sw = std::isfinite(x1 - x0) ? x1 - x0 : std::numeric_limits<double>::max();
    sh = std::isfinite(y1 - y0) ? y1 - y0 : std::numeric_limits<double>::max();
    if (std::max(sw, sh) <= 1e-9) {
      sw = sh = 0;
      m = 0.5;
    } else {
      sw = std::max(sw, 1e-9);
      sh = std::max(sh, 1e-9);
      m = margin ? 0.02 * std::max(sw, sh) : 0.0;
    }
    f.left = x0 - m;
    f.top = y1 + m;
    f.view_center = midpoint(Vec2{x0, y0}, Vec2{x1, y1});
  }
  f.w = sw + 2 * m;
  f.h = sh + 2 * m;
  f.d = std::max(f.w, f.h) / 1500;
  double n = 3 - std::floor(std::log10(f.d));
  f.decimals = std::isfinite(n) ? static_cast<int>(std::clamp(n, 6.0, 15.0)) : 6;
  return f;
}

class SvgWriter {
 public:
  SvgWriter(std::string& out, const SvgFrame& f) : out_(out), f_(f) {}
  void num(double v) { put(out_, "{:.{}f}", v, f_.decimals); }
  void x(double v) { num(v - f_.left); }
  void y(double v) { num(f_.top - v); }
  void text(std::string_view s) { out_.append(s); }
  void attr(std::string_view name, double v) {
    put(out_, " {}=\"{:.{}f}\"", name, v, f_.decimals);
  }
  void color(std::uint8_t r, std::uint8_t g, std::uint8_t b) { put(out_, "#{:02x}{:02x}{:02x}", r, g, b); }
  // An attribute value: markup characters and the white space an XML reader would fold
  // as references, other control characters (which XML cannot hold) as U+FFFD.
  void attribute_text(std::string_view s) {
    for (char c : base::utf8_lossy(s)) {
      switch (c) {
        case '&': out_ += "&amp;"; break;
        case '<': out_ += "&lt;"; break;
        case '>': out_ += "&gt;"; break;
        case '"': out_ += "&quot;"; break;
        case '\t': out_ += "&#9;"; break;
        case '\n': out_ += "&#10;"; break;
        case '\r': out_ += "&#13;"; break;
        default:
          if (static_cast<unsigned char>(c) < 0x20) out_ += "\xEF\xBF\xBD";
          else out_ += c;
      }
    }
  }

 private:
  std::string& out_;
  const SvgFrame& f_;
};

// An ellipse in the frame's coordinates (y down): its conjugate half-axes u and v (the
// parameter's own), its principal half-axes and the angle of the first.
struct FrameEllipse {
  Vec2 center, u, v;
  double rx = 0, ry = 0, angle = 0;  // angle in radians, of the rx axis from +x towards +y
  bool circle = false;

  Vec2 at(double t) const { return center + u * std::cos(t) + v * std::sin(t); }
};

FrameEllipse frame_ellipse(const render::CurvePiece& k, const SvgFrame& f) {
  FrameEllipse e;
  e.center = {k.center.x - f.left, f.top - k.center.y};
  e.u = {k.u.x, -k.u.y};
  e.v = {k.v.x, -k.v.y};
  // The axes are the eigenvectors of u·uᵀ + v·vᵀ; the half-axes the roots of its values.
  const double a = e.u.x * e.u.x + e.v.x * e.v.x, b = e.u.x * e.u.y + e.v.x * e.v.y, c = e.u.y * e.u.y + e.v.y * e.v.y;
  const double mean = (a + c) / 2, spread = std::hypot((a - c) / 2, b);
  e.rx = std::sqrt(mean + spread);
  e.ry = std::sqrt(std::max(mean - spread, 0.0));
  e.circle = spread <= 1e-9 * mean;
  e.angle = e.circle ? 0.0 : 0.5 * std::atan2(2 * b, a - c);
  return e;
}

// The curve stands for the stroke only when the stroke runs from its start to its end:
// a pass over the list that cut or replaced the stroke leaves the points alone.
bool curve_matches(const render::CurvePiece& k, const Vec2* v, std::size_t count) {
  if (count < 2) return false;
  const double size = geom::length(k.u) + geom::length(k.v);
  const double tol = 1e-6 * size + 1e-9 * (std::fabs(k.center.x) + std::fabs(k.center.y));
  auto at = [&](double t) { return k.center + k.u * std::cos(t) + k.v * std::sin(t); };
  return std::isfinite(size) && size > 0 && geom::length(v[0] - at(k.start)) <= tol &&
         geom::length(v[count - 1] - at(k.start + k.sweep)) <= tol;
}

// Glyphs written once each as a path of their outline (curves kept, in units of 1000
// per em, y up) and placed by `<use>`; glyphs are told apart by face and glyph id. The
// ids and definitions are settled in draw order before any primitive is written, so that
// stretches of primitives can be written side by side: a glyph's definition goes just
// before its first use.
class SvgGlyphs {
 public:
  SvgGlyphs(const render::ListParts& parts, const SvgFrame& f)
      : n_(parts.any_glyphs() ? parts.primitives() : 0),
        record_of_(std::make_unique_for_overwrite<const render::GlyphRecord*[]>(n_)),
        id_of_(std::make_unique_for_overwrite<std::uint32_t[]>(n_)) {
    if (n_ == 0) return;
    // Made side by side: a text-heavy view has millions of glyphs. Each list fills the
    // stretch of its own primitives.
    tbb::parallel_for(std::size_t{0}, parts.lists().size(), [&](std::size_t k) {
      const DisplayList& list = parts.lists()[k];
      const std::size_t base = parts.first(k);
      std::fill(record_of_.get() + base, record_of_.get() + base + list.primitives.size(), nullptr);
      for (const render::GlyphRecord& g : list.glyphs)
        if (g.glyph_id != 0 && g.font_data && g.primitive < list.primitives.size() && !record_of_[base + g.primitive])
          record_of_[base + g.primitive] = &g;
    });
    // Each glyph to write gets a number (by its key, whichever thread meets it first);
    // for now id_of_ holds that number + 1, 0 for none.
    tbb::concurrent_unordered_map<GlyphKey, std::uint32_t, GlyphKeyHash> numbers;
    std::atomic<std::uint32_t> next{0};
    tbb::parallel_for(tbb::blocked_range<std::size_t>(0, n_, 1 << 12), [&](const tbb::blocked_range<std::size_t>& r) {
      render::ListParts::Reader read(parts);
      for (std::size_t pi = r.begin(); pi != r.end(); ++pi) {
        id_of_[pi] = 0;
        const render::GlyphRecord* g = record_of_[pi];
        if (!g || read.primitive(pi).kind != PrimitiveKind::Fill || !finite_placement(*g, f)) continue;
        const GlyphKey key{g->font_data, g->face_index, g->glyph_id};
        auto it = numbers.find(key);
        if (it == numbers.end()) it = numbers.emplace(key, next.fetch_add(1, std::memory_order_relaxed)).first;
        id_of_[pi] = it->second + 1;
      }
    });
    // Ids in the order of the primitives that first use them, as one pass of writing
    // gives; a number drawn by a thread that lost the race to add its key is never used.
    const std::uint32_t count = next.load();
    std::vector<std::size_t> first(count, n_);
    tbb::parallel_for(tbb::blocked_range<std::size_t>(0, n_, 1 << 14), [&](const tbb::blocked_range<std::size_t>& r) {
      for (std::size_t pi = r.begin(); pi != r.end(); ++pi) {
        if (id_of_[pi] == 0) continue;
        std::atomic_ref<std::size_t> at(first[id_of_[pi] - 1]);
        std::size_t seen = at.load(std::memory_order_relaxed);
        while (seen > pi && !at.compare_exchange_weak(seen, pi, std::memory_order_relaxed)) {
        }
      }
    });
    std::vector<std::uint32_t> order;
    for (std::uint32_t k = 0; k < count; ++k)
      if (first[k] < n_) order.push_back(k);
    std::sort(order.begin(), order.end(), [&](std::uint32_t a, std::uint32_t b) { return first[a] < first[b]; });
    std::vector<std::string> paths(order.size());
    tbb::parallel_for(std::size_t{0}, order.size(), [&](std::size_t i) { paths[i] = path_data(parts.lists(), *record_of_[first[order[i]]]); });
    // A glyph with no outline to write gets no id.
    std::vector<std::uint32_t> id_by_number(count, 0);
    for (std::size_t i = 0; i < order.size(); ++i) {
      if (paths[i].empty()) continue;
      std::string def;
      put(def, "<defs><path id=\"g{}\" d=\"", defs_.size() + 1);
      def += paths[i];
      def += "\"/></defs>";
      defs_.push_back(std::move(def));
      id_by_number[order[i]] = static_cast<std::uint32_t>(defs_.size());
    }
    tbb::parallel_for(tbb::blocked_range<std::size_t>(0, n_, 1 << 14), [&](const tbb::blocked_range<std::size_t>& r) {
      for (std::size_t pi = r.begin(); pi != r.end(); ++pi) {
        if (id_of_[pi] == 0) continue;
        const std::uint32_t number = id_of_[pi] - 1, id = id_by_number[number];
        id_of_[pi] = id != 0 && first[number] == pi ? id | kDefines : id;
      }
    });
  }
  // The glyph record of a primitive, none where it has none.
  const render::GlyphRecord* of(std::size_t primitive) const { return primitive < n_ ? record_of_[primitive] : nullptr; }
  // The id of the path of a primitive's glyph (0: none to write), with its definition
  // written into `out` where this is its first use.
  bool has_id(std::size_t primitive) const { return (id_of_[primitive] & ~kDefines) != 0; }
  std::uint32_t id(std::size_t primitive, std::string& out) const {
    const std::uint32_t v = id_of_[primitive];
    if (v & kDefines) out += defs_[(v & ~kDefines) - 1];
    return v & ~kDefines;
  }
  // The placement's matrix in the frame (outline units to SVG units, y down).
  static std::array<double, 6> placement(const render::GlyphRecord& g, const SvgFrame& f) {
    return {g.matrix[0] / 1000, -g.matrix[1] / 1000, g.matrix[2] / 1000, -g.matrix[3] / 1000,
            g.origin.x - f.left, f.top - g.origin.y};
  }
  static bool finite_placement(const render::GlyphRecord& g, const SvgFrame& f) {
    const auto m = placement(g, f);
    return std::all_of(m.begin(), m.end(), [](double e) { return std::isfinite(e); });
  }

 private:
  static constexpr std::uint32_t kDefines = 0x80000000u;
  // The face's data, its index in the file and the glyph, as the PDF writer tells glyphs apart.
  using GlyphKey = std::tuple<const void*, std::uint32_t, std::uint16_t>;
  struct GlyphKeyHash {
    std::size_t operator()(const GlyphKey& k) const noexcept {
      std::size_t h = std::hash<const void*>{}(std::get<0>(k));
      h ^= (std::size_t{std::get<1>(k)} << 16 | std::get<2>(k)) * 0x9E3779B97F4A7C15ull + (h << 6) + (h >> 2);
      return h;
    }
  };
  // The path data of the glyph's outline, or nothing when it has none to write.
  static std::string path_data(std::span<const DisplayList> lists, const render::GlyphRecord& g) {
    const text::FontData font = render::glyph_font(lists, g);
    const text::GlyphPath path = text::glyph_path(text::FontFace{font, g.face_index}, g.glyph_id);
    std::string out;
    if (path.empty()) return out;
    std::size_t k = 0;
    for (std::size_t i = 0; i < path.ops.size(); ++i) {
      const char op = path.ops[i];
      const std::size_t n = op == 'C' ? 3 : op == 'Q' ? 2 : 1;
      if (op == 'M' && i > 0) out += 'Z';
      out += op;
      for (std::size_t j = 0; j < n && k < path.points.size(); ++j, ++k)
        put(out, "{}{:.6g} {:.6g}", j ? " " : "", path.points[k].x, path.points[k].y);
    }
    out += 'Z';
    return out;
  }
  std::size_t n_;                                              // primitives
  std::unique_ptr<const render::GlyphRecord*[]> record_of_;  // per primitive: its glyph record
  std::unique_ptr<std::uint32_t[]> id_of_;                    // per primitive: its glyph's id, kDefines on its first use
  std::vector<std::string> defs_;
};

}  // namespace

bool write_svg_to(base::ByteSink& sink, const DisplayList& list, std::optional<ExportWindow> window, bool use_widths,
                  double width_scale, const std::optional<SvgSource>& source) {
  return write_svg_to(sink, std::span<const DisplayList>(&list, 1), window, use_widths, width_scale, source);
}

bool write_svg_to(base::ByteSink& sink, std::span<const DisplayList> lists, std::optional<ExportWindow> window,
                  bool use_widths, double width_scale, const std::optional<SvgSource>& source) {
  const render::ListParts parts(lists);
  Extents extents;
  std::size_t points = 0;
  for (const DisplayList& l : lists) {
    render::add_extents(extents, l.extents);
    points += l.vertices.size() + l.fill_vertices.size();
  }
  const SvgFrame f = frame_of(extents, window);
  // The text is built a piece at a time and handed on once a piece is full: a drawing
  // of millions of primitives never holds its whole SVG besides its display list.
  constexpr std::size_t kPiece = 1 << 20;
  std::string out;
  out.reserve(std::min<std::size_t>(kPiece, 256 + points * 24) + 4096);
  SvgWriter w(out, f);
  double ph = 1600 * f.h / f.w;
  out += "<svg xmlns=\"http://www.w3.org/2000/svg\" viewBox=\"0 0 ";
  w.num(f.w);
  out += ' ';
  w.num(f.h);
  put(out, "\" width=\"1600\" height=\"{:.0f}\"", std::isfinite(ph) ? ph : 1600.0);
  if (source) {
    // The frame's own mapping undone: x = x' + left, y = top − y'.
    fmt::format_to(std::back_inserter(out),
                   " xmlns:inkscape=\"http://www.inkscape.org/namespaces/inkscape\" xmlns:quodra=\"{}\" "
                   "quodra:transform=\"matrix(1 0 0 -1 {} {})\"",
                   kSvgOwnNamespace, f.left, f.top);
    if (source->units) put(out, " quodra:units=\"{}\"", *source->units);
  }
  out += "><rect width=\"100%\" height=\"100%\" fill=\"white\"/>";

  if (!sink.write(out)) return false;
  out.clear();

  // Inside layer groups the strokes' common attributes are the group's, written once:
  // most of a drawing is short strokes, whose size those attributes would double.
  const bool shared = source.has_value();
  const SvgGlyphs glyphs(parts, f);
  const std::size_t primitives = parts.primitives();
  auto layer_of = [&](render::ListParts::Reader& read, std::size_t pi) -> std::string_view {
    const DisplayList& list = read.list_of(pi);
    const std::size_t li = read.local(pi);
    const std::uint32_t index = li < list.primitive_layers.size() ? list.primitive_layers[li] : 0xFFFFFFFFu;
    return index < source->layers.size() ? std::string_view(source->layers[index]) : "0";
  };
  // Stretches of primitives are written side by side and handed on in order; each
  // starts with the layer group its first primitive opens, numbered by the groups the
  // stretches before it opened.
  const std::size_t stretches = (primitives + kStretch - 1) / kStretch;
  std::vector<std::size_t> groups_before(stretches + 1, 0);
  if (source) {
    tbb::parallel_for(std::size_t{0}, stretches, [&](std::size_t stretch) {
      render::ListParts::Reader read(parts);
      const std::size_t begin = stretch * kStretch, end = std::min(primitives, begin + kStretch);
      std::size_t opened = 0;
      for (std::size_t pi = begin; pi < end; ++pi)
        if (pi == 0 || layer_of(read, pi) != layer_of(read, pi - 1)) ++opened;
      groups_before[stretch + 1] = opened;
    });
    for (std::size_t i = 1; i <= stretches; ++i) groups_before[i] += groups_before[i - 1];
  }
  auto write_stretch = [&](std::size_t stretch, std::string& out) {
  SvgWriter w(out, f);
  const std::size_t begin = stretch * kStretch, end = std::min(primitives, begin + kStretch);
  render::ListParts::Reader read(parts), look(parts);
  std::optional<std::string_view> open_layer;
  if (source && begin > 0) open_layer = layer_of(look, begin - 1);
  std::size_t groups = groups_before[stretch];
  std::vector<Vec2> own_triangles;
  // The curves of the list being written, from the first that may be the primitive's.
  const DisplayList* curves_of = nullptr;
  std::size_t next_curve = 0;
  // The glyph group open: uses of one size, turn, colour and opacity in a row share its
  // transform and fill and are placed by offsets in outline units.
  struct GlyphGroup {
    double m[6];
    int decimals;
    double half_step;  // half of the last decimal written: how far off the baseline a use may be
  };
  std::optional<GlyphGroup> glyph_group;
  // Primitive b is drawn in the colour, opacity and layer of primitive a.
  auto same_look = [&](std::size_t a, std::size_t b) {
    const DisplayPrimitive& x = look.primitive(a);
    const DisplayPrimitive& y = look.primitive(b);
    const bool flagged = x.color_flags != 0;
    return flagged == (y.color_flags != 0) &&
           (flagged || (x.red == y.red && x.green == y.green && x.blue == y.blue)) &&
           x.transparency == y.transparency && (!source || layer_of(look, a) == layer_of(look, b));
  };
  auto same_matrix = [](const double* a, const double* b) {
    return a[0] == b[0] && a[1] == b[1] && a[2] == b[2] && a[3] == b[3];
  };
  // Where a glyph placed by m lies in the group, in outline units: on the group's
  // baseline (one group per line of text, so no y is written), not too far along it.
  auto offset_in = [](const GlyphGroup& gg, const std::array<double, 6>& m) -> std::optional<double> {
    const double det = gg.m[0] * gg.m[3] - gg.m[1] * gg.m[2];
    const double dx = m[4] - gg.m[4], dy = m[5] - gg.m[5];
    const double x = (gg.m[3] * dx - gg.m[2] * dy) / det, y = (gg.m[0] * dy - gg.m[1] * dx) / det;
    if (!(std::fabs(y) < gg.half_step) || !(std::fabs(x) < 1e6)) return std::nullopt;
    return x;
  };
  auto glyph_joins = [&](const GlyphGroup& gg, const std::array<double, 6>& m, std::size_t a, std::size_t b) {
    return same_matrix(gg.m, m.data()) && same_look(a, b) && offset_in(gg, m);
  };
  // The group that glyph primitive a opens when b, the next, is a use that joins it.
  auto group_for = [&](const std::array<double, 6>& m, std::size_t a, std::size_t b) -> std::optional<GlyphGroup> {
    const render::GlyphRecord* next = look.primitive(b).kind == PrimitiveKind::Fill ? glyphs.of(b) : nullptr;
    if (!next || !glyphs.has_id(b) || !SvgGlyphs::finite_placement(*next, f)) return std::nullopt;
    const auto n = SvgGlyphs::placement(*next, f);
    if (!same_matrix(m.data(), n.data()) || !same_look(a, b)) return std::nullopt;
    const double det = m[0] * m[3] - m[1] * m[2];
    const double norm = std::max(std::fabs(m[0]) + std::fabs(m[2]), std::fabs(m[1]) + std::fabs(m[3]));
    if (!std::isnormal(det) || !std::isnormal(norm)) return std::nullopt;
    // An offset's rounding moves the glyph by at most a thousandth of the frame's unit
    // (a 1500th of its larger side), far below what any reader can show.
    const double digits = 3 - std::floor(std::log10(f.d)) + std::ceil(std::log10(norm));
    if (!std::isfinite(digits)) return std::nullopt;
    GlyphGroup g{{m[0], m[1], m[2], m[3], m[4], m[5]}, static_cast<int>(std::clamp(digits, 0.0, 15.0)), 0.0};
    g.half_step = 0.5 * std::pow(10.0, -g.decimals);
    if (!offset_in(g, n)) return std::nullopt;
    return g;
  };
  auto close_glyph_group = [&] {
    if (glyph_group) out += "</g>";
    glyph_group.reset();
  };
  for (std::size_t pi = begin; pi < end; ++pi) {
    const DisplayList& list = read.list_of(pi);
    const std::size_t li = read.local(pi);
    const DisplayPrimitive& p = list.primitives[li];
    const render::GlyphRecord* glyph = p.kind == PrimitiveKind::Fill ? glyphs.of(pi) : nullptr;
    if (glyph_group && !glyph) close_glyph_group();
    if (source) {
      const std::string_view layer = layer_of(read, pi);
      if (!open_layer || *open_layer != layer) {
        close_glyph_group();
        if (open_layer) out += "</g>";
        put(out, "<g id=\"layer{}\" inkscape:groupmode=\"layer\" inkscape:label=\"",
                       ++groups);
        w.attribute_text(layer);
        out += "\" fill=\"none\" stroke-linecap=\"round\" stroke-linejoin=\"round\">";
        open_layer = layer;
      }
    }
    if (curves_of != &list) {
      curves_of = &list;
      next_curve = static_cast<std::size_t>(
          std::lower_bound(list.curves.begin(), list.curves.end(), li,
                           [](const render::CurvePiece& c, std::size_t at) { return c.primitive < at; }) -
          list.curves.begin());
    }
    while (next_curve < list.curves.size() && list.curves[next_curve].primitive < li) ++next_curve;
    const render::CurvePiece* curve =
        next_curve < list.curves.size() && list.curves[next_curve].primitive == li ? &list.curves[next_curve] : nullptr;
    const auto& pts = render::uses_fill_vertices(p.kind) ? list.fill_vertices : list.vertices;
    std::size_t count = p.count;
    if (static_cast<std::size_t>(p.first) + p.count > pts.size()) count = 0;
    const Vec2* v = count ? pts.data() + p.first : nullptr;
    const auto kind = static_cast<std::uint8_t>(p.kind);
    const bool mask = p.kind == PrimitiveKind::Mask;
    auto colour = [&] {
      if (mask) w.text("#ffffff");
      else if (p.color_flags) w.text("#000000");
      else w.color(p.red, p.green, p.blue);
    };
    auto opacity = [&] {
      if (mask || p.transparency == 0) return;
      unsigned a = ((100u - std::min<unsigned>(p.transparency, 90)) * 255u + 50u) / 100u;
      put(out, " opacity=\"{:.2f}\"", a / 255.0);
    };
    auto stroke_width = [&] {
      double sw = use_widths ? static_cast<double>(p.width) / width_scale : f.d;
      if (!std::isfinite(sw) || !(sw > 0)) sw = f.d;
      w.num(sw);
    };
    // ` stroke="C"{O} stroke-width="w"`, after ` fill="none"` for an outline outside a
    // layer group.
    auto stroke = [&](bool outline) {
      if (outline && !shared) out += " fill=\"none\"";
      out += " stroke=\"";
      colour();
      out += '"';
      opacity();
      out += " stroke-width=\"";
      stroke_width();
      out += '"';
    };
    auto drawing_point = [&](Vec2 q) {
      w.x(q.x);
      out += ' ';
      w.y(q.y);
    };
    auto point = [&](Vec2 q) {
      w.num(q.x);
      out += ' ';
      w.num(q.y);
    };
    switch (kind) {
      case 2:
      case 6:
        if (curve && curve_matches(*curve, v, count)) {
          const FrameEllipse e = frame_ellipse(*curve, f);
          const double degrees = e.angle * 180.0 / std::numbers::pi;
          if (std::fabs(curve->sweep) >= geom::kTau * (1 - 1e-12)) {
            // An ellipse turned by a group around it, so that a reader that honours
            // only group transforms still gets it right.
            const bool turned = !e.circle && e.angle != 0;
            if (turned) {
              put(out, "<g transform=\"rotate({} ", degrees);
              point(e.center);
              out += ")\">";
            }
            out += e.circle ? "<circle" : "<ellipse";
            w.attr("cx", e.center.x);
            w.attr("cy", e.center.y);
            if (e.circle) {
              w.attr("r", e.rx);
            } else {
              w.attr("rx", e.rx);
              w.attr("ry", e.ry);
            }
            stroke(true);
            out += turned ? "/></g>" : "/>";
            break;
          }
          // An arc path; one whose ends lie too close to tell apart once written (nearly
          // a whole turn) goes in two halves, or a reader would draw nothing.
          const double det = e.u.x * e.v.y - e.u.y * e.v.x;
          const char sweep_flag = (curve->sweep > 0) == (det > 0) ? '1' : '0';
          const double written = std::pow(10.0, -f.decimals);
          const bool apart = geom::length(e.at(curve->start) - e.at(curve->start + curve->sweep)) > 1000 * written;
          const int pieces = apart ? 1 : 2;
          const double piece = curve->sweep / pieces;
          out += "<path";
          stroke(true);
          out += shared ? " d=\"M" : " stroke-linecap=\"round\" d=\"M";
          point(e.at(curve->start));
          for (int i = 1; i <= pieces; ++i) {
            out += 'A';
            point({e.rx, e.ry});
            put(out, " {} {} {} ", degrees, std::fabs(piece) > std::numbers::pi ? 1 : 0,
                           sweep_flag);
            point(e.at(curve->start + piece * i));
          }
          out += "\"/>";
          break;
        }
        out += "<polyline";
        stroke(true);
        out += shared ? " points=\"" : " stroke-linecap=\"round\" stroke-linejoin=\"round\" points=\"";
        for (std::size_t i = 0; i < count; ++i) {
          w.x(v[i].x);
          out += ',';
          w.y(v[i].y);
          out += ' ';
        }
        out += "\"/>";
        break;
      case 3:
      case 4:
        if (const render::GlyphRecord* g = glyph) {
          const auto m = SvgGlyphs::placement(*g, f);
          const bool finite = std::all_of(m.begin(), m.end(), [](double e) { return std::isfinite(e); });
          std::uint32_t id = 0;
          if (finite && glyph_group && glyph_joins(*glyph_group, m, pi - 1, pi)) {
            id = glyphs.id(pi, out);
            if (id != 0) {
              put(out, "<use href=\"#g{}\"", id);
              offset(out, " x=\"", *offset_in(*glyph_group, m), glyph_group->decimals);
              opacity();
              out += "/>";
              break;
            }
          }
          close_glyph_group();
          if (finite) id = glyphs.id(pi, out);
          if (id != 0) {
            if (const auto gg = pi + 1 < end ? group_for(m, pi, pi + 1) : std::nullopt) {
              glyph_group = gg;
              put(out, "<g transform=\"matrix({:.7g} {:.7g} {:.7g} {:.7g} ", m[0], m[1], m[2], m[3]);
              w.num(m[4]);
              out += ' ';
              w.num(m[5]);
              out += ")\" fill=\"";
              colour();
              put(out, "\"><use href=\"#g{}\"", id);
              opacity();
              out += "/>";
              break;
            }
            put(out, "<use href=\"#g{}\" transform=\"matrix({:.7g} {:.7g} {:.7g} {:.7g} ", id, m[0], m[1], m[2],
                m[3]);
            w.num(m[4]);
            out += ' ';
            w.num(m[5]);
            out += ")\" fill=\"";
            colour();
            out += '"';
            opacity();
            out += "/>";
            break;
          }
          if (g->stand_in) {
            // The stand-in is not the glyph's shape: its own triangles are.
            own_triangles = render::placed_glyph_triangles(parts.lists(), *g);
            v = own_triangles.data();
            count = own_triangles.size();
          }
        }
        out += "<path fill=\"";
        colour();
        out += '"';
        opacity();
        out += " d=\"";
        for (std::size_t i = 0; i + 3 <= count; i += 3) {
          out += 'M';
          drawing_point(v[i]);
          out += 'L';
          drawing_point(v[i + 1]);
          out += 'L';
          drawing_point(v[i + 2]);
          out += 'Z';
        }
        out += "\"/>";
        break;
      case 5:
        if (!count) break;
        out += "<circle cx=\"";
        w.x(v[0].x);
        out += "\" cy=\"";
        w.y(v[0].y);
        out += "\" r=\"";
        w.num(f.d);
        out += "\" fill=\"";
        colour();
        out += '"';
        opacity();
        out += "/>";
        break;
      default: {
        if (count < 2) break;
        double len = 2 * (f.w + f.h);
        if (f.window) len += std::hypot(v[0].x - f.view_center.x, v[0].y - f.view_center.y);
        Vec2 base = v[0], dir = v[1];
        Vec2 a = (kind % 2) ? base : Vec2{base.x - len * dir.x, base.y - len * dir.y};
        Vec2 b{base.x + len * dir.x, base.y + len * dir.y};
        out += "<line x1=\"";
        w.x(a.x);
        out += "\" y1=\"";
        w.y(a.y);
        out += "\" x2=\"";
        w.x(b.x);
        out += "\" y2=\"";
        w.y(b.y);
        out += '"';
        stroke(false);
        out += "/>";
        break;
      }
    }
  }
  close_glyph_group();
  if (end == primitives && open_layer) out += "</g>";
  };

  // At most a few stretches in flight: the file is never held whole.
  bool ok = true;
  std::size_t next = 0;
  tbb::parallel_pipeline(
      static_cast<std::size_t>(tbb::this_task_arena::max_concurrency()) + 1,
      tbb::make_filter<void, std::size_t>(tbb::filter_mode::serial_in_order,
                                          [&](tbb::flow_control& fc) -> std::size_t {
                                            if (next >= stretches || !ok) {
                                              fc.stop();
                                              return 0;
                                            }
                                            return next++;
                                          }) &
          tbb::make_filter<std::size_t, std::string>(tbb::filter_mode::parallel,
                                                     [&](std::size_t stretch) {
                                                       std::string text;
                                                       write_stretch(stretch, text);
                                                       return text;
                                                     }) &
          tbb::make_filter<std::string, void>(tbb::filter_mode::serial_in_order, [&](const std::string& text) {
            if (ok && !sink.write(text)) ok = false;
          }));
  if (!ok) return false;
  out += "</svg>";
  return sink.write(out);
}

std::string write_svg(const DisplayList& list, std::optional<ExportWindow> window, bool use_widths,
                      double width_scale, const std::optional<SvgSource>& source) {
  base::StringSink sink;
  write_svg_to(sink, list, window, use_widths, width_scale, source);
  return std::move(sink.text);
}

namespace {

// A layout's list is in its paper units, model space's in the drawing's.
SvgSource svg_source(const doc::Drawing& drawing, const DisplayList& list) {
  SvgSource s;
  s.layers.reserve(drawing.layers.size());
  for (const doc::Layer& l : drawing.layers) s.layers.push_back(l.name);
  if (list.sheet) {
    if (list.sheet->mm_per_unit == 1.0) s.units = 4;
    else if (list.sheet->mm_per_unit == 25.4) s.units = 1;
  } else if (const doc::HeaderValue* v = doc::header_var(drawing.header, "INSUNITS")) {
    s.units = doc::header_value_as_int(*v);
  }
  return s;
}

render::RenderOptions svg_render_options(double tolerance, const PlotRendering& r) {
  render::RenderOptions o = plot_render_options(tolerance, r);
  o.vector_output = true;
  o.glyph_outlines = true;
  return o;
}

}  // namespace

namespace {

OutputError svg_not_taken() { return OutputError{OutputMessage{std::string(base::kOutputNotTaken)}}; }

}  // namespace

OutputDone export_svg_to(base::ByteSink& sink, const doc::Drawing& drawing, std::optional<std::string_view> layout,
                         std::optional<ExportWindow> window, bool transparency) {
  auto sheet = sheet_of(drawing, layout);
  PlotRendering r;
  r.transparency = transparency;
  // The lists the view was drawn in are written as they are, without a merged copy.
  std::vector<render::DisplayList> lists = render::render_view_parts(drawing, sheet, svg_render_options(0.001, r), false);
  const bool written = write_svg_to(sink, lists, window, false, 1.0, svg_source(drawing, lists.front()));
  // A text-heavy view's lists take a while to let go of: on all threads.
  render::release_display_lists(std::move(lists));
  if (!written) return std::unexpected(svg_not_taken());
  return {};
}

std::string export_svg_text(const doc::Drawing& drawing, std::optional<std::string_view> layout,
                            std::optional<ExportWindow> window, bool transparency) {
  base::StringSink sink;
  (void)export_svg_to(sink, drawing, layout, window, transparency);
  return std::move(sink.text);
}

OutputDone plot_svg_to(base::ByteSink& sink, const doc::Drawing& drawing, std::optional<std::string_view> layout,
                       const ExportOptions& options) {
  auto sheet = sheet_of(drawing, layout);
  auto ps = effective_page_setup(drawing, sheet, options);
  if (!ps) return std::unexpected(OutputError{OutputMessage{ps.error()}});
  const SheetFrame f = sheet_frame(*ps, drawing);
  const ExportOptions o = resolve_sheet_options(sheet, *ps, options);
  const PlotRendering r = plot_rendering(drawing, *ps, o);
  if (sheet) {
    render::DisplayList list = render::render_view(drawing, sheet, svg_render_options(0.001, r), true);
    SheetPlacement p = sheet_placement(false, list.extents, false, f, o);
    ExportWindow view{-p.paper_anchor.x, -p.paper_anchor.y, f.width - p.paper_anchor.x, f.height - p.paper_anchor.y};
    render::apply_stroke_styles(list, f.unit_mm);
    if (!write_svg_to(sink, list, view, true, f.unit_mm, svg_source(drawing, list))) return std::unexpected(svg_not_taken());
    return {};
  }
  const bool fit = o.fit.value_or(false);
  Extents area = o.window ? window_extents(*o.window) : render::space_extents(drawing, sheet);
  double s = plot_scale(true, fit, area, f, o);
  double tol = std::max(0.05 / (s * f.unit_mm), 1e-9);
  if (!std::isfinite(tol)) tol = 0.001;
  render::DisplayList list = render::render_view(drawing, sheet, svg_render_options(tol, r), true);
  if (fit) s = plot_scale(true, fit, o.window ? area : list.extents, f, o);
  const double mm = f.unit_mm * s;
  render::apply_stroke_styles(list, mm);
  const bool widths = std::isfinite(mm) && mm > 0;
  if (!write_svg_to(sink, list, o.window, widths, mm, svg_source(drawing, list))) return std::unexpected(svg_not_taken());
  return {};
}

std::expected<std::string, OutputError> plot_svg(const doc::Drawing& drawing, std::optional<std::string_view> layout,
                                                 const ExportOptions& options) {
  base::StringSink sink;
  if (auto done = plot_svg_to(sink, drawing, layout, options); !done) return std::unexpected(done.error());
  return std::move(sink.text);
}

}  // namespace quodra::io
