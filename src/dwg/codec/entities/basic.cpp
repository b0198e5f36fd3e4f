// LINE, POINT, CIRCLE, ARC, ELLIPSE, RAY, XLINE, SOLID, TRACE, 3DFACE and SHAPE.
#include <charconv>

#include "base/ascii.h"

#include "dwg/codec/entities/entity_fields.h"

namespace quodra::dwg::entities {

namespace {

// Moves the simple drawing entities between DWG bit fields and DXF group pairs. A decode function
// reads its fields from ctx.data in file order, appends pairs under the entity's subclass marker
// and returns ctx.ok(), so a record that ran short is reported after its pairs were added. The
// encode functions take the marked part of the incoming pairs and write the fields in the order
// the decoders read them, so both sides have to change together. add_basic_codecs ties them to
// type names and numbers. A shape's textual name travels apart, through shape_name_extended_data
// and restore_shape_names.
bool decode_line(DecodeContext& ctx, std::vector<dxf::DxfPair>& v) {
  BitReader& r = *ctx.data;
  Vec3 a, b;
  if (ctx.r2000_plus()) {
    // One bit says that both z values are zero and stands in for them. The line (1,2,0)-(1,7,0) is
    // held as the set bit, x 1 in full, x 1 against 1, y 2 in full, y 7 against 2, and no z.
    bool zzero = r.b();
    a.x = r.rd();
    b.x = r.dd(a.x);
    a.y = r.rd();
    b.y = r.dd(a.y);
    if (!zzero) {
      a.z = r.rd();
      b.z = r.dd(a.z);
    }
  } else {
    a = r.point3bd();
    b = r.point3bd();
  }
  double th = r.bt(ctx.r2000_plus());
  Vec3 ex = r.be(ctx.r2000_plus());
  PairOut o{v};
  o.marker("AcDbLine");
  o.thickness(th);
  o.point(10, a);
  o.point(11, b);
  o.extrusion(ex);
  return ctx.ok();
}

bool encode_line(EncodeContext& ctx, PairCursor& in) {
  PairView s = PairView(in).sub("AcDbLine");
  Vec3 a = s.point(10), b = s.point(11);
  BitWriter& w = *ctx.data;
  if (ctx.r2000_plus()) {
    // Both ends must be flat for the bit: with z values 0 and 3 it is clear, and 0 is written in
    // full, then 3 against it.
    bool zzero = a.z == 0.0 && b.z == 0.0;
    w.b(zzero);
    w.rd(a.x);
    w.dd(b.x, a.x);
    w.rd(a.y);
    w.dd(b.y, a.y);
    if (!zzero) {
      w.rd(a.z);
      w.dd(b.z, a.z);
    }
  } else {
    w.point3bd(a);
    w.point3bd(b);
  }
  w.bt(s.real(39), ctx.r2000_plus());
  w.be(s.extrusion(), ctx.r2000_plus());
  consume(in);
  return true;
}

bool decode_point(DecodeContext& ctx, std::vector<dxf::DxfPair>& v) {
  BitReader& r = *ctx.data;
  Vec3 p = r.point3bd();
  double th = r.bt(ctx.r2000_plus());
  Vec3 ex = r.be(ctx.r2000_plus());
  double angle = r.bd();
  PairOut o{v};
  o.marker("AcDbPoint");
  o.point(10, p);
  o.thickness(th);
  o.extrusion(ex);
  if (angle != 0.0) o.degrees(50, angle);
  return ctx.ok();
}

bool encode_point(EncodeContext& ctx, PairCursor& in) {
  PairView s = PairView(in).sub("AcDbPoint");
  BitWriter& w = *ctx.data;
  w.point3bd(s.point(10));
  w.bt(s.real(39), ctx.r2000_plus());
  w.be(s.extrusion(), ctx.r2000_plus());
  w.bd(s.radians(50));
  consume(in);
  return true;
}

// CIRCLE and ARC share the circle part; the arc adds its angles.
bool decode_circle_part(DecodeContext& ctx, std::vector<dxf::DxfPair>& v) {
  BitReader& r = *ctx.data;
  Vec3 c = r.point3bd();
  double radius = r.bd();
  double th = r.bt(ctx.r2000_plus());
  Vec3 ex = r.be(ctx.r2000_plus());
  PairOut o{v};
  o.marker("AcDbCircle");
  o.thickness(th);
  o.point(10, c);
  o.real(40, radius);
  o.extrusion(ex);
  return ctx.ok();
}

// Leaves consume to its callers, so that encode_arc can still look up the angles in the pairs
// after the circle's fields are written.
void encode_circle_part(EncodeContext& ctx, const PairView& s) {
  BitWriter& w = *ctx.data;
  w.point3bd(s.point(10));
  w.bd(s.real(40));
  w.bt(s.real(39), ctx.r2000_plus());
  w.be(s.extrusion(), ctx.r2000_plus());
}

bool decode_circle(DecodeContext& ctx, std::vector<dxf::DxfPair>& v) { return decode_circle_part(ctx, v); }

bool encode_circle(EncodeContext& ctx, PairCursor& in) {
  encode_circle_part(ctx, PairView(in).sub("AcDbCircle"));
  consume(in);
  return true;
}

bool decode_arc(DecodeContext& ctx, std::vector<dxf::DxfPair>& v) {
  if (!decode_circle_part(ctx, v)) return false;
  // Each declarator is a full expression, so the start angle is read before the end angle. As two
  // arguments of one call the reads would have no fixed order.
  double a0 = ctx.data->bd(), a1 = ctx.data->bd();
  PairOut o{v};
  o.marker("AcDbArc");
  o.degrees(50, a0);
  o.degrees(51, a1);
  return ctx.ok();
}

bool encode_arc(EncodeContext& ctx, PairCursor& in) {
  PairView all(in);
  encode_circle_part(ctx, all.sub("AcDbCircle"));
  PairView arc = all.sub("AcDbArc");
  ctx.data->bd(arc.radians(50));
  ctx.data->bd(arc.radians(51));
  consume(in);
  return true;
}

bool decode_ellipse(DecodeContext& ctx, std::vector<dxf::DxfPair>& v) {
  BitReader& r = *ctx.data;
  Vec3 c = r.point3bd(), major = r.point3bd(), ex = r.point3bd();
  double ratio = r.bd(), p0 = r.bd(), p1 = r.bd();
  PairOut o{v};
  o.marker("AcDbEllipse");
  o.point(10, c);
  o.point(11, major);
  // Written as a plain point, because the round trip expects group 210 here even for the default
  // 0,0,1, while for a circle it expects none.
  o.point(210, ex);
  o.real(40, ratio);
  o.real(41, p0);
  o.real(42, p1);
  return ctx.ok();
}

bool encode_ellipse(EncodeContext& ctx, PairCursor& in) {
  PairView s = PairView(in).sub("AcDbEllipse");
  BitWriter& w = *ctx.data;
  w.point3bd(s.point(10));
  w.point3bd(s.point(11));
  w.point3bd(s.extrusion());
  // With groups 40 to 42 missing this is a full circle: ratio 1, from 0 to 2 pi. The two
  // parameters pass as they are, without the degree conversion that an arc's angles get.
  w.bd(s.real(40, 1.0));
  w.bd(s.real(41, 0.0));
  w.bd(s.real(42, 2 * kPi));
  consume(in);
  return true;
}

// RAY and XLINE: a base point and a direction.
template <const char* kMarker>
bool decode_ray(DecodeContext& ctx, std::vector<dxf::DxfPair>& v) {
  Vec3 p = ctx.data->point3bd(), d = ctx.data->point3bd();
  PairOut o{v};
  o.marker(kMarker);
  o.point(10, p);
  o.point(11, d);
  return ctx.ok();
}

template <const char* kMarker>
bool encode_ray(EncodeContext& ctx, PairCursor& in) {
  PairView s = PairView(in).sub(kMarker);
  ctx.data->point3bd(s.point(10));
  ctx.data->point3bd(s.point(11, Vec3{1, 0, 0}));
  consume(in);
  return true;
}

// A pointer template argument must name an object with static storage; a string literal is not
// allowed there, hence these named arrays.
constexpr char kRay[] = "AcDbRay";
constexpr char kXline[] = "AcDbXline";

// SOLID and TRACE: four corners in the plane of their elevation.
bool decode_trace(DecodeContext& ctx, std::vector<dxf::DxfPair>& v) {
  BitReader& r = *ctx.data;
  double th = r.bt(ctx.r2000_plus());
  double elev = r.bd();
  Vec3 c[4];
  for (Vec3& p : c) {
    // The read replaces the whole point, so the elevation has to be put into z afterwards.
    p = r.point2rd();
    p.z = elev;
  }
  Vec3 ex = r.be(ctx.r2000_plus());
  PairOut o{v};
  o.marker("AcDbTrace");
  for (int i = 0; i < 4; ++i) o.point(10 + i, c[i]);
  o.thickness(th);
  o.extrusion(ex);
  return ctx.ok();
}

bool encode_trace(EncodeContext& ctx, PairCursor& in) {
  PairView s = PairView(in).sub("AcDbTrace");
  BitWriter& w = *ctx.data;
  // The record has one elevation, and it is the first corner's z. If group 30 is 1 and group 31 is
  // 5, the second corner still comes back with z 1.
  Vec3 c0 = s.point(10);
  w.bt(s.real(39), ctx.r2000_plus());
  w.bd(c0.z);
  w.point2rd(c0);
  w.point2rd(s.point(11, c0));
  Vec3 c2 = s.point(12, c0);
  w.point2rd(c2);
  // A three-corner solid repeats its third corner.
  w.point2rd(s.point(13, c2));
  w.be(s.extrusion(), ctx.r2000_plus());
  consume(in);
  return true;
}

bool decode_face(DecodeContext& ctx, std::vector<dxf::DxfPair>& v) {
  BitReader& r = *ctx.data;
  Vec3 c[4];
  std::int16_t flags = 0;
  if (ctx.r2000_plus()) {
    bool no_flags = r.b();
    bool zzero = r.b();
    c[0].x = r.rd();
    c[0].y = r.rd();
    // Unlike a line's, this bit speaks for the first corner's z alone; the others are still coded,
    // each against the corner before it. For z values 0, 0, 2, 2 the first is left out, then come
    // 0 against 0, 2 against 0 and 2 against 2.
    if (!zzero) c[0].z = r.rd();
    for (int i = 1; i < 4; ++i) {
      c[i].x = r.dd(c[i - 1].x);
      c[i].y = r.dd(c[i - 1].y);
      c[i].z = r.dd(c[i - 1].z);
    }
    if (!no_flags) flags = r.bs();
  } else {
    for (Vec3& p : c) p = r.point3bd();
    flags = r.bs();
  }
  PairOut o{v};
  o.marker("AcDbFace");
  for (int i = 0; i < 4; ++i) o.point(10 + i, c[i]);
  o.integer(70, flags);
  return ctx.ok();
}

bool encode_face(EncodeContext& ctx, PairCursor& in) {
  PairView s = PairView(in).sub("AcDbFace");
  Vec3 c[4];
  c[0] = s.point(10);
  c[1] = s.point(11, c[0]);
  c[2] = s.point(12, c[1]);
  c[3] = s.point(13, c[2]);
  // Four bits, one for each edge; higher bits of group 70 are dropped, so 21 is written as 5.
  auto flags = std::int16_t(s.integer(70) & 15);
  BitWriter& w = *ctx.data;
  if (ctx.r2000_plus()) {
    w.b(flags == 0);
    bool zzero = c[0].z == 0.0;
    w.b(zzero);
    w.rd(c[0].x);
    w.rd(c[0].y);
    if (!zzero) w.rd(c[0].z);
    for (int i = 1; i < 4; ++i) {
      w.dd(c[i].x, c[i - 1].x);
      w.dd(c[i].y, c[i - 1].y);
      w.dd(c[i].z, c[i - 1].z);
    }
    if (flags != 0) w.bs(flags);
  } else {
    for (const Vec3& p : c) w.point3bd(p);
    w.bs(flags);
  }
  consume(in);
  return true;
}

// A DWG shape stores its number in the shape file; DXF names it, and the name is only
// in the compiled shape file. The number is kept as the name's text so that it survives
// a trip through DXF; a name that is no number rides in extended data beside it
// (shape_name_extended_data).
bool decode_shape(DecodeContext& ctx, std::vector<dxf::DxfPair>& v) {
  BitReader& r = *ctx.data;
  Vec3 ins = r.point3bd();
  double scale = r.bd(), rot = r.bd(), width = r.bd(), oblique = r.bd(), th = r.bd();
  std::int16_t number = r.bs();
  Vec3 ex = r.point3bd();  // a full point here, not the one-bit form
  std::uint64_t style = ctx.ref();
  (void)style;
  PairOut o{v};
  o.marker("AcDbShape");
  o.thickness(th);
  o.point(10, ins);
  o.real(40, scale);
  // The 16 bits are read as signed but the number is unsigned: without the cast 0xFFFF would
  // become the text "-1", which encode_shape turns into 0, instead of "65535".
  o.text(2, std::to_string(static_cast<std::uint16_t>(number)));
  if (rot != 0.0) o.degrees(50, rot);
  if (width != 1.0) o.real(41, width);
  if (oblique != 0.0) o.degrees(51, oblique);
  o.extrusion(ex);
  return ctx.ok();
}

bool encode_shape(EncodeContext& ctx, PairCursor& in) {
  PairView s = PairView(in).sub("AcDbShape");
  BitWriter& w = *ctx.data;
  w.point3bd(s.point(10));
  w.bd(s.real(40, 1.0));
  w.bd(s.radians(50));
  w.bd(s.real(41, 1.0));
  w.bd(s.radians(51));
  w.bd(s.real(39));
  std::string name = s.text(2);
  unsigned number = 0;
  auto res = std::from_chars(name.data(), name.data() + name.size(), number);
  // A name that does not start with digits, an empty one and a number above 65535 are written as
  // 0, so no larger value is cut down to some other shape's number.
  if (res.ec != std::errc() || number > 0xFFFF) number = 0;
  w.bs(static_cast<std::int16_t>(number));
  w.point3bd(s.extrusion());
  // The shape file: the first style record that is one, else none.
  ctx.ref(RefKind::HardPointer, 0);
  consume(in);
  return true;
}

constexpr std::string_view kProgramApp = "VANTEL";
constexpr std::string_view kShapeNameKey = "SHAPE_NAME";

// Whether a shape's name is the number DWG keeps for it.
bool shape_number(std::string_view name) {
  unsigned number = 0;
  auto res = std::from_chars(name.data(), name.data() + name.size(), number);
  return res.ec == std::errc() && res.ptr == name.data() + name.size() && number <= 0xFFFF;
}

// The pairs of the program's block of extended data: [begin, end) of `xdata`, begin the
// block's 1001 pair; both xdata.size() when there is none.
std::pair<std::size_t, std::size_t> program_block(std::span<const dxf::DxfPair> xdata) {
  std::size_t at = 0;
  while (at < xdata.size() && !(xdata[at].code == 1001 && base::ascii_iequal(pair_string(xdata[at]), kProgramApp))) ++at;
  if (at == xdata.size()) return {at, at};
  // The block runs to the next 1001 or to the end. For 1001 of another application, 1070, 1001 of
  // this one, 1000, 1000 the result is {2, 5}.
  std::size_t end = at + 1;
  while (end < xdata.size() && xdata[end].code != 1001) ++end;
  return {at, end};
}

}  // namespace

// Adds the shape's name to a copy of its extended data as four pairs: key, opening brace, name,
// closing brace. False means there is nothing to carry and leaves out as it was: the name is
// empty, is already the number that DWG keeps, or is longer than the 255 bytes taken here for a
// 1000 string. The order of the four pairs is what restore_shape_names searches for.
bool shape_name_extended_data(std::span<const dxf::DxfPair> body, std::span<const dxf::DxfPair> xdata,
                              std::vector<dxf::DxfPair>& out) {
  const std::string name = PairView(body).sub("AcDbShape").text(2);
  if (name.empty() || shape_number(name) || name.size() > 255) return false;
  const std::vector<dxf::DxfPair> group{dxf::DxfPair::text(1000, kShapeNameKey), dxf::DxfPair::text(1002, "{"),
                                        dxf::DxfPair::text(1000, name), dxf::DxfPair::text(1002, "}")};
  // Copied before the insert, so at and end, found in xdata, are valid positions in out as well.
  // xdata must not be a view of out itself.
  out.assign(xdata.begin(), xdata.end());
  const auto [at, end] = program_block(xdata);
  if (at == xdata.size()) {
    out.push_back(dxf::DxfPair::text(1001, kProgramApp));
    out.insert(out.end(), group.begin(), group.end());
  } else {
    out.insert(out.begin() + std::ptrdiff_t(end), group.begin(), group.end());
  }
  return true;
}

// The way back from shape_name_extended_data: finds the four-pair group in each shape's extended
// data, removes it and puts the name over the number in group 2. Shapes without the group are left
// unchanged.
void restore_shape_names(DwgDocument& doc) {
  for (DwgObject& o : doc.objects) {
    if (!o.is_entity || o.type != "SHAPE") continue;
    std::size_t x = 0;
    while (x < o.pairs.size() && o.pairs[x].code != 1001) ++x;
    const std::span<const dxf::DxfPair> xdata = std::span(o.pairs).subspan(x);
    const auto [at, end] = program_block(xdata);
    std::size_t key = at + 1;
    // The whole group, key to key + 3, has to lie inside the block. When there is no block, end is
    // the size and key is already past it, so the loop does not run and the shape is skipped.
    while (key + 3 < end && !(xdata[key].code == 1000 && pair_string(xdata[key]) == kShapeNameKey &&
                              xdata[key + 1].code == 1002 && xdata[key + 2].code == 1000 && xdata[key + 3].code == 1002))
      ++key;
    if (key + 3 >= end) continue;
    // Copied out because xdata is a view of o.pairs, and the erase below moves those pairs.
    const std::string name = pair_string(xdata[key + 2]);
    // The block goes whole when the name was all it held.
    const bool alone = end - at == 5;
    const std::size_t from = x + (alone ? at : key), to = x + (alone ? end : key + 4);
    o.pairs.erase(o.pairs.begin() + std::ptrdiff_t(from), o.pairs.begin() + std::ptrdiff_t(to));
    for (std::size_t i = 0; i < x; ++i)
      if (o.pairs[i].code == 2) {
        o.pairs[i] = dxf::DxfPair::text(2, name);
        break;
      }
  }
}

// The number is the DWG type code. The last field is a test of the pairs, needed where several
// codecs share a name, as for INSERT; here the name alone decides, so it is null. SOLID and TRACE
// differ only in name and number and share their functions.
void add_basic_codecs(std::vector<ObjectCodec>& list) {
  list.push_back({"LINE", 19, true, decode_line, encode_line, nullptr});
  list.push_back({"POINT", 27, true, decode_point, encode_point, nullptr});
  list.push_back({"CIRCLE", 18, true, decode_circle, encode_circle, nullptr});
  list.push_back({"ARC", 17, true, decode_arc, encode_arc, nullptr});
  list.push_back({"ELLIPSE", 35, true, decode_ellipse, encode_ellipse, nullptr});
  list.push_back({"RAY", 40, true, decode_ray<kRay>, encode_ray<kRay>, nullptr});
  list.push_back({"XLINE", 41, true, decode_ray<kXline>, encode_ray<kXline>, nullptr});
  list.push_back({"SOLID", 31, true, decode_trace, encode_trace, nullptr});
  list.push_back({"TRACE", 32, true, decode_trace, encode_trace, nullptr});
  list.push_back({"3DFACE", 28, true, decode_face, encode_face, nullptr});
  list.push_back({"SHAPE", 33, true, decode_shape, encode_shape, nullptr});
}

}  // namespace quodra::dwg::entities
