// The page writer: primitives to PDF operators, batched strokes, layers and real text.
#include "io/export/pdf_page.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <vector>

#include <tbb/parallel_for.h>

#include <fmt/format.h>

#include "base/utf8.h"
#include "io/export/font_embedding.h"
#include "render/clip.h"
#include "render/glyph_geometry.h"

namespace quodra::io {

namespace {

using geom::Extents;
using geom::Vec2;
using render::DisplayPrimitive;
using render::PrimitiveKind;

// Viewers and the writer's fixed-point numbers lose precision past this many points.
constexpr double kFar = 10000000.0;
constexpr double kMmToPt = 72.0 / 25.4;
constexpr double kBezierCircle = 0.5522848;

bool near(Vec2 p) { return std::isfinite(p.x) && std::isfinite(p.y) && std::abs(p.x) <= kFar && std::abs(p.y) <= kFar; }

// A point as 32-bit reals. The float passes through memory: g++ 12 folds a plain
// double-float-double round trip away when it builds a point from it.
double to_float(double v) {
  volatile float f = static_cast<float>(v);
  return f;
}
Vec2 to_float(Vec2 p) { return {to_float(p.x), to_float(p.y)}; }

struct PendingStroke {
  bool open = false;
  float width = 0;
  std::uint8_t r = 0, g = 0, b = 0, t = 0;
  bool operator==(const PendingStroke&) const = default;
};

// What a part of a page starts in: what the operators before it leave written and the
// stroke they leave open to be continued.
struct PartState {
  PdfContent::State content;
  PendingStroke pending;
  bool operator==(const PartState&) const = default;
};

// How each glyph record is drawn, settled before the page is written: the font of
// its real text, else its fill (or its own triangles for a stand-in). By the glyph's
// fill primitive; the first record of a primitive holds.
struct GlyphPlan {
  const render::GlyphRecord* record = nullptr;
  std::optional<std::uint32_t> font;
};
struct GlyphPlans {
  static constexpr std::uint32_t kNone = 0xFFFFFFFFu;
  std::vector<std::uint32_t> of_primitive;  // index into `plans`, or kNone
  std::vector<GlyphPlan> plans;

  const GlyphPlan* find(std::size_t primitive) const {
    if (primitive >= of_primitive.size() || of_primitive[primitive] == kNone) return nullptr;
    return &plans[of_primitive[primitive]];
  }
};

// Primitives one part of a page holds: pages with more are written in parts side by
// side. A fixed count, so that the bytes of a page do not depend on the threads.
constexpr std::size_t kPartPrimitives = 4096;

// Whether the primitive's vertices let it be drawn: a vertex that is not finite drops it.
// A glyph's stand-in that keeps no points is judged by its box, `g` being its record.
bool finite_points(const PreparedSheet& s, const DisplayPrimitive& p, const render::GlyphRecord* g) {
  if (g && g->stand_in && p.count == 0) return render::stand_in_finite({&s.list, 1}, *g);
  const auto& src = render::uses_fill_vertices(p.kind) ? s.list.fill_vertices : s.list.vertices;
  if (static_cast<std::size_t>(p.first) + p.count > src.size()) return true;
  for (std::uint32_t i = 0; i < p.count; ++i) {
    const Vec2 v = src[p.first + i];
    if (!std::isfinite(v.x) || !std::isfinite(v.y)) return false;
  }
  return true;
}

// Embeds the fonts the page draws, in the order the page first draws them, so that
// the parts written after it only read the document.
GlyphPlans plan_glyphs(PdfDocument& doc, const PreparedSheet& s, PdfFontCache& fonts) {
  GlyphPlans out;
  const auto& list = s.list;
  if (list.glyphs.empty()) return out;
  out.of_primitive.assign(list.primitives.size(), GlyphPlans::kNone);
  for (const auto& g : list.glyphs)
    if (g.glyph_id != 0 && g.primitive < list.primitives.size() && out.of_primitive[g.primitive] == GlyphPlans::kNone) {
      out.of_primitive[g.primitive] = static_cast<std::uint32_t>(out.plans.size());
      out.plans.push_back(GlyphPlan{&g, {}});
    }
  for (std::size_t i = 0; i < list.primitives.size(); ++i) {
    if (out.of_primitive[i] == GlyphPlans::kNone) continue;
    const DisplayPrimitive& p = list.primitives[i];
    GlyphPlan& plan = out.plans[out.of_primitive[i]];
    if (!render::uses_fill_vertices(p.kind) || !finite_points(s, p, plan.record)) continue;
    const render::GlyphRecord& g = *plan.record;
    plan.font = lookup_pdf_font(doc, fonts, list, g);
  }
  return out;
}

// Writes primitives [first, last) of a sheet; reads the document and the plans only.
class PageWriter {
 public:
  PageWriter(PdfContent& c, const PreparedSheet& s, const LayerGroupMap& layers, const GlyphPlans& glyphs,
             const PartState& start = {})
      : c_(c), s_(s), layers_(layers), glyphs_(glyphs), current_(start.content.layer), pending_(start.pending) {
    c_.assume(start.content);
  }

