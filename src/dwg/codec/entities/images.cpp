// IMAGE and WIPEOUT (class-numbered, one layout) and OLE2FRAME.
#include "dwg/codec/entities/entity_fields.h"
#include "dwg/codec/hex_text.h"

namespace quodra::dwg::entities {

namespace {

// One layout serves both types: kWipeout changes nothing but the subclass marker. Pairs are made
// only after the whole record has been read, so a failure leaves v untouched.
template <bool kWipeout>
bool decode_image(DecodeContext& ctx, std::vector<dxf::DxfPair>& v) {
  BitReader& r = *ctx.data;
  std::int32_t version = r.bl();
  Vec3 ins = r.point3bd(), u = r.point3bd(), vv = r.point3bd();
  Vec3 size = r.point2rd();
  std::int16_t display = r.bs();
  bool clipping = r.b();
  std::uint8_t brightness = r.rc(), contrast = r.rc(), fade = r.rc();
  // The clip mode bit exists from 2010 on and sits before the clip type; reading it from an older
  // record would shift all that follows.
  bool clip_mode = ctx.r2010_plus() ? r.b() : false;
  std::int16_t clip_type = r.bs();
  std::vector<Vec3> clip;
  // Type 1 is a rectangle given by two corners with no count before them; otherwise a counted
  // polygon follows.
  if (clip_type == 1) {
    clip.push_back(r.point2rd());
    clip.push_back(r.point2rd());
  } else {
    std::int32_t n = r.bl();
    if (!fits(r, n, 128)) return false;
    for (std::int32_t i = 0; i < n; ++i) clip.push_back(r.point2rd());
    // DXF closes a polygon boundary by repeating its first vertex; DWG does not.
    if (clip.size() > 2 && !(clip.front() == clip.back())) clip.push_back(clip.front());
  }
  std::uint64_t def = ctx.ref(), reactor = ctx.ref();
  if (!ctx.ok()) return false;
  PairOut o{v};
  o.marker(kWipeout ? "AcDbWipeout" : "AcDbRasterImage");
  o.integer(90, version);
  o.point(10, ins);
  o.point(11, u);
  o.point(12, vv);
  o.point2(13, size.x, size.y);
  o.handle(340, def);
  o.integer(70, display);
  o.integer(280, clipping ? 1 : 0);
  o.integer(281, brightness);
  o.integer(282, contrast);
  o.integer(283, fade);
  o.handle(360, reactor);
  o.integer(71, clip_type);
  // The count includes the repeated vertex: an open boundary of four stored vertices gives 91 = 5.
  o.integer(91, std::int64_t(clip.size()));
  for (const Vec3& p : clip) o.point2(14, p.x, p.y);
  if (ctx.r2010_plus()) o.integer(290, clip_mode ? 1 : 0);
  return true;
}

template <bool kWipeout>
bool encode_image(EncodeContext& ctx, PairCursor& in) {
  PairView all(in);
  PairView s = all.sub(kWipeout ? "AcDbWipeout" : "AcDbRasterImage");
  BitWriter& w = *ctx.data;
  w.bl(std::int32_t(s.integer(90)));
  w.point3bd(s.point(10));
  w.point3bd(s.point(11, Vec3{1, 0, 0}));
  w.point3bd(s.point(12, Vec3{0, 1, 0}));
  w.point2rd(s.point(13, Vec3{1, 1, 0}));
  w.bs(std::int16_t(s.integer(70, 7)));
  w.b(s.integer(280) != 0);
  w.rc(std::uint8_t(s.integer(281, 50)));
  w.rc(std::uint8_t(s.integer(282, 50)));
  w.rc(std::uint8_t(s.integer(283)));
  if (ctx.r2010_plus()) w.b(s.integer(290) != 0);
  std::vector<Vec3> clip = s.points(14);
  std::int16_t type = std::int16_t(s.integer(71, 1));
  // The rectangle form has no count, so it is used only for exactly two points; a type 1 boundary
  // with four points goes out as a polygon of type 2.
  if (type == 1 && clip.size() == 2) {
    w.bs(1);
    w.point2rd(clip[0]);
    w.point2rd(clip[1]);
  } else {
    // Undoes the closing vertex decode_image adds: a triangle has four points in DXF and is
    // written with three.
    if (clip.size() > 3 && clip.front() == clip.back()) clip.pop_back();
    w.bs(2);
    w.bl(std::int32_t(clip.size()));
    for (const Vec3& p : clip) w.point2rd(p);
  }
  // A handle the lookup does not find is written as 0; without a lookup it is kept as it stands.
  // Both references are written in either case, since decode_image reads two.
  auto known = [&](std::uint64_t h) { return h != 0 && (!ctx.lookup || ctx.lookup->object(h)) ? h : 0; };
  ctx.ref(RefKind::HardPointer, known(s.handle(340)));
  ctx.ref(RefKind::HardOwner, known(s.handle(360)));
  consume(in);
  return true;
}

// OLE2FRAME: the object's data is one opaque block, kept as hexadecimal 310 chunks.
bool decode_ole2frame(DecodeContext& ctx, std::vector<dxf::DxfPair>& v) {
  BitReader& r = *ctx.data;
  std::int16_t flags = r.bs();
  std::int16_t mode = ctx.r2000_plus() ? r.bs() : 0;
  std::int32_t size = r.bl();
  if (!fits(r, size, 8)) return false;
  std::string data = r.bytes(std::size_t(size));
  // No pair carries this byte; encode_ole2frame writes it as 0.
  if (ctx.r2000_plus()) r.rc();
  if (!ctx.ok()) return false;
  PairOut o{v};
  o.marker("AcDbOle2Frame");
  o.integer(70, flags);
  o.integer(72, mode);
  o.integer(90, size);
  static constexpr char kHex[] = "0123456789ABCDEF";
  // A chunk of 127 bytes makes 254 digits, so 300 bytes give chunks of 127, 127 and 46 bytes.
  for (std::size_t at = 0; at < data.size(); at += 127) {
    std::string hex;
    for (std::size_t i = at; i < data.size() && i < at + 127; ++i) {
      auto b = static_cast<unsigned char>(data[i]);
      hex += kHex[b >> 4];
      hex += kHex[b & 15];
    }
    v.push_back(dxf::DxfPair::raw(310, hex));
  }
  o.text(1, "OLE");
  return true;
}

// Joins the chunks before writing, since the size comes ahead of the bytes in the record; it is
// taken from the joined data, not from 90. A character that is not a hexadecimal digit fails the
// record before anything is written.
bool encode_ole2frame(EncodeContext& ctx, PairCursor& in) {
  PairView s = PairView(in).sub("AcDbOle2Frame");
  std::string data;
  for (const auto& p : s.all()) {
    if (p.code != 310) continue;
    std::string hex = pair_string(p);
    for (std::size_t i = 0; i + 1 < hex.size(); i += 2) {
      int hi = hex_digit(hex[i]), lo = hex_digit(hex[i + 1]);
      if (hi < 0 || lo < 0) return false;
      data.push_back(char(hi * 16 + lo));
    }
  }
  BitWriter& w = *ctx.data;
  w.bs(std::int16_t(s.integer(70)));
  if (ctx.r2000_plus()) w.bs(std::int16_t(s.integer(72)));
  w.bl(std::int32_t(data.size()));
  w.bytes(data);
  if (ctx.r2000_plus()) w.rc(0);
  consume(in);
  return true;
}

}  // namespace

void add_image_codecs(std::vector<ObjectCodec>& list) {
  // The -1 stands where a type has no fixed number: IMAGE and WIPEOUT are numbered by class,
  // OLE2FRAME is not.
  list.push_back({"IMAGE", -1, true, decode_image<false>, encode_image<false>, nullptr});
  list.push_back({"WIPEOUT", -1, true, decode_image<true>, encode_image<true>, nullptr});
  list.push_back({"OLE2FRAME", 74, true, decode_ole2frame, encode_ole2frame, nullptr});
}

}  // namespace quodra::dwg::entities
