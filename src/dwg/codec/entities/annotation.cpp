// LEADER, TOLERANCE and MLINE.
#include "dwg/codec/entities/entity_fields.h"

namespace quodra::dwg::entities {

namespace {

// Fields come in stored order without lengths, so even a value nobody needs has to be read to
// reach the next one. The pairs are written only once every read has succeeded, which leaves v
// untouched on failure.
bool decode_leader(DecodeContext& ctx, std::vector<dxf::DxfPair>& v) {
  BitReader& r = *ctx.data;
  r.b();
  std::int16_t annotation_type = r.bs(), path_type = r.bs();
  std::int32_t n = r.bl();
  // The count comes from the file, so it is checked against the data left before the loop trusts
  // it. A point is three bit doubles of at least 2 bits each, hence 6 bits; 100 points need at
  // least 600.
  if (!fits(r, n, 6)) return false;
  std::vector<Vec3> pts;
  for (std::int32_t i = 0; i < n; ++i) pts.push_back(r.point3bd());
  r.point3bd();  // end point projection
  Vec3 ex = r.point3bd(), xdir = r.point3bd();
  Vec3 off_block, off_annotation;
  if (ctx.version >= DwgFileVersion::R14) {
    off_block = r.point3bd();
    off_annotation = r.point3bd();
  }
  if (!ctx.r2000_plus()) r.bd();  // dimgap
  // From 2010 on the text box's size is no longer stored.
  double box_height = 0.0, box_width = 0.0;
  // For 2010 and later both sizes stay 0.0 and still go out as the 40 and 41 pairs.
  if (!ctx.r2010_plus()) {
    box_height = r.bd();
    box_width = r.bd();
  }
  bool hook_on_x = r.b(), arrow = r.b();
  // None of these values is kept, but the two layouts differ in length, and encode_leader writes
  // zeros in exactly the same shapes. A change to one side has to be made on the other.
  if (ctx.r2000_plus()) {
    r.bs();
    r.b();
    r.b();
  } else {
    r.bs();
    r.bd();
    r.b();
    r.b();
    r.bs();
    r.bs();
    r.b();
    r.b();
  }
  std::uint64_t annotation = ctx.ref();
  std::uint64_t style = ctx.ref();
  if (!ctx.ok()) return false;
  PairOut o{v};
  o.marker("AcDbLeader");
  ctx.name_ref(v, 3, style);
  o.integer(71, arrow ? 1 : 0);
  o.integer(72, path_type);
  o.integer(73, annotation_type);
  o.integer(74, hook_on_x ? 1 : 0);
  o.integer(75, 0);
  o.real(40, box_height);
  o.real(41, box_width);
  o.integer(76, n);
  for (const Vec3& p : pts) o.point(10, p);
  // The 340 is left out when the leader has no annotation.
  if (annotation != 0) o.handle(340, annotation);
  o.point(210, ex);
  o.point(211, xdir);
  o.point(212, off_block);
  o.point(213, off_annotation);
  return true;
}

// Mirrors decode_leader field by field. Pairs missing from the DXF get defaults here: annotation
// type 3, arrowhead on, and the X axis as direction.
bool encode_leader(EncodeContext& ctx, PairCursor& in) {
  PairView s = PairView(in).sub("AcDbLeader");
  BitWriter& w = *ctx.data;
  std::vector<Vec3> pts = s.points(10);
  w.b(false);
  w.bs(std::int16_t(s.integer(73, 3)));
  w.bs(std::int16_t(s.integer(72)));
  w.bl(std::int32_t(pts.size()));
  for (const Vec3& p : pts) w.point3bd(p);
  // The decoder drops the end point projection, so no pair carries it and the last vertex stands
  // in. A leader without points gets a default point, since back() needs a non-empty vector.
  w.point3bd(pts.empty() ? Vec3{} : pts.back());
  w.point3bd(s.extrusion());
  w.point3bd(s.point(211, Vec3{1, 0, 0}));
  if (ctx.version >= DwgFileVersion::R14) {
    w.point3bd(s.point(212));
    w.point3bd(s.point(213));
  }
  if (!ctx.r2000_plus()) w.bd(0.0);
  if (!ctx.r2010_plus()) {
    w.bd(s.real(40));
    w.bd(s.real(41));
  }
  w.b(s.integer(74) != 0);
  w.b(s.integer(71, 1) != 0);
  if (ctx.r2000_plus()) {
    w.bs(0);
    w.b(false);
    w.b(false);
  } else {
    w.bs(0);
    w.bd(0.0);
    w.b(false);
    w.b(false);
    w.bs(0);
    w.bs(0);
    w.b(false);
    w.b(false);
  }
  std::uint64_t annotation = s.handle(340);
  // An annotation that the lookup cannot find is written as a null reference instead of a dangling
  // one. The reference itself is still written, because the decoder reads two in fixed order.
  if (annotation != 0 && ctx.lookup && !ctx.lookup->object(annotation)) annotation = 0;
  ctx.ref(RefKind::HardPointer, annotation);
  ctx.ref(RefKind::HardPointer, dimstyle_handle(ctx, s.text(3)));
  consume(in);
  return true;
}

// The stored order is insertion point, direction, extrusion, while the pairs go out as 10, 1,
// extrusion, 11. Success is tested only at the end, so v may already hold pairs when this returns
// false.
bool decode_tolerance(DecodeContext& ctx, std::vector<dxf::DxfPair>& v) {
  BitReader& r = *ctx.data;
  if (!ctx.r2000_plus()) {
    r.bs();
    r.bd();
    r.bd();
  }
  Vec3 ins = r.point3bd(), xdir = r.point3bd(), ex = r.point3bd();
  std::string text = ctx.text();
  std::uint64_t style = ctx.ref();
  PairOut o{v};
  o.marker("AcDbFcf");
  ctx.name_ref(v, 3, style);
  o.point(10, ins);
  o.text(1, text);
  o.extrusion(ex);
  o.point(11, xdir);
  return ctx.ok();
}

// Writes the fields in the order decode_tolerance reads them, with zeros for the three values it
// skips before R2000. A missing 11 becomes the X axis.
bool encode_tolerance(EncodeContext& ctx, PairCursor& in) {
  PairView s = PairView(in).sub("AcDbFcf");
  BitWriter& w = *ctx.data;
  if (!ctx.r2000_plus()) {
    w.bs(0);
    w.bd(0.0);
    w.bd(0.0);
  }
  w.point3bd(s.point(10));
  w.point3bd(s.point(11, Vec3{1, 0, 0}));
  w.point3bd(s.extrusion());
  ctx.text(s.text(1));
  ctx.ref(RefKind::HardPointer, dimstyle_handle(ctx, s.text(3)));
  consume(in);
  return true;
}

bool decode_mline(DecodeContext& ctx, std::vector<dxf::DxfPair>& v) {
  BitReader& r = *ctx.data;
  double scale = r.bd();
  std::uint8_t just = r.rc();
  Vec3 base = r.point3bd(), ex = r.point3bd();
  std::int16_t flags = r.bs();
  std::uint8_t nlines = r.rc();
  std::int16_t nverts = r.bs();
  // A vertex holds three points and two counts for each line.
  if (!fits(r, nverts, 18 + 4 * std::uint64_t(nlines))) return false;
  // Vertex pairs wait in their own list because the style reference is read after them, yet its
  // name and handle must precede them in the output.
  std::vector<dxf::DxfPair> body;
  PairOut b{body};
  for (std::int16_t i = 0; i < nverts && !r.failed(); ++i) {
    b.point(11, r.point3bd());
    b.point(12, r.point3bd());
    b.point(13, r.point3bd());
    for (std::uint8_t l = 0; l < nlines && !r.failed(); ++l) {
      std::int16_t nseg = r.bs();
      // A bit double takes at least 2 bits, so a segment count larger than the remaining data
      // could hold is refused before its loop runs.
      if (!fits(r, nseg, 2)) return false;
      b.integer(74, nseg);
      for (std::int16_t k = 0; k < nseg; ++k) b.real(41, r.bd());
      std::int16_t nfill = r.bs();
      if (!fits(r, nfill, 2)) return false;
      b.integer(75, nfill);
      for (std::int16_t k = 0; k < nfill; ++k) b.real(42, r.bd());
    }
  }
  std::uint64_t style = ctx.ref();
  if (!ctx.ok()) return false;
  PairOut o{v};
  o.marker("AcDbMline");
  ctx.name_ref(v, 2, style);
  o.handle(340, style);
  o.real(40, scale);
  o.integer(70, just);
  o.integer(71, flags);
  o.integer(72, nverts);
  o.integer(73, nlines);
  o.point(10, base);
  o.point(210, ex);
  v.insert(v.end(), body.begin(), body.end());
  return true;
}

bool encode_mline(EncodeContext& ctx, PairCursor& in) {
  PairView s = PairView(in).sub("AcDbMline");
  BitWriter& w = *ctx.data;
  auto all = s.all();
  // Vertices start at each 11; within one, each line's 74 and 75 groups in order.
  std::vector<std::span<const dxf::DxfPair>> verts;
  // Pairs before the first 11 are the common fields and belong to no vertex. Codes 10, 210, 11,
  // 12, 13, 74, 11, 12, 13 give two spans, of four and three pairs.
  std::size_t i = 0;
  while (i < all.size() && all[i].code != 11) ++i;
  while (i < all.size()) {
    std::size_t j = i + 1;
    while (j < all.size() && all[j].code != 11) ++j;
    verts.push_back(all.subspan(i, j - i));
    i = j;
  }
  // A negative 73 counts as no lines, which keeps the conversion to an unsigned size from
  // wrapping.
  std::size_t nlines = std::size_t(std::max<std::int64_t>(0, s.integer(73)));
  // Counts the record cannot hold are refused rather than cut, which would misplace
  // every field after them.
  if (nlines > 255 || verts.size() > kMaxShortCount) return false;
  w.bd(s.real(40, 1.0));
  w.rc(std::uint8_t(s.integer(70)));
  w.point3bd(s.point(10));
  w.point3bd(s.extrusion());
  // Without a 71 the flags default to 1 if there are vertices and to 0 if there are none.
  w.bs(std::int16_t(s.integer(71, verts.empty() ? 0 : 1)));
  w.rc(std::uint8_t(nlines));
  w.bs(std::int16_t(verts.size()));
  for (auto vt : verts) {
    PairView vv(vt);
    w.point3bd(vv.point(11));
    w.point3bd(vv.point(12));
    w.point3bd(vv.point(13));
    // The per-line groups: 74 n then n 41s, 75 m then m 42s.
    std::size_t k = 0, written = 0;
    // Each vertex gets exactly nlines groups, as the decoder expects; a line with no 74 left is
    // written as two zero counts. The counts come from the 41s and 42s found, not from the 74 and
    // 75 values: 74 holding 3 but followed by two 41s is stored as 2.
    while (written < nlines) {
      while (k < vt.size() && vt[k].code != 74) ++k;
      std::vector<double> seg, fill;
      if (k < vt.size()) {
        ++k;
        while (k < vt.size() && vt[k].code == 41) seg.push_back(pair_real(vt[k++]));
        // The 75 is taken only directly after the 41s; otherwise the line has no fill values and
        // the search moves on to the next 74.
        if (k < vt.size() && vt[k].code == 75) {
          ++k;
          while (k < vt.size() && vt[k].code == 42) fill.push_back(pair_real(vt[k++]));
        }
      }
      if (seg.size() > kMaxShortCount || fill.size() > kMaxShortCount) return false;
      w.bs(std::int16_t(seg.size()));
      for (double x : seg) w.bd(x);
      w.bs(std::int16_t(fill.size()));
      for (double x : fill) w.bd(x);
      ++written;
    }
  }
  std::uint64_t style = s.handle(340);
  // The handle in 340 is preferred. If it is zero or unknown to the lookup, the style is sought by
  // its name in 2, and after that as Standard.
  if (style == 0 || (ctx.lookup && !ctx.lookup->object(style))) style = ctx.handle_of("MLINESTYLE", s.text(2));
  if (style == 0) style = ctx.handle_of("MLINESTYLE", "Standard");
  ctx.ref(RefKind::HardPointer, style);
  consume(in);
  return true;
}

}  // namespace

void add_annotation_codecs(std::vector<ObjectCodec>& list) {
  list.push_back({"LEADER", 45, true, decode_leader, encode_leader, nullptr});
  list.push_back({"TOLERANCE", 46, true, decode_tolerance, encode_tolerance, nullptr});
  list.push_back({"MLINE", 47, true, decode_mline, encode_mline, nullptr});
}

}  // namespace quodra::dwg::entities
