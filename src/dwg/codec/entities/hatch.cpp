// HATCH: boundary paths of edges or polylines, the pattern lines, seed points and, from
// 2004 on, the gradient.
#include "dwg/codec/entities/entity_fields.h"

namespace quodra::dwg::entities {

namespace {

// Path flag bits.
enum : std::int32_t { kPathPolyline = 2, kPathDerived = 4 };

// Reads one edge path's edges and appends their pairs.
bool read_edges(DecodeContext& ctx, PairOut& o) {
  BitReader& r = *ctx.data;
  std::int32_t n = r.bl();
  if (!fits(r, n, 8)) return false;
  o.integer(93, n);
  for (std::int32_t e = 0; e < n && !r.failed(); ++e) {
    std::uint8_t type = r.rc();
    o.integer(72, type);
    switch (type) {
      case 1: {
        Vec3 a = r.point2rd(), b = r.point2rd();
        o.point2(10, a.x, a.y);
        o.point2(11, b.x, b.y);
        break;
      }
      case 2: {
        Vec3 c = r.point2rd();
        double radius = r.bd(), a0 = r.bd(), a1 = r.bd();
        bool ccw = r.b();
        o.point2(10, c.x, c.y);
        o.real(40, radius);
        o.degrees(50, a0);
        o.degrees(51, a1);
        o.integer(73, ccw ? 1 : 0);
        break;
      }
      case 3: {
        Vec3 c = r.point2rd(), m = r.point2rd();
        double ratio = r.bd(), a0 = r.bd(), a1 = r.bd();
        bool ccw = r.b();
        o.point2(10, c.x, c.y);
        o.point2(11, m.x, m.y);
        o.real(40, ratio);
        o.degrees(50, a0);
        o.degrees(51, a1);
        o.integer(73, ccw ? 1 : 0);
        break;
      }
      case 4: {
        std::int32_t degree = r.bl();
        bool rational = r.b(), periodic = r.b();
        std::int32_t nknots = r.bl(), nctrl = r.bl();
        // The bounds use the smallest size an item can have: 2 bits for a knot, whose double may
        // shrink to a bare prefix, and 128 for a control point's two raw doubles.
        if (!fits(r, nknots, 2) || !fits(r, nctrl, 128)) return false;
        o.integer(94, degree);
        o.integer(73, rational ? 1 : 0);
        o.integer(74, periodic ? 1 : 0);
        o.integer(95, nknots);
        o.integer(96, nctrl);
        for (std::int32_t i = 0; i < nknots; ++i) o.real(40, r.bd());
        for (std::int32_t i = 0; i < nctrl; ++i) {
          Vec3 p = r.point2rd();
          o.point2(10, p.x, p.y);
          // In the record the weight sits between one control point and the next, so it must be
          // read here and not in a loop of its own.
          if (rational) o.real(42, r.bd());
        }
        // The fit count is in the record only from 2010 on; reading it from an older one would
        // take bits of what follows, such as the next edge's type.
        if (ctx.r2010_plus()) {
          std::int32_t nfit = r.bl();
          if (!fits(r, nfit, 128)) return false;
          o.integer(97, nfit);
          // The two end tangents are stored only when there are fit points, so after a count of 0
          // the next edge follows directly.
          if (nfit > 0) {
            for (std::int32_t i = 0; i < nfit; ++i) {
              Vec3 p = r.point2rd();
              o.point2(11, p.x, p.y);
            }
            Vec3 t0 = r.point2rd(), t1 = r.point2rd();
            o.point2(12, t0.x, t0.y);
            o.point2(13, t1.x, t1.y);
          }
        }
        break;
      }
      default:
        // The size of an unknown edge cannot be told, so nothing after it could be located and the
        // whole hatch is refused.
        return false;
    }
  }
  // The loop also ends when the reader fails, so the outcome is judged here and not by the number
  // of edges read.
  return ctx.ok();
}

// Reads the record in its own order and sorts the pairs into DXF order: head and paths go straight
// to v, while style, pattern lines and seeds wait in tail, and the gradient in its own list, until
// the record has been read without error. A false return can therefore leave head and path pairs
// in v.
bool decode_hatch(DecodeContext& ctx, std::vector<dxf::DxfPair>& v) {
  BitReader& r = *ctx.data;
  PairOut o{v};
  // The gradient is read first (2004 on) and written after the seeds, as DXF has it.
  std::vector<dxf::DxfPair> gradient;
  PairOut g{gradient};
  if (ctx.r2004_plus()) {
    std::int32_t is_gradient = r.bl(), reserved = r.bl();
    double angle = r.bd(), shift = r.bd();
    std::int32_t single = r.bl();
    double tint = r.bd();
    std::int32_t ncolors = r.bl();
    if (!fits(r, ncolors, 16)) return false;
    g.integer(450, is_gradient);
    g.integer(451, reserved);
    g.real(460, angle);
    g.real(461, shift);
    g.integer(452, single);
    g.real(462, tint);
    g.integer(453, ncolors);
    for (std::int32_t i = 0; i < ncolors; ++i) {
      double value = r.bd();
      // This short and the byte after the colour are read only to stay in step; no pair carries
      // them, and encode_hatch writes both as 0.
      r.bs();
      std::uint32_t rgb = std::uint32_t(r.bl());
      r.rc();
      g.real(463, value);
      // The top byte tells how the colour is given: 0xC3000005 is colour index 5 and becomes a 63,
      // while 0xC2FF0000 is a true colour and becomes a 421 of 16711680.
      std::uint32_t method = rgb >> 24;
      if (method == 0xC3) g.integer(63, rgb & 0xFF);
      else g.integer(421, rgb & 0xFFFFFF);
    }
    g.text(470, ctx.text());
  }
  double elevation = r.bd();
  Vec3 ex = r.point3bd();
  std::string pattern = ctx.text();
  bool solid = r.b(), associative = r.b();
  std::int32_t npaths = r.bl();
  if (!fits(r, npaths, 4)) return false;
  o.marker("AcDbHatch");
  o.point(10, Vec3{0, 0, elevation});
  o.point(210, ex);
  o.text(2, pattern);
  o.integer(70, solid ? 1 : 0);
  o.integer(71, associative ? 1 : 0);
  o.integer(91, npaths);
  bool pixel = false;
  for (std::int32_t p = 0; p < npaths && !r.failed(); ++p) {
    std::int32_t flags = r.bl();
    // Flags of 7, for example, hold both bits: the path is a polyline and also derived. One
    // derived path is enough for the record to hold a pixel size after the pattern lines.
    if (flags & kPathDerived) pixel = true;
    o.integer(92, flags);
    if (!(flags & kPathPolyline)) {
      if (!read_edges(ctx, o)) return false;
    } else {
      bool bulges = r.b(), closed = r.b();
      std::int32_t n = r.bl();
      if (!fits(r, n, 128)) return false;
      o.integer(72, bulges ? 1 : 0);
      o.integer(73, closed ? 1 : 0);
      o.integer(93, n);
      for (std::int32_t i = 0; i < n; ++i) {
        Vec3 q = r.point2rd();
        o.real(10, q.x);
        o.real(20, q.y);
        if (bulges) o.real(42, r.bd());
      }
    }
    std::int32_t nsources = r.bl();
    // The count is in the data stream but the handles are in the other one, so the bound is taken
    // against the handle stream, at no less than 8 bits a handle.
    if (!fits(*ctx.handles, nsources, 8)) return false;
    o.integer(97, nsources);
    // The handle stream holds each path's boundary objects in path order.
    for (std::int32_t i = 0; i < nsources; ++i) o.handle(330, ctx.ref());
  }
  std::int16_t style = r.bs(), pattern_type = r.bs();
  std::vector<dxf::DxfPair> tail;
  PairOut t{tail};
  t.integer(75, style);
  t.integer(76, pattern_type);
  // A solid fill has no pattern definition in the record: style and type are followed directly by
  // the pixel size or the seed count.
  if (!solid) {
    double angle = r.bd(), scale = r.bd();
    bool dbl = r.b();
    std::int16_t nlines = r.bs();
    // Ten bits are the least that a line's five doubles (angle, base and offset) can take.
    if (!fits(r, nlines, 10)) return false;
    t.degrees(52, angle);
    t.real(41, scale);
    t.integer(77, dbl ? 1 : 0);
    t.integer(78, nlines);
    for (std::int16_t i = 0; i < nlines && !r.failed(); ++i) {
      double la = r.bd();
      Vec3 base = r.point2bd(), off = r.point2bd();
      std::int16_t ndash = r.bs();
      if (!fits(r, ndash, 2)) return false;
      t.degrees(53, la);
      t.real(43, base.x);
      t.real(44, base.y);
      t.real(45, off.x);
      t.real(46, off.y);
      t.integer(79, ndash);
      for (std::int16_t d = 0; d < ndash; ++d) t.real(49, r.bd());
    }
  }
  if (pixel) t.real(47, r.bd());
  std::int32_t nseeds = r.bl();
  if (!fits(r, nseeds, 128)) return false;
  t.integer(98, nseeds);
  for (std::int32_t i = 0; i < nseeds; ++i) {
    Vec3 s = r.point2rd();
    t.point2(10, s.x, s.y);
  }
  if (!ctx.ok()) return false;
  v.insert(v.end(), tail.begin(), tail.end());
  v.insert(v.end(), gradient.begin(), gradient.end());
  return ctx.ok();
}

// One path as read from the pairs.
struct Path {
  std::int32_t flags = 0;
  std::vector<dxf::DxfPair> body;  // the pairs after 92, up to 97
  std::vector<std::uint64_t> sources;
};

// Cuts a path's body into one span per edge and writes each in the field order read_edges expects.
// The count written is that of the spans found, not the 93 value, so count and edges agree in the
// record. In 93, 72, 10, 20, 11, 21, 72, 10 and so on, the spans start at the two 72 pairs.
void write_edges(EncodeContext& ctx, std::span<const dxf::DxfPair> b) {
  BitWriter& w = *ctx.data;
  // Edges start at each 72; the first pair is 93.
  std::vector<std::span<const dxf::DxfPair>> edges;
  std::size_t i = 0;
  while (i < b.size() && b[i].code != 72) ++i;
  while (i < b.size()) {
    std::size_t j = i + 1;
    while (j < b.size() && b[j].code != 72) ++j;
    edges.push_back(b.subspan(i, j - i));
    i = j;
  }
  w.bl(std::int32_t(edges.size()));
  for (auto e : edges) {
    PairView ev(e);
    // Each span begins at its 72, so the first pair is the edge type. A view limited to the span
    // keeps ev.point(10) from picking up another edge's point.
    auto type = std::uint8_t(pair_int(e[0]));
    w.rc(type);
    switch (type) {
      case 1:
        w.point2rd(ev.point(10));
        w.point2rd(ev.point(11));
        break;
      case 2:
        w.point2rd(ev.point(10));
        w.bd(ev.real(40));
        w.bd(ev.radians(50));
        w.bd(ev.radians(51));
        w.b(ev.integer(73, 1) != 0);
        break;
      case 3:
        w.point2rd(ev.point(10));
        w.point2rd(ev.point(11));
        w.bd(ev.real(40));
        w.bd(ev.radians(50));
        w.bd(ev.radians(51));
        w.b(ev.integer(73, 1) != 0);
        break;
      default: {
        // A spline edge: knots (40), control points (10) with weights (42), fit points (11).
        bool rational = ev.integer(73) != 0;
        std::vector<double> knots = ev.reals(40);
        std::vector<Vec3> ctrl = ev.points(10), fit = ev.points(11);
        std::vector<double> weights = ev.reals(42);
        w.bl(std::int32_t(ev.integer(94, 3)));
        w.b(rational);
        w.b(ev.integer(74) != 0);
        w.bl(std::int32_t(knots.size()));
        w.bl(std::int32_t(ctrl.size()));
        for (double k : knots) w.bd(k);
        for (std::size_t c = 0; c < ctrl.size(); ++c) {
          w.point2rd(ctrl[c]);
          // A rational edge needs one weight per control point in the record; where the pairs run
          // short, 1.0 fills in.
          if (rational) w.bd(c < weights.size() ? weights[c] : 1.0);
        }
        if (ctx.r2010_plus()) {
          w.bl(std::int32_t(fit.size()));
          if (!fit.empty()) {
            for (const Vec3& p : fit) w.point2rd(p);
            w.point2rd(ev.point(12));
            w.point2rd(ev.point(13));
          }
        }
        break;
      }
    }
  }
}

// Sorts the pairs into head, paths and rest before writing anything, since the record's order
// differs: the gradient, last in DXF, comes first here. The counts written come from the pairs
// collected, not from 91, 78 or 98. Handles go out last, path by path, which is the order
// decode_hatch takes them in.
bool encode_hatch(EncodeContext& ctx, PairCursor& in) {
  PairView s = PairView(in).sub("AcDbHatch");
  auto pairs = s.all();
  // Walk the pairs in order: head, paths (92 ... 97 and its 330s), then the rest.
  std::size_t i = 0;
  std::vector<Path> paths;
  while (i < pairs.size() && pairs[i].code != 91) ++i;
  // Ending the head at 91 makes its 10 the elevation point; vertices and seeds use the same code
  // further on.
  PairView head(pairs.subspan(0, i));
  if (i < pairs.size()) ++i;
  while (i < pairs.size() && pairs[i].code == 92) {
    Path p;
    p.flags = std::int32_t(pair_int(pairs[i++]));
    // A spline edge's fit-point count is a 97 too: it is the one of a spline edge that
    // more edges follow, or that fit points (11) or the path's own 97 follow.
    bool spline_edge = false, fit_seen = false;
    std::int64_t edge_count = -1, edges_seen = 0;
    while (i < pairs.size() && pairs[i].code != 92 && pairs[i].code != 75) {
      const auto& q = pairs[i];
      if (q.code == 93 && edge_count < 0 && !(p.flags & kPathPolyline)) edge_count = pair_int(q);
      // In a polyline path 72 is the bulge flag, so it must not be counted as an edge.
      if (q.code == 72 && !(p.flags & kPathPolyline)) {
        spline_edge = pair_int(q) == 4;
        fit_seen = false;
        ++edges_seen;
      }
      if (q.code == 97) {
        bool next_fit = i + 1 < pairs.size() && (pairs[i + 1].code == 11 || pairs[i + 1].code == 97);
        const bool more_edges = edges_seen < edge_count;
        // Take 93 = 1 and a spline edge ending in 97 = 0, 97 = 1, 330. The first 97 is followed by
        // another, so it is the fit count and stays in the body; at the second, fit_seen is true
        // and the path ends. With 93 = 2 and a 72 after the first 97, one edge seen of two makes
        // it a fit count as well. A lone 97 before a 330, after the last edge, is the path's own.
        if (!(spline_edge && !fit_seen && (next_fit || more_edges))) break;
        fit_seen = true;
      }
      p.body.push_back(pairs[i++]);
    }
    if (i < pairs.size() && pairs[i].code == 97) {
      ++i;
      while (i < pairs.size() && pairs[i].code == 330) p.sources.push_back(pair_handle(pairs[i++]));
    }
    paths.push_back(std::move(p));
  }
  PairView rest(pairs.subspan(i));
  bool solid = head.integer(70) != 0;
  BitWriter& w = *ctx.data;
  if (ctx.r2004_plus()) {
    std::vector<double> values = rest.reals(463);
    w.bl(std::int32_t(rest.integer(450)));
    w.bl(std::int32_t(rest.integer(451)));
    w.bd(rest.real(460));
    w.bd(rest.real(461));
    w.bl(std::int32_t(rest.integer(452)));
    w.bd(rest.real(462));
    // Colours: each 463 followed by its 63 or 421.
    std::vector<std::uint32_t> colors;
    for (const auto& p : rest.all()) {
      // Each 463 opens a colour, which keeps colors and values in step for the loop below. Index 7
      // holds until a 63 or 421 replaces it, and the later of the two wins: a 421 of 255 ends as
      // 0xC20000FF.
      if (p.code == 463) colors.push_back(0xC3000007u);
      else if (!colors.empty() && p.code == 63) colors.back() = 0xC3000000u | std::uint32_t(pair_int(p) & 0xFF);
      else if (!colors.empty() && p.code == 421) colors.back() = 0xC2000000u | std::uint32_t(pair_int(p) & 0xFFFFFF);
    }
    w.bl(std::int32_t(colors.size()));
    for (std::size_t c = 0; c < colors.size(); ++c) {
      w.bd(values[c]);
      w.bs(0);
      w.bl(std::int32_t(colors[c]));
      w.rc(0);
    }
    ctx.text(rest.text(470, "LINEAR"));
  }
  w.bd(head.point(10).z);
  w.point3bd(head.extrusion());
  ctx.text(head.text(2, solid ? "SOLID" : ""));
  w.b(solid);
  w.b(head.integer(71) != 0);
  w.bl(std::int32_t(paths.size()));
  bool pixel = false;
  for (const Path& p : paths) {
    w.bl(p.flags);
    if (p.flags & kPathDerived) pixel = true;
    PairView b(p.body);
    if (!(p.flags & kPathPolyline)) {
      write_edges(ctx, p.body);
    } else {
      bool bulges = b.integer(72) != 0;
      w.b(bulges);
      w.b(b.integer(73, 1) != 0);
      // Vertices: each 10 with its 20 and, with bulges, its 42.
      struct V {
        double x = 0, y = 0, bulge = 0;
      };
      std::vector<V> vs;
      for (const auto& q : p.body) {
        // Walking the pairs keeps a bulge with its vertex even when some have none: three vertices
        // with a 42 of 1 only after the second give bulges 0, 1, 0.
        if (q.code == 10) vs.push_back({pair_real(q)});
        else if (!vs.empty() && q.code == 20) vs.back().y = pair_real(q);
        else if (!vs.empty() && q.code == 42) vs.back().bulge = pair_real(q);
      }
      w.bl(std::int32_t(vs.size()));
      for (const V& x : vs) {
        w.rd(x.x);
        w.rd(x.y);
        if (bulges) w.bd(x.bulge);
      }
    }
    w.bl(std::int32_t(p.sources.size()));
  }
  w.bs(std::int16_t(rest.integer(75)));
  w.bs(std::int16_t(rest.integer(76, 1)));
  if (!solid) {
    w.bd(rest.radians(52));
    w.bd(rest.real(41, 1.0));
    w.b(rest.integer(77) != 0);
    // Pattern lines start at each 53.
    std::vector<std::span<const dxf::DxfPair>> lines;
    auto rp = rest.all();
    std::size_t j = 0;
    while (j < rp.size() && rp[j].code != 53) ++j;
    while (j < rp.size() && rp[j].code == 53) {
      // A line runs on only while the codes are its own, so a 47 or 98 after the last line does
      // not become part of it.
      std::size_t k = j + 1;
      while (k < rp.size() && (rp[k].code == 43 || rp[k].code == 44 || rp[k].code == 45 || rp[k].code == 46 ||
                               rp[k].code == 79 || rp[k].code == 49))
        ++k;
      lines.push_back(rp.subspan(j, k - j));
      j = k;
    }
    // Counts the record cannot hold are refused rather than cut.
    if (lines.size() > kMaxShortCount) return false;
    w.bs(std::int16_t(lines.size()));
    for (auto l : lines) {
      PairView lv(l);
      w.bd(lv.radians(53));
      w.bd(lv.real(43));
      w.bd(lv.real(44));
      w.bd(lv.real(45));
      w.bd(lv.real(46));
      std::vector<double> dashes = lv.reals(49);
      if (dashes.size() > kMaxShortCount) return false;
      w.bs(std::int16_t(dashes.size()));
      for (double d : dashes) w.bd(d);
    }
  }
  // This must follow the same rule as decode_hatch, one derived path or more, or a reader would
  // take the seed count from the wrong bits.
  if (pixel) w.bd(rest.real(47));
  // Seeds: the 10 pairs after 98.
  std::vector<Vec3> seeds;
  bool after = false;
  for (const auto& p : rest.all()) {
    if (p.code == 98) after = true;
    else if (after && p.code == 10) seeds.push_back({pair_real(p), 0, 0});
    else if (after && p.code == 20 && !seeds.empty()) seeds.back().y = pair_real(p);
  }
  w.bl(std::int32_t(seeds.size()));
  for (const Vec3& sd : seeds) w.point2rd(sd);
  for (const Path& p : paths)
    for (std::uint64_t h : p.sources) ctx.ref(RefKind::SoftPointer, h);
  consume(in);
  return true;
}

}  // namespace

void add_hatch_codecs(std::vector<ObjectCodec>& list) {
  list.push_back({"HATCH", 78, true, decode_hatch, encode_hatch, nullptr});
}

}  // namespace quodra::dwg::entities
