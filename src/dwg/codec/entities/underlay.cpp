// PDFUNDERLAY (class-numbered): a reference to an underlay definition, placed, scaled,
// rotated and optionally clipped.
#include "dwg/codec/entities/entity_fields.h"

namespace quodra::dwg::entities {

namespace {

bool decode_underlay(DecodeContext& ctx, std::vector<dxf::DxfPair>& v) {
  BitReader& r = *ctx.data;
  Vec3 normal = r.point3bd();
  Vec3 ins = r.point3bd();
  double rotation = r.bd();
  Vec3 scale = r.point3bd();
  std::uint8_t flags = r.rc(), contrast = r.rc(), fade = r.rc();
  std::int32_t n = r.bl();
  // Each clip point is two raw doubles, 2 x 64 = 128 bits, so the count is checked against the
  // record before the loop relies on it: 10 points need 1280 bits.
  if (!fits(r, n, 128)) return false;
  std::vector<Vec3> clip;
  for (std::int32_t i = 0; i < n; ++i) clip.push_back(r.point2rd());
  std::uint64_t def = ctx.ref();
  // Nothing has been added to v up to here, so a failed read leaves the caller's pairs as they
  // were.
  if (!ctx.ok()) return false;
  PairOut o{v};
  o.marker("AcDbUnderlayReference");
  o.handle(340, def);
  o.point(10, ins);
  // One factor other than 1 brings out all three; encode_underlay takes 1.0 for a missing one, so
  // leaving them out loses nothing.
  if (!(scale == Vec3{1, 1, 1})) {
    o.real(41, scale.x);
    o.real(42, scale.y);
    o.real(43, scale.z);
  }
  if (rotation != 0.0) o.degrees(50, rotation);
  o.extrusion(normal);
  o.integer(280, flags);
  o.integer(281, contrast);
  o.integer(282, fade);
  if (!clip.empty()) {
    o.integer(91, n);
    for (const Vec3& p : clip) o.point2(11, p.x, p.y);
  }
  return true;
}

bool encode_underlay(EncodeContext& ctx, PairCursor& in) {
  PairView s = PairView(in).sub("AcDbUnderlayReference");
  BitWriter& w = *ctx.data;
  w.point3bd(s.extrusion());
  w.point3bd(s.point(10));
  w.bd(s.radians(50));
  w.point3bd(Vec3{s.real(41, 1.0), s.real(42, 1.0), s.real(43, 1.0)});
  w.rc(std::uint8_t(s.integer(280, 2)));
  w.rc(std::uint8_t(s.integer(281, 100)));
  w.rc(std::uint8_t(s.integer(282)));
  // The count written comes from the 11 pairs themselves; a 91 in the input is not consulted.
  std::vector<Vec3> clip = s.points(11);
  if (clip.size() > kMaxShortCount) return false;
  w.bl(std::int32_t(clip.size()));
  for (const Vec3& p : clip) w.point2rd(p);
  std::uint64_t def = s.handle(340);
  // With a lookup at hand, a handle that finds no object becomes 0. The reference is written even
  // then, because decode_underlay reads one unconditionally.
  ctx.ref(RefKind::HardPointer, def != 0 && (!ctx.lookup || ctx.lookup->object(def)) ? def : 0);
  consume(in);
  return true;
}

}  // namespace

void add_underlay_codecs(std::vector<ObjectCodec>& list) {
  list.push_back({"PDFUNDERLAY", -1, true, decode_underlay, encode_underlay, nullptr});
}

}  // namespace quodra::dwg::entities
