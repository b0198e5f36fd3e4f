// The DIMENSION kinds: ordinate, linear, aligned, angular by three points and by two
// lines, radius and diameter. DXF keeps them in one type told apart by group 70.
#include "dwg/codec/entities/entity_fields.h"

namespace quodra::dwg::entities {

namespace {

// The kind numbers of DXF group 70 (its low three bits) and the DWG type of each.
enum DimKind : std::int64_t { kLinear = 0, kAligned = 1, kAngular2 = 2, kDiameter = 3, kRadius = 4, kAngular3 = 5, kOrdinate = 6 };

struct DimCommon {
  Vec3 extrusion{0, 0, 1};
  Vec3 text_mid;
  // Bit 0 set means that the text is at its default place; it is the inverse of bit 128 in DXF
  // group 70.
  std::uint8_t flags = 0;
  std::string user_text;
  double text_rotation = 0, horizontal = 0;
  std::int16_t attachment = 5, spacing_style = 1;
  double spacing = 1.0, measurement = 0;
  // Group 12. It is stored flat and shares the elevation of the text point.
  Vec3 clone;
};

DimCommon read_common(DecodeContext& ctx) {
  BitReader& r = *ctx.data;
  DimCommon c;
  // One byte from 2010 on is read and dropped to stay in step with the stream; encode_dimension
  // writes it as 0.
  if (ctx.r2010_plus()) r.rc();
  c.extrusion = r.point3bd();
  c.text_mid = r.point2rd();
  // Stored once for two flat points: with elevation 2 both the text point and the group 12 point
  // get z 2.
  double elevation = r.bd();
  c.text_mid.z = elevation;
  c.flags = r.rc();
  c.user_text = ctx.text();
  c.text_rotation = r.bd();
  c.horizontal = r.bd();
  r.point3bd();  // insertion scale of the dimension's block
  r.bd();        // insertion rotation
  if (ctx.r2000_plus()) {
    c.attachment = r.bs();
    c.spacing_style = r.bs();
    c.spacing = r.bd();
    c.measurement = r.bd();
  }
  if (ctx.r2007_plus()) {
    r.b();
    r.b();
    r.b();
  }
  c.clone = r.point2rd();
  c.clone.z = elevation;
  return c;
}

// The points are named after the DXF groups they go to. Each kind fills just those it stores, and
// the rest keep their initial values.
struct DimPoints {
  Vec3 p10, p13, p14, p15, p16;
  double oblique = 0, rotation = 0, leader = 0;
  bool x_type = false;
};

// Reads the common part, then the points in the order that belongs to kind K, then two references.
// The branches are chosen at compile time, and their read order must match that of
// encode_dimension<K>: the same groups come as 13, 14, 10 for a linear dimension but as 10, 13, 14
// for an ordinate one.
template <DimKind K>
bool decode_dimension(DecodeContext& ctx, std::vector<dxf::DxfPair>& v) {
  BitReader& r = *ctx.data;
  DimCommon c = read_common(ctx);
  DimPoints d;
  if constexpr (K == kOrdinate) {
    d.p10 = r.point3bd();
    d.p13 = r.point3bd();
    d.p14 = r.point3bd();
    d.x_type = r.rc() & 1;
  } else if constexpr (K == kLinear || K == kAligned) {
    d.p13 = r.point3bd();
    d.p14 = r.point3bd();
    d.p10 = r.point3bd();
    d.oblique = r.bd();
    if constexpr (K == kLinear) d.rotation = r.bd();
  } else if constexpr (K == kAngular3) {
    d.p10 = r.point3bd();
    d.p13 = r.point3bd();
    d.p14 = r.point3bd();
    d.p15 = r.point3bd();
  } else if constexpr (K == kAngular2) {
    d.p16 = r.point2rd();
    // This point is stored without z and takes the text's elevation.
    d.p16.z = c.text_mid.z;
    d.p13 = r.point3bd();
    d.p14 = r.point3bd();
    d.p15 = r.point3bd();
    d.p10 = r.point3bd();
  } else if constexpr (K == kDiameter) {
    // A diameter stores the far chord point first (checked against a real drawing).
    d.p15 = r.point3bd();
    d.p10 = r.point3bd();
    d.leader = r.bd();
  } else {
    d.p10 = r.point3bd();
    d.p15 = r.point3bd();
    d.leader = r.bd();
  }
  // The dimension style comes before the block here, although DXF has the block (2) before the
  // style (3).
  std::uint64_t style = ctx.ref();
  std::uint64_t block = ctx.ref();
  // Checked before the first pair is made, so a record that ran short adds nothing to v.
  if (!ctx.ok()) return false;
  PairOut o{v};
  o.marker("AcDbDimension");
  ctx.name_ref(v, 2, block);
  o.point(10, d.p10);
  o.point(11, c.text_mid);
  if (c.clone.x != 0.0 || c.clone.y != 0.0) o.point(12, c.clone);
  // Bit 32 is set for each dimension, 64 for an ordinate measured along x, 128 for text that was
  // moved. An aligned dimension with flag bit 0 clear gives 1 + 32 + 128 = 161; a linear one with
  // it set gives 32.
  std::int64_t type = K | 32 | (d.x_type ? 64 : 0) | ((c.flags & 1) ? 0 : 128);
  o.integer(70, type);
  o.integer(71, c.attachment);
  if (c.spacing_style != 1) o.integer(72, c.spacing_style);
  if (c.spacing != 1.0) o.real(41, c.spacing);
  o.real(42, c.measurement);
  if (!c.user_text.empty()) o.text(1, c.user_text);
  if (c.text_rotation != 0.0) o.degrees(53, c.text_rotation);
  if (c.horizontal != 0.0) o.degrees(51, c.horizontal);
  o.extrusion(c.extrusion);
  ctx.name_ref(v, 3, style);
  if constexpr (K == kLinear || K == kAligned) {
    o.marker("AcDbAlignedDimension");
    o.point(13, d.p13);
    o.point(14, d.p14);
    if constexpr (K == kLinear) o.degrees(50, d.rotation);
    if (d.oblique != 0.0) o.degrees(52, d.oblique);
    // A linear dimension's own groups are under the aligned marker; this one follows them with no
    // pairs of its own and tells the record from an aligned one.
    if constexpr (K == kLinear) o.marker("AcDbRotatedDimension");
  } else if constexpr (K == kAngular2) {
    o.marker("AcDb2LineAngularDimension");
    o.point(13, d.p13);
    o.point(14, d.p14);
    o.point(15, d.p15);
    o.point(16, d.p16);
  } else if constexpr (K == kAngular3) {
    o.marker("AcDb3PointAngularDimension");
    o.point(13, d.p13);
    o.point(14, d.p14);
    o.point(15, d.p15);
  } else if constexpr (K == kDiameter || K == kRadius) {
    o.marker(K == kDiameter ? "AcDbDiametricDimension" : "AcDbRadialDimension");
    o.point(15, d.p15);
    o.real(40, d.leader);
  } else {
    o.marker("AcDbOrdinateDimension");
    o.point(13, d.p13);
    o.point(14, d.p14);
  }
  return true;
}

// The part of a kind: the pairs after its marker, or the whole record without one.
PairView kind_part(const PairView& all, std::string_view marker) {
  return all.has_marker(marker) ? all.sub(marker) : all;
}

template <DimKind K>
bool encode_dimension(EncodeContext& ctx, PairCursor& in) {
  PairView all(in);
  PairView c = all.sub("AcDbDimension");
  BitWriter& w = *ctx.data;
  // Without group 70 the kind is K alone, so bit 128 counts as clear and the text as unmoved.
  std::int64_t type = c.integer(70, K);
  Vec3 mid = c.point(11);
  if (ctx.r2010_plus()) w.rc(0);
  w.point3bd(c.extrusion());
  w.point2rd(mid);
  // The text's z becomes the one elevation; the z of the group 12 point is not written.
  w.bd(mid.z);
  w.rc((type & 128) ? 0 : 1);
  ctx.text(c.text(1));
  w.bd(c.radians(53));
  w.bd(c.radians(51));
  // Stand for the scale and rotation of the dimension's block, which read_common reads and drops.
  w.point3bd(Vec3{1, 1, 1});
  w.bd(0.0);
  if (ctx.r2000_plus()) {
    w.bs(std::int16_t(c.integer(71, 5)));
    w.bs(std::int16_t(c.integer(72, 1)));
    w.bd(c.real(41, 1.0));
    w.bd(c.real(42));
  }
  if (ctx.r2007_plus()) {
    w.b(false);
    w.b(false);
    w.b(false);
  }
  w.point2rd(c.point(12));
  // Kind points may sit in the kind's part or, from lenient writers, in the common one.
  auto pt = [&](const PairView& k, std::int32_t code) { return k.has(code) ? k.point(code) : all.point(code); };
  if constexpr (K == kOrdinate) {
    PairView k = kind_part(all, "AcDbOrdinateDimension");
    w.point3bd(c.point(10));
    w.point3bd(pt(k, 13));
    w.point3bd(pt(k, 14));
    w.rc((type & 64) ? 1 : 0);
  } else if constexpr (K == kLinear || K == kAligned) {
    PairView k = kind_part(all, "AcDbAlignedDimension");
    w.point3bd(pt(k, 13));
    w.point3bd(pt(k, 14));
    w.point3bd(c.point(10));
    w.bd(k.radians(52));
    if constexpr (K == kLinear) w.bd(k.radians(50));
  } else if constexpr (K == kAngular3) {
    PairView k = kind_part(all, "AcDb3PointAngularDimension");
    w.point3bd(c.point(10));
    w.point3bd(pt(k, 13));
    w.point3bd(pt(k, 14));
    w.point3bd(pt(k, 15));
  } else if constexpr (K == kAngular2) {
    PairView k = kind_part(all, "AcDb2LineAngularDimension");
    w.point2rd(pt(k, 16));
    w.point3bd(pt(k, 13));
    w.point3bd(pt(k, 14));
    w.point3bd(pt(k, 15));
    w.point3bd(c.point(10));
  } else {
    PairView k = kind_part(all, K == kDiameter ? "AcDbDiametricDimension" : "AcDbRadialDimension");
    if constexpr (K == kDiameter) {
      w.point3bd(pt(k, 15));
      w.point3bd(c.point(10));
    } else {
      w.point3bd(c.point(10));
      w.point3bd(pt(k, 15));
    }
    w.bd(k.real(40));
  }
  ctx.ref(RefKind::HardPointer, dimstyle_handle(ctx, c.text(3)));
  ctx.ref(RefKind::HardPointer, ctx.handle_of("BLOCK_RECORD", c.text(2)));
  consume(in);
  return true;
}

// The kind is the low three bits of group 70: 161 gives 1, aligned, and 102 gives 6, ordinate.
// Without the group the markers decide. The rotated marker is asked for before the fallback to
// aligned, since a linear record has the aligned marker too.
std::int64_t dimension_kind(const DwgObject& obj) {
  PairView c = PairView(obj.pairs).sub("AcDbDimension");
  if (c.has(70)) return c.integer(70) & 7;
  PairView all(obj.pairs);
  if (all.has_marker("AcDbOrdinateDimension")) return kOrdinate;
  if (all.has_marker("AcDbRadialDimension")) return kRadius;
  if (all.has_marker("AcDbDiametricDimension")) return kDiameter;
  if (all.has_marker("AcDb3PointAngularDimension")) return kAngular3;
  if (all.has_marker("AcDb2LineAngularDimension")) return kAngular2;
  if (all.has_marker("AcDbRotatedDimension")) return kLinear;
  return kAligned;
}

// The seven codecs share one name, so this picks among them. Masked kinds run from 0 to 7 and 7
// goes to linear, so exactly one codec accepts each record.
template <DimKind K>
bool matches_dimension(const DwgObject& obj) {
  std::int64_t k = dimension_kind(obj);
  // Kind 7 is not used; such a record is written as a linear dimension.
  return k == K || (K == kLinear && k == 7);
}

template <DimKind K>
ObjectCodec dimension_codec(std::int32_t code) {
  return {"DIMENSION", code, true, decode_dimension<K>, encode_dimension<K>, matches_dimension<K>};
}

}  // namespace

// The DWG codes do not follow the kind numbers: linear is kind 0 but code 21, and radius and
// diameter are kinds 4 and 3 but codes 25 and 26.
void add_dimension_codecs(std::vector<ObjectCodec>& list) {
  list.push_back(dimension_codec<kOrdinate>(20));
  list.push_back(dimension_codec<kLinear>(21));
  list.push_back(dimension_codec<kAligned>(22));
  list.push_back(dimension_codec<kAngular3>(23));
  list.push_back(dimension_codec<kAngular2>(24));
  list.push_back(dimension_codec<kRadius>(25));
  list.push_back(dimension_codec<kDiameter>(26));
}

}  // namespace quodra::dwg::entities