  // Writes primitives [first, last); the end of the page (`finish`) closes the stroke and
  // the section left open, which a part followed by another leaves to it.
  std::expected<void, std::string> run(std::size_t first, std::size_t last, bool finish = true) {
    const auto& list = s_.list;
    for (std::size_t i = first; i < last && i < list.primitives.size(); ++i) {
      if (auto r = layer_for(i); !r) return r;
      draw(list.primitives[i], i);
    }
    if (!finish) return {};
    flush();
    if (c_.in_layer())
      if (auto r = c_.end_layer(); !r) return std::unexpected(fmt::format("PDF export failed: {}", r.error().description));
    return {};
  }

  PartState state() const { return {c_.state(), pending_}; }

 private:
  std::expected<void, std::string> layer_for(std::size_t i) {
    std::optional<std::uint32_t> want;
    if (i < s_.list.primitive_layers.size())
      if (auto it = layers_.find(s_.list.primitive_layers[i]); it != layers_.end()) want = it->second;
    if (want == current_) return {};
    flush();
    if (current_) {
      if (auto r = c_.end_layer(); !r) return std::unexpected(fmt::format("PDF export failed: {}", r.error().description));
      current_.reset();
    }
    if (want) {
      if (auto r = c_.begin_layer(*want); !r)
        return std::unexpected(fmt::format("PDF export failed: {}", r.error().description));
      current_ = want;
    }
    return {};
  }

  void flush() {
    if (!pending_.open) return;
    c_.stroke_path();
    pending_.open = false;
  }

  static double opacity_of(std::uint8_t t) {
    return std::min((100.0 - std::min<std::uint8_t>(t, 90)) / 100.0, 1.0);
  }

  void colour(const DisplayPrimitive& p, std::uint8_t& r, std::uint8_t& g, std::uint8_t& b, std::uint8_t& t) const {
    if (p.kind == PrimitiveKind::Mask) {
      r = g = b = 255;
      t = 0;
      return;
    }
    if (p.color_flags) r = g = b = 0;
    else r = p.red, g = p.green, b = p.blue;
    t = std::min<std::uint8_t>(p.transparency, 90);
  }

  static float stroke_points(float width_mm) {
    double w = static_cast<double>(width_mm) * kMmToPt;
    if (!std::isfinite(w) || !(w > 0)) return 0.0f;
    return static_cast<float>(std::min(w, 100.0));
  }

  // The primitive's vertices as page points; false when the range is bad or a vertex is
  // not finite (the primitive is then dropped).
  bool page_points(const DisplayPrimitive& p) {
    pts_.clear();
    const auto& src = render::uses_fill_vertices(p.kind) ? s_.list.fill_vertices : s_.list.vertices;
    if (static_cast<std::size_t>(p.first) + p.count > src.size()) return true;  // no vertices
    for (std::uint32_t i = 0; i < p.count; ++i) {
      Vec2 v = src[p.first + i];
      if (!std::isfinite(v.x) || !std::isfinite(v.y)) return false;
      pts_.push_back(s_.to_page(v));
    }
    return true;
  }

