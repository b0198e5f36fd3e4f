// LWPOLYLINE, the POLYLINE kinds (2D, 3D, polyface mesh, polygon mesh) and the VERTEX
// kinds that follow them.
#include <cmath>

#include "dwg/codec/entities/entity_fields.h"

namespace quodra::dwg::entities {

namespace {

// LWPOLYLINE flag bits of DWG.
enum : std::int16_t {
  // These bits say which optional fields a record holds, besides closed and plinegen, which are
  // plain properties. They are not the bits of DXF group 70.
  kLwExtrusion = 1, kLwThickness = 2, kLwConstWidth = 4, kLwElevation = 8, kLwBulges = 16,
  kLwWidths = 32, kLwPlinegen = 256, kLwClosed = 512, kLwVertexIds = 1024,
};

// The flags decide which header fields are present, and all counts come before the first array.
// DXF interleaves the arrays per vertex, so everything is read into vectors first and joined at
// the end.
bool decode_lwpolyline(DecodeContext& ctx, std::vector<dxf::DxfPair>& v) {
  BitReader& r = *ctx.data;
  std::int16_t flags = r.bs();
  double const_width = (flags & kLwConstWidth) ? r.bd() : 0.0;
  double elevation = (flags & kLwElevation) ? r.bd() : 0.0;
  double thickness = (flags & kLwThickness) ? r.bd() : 0.0;
  Vec3 ex = (flags & kLwExtrusion) ? r.point3bd() : Vec3{0, 0, 1};
  std::int32_t n = r.bl();
  std::int32_t nbulges = (flags & kLwBulges) ? r.bl() : 0;
  std::int32_t nids = (ctx.r2010_plus() && (flags & kLwVertexIds)) ? r.bl() : 0;
  std::int32_t nwidths = (flags & kLwWidths) ? r.bl() : 0;
  // Every point takes at least 2 bits, a bulge 2, an id 2, a width pair 4.
  if (!fits(r, n, 2) || !fits(r, std::int64_t(nbulges) + nids + 2 * std::int64_t(nwidths), 2)) return false;
  // The counts are checked above because they size these vectors; a damaged count would otherwise
  // ask for a huge allocation.
  std::vector<Vec3> pts(static_cast<std::size_t>(n));
  for (std::int32_t i = 0; i < n; ++i) {
    // The first point is stored in full. From 2000 on each later coordinate is coded against the
    // same coordinate of the point before, so points must be read in order: after (0, 5), a point
    // (10, 5) repeats its y at a cost of 2 bits.
    if (i == 0 || !ctx.r2000_plus()) {
      pts[i] = r.point2rd();
    } else {
      pts[i].x = r.dd(pts[i - 1].x);
      pts[i].y = r.dd(pts[i - 1].y);
    }
  }
  std::vector<double> bulges(static_cast<std::size_t>(nbulges));
  for (double& b : bulges) b = r.bd();
  // Vertex ids have no pair here and are read just to reach the widths.
  for (std::int32_t i = 0; i < nids; ++i) r.bl();
  std::vector<std::pair<double, double>> widths(static_cast<std::size_t>(nwidths));
  for (auto& w : widths) {
    w.first = r.bd();
    w.second = r.bd();
  }
  // Nothing has been added to v up to here, so a failed read leaves no half-written entity.
  if (!ctx.ok()) return false;
  // A width array holding nothing but zeros counts as absent, which lets the constant width
  // through below.
  bool any_width = false;
  for (const auto& w : widths) any_width = any_width || w.first != 0.0 || w.second != 0.0;
  PairOut o{v};
  o.marker("AcDbPolyline");
  o.integer(90, n);
  // Moves the two properties to their DXF bits: 512 becomes 1 and 256 becomes 128, so a closed
  // polyline with plinegen has 768 in DWG and 129 in DXF.
  o.integer(70, ((flags & kLwClosed) ? 1 : 0) | ((flags & kLwPlinegen) ? 128 : 0));
  // Group 43 and the per-vertex 40 and 41 are alternatives; real per-vertex widths win.
  if (!any_width && const_width != 0.0) o.real(43, const_width);
  if (elevation != 0.0) o.real(38, elevation);
  o.thickness(thickness);
  for (std::size_t i = 0; i < pts.size(); ++i) {
    o.real(10, pts[i].x);
    o.real(20, pts[i].y);
    if (any_width) {
      o.real(40, i < widths.size() ? widths[i].first : 0.0);
      o.real(41, i < widths.size() ? widths[i].second : 0.0);
    }
    // The bulge and width counts are stored apart from the point count and may be smaller. A
    // vertex beyond them is a straight segment with zero widths.
    if (i < bulges.size() && bulges[i] != 0.0) o.real(42, bulges[i]);
  }
  o.extrusion(ex);
  return true;
}

// One vertex gathered from the pairs: position, start width, end width and bulge. The zero
// defaults stand for the groups DXF leaves out.
struct LwVertex {
  double x = 0, y = 0, sw = 0, ew = 0, bulge = 0;
};

bool encode_lwpolyline(EncodeContext& ctx, PairCursor& in) {
  PairView s = PairView(in).sub("AcDbPolyline");
  std::vector<LwVertex> vs;
  for (const auto& p : s.all()) {
    // Group 10 opens a new vertex and the codes after it fill in the latest one. Values met before
    // the first 10 have no vertex to go to and are ignored.
    if (p.code == 10) vs.push_back({pair_real(p)});
    else if (vs.empty()) continue;
    else if (p.code == 20) vs.back().y = pair_real(p);
    else if (p.code == 40) vs.back().sw = pair_real(p);
    else if (p.code == 41) vs.back().ew = pair_real(p);
    else if (p.code == 42) vs.back().bulge = pair_real(p);
  }
  // One nonzero value is enough to write the array for all vertices, because entries are matched
  // to points by index.
  bool bulges = false, widths = false;
  for (const LwVertex& x : vs) {
    bulges = bulges || x.bulge != 0.0;
    widths = widths || x.sw != 0.0 || x.ew != 0.0;
  }
  double cw = s.real(43), elev = s.real(38), th = s.real(39);
  Vec3 ex = s.extrusion();
  std::int64_t dflags = s.integer(70);
  // The DWG flags are rebuilt from the values themselves, so a field and its flag cannot disagree.
  // The same bits then steer the writes below, which keep the decoder's order.
  std::int16_t flags = 0;
  if (!is_default_extrusion(ex)) flags |= kLwExtrusion;
  if (th != 0.0) flags |= kLwThickness;
  if (cw != 0.0) flags |= kLwConstWidth;
  if (elev != 0.0) flags |= kLwElevation;
  if (bulges) flags |= kLwBulges;
  if (widths) flags |= kLwWidths;
  if (dflags & 128) flags |= kLwPlinegen;
  if (dflags & 1) flags |= kLwClosed;
  BitWriter& w = *ctx.data;
  w.bs(flags);
  if (flags & kLwConstWidth) w.bd(cw);
  if (flags & kLwElevation) w.bd(elev);
  if (flags & kLwThickness) w.bd(th);
  if (flags & kLwExtrusion) w.point3bd(ex);
  w.bl(std::int32_t(vs.size()));
  if (bulges) w.bl(std::int32_t(vs.size()));
  if (ctx.r2010_plus() && (flags & kLwVertexIds)) w.bl(0);
  if (widths) w.bl(std::int32_t(vs.size()));
  for (std::size_t i = 0; i < vs.size(); ++i) {
    // Mirrors the decoder: the base of each coded coordinate has to be the point written just
    // before.
    if (i == 0 || !ctx.r2000_plus()) {
      w.rd(vs[i].x);
      w.rd(vs[i].y);
    } else {
      w.dd(vs[i].x, vs[i - 1].x);
      w.dd(vs[i].y, vs[i - 1].y);
    }
  }
  if (bulges)
    for (const LwVertex& x : vs) w.bd(x.bulge);
  if (widths)
    for (const LwVertex& x : vs) {
      w.bd(x.sw);
      w.bd(x.ew);
    }
  consume(in);
  return true;
}

// POLYLINE flag bits of DXF group 70 that tell the kinds apart.
enum : std::int64_t { kPoly3d = 8, kPolyMesh = 16, kPolyFace = 64 };

// Finds the group 70 flags that decide the kind. A subclass marker outranks the flags and forces
// its own bit: "AcDb3dPolyline" with a 70 of 1 gives 9. Records without these markers rely on
// group 70 alone.
std::int64_t polyline_flags(const DwgObject& obj) {
  PairView all(obj.pairs);
  for (const char* m : {"AcDb2dPolyline", "AcDb3dPolyline", "AcDbPolygonMesh", "AcDbPolyFaceMesh"})
    if (all.has_marker(m)) {
      std::int64_t f = all.sub(m).integer(70);
      std::string_view mv = m;
      if (mv == "AcDb3dPolyline") f |= kPoly3d;
      if (mv == "AcDbPolygonMesh") f |= kPolyMesh;
      if (mv == "AcDbPolyFaceMesh") f |= kPolyFace;
      return f;
    }
  return all.integer(70);
}

// The four predicates split the flags so that exactly one holds: 64 wins over 16, 16 over 8, and
// 2D is what remains. A value of 72, which is 64 + 8, is a polyface mesh.
bool matches_polyline_2d(const DwgObject& obj) { return !(polyline_flags(obj) & (kPoly3d | kPolyMesh | kPolyFace)); }
bool matches_polyline_3d(const DwgObject& obj) {
  auto f = polyline_flags(obj);
  return (f & kPoly3d) && !(f & (kPolyMesh | kPolyFace));
}
bool matches_polyline_mesh(const DwgObject& obj) { return (polyline_flags(obj) & kPolyMesh) && !(polyline_flags(obj) & kPolyFace); }
bool matches_polyline_pface(const DwgObject& obj) { return polyline_flags(obj) & kPolyFace; }

// The POLYLINE head every kind writes: 66 1 and the elevation point.
void polyline_head(PairOut& o, std::string_view marker, double elevation) {
  o.marker(marker);
  o.integer(66, 1);
  o.point(10, Vec3{0, 0, elevation});
}

// From 2004 on the number of owned vertices is stored after the fixed fields, so this must be
// called once those have been read. Older records hold no count and nothing is read.
std::int64_t owned_count(DecodeContext& ctx) { return ctx.r2004_plus() ? ctx.data->bl() : 0; }

bool decode_polyline_2d(DecodeContext& ctx, std::vector<dxf::DxfPair>& v) {
  BitReader& r = *ctx.data;
  // Each declarator is evaluated in full before the next, so the two values are read from left to
  // right.
  std::int16_t flags = r.bs(), curve = r.bs();
  double sw = r.bd(), ew = r.bd();
  double th = r.bt(ctx.r2000_plus());
  double elev = r.bd();
  Vec3 ex = r.be(ctx.r2000_plus());
  std::int64_t count = owned_count(ctx);
  PairOut o{v};
  polyline_head(o, "AcDb2dPolyline", elev);
  o.thickness(th);
  // The kind bits are cleared because polyline_flags looks at them even when the 2D marker is
  // present; a stray 8 would make the entity match the 3D codec.
  o.integer(70, flags & ~(kPoly3d | kPolyMesh | kPolyFace));
  if (sw != 0.0) o.real(40, sw);
  if (ew != 0.0) o.real(41, ew);
  if (curve != 0) o.integer(75, curve);
  o.extrusion(ex);
  return read_owned_handles(ctx, count, true);
}

// The vertices are entities of their own, so their handles come from the lookup and not from this
// entity's pairs. Without a lookup the list is empty and the polyline is written with no vertices.
std::span<const std::uint64_t> vertices_of(EncodeContext& ctx) {
  return ctx.lookup ? ctx.lookup->owned_entities(ctx.self) : std::span<const std::uint64_t>{};
}

bool encode_polyline_2d(EncodeContext& ctx, PairCursor& in) {
  PairView s = PairView(in).sub("AcDb2dPolyline");
  BitWriter& w = *ctx.data;
  w.bs(std::int16_t(s.integer(70) & ~(kPoly3d | kPolyMesh | kPolyFace)));
  w.bs(std::int16_t(s.integer(75)));
  w.bd(s.real(40));
  w.bd(s.real(41));
  w.bt(s.real(39), ctx.r2000_plus());
  // Takes back the elevation that polyline_head put into z.
  w.bd(s.point(10).z);
  w.be(s.extrusion(), ctx.r2000_plus());
  auto vs = vertices_of(ctx);
  write_owned_count(ctx, vs);
  write_owned_handles(ctx, vs);
  consume(in);
  return true;
}

bool decode_polyline_3d(DecodeContext& ctx, std::vector<dxf::DxfPair>& v) {
  BitReader& r = *ctx.data;
  std::uint8_t curve = r.rc(), closed = r.rc();
  std::int64_t count = owned_count(ctx);
  PairOut o{v};
  polyline_head(o, "AcDb3dPolyline", 0.0);
  // A curve byte of 1 on a closed polyline gives 8 + 1 + 4 = 13, and the group 75 below then tells
  // the curve type, 5 for bit 1 and 6 for bit 2.
  o.integer(70, kPoly3d | (closed & 1) | (curve & 3 ? 4 : 0));
  if (curve & 1) o.integer(75, 5);
  else if (curve & 2) o.integer(75, 6);
  return read_owned_handles(ctx, count, true);
}

bool encode_polyline_3d(EncodeContext& ctx, PairCursor& in) {
  PairView s = PairView(in).sub("AcDb3dPolyline");
  std::int64_t curve = s.integer(75), flags = s.integer(70);
  // The curve byte is derived from group 75; a type other than 5 or 6 becomes 0, no curve.
  ctx.data->rc(curve == 5 ? 1 : curve == 6 ? 2 : 0);
  ctx.data->rc(std::uint8_t(flags & 1));
  auto vs = vertices_of(ctx);
  write_owned_count(ctx, vs);
  write_owned_handles(ctx, vs);
  consume(in);
  return true;
}

bool decode_polyline_pface(DecodeContext& ctx, std::vector<dxf::DxfPair>& v) {
  BitReader& r = *ctx.data;
  std::int16_t nverts = r.bs(), nfaces = r.bs();
  std::int64_t count = owned_count(ctx);
  PairOut o{v};
  polyline_head(o, "AcDbPolyFaceMesh", 0.0);
  o.integer(70, kPolyFace);
  o.integer(71, nverts);
  o.integer(72, nfaces);
  return read_owned_handles(ctx, count, true);
}

bool encode_polyline_pface(EncodeContext& ctx, PairCursor& in) {
  PairView s = PairView(in).sub("AcDbPolyFaceMesh");
  // The vertex and face numbers are written as the pairs state them, while the owned count below
  // comes from the lookup. Code that adds or removes vertices has to keep groups 71 and 72 in step
  // itself.
  ctx.data->bs(std::int16_t(s.integer(71)));
  ctx.data->bs(std::int16_t(s.integer(72)));
  auto vs = vertices_of(ctx);
  write_owned_count(ctx, vs);
  write_owned_handles(ctx, vs);
  consume(in);
  return true;
}

bool decode_polyline_mesh(DecodeContext& ctx, std::vector<dxf::DxfPair>& v) {
  BitReader& r = *ctx.data;
  std::int16_t flags = r.bs(), curve = r.bs(), m = r.bs(), n = r.bs(), md = r.bs(), nd = r.bs();
  std::int64_t count = owned_count(ctx);
  PairOut o{v};
  polyline_head(o, "AcDbPolygonMesh", 0.0);
  // Bit 16 is set whatever the record held, and 8 and 64 are cleared, so the flags by themselves
  // lead back to the mesh codec.
  o.integer(70, (flags & ~(kPoly3d | kPolyFace)) | kPolyMesh);
  o.integer(71, m);
  o.integer(72, n);
  o.integer(73, md);
  o.integer(74, nd);
  o.integer(75, curve);
  return read_owned_handles(ctx, count, true);
}

bool encode_polyline_mesh(EncodeContext& ctx, PairCursor& in) {
  PairView s = PairView(in).sub("AcDbPolygonMesh");
  BitWriter& w = *ctx.data;
  w.bs(std::int16_t(s.integer(70) & ~(kPoly3d | kPolyFace)));
  // DWG has the curve type ahead of the four sizes and densities, though the decoder emits group
  // 75 last.
  w.bs(std::int16_t(s.integer(75)));
  for (int code : {71, 72, 73, 74}) w.bs(std::int16_t(s.integer(code)));
  auto vs = vertices_of(ctx);
  write_owned_count(ctx, vs);
  write_owned_handles(ctx, vs);
  consume(in);
  return true;
}

// VERTEX kinds, told apart by their second subclass marker, or by their flags in
// records without markers (32 3D, 64 mesh, 64 + 128 polyface vertex, 128 face record).
enum class VertexKind { Flat, Space, Mesh, FaceVertex, Face };

// The markers are tried first, since they name the kind outright. "AcDbVertex" is not among them,
// because several kinds share it.
VertexKind vertex_kind(const DwgObject& obj) {
  PairView all(obj.pairs);
  if (all.has_marker("AcDbFaceRecord")) return VertexKind::Face;
  if (all.has_marker("AcDbPolyFaceMeshVertex")) return VertexKind::FaceVertex;
  if (all.has_marker("AcDbPolygonMeshVertex")) return VertexKind::Mesh;
  if (all.has_marker("AcDb3dPolylineVertex")) return VertexKind::Space;
  if (all.has_marker("AcDb2dVertex")) return VertexKind::Flat;
  std::int64_t f = all.sub("AcDbVertex").integer(70);
  // Both bits must be tested together before either alone: 192 is a polyface vertex, 128 a face
  // record and 64 a mesh vertex.
  if ((f & 128) && (f & 64)) return VertexKind::FaceVertex;
  if (f & 128) return VertexKind::Face;
  if (f & 64) return VertexKind::Mesh;
  if (f & 32) return VertexKind::Space;
  return VertexKind::Flat;
}

template <VertexKind K>
bool matches_vertex(const DwgObject& obj) {
  // All five predicates go through vertex_kind, which returns one kind, so no vertex can match two
  // codecs.
  return vertex_kind(obj) == K;
}

// The pairs after "100 AcDbVertex" (the second marker's part when there is one).
PairView vertex_part(PairCursor& in, std::string_view marker) {
  PairView all(in);
  if (all.has_marker(marker)) return all.sub(marker);
  return all.sub("AcDbVertex");
}

bool decode_vertex_2d(DecodeContext& ctx, std::vector<dxf::DxfPair>& v) {
  BitReader& r = *ctx.data;
  std::uint8_t flags = r.rc();
  Vec3 p = r.point3bd();
  double sw = r.bd(), ew;
  // A negative start width is a short form: -2.5 means that both widths are 2.5 and that no end
  // width follows. Reading one anyway would take the bulge's bits.
  if (sw < 0) ew = sw = -sw;
  else ew = r.bd();
  double bulge = r.bd();
  // The vertex id from 2010 on is dropped; the encoder writes 0 for it.
  if (ctx.r2010_plus()) r.bl();
  double tangent = r.bd();
  PairOut o{v};
  o.marker("AcDbVertex");
  o.marker("AcDb2dVertex");
  o.point(10, p);
  if (sw != 0.0) o.real(40, sw);
  if (ew != 0.0) o.real(41, ew);
  if (bulge != 0.0) o.real(42, bulge);
  o.integer(70, flags);
  // Flag 2 says that a tangent is defined, so a direction of 0 is written too when that bit is
  // set.
  if (tangent != 0.0 || (flags & 2)) o.degrees(50, tangent);
  return ctx.ok();
}

bool encode_vertex_2d(EncodeContext& ctx, PairCursor& in) {
  PairView s = vertex_part(in, "AcDb2dVertex");
  BitWriter& w = *ctx.data;
  w.rc(std::uint8_t(s.integer(70) & 0xFF));
  w.point3bd(s.point(10));
  // The sign is reserved for the short form, so widths are made positive first.
  double sw = std::fabs(s.real(40)), ew = std::fabs(s.real(41));
  // Two equal widths of 0.5 are written as a single -0.5. Zero is excluded because -0.0 does not
  // test as less than 0, and the decoder would go on to read an end width that was never written.
  if (sw == ew && sw != 0.0) {
    w.bd(-sw);
  } else {
    w.bd(sw);
    w.bd(ew);
  }
  w.bd(s.real(42));
  if (ctx.r2010_plus()) w.bl(0);
  w.bd(s.radians(50));
  consume(in);
  return true;
}

// 3D polyline, mesh and polyface vertices: flags and a point.
template <VertexKind K>
constexpr std::string_view vertex_marker() {
  if constexpr (K == VertexKind::Space) return "AcDb3dPolylineVertex";
  else if constexpr (K == VertexKind::Mesh) return "AcDbPolygonMeshVertex";
  else return "AcDbPolyFaceMeshVertex";
}

// The kind bits as used in records without markers; 192 is 128 + 64. The last branch takes
// whatever is neither Space nor Mesh, so this is meant for the three point kinds and not for Flat
// or Face.
template <VertexKind K>
constexpr std::uint8_t vertex_bits() {
  if constexpr (K == VertexKind::Space) return 32;
  else if constexpr (K == VertexKind::Mesh) return 64;
  else return 192;
}

template <VertexKind K>
bool decode_vertex_point(DecodeContext& ctx, std::vector<dxf::DxfPair>& v) {
  std::uint8_t flags = ctx.data->rc();
  Vec3 p = ctx.data->point3bd();
  PairOut o{v};
  o.marker("AcDbVertex");
  o.marker(vertex_marker<K>());
  o.point(10, p);
  // Adding the kind bits lets vertex_kind reach the same answer from the flags if the markers are
  // lost.
  o.integer(70, flags | vertex_bits<K>());
  return ctx.ok();
}

template <VertexKind K>
bool encode_vertex_point(EncodeContext& ctx, PairCursor& in) {
  PairView s = vertex_part(in, vertex_marker<K>());
  ctx.data->rc(std::uint8_t((s.integer(70) | vertex_bits<K>()) & 0xFF));
  ctx.data->point3bd(s.point(10));
  consume(in);
  return true;
}

bool decode_face_record(DecodeContext& ctx, std::vector<dxf::DxfPair>& v) {
  std::int16_t idx[4];
  for (auto& i : idx) i = ctx.data->bs();
  PairOut o{v};
  o.marker("AcDbFaceRecord");
  // The DWG record holds nothing but the four indices; this zero point and the 128 below are there
  // for DXF, and the encoder reads neither.
  o.point(10, Vec3{});
  o.integer(70, 128);
  // The first three indices are written even when 0, the fourth only when it is set: 1, 2, 3, 0
  // gives groups 71 to 73 and describes a triangle.
  for (int i = 0; i < 4; ++i)
    if (idx[i] != 0 || i < 3) o.integer(71 + i, idx[i]);
  return ctx.ok();
}

bool encode_face_record(EncodeContext& ctx, PairCursor& in) {
  PairView all(in);
  PairView s = all.has_marker("AcDbFaceRecord") ? all.sub("AcDbFaceRecord") : all;
  // The binary record has four fixed slots, so all four codes are written in turn, a triangle's
  // fourth included.
  for (int code : {71, 72, 73, 74}) ctx.data->bs(std::int16_t(s.integer(code)));
  consume(in);
  return true;
}

}  // namespace

// The numbers are the fixed DWG object types. Four rows share the name POLYLINE and five the name
// VERTEX, so a name is not enough to choose an encoder, and the match function in the last column
// settles it. A new kind needs a predicate that does not overlap these.
void add_polyline_codecs(std::vector<ObjectCodec>& list) {
  list.push_back({"LWPOLYLINE", 77, true, decode_lwpolyline, encode_lwpolyline, nullptr});
  list.push_back({"POLYLINE", 15, true, decode_polyline_2d, encode_polyline_2d, matches_polyline_2d});
  list.push_back({"POLYLINE", 16, true, decode_polyline_3d, encode_polyline_3d, matches_polyline_3d});
  list.push_back({"POLYLINE", 29, true, decode_polyline_pface, encode_polyline_pface, matches_polyline_pface});
  list.push_back({"POLYLINE", 30, true, decode_polyline_mesh, encode_polyline_mesh, matches_polyline_mesh});
  list.push_back({"VERTEX", 10, true, decode_vertex_2d, encode_vertex_2d, matches_vertex<VertexKind::Flat>});
  list.push_back({"VERTEX", 11, true, decode_vertex_point<VertexKind::Space>, encode_vertex_point<VertexKind::Space>,
                  matches_vertex<VertexKind::Space>});
  list.push_back({"VERTEX", 12, true, decode_vertex_point<VertexKind::Mesh>, encode_vertex_point<VertexKind::Mesh>,
                  matches_vertex<VertexKind::Mesh>});
  list.push_back({"VERTEX", 13, true, decode_vertex_point<VertexKind::FaceVertex>,
                  encode_vertex_point<VertexKind::FaceVertex>, matches_vertex<VertexKind::FaceVertex>});
  list.push_back({"VERTEX", 14, true, decode_face_record, encode_face_record, matches_vertex<VertexKind::Face>});
}

}  // namespace quodra::dwg::entities
