// VIEWPORT: a paper-space window onto model space.
#include "dwg/codec/entities/entity_fields.h"

namespace quodra::dwg::entities {

namespace {

// DWG keeps neither the viewport's number (69) nor its place in the stack (68); they
// follow from its place among the layout's viewports, which only the whole document
// knows. 68 is written from the off flag and 69 as 0, to be numbered by the reader.
bool decode_viewport(DecodeContext& ctx, std::vector<dxf::DxfPair>& v) {
  BitReader& r = *ctx.data;
  PairOut o{v};
  Vec3 center = r.point3bd();
  double width = r.bd(), height = r.bd();
  // Records before 2000 are declined here, before a pair is added; encode_viewport declines the
  // same versions.
  if (!ctx.r2000_plus()) return false;
  Vec3 target = r.point3bd(), direction = r.point3bd();
  double twist = r.bd(), view_height = r.bd(), lens = r.bd(), front = r.bd(), back = r.bd();
  double snap_angle = r.bd();
  Vec3 view_center = r.point2rd(), snap_base = r.point2rd(), snap_spacing = r.point2rd(), grid = r.point2rd();
  std::int16_t circle_zoom = r.bs();
  // The field exists from 2007 on. The 10 for older records goes no further, since 61 is given
  // under the same version test.
  std::int16_t grid_major = ctx.r2007_plus() ? r.bs() : 10;
  // Only the count of frozen layers is in the data; their handles come first among the references
  // read below.
  std::int32_t frozen = r.bl();
  std::int32_t status = r.bl();
  std::string sheet = ctx.text();
  std::uint8_t render_mode = r.rc();
  bool ucs_at_origin = r.b(), ucs_per_viewport = r.b();
  Vec3 ucs_origin = r.point3bd(), ucs_x = r.point3bd(), ucs_y = r.point3bd();
  double ucs_elevation = r.bd();
  std::int16_t ortho = r.bs();
  std::int16_t shade_plot = ctx.r2004_plus() ? r.bs() : 0;
  // These values have no pair below and are read only to be passed over; encode_viewport writes
  // fixed ones in their place.
  if (ctx.r2007_plus()) {
    r.b();
    r.rc();
    r.bd();
    r.bd();
    read_named_color(ctx);
  }
  // The handles are read from their own stream, so the count is checked against that one, at 8
  // bits or more for each handle.
  if (!fits(*ctx.handles, frozen, 8)) return false;
  std::vector<std::uint64_t> frozen_layers;
  for (std::int32_t i = 0; i < frozen; ++i) frozen_layers.push_back(ctx.ref());
  // References carry no tag, so only their order tells them apart: frozen layers, clip, the extra
  // one of R2000, then the two of the UCS. Skipping one would shift the rest.
  std::uint64_t clip = ctx.ref();
  if (ctx.version == DwgFileVersion::R2000) ctx.ref();  // viewport entity header
  std::uint64_t named_ucs = ctx.ref(), base_ucs = ctx.ref();
  // All reads are done before the first pair is added, so a damaged record leaves v untouched.
  if (!ctx.ok()) return false;
  o.marker("AcDbViewport");
  o.point(10, center);
  o.real(40, width);
  o.real(41, height);
  // Bit 0x20000 of the status means off: a status of 0x20020 gives 68 as 0, and 0x20 gives 1. The
  // whole status still goes out as 90.
  o.integer(68, (status & 0x20000) ? 0 : 1);
  o.integer(69, 0);
  o.point2(12, view_center.x, view_center.y);
  o.point2(13, snap_base.x, snap_base.y);
  o.point2(14, snap_spacing.x, snap_spacing.y);
  o.point2(15, grid.x, grid.y);
  o.point(16, direction);
  o.point(17, target);
  o.real(42, lens);
  o.real(43, front);
  o.real(44, back);
  o.real(45, view_height);
  o.degrees(50, snap_angle);
  o.degrees(51, twist);
  o.integer(72, circle_zoom);
  for (std::uint64_t h : frozen_layers) o.handle(331, h);
  o.integer(90, status);
  if (clip != 0) o.handle(340, clip);
  o.text(1, sheet);
  o.integer(281, render_mode);
  o.integer(71, ucs_per_viewport ? 1 : 0);
  o.integer(74, ucs_at_origin ? 1 : 0);
  o.point(110, ucs_origin);
  o.point(111, ucs_x);
  o.point(112, ucs_y);
  o.integer(79, ortho);
  o.real(146, ucs_elevation);
  if (named_ucs != 0) o.handle(345, named_ucs);
  if (base_ucs != 0) o.handle(346, base_ucs);
  if (ctx.r2004_plus()) o.integer(170, shade_plot);
  if (ctx.r2007_plus()) o.integer(61, grid_major);
  return true;
}

// Writes the fields in the order decode_viewport reads them, which is not the order of the pairs:
// the target (17) precedes the direction (16), and the twist (51) comes well before the snap angle
// (50).
bool encode_viewport(EncodeContext& ctx, PairCursor& in) {
  PairView s = PairView(in).sub("AcDbViewport");
  BitWriter& w = *ctx.data;
  if (!ctx.r2000_plus()) return false;
  w.point3bd(s.point(10));
  w.bd(s.real(40));
  w.bd(s.real(41));
  w.point3bd(s.point(17));
  w.point3bd(s.point(16, Vec3{0, 0, 1}));
  w.bd(s.radians(51));
  // Without a 45 the view is as high as the viewport itself, so a viewport 8 units high shows 8
  // units of the model, a scale of 1:1.
  w.bd(s.real(45, s.real(41)));
  w.bd(s.real(42, 50.0));
  w.bd(s.real(43));
  w.bd(s.real(44));
  w.bd(s.radians(50));
  w.point2rd(s.point(12));
  w.point2rd(s.point(13));
  w.point2rd(s.point(14, Vec3{0.5, 0.5, 0}));
  w.point2rd(s.point(15, Vec3{0.5, 0.5, 0}));
  w.bs(std::int16_t(s.integer(72, 1000)));
  if (ctx.r2007_plus()) w.bs(std::int16_t(s.integer(61, 10)));
  // Frozen layers that are not in the document are left out.
  std::vector<std::uint64_t> frozen;
  // The list is filtered before its size is written, as the count must match the references that
  // follow: three 331 pairs with one unknown layer give a count of 2 and two references.
  for (const auto& p : s.all())
    if (p.code == 331) {
      std::uint64_t h = pair_handle(p);
      if (h != 0 && (!ctx.lookup || ctx.lookup->object(h))) frozen.push_back(h);
    }
  w.bl(std::int32_t(frozen.size()));
  std::int64_t status = s.integer(90);
  // A 68 of 0 adds the off bit, so a 90 of 32 becomes 131104 (0x20020). Another value, or no 68,
  // leaves the status as 90 gave it and does not clear the bit.
  if (s.integer(68, 1) == 0) status |= 0x20000;
  w.bl(std::int32_t(status));
  ctx.text(s.text(1));
  w.rc(std::uint8_t(s.integer(281)));
  w.b(s.integer(74) != 0);
  w.b(s.integer(71, 1) != 0);
  w.point3bd(s.point(110));
  w.point3bd(s.point(111, Vec3{1, 0, 0}));
  w.point3bd(s.point(112, Vec3{0, 1, 0}));
  w.bd(s.real(146));
  w.bs(std::int16_t(s.integer(79)));
  if (ctx.r2004_plus()) w.bs(std::int16_t(s.integer(170)));
  if (ctx.r2007_plus()) {
    w.b(true);
    w.rc(1);
    w.bd(0.0);
    w.bd(0.0);
    DwgColor ambient;
    ambient.index = 250;
    ambient.has_rgb = true;
    // The top byte 0xC3 marks a colour given by index, with the index in the low byte, here the
    // same 250 as in the index field.
    ambient.rgb_value = 0xC3000000u | 250;
    w.cmc(ambient, true, true);
  }
  for (std::uint64_t h : frozen) ctx.ref(RefKind::HardPointer, h);
  std::uint64_t clip = s.handle(340);
  // The clip handle is checked only when there is a lookup; one that finds no object is written as
  // 0, keeping its place in the order.
  if (clip != 0 && ctx.lookup && !ctx.lookup->object(clip)) clip = 0;
  ctx.ref(RefKind::HardPointer, clip);
  // Holds the place of the viewport entity header that decode_viewport reads and drops for R2000
  // alone; without it the named UCS would be taken for the header.
  if (ctx.version == DwgFileVersion::R2000) ctx.ref(RefKind::HardPointer, 0);
  ctx.ref(RefKind::HardPointer, s.handle(345));
  ctx.ref(RefKind::HardPointer, s.handle(346));
  // Four null references close the record from 2007 on. decode_viewport stops reading before them.
  if (ctx.r2007_plus()) {
    ctx.ref(RefKind::SoftPointer, 0);
    ctx.ref(RefKind::HardPointer, 0);
    ctx.ref(RefKind::HardPointer, 0);
    ctx.ref(RefKind::HardOwner, 0);
  }
  consume(in);
  return true;
}

}  // namespace

void add_viewport_codecs(std::vector<ObjectCodec>& list) {
  list.push_back({"VIEWPORT", 34, true, decode_viewport, encode_viewport, nullptr});
}

}  // namespace quodra::dwg::entities