  void draw(const DisplayPrimitive& p, std::size_t index) {
    const auto kind = static_cast<std::uint8_t>(p.kind);
    if (kind > 6) return;
    if (!page_points(p)) return;
    std::uint8_t r, g, b, t;
    colour(p, r, g, b, t);
    const float w = stroke_points(p.width);
    switch (kind) {
      case 0:
      case 1: {
        if (pts_.size() < 2) return;
        const auto& src = s_.list.vertices;
        Vec2 base = pts_[0];
        Vec2 tip = s_.to_page(src[p.first] + src[p.first + 1]);
        auto seg = clip_line_to_rect(base, tip - base, kind == 1, s_.clip_min, s_.clip_max);
        if (!seg) return;
        pieces_.assign(1, {seg->first, seg->second});
        stroke_pieces(w, r, g, b, t);
        return;
      }
      case 2:
      case 6: {
        if (pts_.size() < 2) return;
        bool far = std::any_of(pts_.begin(), pts_.end(), [](Vec2 q) { return !near(q); });
        if (far) {
          double grow = w + 1.0;
          Extents box{{s_.clip_min.x - grow, s_.clip_min.y - grow}, {s_.clip_max.x + grow, s_.clip_max.y + grow}};
          pieces_ = render::clip_polyline_to_rect(pts_, box);
        } else {
          pieces_.assign(1, pts_);
        }
        stroke_pieces(w, r, g, b, t);
        return;
      }
      case 5: {
        if (pts_.empty()) return;
        flush();
        double side = std::max<double>(w, 0.5);
        Vec2 q = pts_[0];
        double x0 = q.x - side / 2, y0 = q.y - side / 2;
        if (!near({x0, y0}) || !near({x0 + side, y0 + side})) return;
        c_.set_fill(r, g, b, opacity_of(t));
        c_.rect(x0, y0, side, side);
        c_.fill_path();
        return;
      }
      default:
        fill(p, index, r, g, b, t);
        return;
    }
  }

  void stroke_pieces(float w, std::uint8_t r, std::uint8_t g, std::uint8_t b, std::uint8_t t) {
    const bool joins = t == 0 && pending_.open && pending_.t == 0 && pending_.width == w && pending_.r == r &&
                       pending_.g == g && pending_.b == b;
    if (!joins) {
      flush();
      pending_ = PendingStroke{false, w, r, g, b, t};
    }
    for (auto& piece : pieces_) {
      bool ok = true;
      for (Vec2& q : piece) {
        q = to_float(q);
        if (!near(q)) ok = false;
      }
      if (!ok || piece.size() < 2) continue;
      bool dot = std::all_of(piece.begin(), piece.end(), [&](Vec2 q) { return q == piece[0]; });
      if (dot) {
        flush();
        draw_dot(piece[0], w > 0 ? w / 2.0 : 0.125, r, g, b, t);
        continue;
      }
      if (!pending_.open) {
        c_.set_stroke(pending_.r, pending_.g, pending_.b, opacity_of(pending_.t), pending_.width);
        pending_.open = true;
      }
      c_.move_to(piece[0].x, piece[0].y);
      for (std::size_t i = 1; i < piece.size(); ++i) c_.line_to(piece[i].x, piece[i].y);
    }
  }

  void draw_dot(Vec2 c, double rad, std::uint8_t r, std::uint8_t g, std::uint8_t b, std::uint8_t t) {
    const double k = kBezierCircle * rad;
    c_.set_fill(r, g, b, opacity_of(t));
    c_.move_to(c.x + rad, c.y);
    c_.curve_to(c.x + rad, c.y + k, c.x + k, c.y + rad, c.x, c.y + rad);
    c_.curve_to(c.x - k, c.y + rad, c.x - rad, c.y + k, c.x - rad, c.y);
    c_.curve_to(c.x - rad, c.y - k, c.x - k, c.y - rad, c.x, c.y - rad);
    c_.curve_to(c.x + k, c.y - rad, c.x + rad, c.y - k, c.x + rad, c.y);
    c_.close_path();
    c_.fill_path();
  }

  void fill(const DisplayPrimitive&, std::size_t index, std::uint8_t r, std::uint8_t g, std::uint8_t b,
            std::uint8_t t) {
    flush();
    if (const GlyphPlan* found = glyphs_.find(index)) {
      const GlyphPlan& plan = *found;
      if (plan.font) {
        real_text(*plan.record, *plan.font, r, g, b, t);
        return;
      }
      // The stand-in of a glyph is not its shape: its own triangles are.
      if (plan.record->stand_in && !page_glyph_triangles(*plan.record)) return;
    }
    const std::vector<Vec2>* tris = &pts_;
    std::vector<Vec2> clipped;
    if (std::any_of(pts_.begin(), pts_.end(), [](Vec2 q) { return !near(q); })) {
      clipped = render::clip_triangles_to_rect(pts_, Extents{s_.clip_min, s_.clip_max});
      tris = &clipped;
    }
    bool any = false;
    for (std::size_t i = 0; i + 3 <= tris->size(); i += 3) {
      const Vec2 a = to_float((*tris)[i]), bb = to_float((*tris)[i + 1]), cc = to_float((*tris)[i + 2]);
      if (!near(a) || !near(bb) || !near(cc)) continue;
      if (!any) c_.set_fill(r, g, b, opacity_of(t));
      any = true;
      c_.move_to(a.x, a.y);
      c_.line_to(bb.x, bb.y);
      c_.line_to(cc.x, cc.y);
      c_.close_path();
    }
    if (any) c_.fill_path();
  }

