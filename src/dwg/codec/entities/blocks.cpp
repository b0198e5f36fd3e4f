// BLOCK, ENDBLK, SEQEND, INSERT and MINSERT.
#include "dwg/codec/entities/entity_fields.h"
#include "dwg/codec/objects/block_records.h"

namespace quodra::dwg::entities {

namespace {

// The block's base point, flags and path are on its block record in DWG; the BLOCK
// carries only a name, so the other groups are written with their defaults here. DXF
// pairs a BLOCK with its record by name, so the name is the record's (the stored one
// can differ, as in copies of dynamic blocks); the stored one serves without an owner.
bool decode_block(DecodeContext& ctx, std::vector<dxf::DxfPair>& v) {
  std::string name = ctx.text();
  std::uint64_t owner = 0;
  for (const auto& p : v)
    if (p.code == 330) owner = pair_handle(p);
  PairOut o{v};
  o.marker("AcDbBlockBegin");
  if (owner != 0) ctx.name_ref(v, 2, owner);
  else o.text(2, name);
  o.integer(70, 0);
  o.point(10, Vec3{});
  if (owner != 0) ctx.name_ref(v, 3, owner);
  else o.text(3, name);
  o.text(1, "");
  return ctx.ok();
}

bool encode_block(EncodeContext& ctx, PairCursor& in) {
  PairView s = PairView(in).sub("AcDbBlockBegin");
  ctx.text(obj::stored_block_name(s.has(2) ? s.text(2) : s.text(3)));
  consume(in);
  return true;
}

bool decode_endblk(DecodeContext& ctx, std::vector<dxf::DxfPair>& v) {
  PairOut{v}.marker("AcDbBlockEnd");
  return ctx.ok();
}

bool decode_seqend(DecodeContext& ctx, std::vector<dxf::DxfPair>&) { return ctx.ok(); }

bool encode_nothing(EncodeContext&, PairCursor& in) {
  consume(in);
  return true;
}

template <bool kArray>
bool decode_insert(DecodeContext& ctx, std::vector<dxf::DxfPair>& v) {
  BitReader& r = *ctx.data;
  Vec3 ins = r.point3bd();
  Vec3 scale{1, 1, 1};
  if (ctx.r2000_plus()) {
    switch (r.bb()) {
      case 3: break;
      case 1:
        scale.y = r.dd(1.0);
        scale.z = r.dd(1.0);
        break;
      case 2:
        scale.x = scale.y = scale.z = r.rd();
        break;
      default:
        scale.x = r.rd();
        scale.y = r.dd(scale.x);
        scale.z = r.dd(scale.x);
        break;
    }
  } else {
    scale = r.point3bd();
  }
  double rotation = r.bd();
  Vec3 ex = r.point3bd();
  bool has_attribs = r.b();
  std::int64_t owned = ctx.r2004_plus() && has_attribs ? r.bl() : 0;
  std::int16_t cols = 1, rows = 1;
  double col_spacing = 0, row_spacing = 0;
  if (kArray) {
    cols = r.bs();
    rows = r.bs();
    col_spacing = r.bd();
    row_spacing = r.bd();
  }
  PairOut o{v};
  o.marker("AcDbBlockReference");
  if (has_attribs) o.integer(66, 1);
  ctx.name_ref(v, 2, ctx.ref());
  o.point(10, ins);
  o.real(41, scale.x);
  o.real(42, scale.y);
  o.real(43, scale.z);
  o.degrees(50, rotation);
  if (kArray) {
    o.integer(70, cols);
    o.integer(71, rows);
    o.real(44, col_spacing);
    o.real(45, row_spacing);
  }
  o.extrusion(ex);
  if (!read_owned_handles(ctx, owned, has_attribs)) return false;
  return ctx.ok();
}

template <bool kArray>
bool encode_insert(EncodeContext& ctx, PairCursor& in) {
  PairView s = PairView(in).sub("AcDbBlockReference");
  BitWriter& w = *ctx.data;
  w.point3bd(s.point(10));
  Vec3 sc{s.real(41, 1.0), s.real(42, 1.0), s.real(43, 1.0)};
  if (ctx.r2000_plus()) {
    if (sc.x == 1.0 && sc.y == 1.0 && sc.z == 1.0) {
      w.bb(3);
    } else if (sc.x == 1.0) {
      w.bb(1);
      w.dd(sc.y, 1.0);
      w.dd(sc.z, 1.0);
    } else if (sc.y == sc.x && sc.z == sc.x) {
      w.bb(2);
      w.rd(sc.x);
    } else {
      w.bb(0);
      w.rd(sc.x);
      w.dd(sc.y, sc.x);
      w.dd(sc.z, sc.x);
    }
  } else {
    w.point3bd(sc);
  }
  w.bd(s.radians(50));
  w.point3bd(s.extrusion());
  std::span<const std::uint64_t> attribs;
  if (ctx.lookup) attribs = ctx.lookup->owned_entities(ctx.self);
  bool has_attribs = !attribs.empty();
  w.b(has_attribs);
  if (has_attribs) write_owned_count(ctx, attribs);
  if (kArray) {
    w.bs(std::int16_t(s.integer(70, 1)));
    w.bs(std::int16_t(s.integer(71, 1)));
    w.bd(s.real(44));
    w.bd(s.real(45));
  }
  // An insert of a block the drawing does not have is refused, as DXF readers refuse it.
  const std::uint64_t block = ctx.handle_of("BLOCK_RECORD", s.text(2));
  if (block == 0) return false;
  ctx.ref(RefKind::HardPointer, block);
  if (has_attribs) write_owned_handles(ctx, attribs);
  consume(in);
  return true;
}

bool is_array(const DwgObject& obj) {
  PairView s = PairView(obj.pairs).sub("AcDbBlockReference");
  return s.integer(70, 1) > 1 || s.integer(71, 1) > 1;
}

bool matches_insert(const DwgObject& obj) { return !is_array(obj); }

}  // namespace

void add_block_codecs(std::vector<ObjectCodec>& list) {
  list.push_back({"BLOCK", 4, true, decode_block, encode_block, nullptr});
  list.push_back({"ENDBLK", 5, true, decode_endblk, encode_nothing, nullptr});
  list.push_back({"SEQEND", 6, true, decode_seqend, encode_nothing, nullptr});
  list.push_back({"INSERT", 7, true, decode_insert<false>, encode_insert<false>, matches_insert});
  list.push_back({"INSERT", 8, true, decode_insert<true>, encode_insert<true>, is_array});
}

}  // namespace quodra::dwg::entities