  void real_text(const render::GlyphRecord& g, std::uint32_t font, std::uint8_t r, std::uint8_t gg, std::uint8_t b,
                 std::uint8_t t) {
    const double f = s_.scale * s_.points_per_unit;
    Vec2 pos = s_.to_page(g.origin);
    double m[6] = {g.matrix[0] * f, g.matrix[1] * f, g.matrix[2] * f, g.matrix[3] * f, pos.x, pos.y};
    for (double v : m)
      if (!std::isfinite(v) || std::abs(v) > kFar) return;
    float det = static_cast<float>(m[0]) * static_cast<float>(m[3]) - static_cast<float>(m[1]) * static_cast<float>(m[2]);
    if (det == 0.0f || !std::isfinite(det)) return;
    c_.set_fill(r, gg, b, opacity_of(t));
    c_.glyph(font, g.glyph_id, g.character, m);
  }

  // The glyph's own triangles on the page in place of its stand-in; false when it has none.
  bool page_glyph_triangles(const render::GlyphRecord& g) {
    const std::vector<Vec2> own = render::placed_glyph_triangles({&s_.list, 1}, g);
    pts_.clear();
    for (const Vec2 v : own) {
      if (!std::isfinite(v.x) || !std::isfinite(v.y)) return false;
      pts_.push_back(s_.to_page(v));
    }
    return !pts_.empty();
  }

  PdfContent& c_;
  const PreparedSheet& s_;
  const LayerGroupMap& layers_;
  const GlyphPlans& glyphs_;
  std::optional<std::uint32_t> current_;
  PendingStroke pending_;
  std::vector<Vec2> pts_;
  std::vector<std::vector<Vec2>> pieces_;
};

}  // namespace

std::optional<std::pair<Vec2, Vec2>> clip_line_to_rect(Vec2 base, Vec2 dir, bool ray, Vec2 lo, Vec2 hi) {
  if (!geom::is_finite(base) || !geom::is_finite(dir) || (dir.x == 0 && dir.y == 0)) return std::nullopt;
  if (!(lo.x <= hi.x) || !(lo.y <= hi.y)) return std::nullopt;
  double t0 = ray ? 0.0 : -std::numeric_limits<double>::infinity();
  double t1 = std::numeric_limits<double>::infinity();
  const double p[4] = {-dir.x, dir.x, -dir.y, dir.y};
  const double q[4] = {base.x - lo.x, hi.x - base.x, base.y - lo.y, hi.y - base.y};
  for (int i = 0; i < 4; ++i) {
    if (p[i] == 0) {
      if (q[i] < 0) return std::nullopt;
      continue;
    }
    double t = q[i] / p[i];
    if (p[i] < 0) t0 = std::max(t0, t);
    else t1 = std::min(t1, t);
  }
  if (!(t0 <= t1) || !std::isfinite(t0) || !std::isfinite(t1)) return std::nullopt;
  return std::pair<Vec2, Vec2>{{base.x + t0 * dir.x, base.y + t0 * dir.y}, {base.x + t1 * dir.x, base.y + t1 * dir.y}};
}

std::optional<std::string> pdf_link_uri(std::string_view url) {
  std::string_view u = base::trim_unicode(url);
  if (u.empty() || u.size() > 2048) return std::nullopt;
  std::string scheme;
  for (char ch : u.substr(0, u.find(':'))) scheme += (ch >= 'A' && ch <= 'Z') ? static_cast<char>(ch - 'A' + 'a') : ch;
  if (scheme == "data" || scheme == "vbscript" || scheme == "javascript") return std::nullopt;
  std::string out;
  for (unsigned char ch : u) {
    if (ch >= 0x21 && ch <= 0x7E) out += static_cast<char>(ch);
    else fmt::format_to(std::back_inserter(out), "%{:02X}", ch);
  }
  return out;
}

std::optional<std::uint32_t> lookup_pdf_font(PdfDocument& doc, PdfFontCache& cache, const render::DisplayList& list,
                                             const render::GlyphRecord& g) {
  if (!cache.enabled || !g.font_data) return std::nullopt;
  auto data = render::glyph_font({&list, 1}, g);
  if (!data) return std::nullopt;
  auto key = std::make_tuple(static_cast<const void*>(data.get()), data->size(), g.face_index);
  if (auto it = cache.fonts.find(key); it != cache.fonts.end()) return it->second;
  std::optional<std::uint32_t> font;
  const std::uint64_t size = data->size();
  const bool room = cache.count < kMaxPdfFonts && cache.bytes <= kMaxPdfFontBytes && size <= kMaxPdfFontBytes - cache.bytes;
  if (room && font_embedding_check(data, g.face_index)) {
    font = doc.embed_font(data, g.face_index);
    if (font) {
      ++cache.count;
      cache.bytes = cache.bytes + size < cache.bytes ? ~0ull : cache.bytes + size;
    }
  }
  cache.fonts.emplace(key, font);
  return font;
}

std::expected<void, std::string> write_pdf_page(PdfDocument& doc, const PreparedSheet& sheet,
                                                const LayerGroupMap& layers, PdfFontCache& fonts,
                                                std::size_t part_size) {
  if (part_size == 0) part_size = kPartPrimitives;
  const float w = static_cast<float>(sheet.page_width), h = static_cast<float>(sheet.page_height);
  if (!(std::isfinite(w) && std::isfinite(h) && w > 0 && h > 0)) return std::unexpected(std::string("the sheet has no area"));
  PdfContent& c = doc.begin_page(w, h, std::string(base::first_chars(sheet.name, 1000)));
  for (const PageLink& l : sheet.links) {
    auto uri = pdf_link_uri(l.url);
    if (!uri) continue;
    const float x0 = static_cast<float>(l.x0), y0 = static_cast<float>(l.y0), x1 = static_cast<float>(l.x1),
                y1 = static_cast<float>(l.y1);
    const float big = std::numeric_limits<float>::max();
    if (!std::isfinite(x0) || !std::isfinite(y0) || !std::isfinite(x1) || !std::isfinite(y1)) continue;
    if (x1 < x0 || y1 < y0 || !(x1 - x0 < big) || !(y1 - y0 < big)) continue;
    doc.add_link(x0, y0, x1, y1, *uri);
  }
  c.save();
  const Vec2 lo = sheet.clip_min, hi = sheet.clip_max;
  if (near(lo) && near(hi) && hi.x >= lo.x && hi.y >= lo.y) {
    c.rect(lo.x, lo.y, hi.x - lo.x, hi.y - lo.y);
    c.clip_to_path();
  }
  const GlyphPlans glyphs = plan_glyphs(doc, sheet, fonts);
  const std::size_t count = sheet.list.primitives.size();
  std::expected<void, std::string> drawn;
  if (count <= part_size) {
    drawn = PageWriter(c, sheet, layers, glyphs).run(0, count);
  } else {
    // The joined parts are the bytes of one pass: a part starts in the state the one
    // before it leaves, so that a section or a stroke runs on across the edge. That state
    // is guessed (the page's at first, then what the part before ended in last time) and
    // the parts are written side by side; a part whose guess proved wrong is written again.
    // Two rounds settle nearly every page; what is left is written in order.
    const std::size_t n = (count + part_size - 1) / part_size;
    std::vector<PdfContent> parts(n);
    std::vector<std::expected<void, std::string>> results(n);
    std::vector<PartState> start(n, PartState{c.state(), {}}), end(n);
    auto write = [&](std::size_t i) {
      parts[i] = doc.page_part();
      PageWriter w(parts[i], sheet, layers, glyphs, start[i]);
      results[i] = w.run(i * part_size, (i + 1) * part_size, i + 1 == n);
      end[i] = w.state();
    };
    std::size_t settled = 0;  // parts written from the state they truly start in
    for (int round = 0; settled < n; ++round) {
      for (std::size_t i = std::max<std::size_t>(settled, 1); i < n; ++i) start[i] = end[i - 1];
      if (round < 2) {
        tbb::parallel_for(settled, n, write);
        settled = std::max<std::size_t>(settled, 1);
        while (settled < n && start[settled] == end[settled - 1]) ++settled;
      } else {
        for (std::size_t i = settled; i < n; ++i) {
          if (i > settled) start[i] = end[i - 1];
          write(i);
        }
        settled = n;
      }
    }
    for (const auto& r : results)
      if (!r) {
        drawn = r;
        break;
      }
    if (drawn) c.append(parts);
  }
  c.restore();
  if (!drawn) return drawn;
  if (auto r = doc.end_page(); !r) return std::unexpected(fmt::format("PDF export failed: {}", r.error().description));
  return {};
}

}  // namespace quodra::io
