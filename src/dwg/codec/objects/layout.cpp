// Layouts and page setups: the plot settings both share, and a layout's own sheet
// limits, UCS and references to its block record and viewports.
#include "dwg/codec/objects/object_fields.h"
#include "dwg/codec/objects/object_lists.h"

namespace quodra::dwg::obj {

namespace {

using dxf::DxfPair;

// Moves plot settings and layouts between DWG bit fields and DXF pairs, in both directions. Both
// object kinds run through the same plot-settings routines, and a layout then adds its own fields
// behind them. Decoding reads the data fields before it emits their pairs, since stream order and
// DXF order differ; encoding looks pairs up by code and falls back to a default. References are
// read apart from the data fields, so those of the plot settings must be taken before the
// layout's, and written in that same order.
void decode_plot_settings(DecodeContext& ctx, std::vector<DxfPair>& v) {
  BitReader& d = *ctx.data;
  Out o{v};
  std::string page = ctx.text();
  std::string device = ctx.text();
  std::int64_t flags = d.bs();
  double margins[4];
  for (double& m : margins) m = d.bd();
  double width = d.bd(), height = d.bd();
  std::string paper = ctx.text();
  Vec3 origin = d.point2bd();
  std::int64_t units = d.bs(), rotation = d.bs(), type = d.bs();
  Vec3 wmin = d.point2bd(), wmax = d.point2bd();
  std::string view_name;
  if (!ctx.r2004_plus()) view_name = ctx.text();
  double numerator = d.bd(), denominator = d.bd();
  std::string sheet = ctx.text();
  std::int64_t scale_type = d.bs();
  double factor = d.bd();
  Vec3 image_origin = d.point2bd();
  std::int64_t shade_mode = 0, shade_level = 0, shade_dpi = 0;
  if (ctx.r2004_plus()) {
    shade_mode = d.bs();
    shade_level = d.bs();
    shade_dpi = d.bs();
  }
  o.marker("AcDbPlotSettings");
  o.text(1, page);
  o.text(2, device);
  o.text(4, paper);
  // Remembers where the group 6 pair will land. From 2004 on the text written there is empty and
  // only holds the place, because the view's handle is read after the other pairs are out.
  std::size_t view_at = v.size();
  o.text(6, view_name);
  for (int i = 0; i < 4; ++i) o.real(40 + i, margins[i]);
  o.real(44, width);
  o.real(45, height);
  o.real(46, origin.x);
  o.real(47, origin.y);
  o.real(48, wmin.x);
  o.real(49, wmin.y);
  o.real(140, wmax.x);
  o.real(141, wmax.y);
  o.real(142, numerator);
  o.real(143, denominator);
  o.integer(70, flags);
  o.integer(72, units);
  o.integer(73, rotation);
  o.integer(74, type);
  o.text(7, sheet);
  o.integer(75, scale_type);
  o.real(147, factor);
  if (ctx.r2004_plus()) {
    o.integer(76, shade_mode);
    o.integer(77, shade_level);
    o.integer(78, shade_dpi);
  }
  o.real(148, image_origin.x);
  o.real(149, image_origin.y);
  if (ctx.r2004_plus()) {
    // The plot view is a reference from 2004 on; DXF writes its name.
    if (std::uint64_t h = ctx.ref(); h != 0) {
      // The index stays valid because later pairs are appended behind it; inserting pairs ahead of
      // it would make name_refs point at the wrong one. A null handle leaves the empty name as it
      // is.
      ctx.name_refs.push_back(view_at);
      v[view_at] = DxfPair::integer(6, std::int64_t(h));
    }
    if (ctx.r2007_plus()) ctx.ref();  // visual style
  }
}

void encode_plot_settings(EncodeContext& ctx, const View& s) {
  BitWriter& w = *ctx.data;
  ctx.text(s.text(1));
  ctx.text(s.text(2, "none_device"));
  w.bs(std::int16_t(s.integer(70, 688)));
  for (int i = 0; i < 4; ++i) w.bd(s.real(40 + i));
  w.bd(s.real(44));
  w.bd(s.real(45));
  ctx.text(s.text(4));
  w.point2bd({s.real(46), s.real(47), 0});
  w.bs(std::int16_t(s.integer(72, 0)));
  w.bs(std::int16_t(s.integer(73, 0)));
  w.bs(std::int16_t(s.integer(74, 5)));
  w.point2bd({s.real(48), s.real(49), 0});
  w.point2bd({s.real(140), s.real(141), 0});
  // The view takes one of two forms: its name among the data fields before 2004, or a handle
  // looked up from that name afterwards. Writing both would shift the fields that follow.
  if (!ctx.r2004_plus()) ctx.text(s.text(6));
  w.bd(s.real(142, 1));
  w.bd(s.real(143, 1));
  ctx.text(s.text(7));
  w.bs(std::int16_t(s.integer(75, 0)));
  w.bd(s.real(147, 1));
  w.point2bd({s.real(148), s.real(149), 0});
  if (ctx.r2004_plus()) {
    w.bs(std::int16_t(s.integer(76, 0)));
    w.bs(std::int16_t(s.integer(77, 2)));
    w.bs(std::int16_t(s.integer(78, 300)));
    ctx.ref(HP, ctx.handle_of("VIEW", s.text(6)));
    // A null visual style still has to be written, since the decoder takes one reference here
    // before it reads the layout's own.
    if (ctx.r2007_plus()) ctx.ref(HP, 0);
  }
}

bool decode_plot_settings_object(DecodeContext& ctx, std::vector<DxfPair>& v) {
  decode_plot_settings(ctx, v);
  return ctx.ok();
}

bool encode_plot_settings_object(EncodeContext& ctx, PairCursor& in) {
  encode_plot_settings(ctx, View(in.all()).sub("AcDbPlotSettings"));
  // Marks the whole object as consumed, including pairs outside the section that was read.
  in.seek(in.all().size());
  return true;
}

bool decode_layout(DecodeContext& ctx, std::vector<DxfPair>& v) {
  BitReader& d = *ctx.data;
  decode_plot_settings(ctx, v);
  Out o{v};
  std::string name = ctx.text();
  std::int64_t tab = d.bs(), flags = d.bs();
  Vec3 ucs_origin = d.point3bd();
  Vec3 lim_min = d.point2rd(), lim_max = d.point2rd();
  Vec3 base = d.point3bd();
  Vec3 xa = d.point3bd(), ya = d.point3bd();
  double elevation = d.bd();
  std::int64_t ortho = d.bs();
  Vec3 ext_min = d.point3bd(), ext_max = d.point3bd();
  std::int32_t viewports = 0;
  if (ctx.r2004_plus()) {
    viewports = d.bl();
    // A handle takes at least 8 bits, so a count the handle data cannot hold is refused before the
    // loop runs on it. The plot settings' pairs are already in v by then.
    if (!fits(*ctx.handles, viewports, 8)) return false;
  }
  // The plot settings' handles were read with its fields (2004 and later).
  std::uint64_t block = ctx.ref(), active = ctx.ref(), base_ucs = ctx.ref(), named_ucs = ctx.ref();
  // The viewport handles are passed over without a pair; encode_layout writes a count of 0 to
  // match.
  for (std::int32_t i = 0; i < viewports; ++i) ctx.ref();
  o.marker("AcDbLayout");
  o.text(1, name);
  o.integer(70, flags);
  o.integer(71, tab);
  o.point2(10, lim_min);
  o.point2(11, lim_max);
  o.point(12, base);
  o.point(14, ext_min);
  o.point(15, ext_max);
  o.real(146, elevation);
  o.point(13, ucs_origin);
  o.point(16, xa);
  o.point(17, ya);
  o.integer(76, ortho);
  o.handle(330, block);
  // A null block record is still listed, but the other three references are left out when null.
  // Groups 345 and 346 appear here in the reverse of their stream order.
  if (active) o.handle(331, active);
  if (named_ucs) o.handle(345, named_ucs);
  if (base_ucs) o.handle(346, base_ucs);
  return ctx.ok();
}

bool encode_layout(EncodeContext& ctx, PairCursor& in) {
  BitWriter& w = *ctx.data;
  View all(in.all());
  // Groups 1, 70 and 76 occur in both sections with different meanings: 76 is the shade mode in
  // one and ortho in the other. Each lookup must therefore stay within its own section.
  encode_plot_settings(ctx, all.sub("AcDbPlotSettings"));
  View s = all.sub("AcDbLayout");
  ctx.text(s.text(1));
  w.bs(std::int16_t(s.integer(71, 0)));
  w.bs(std::int16_t(s.integer(70, 1)));
  w.point3bd(s.point(13));
  w.point2rd(s.point(10));
  // Without group 11 the upper sheet limit becomes 12 by 9; the UCS axes below fall back to the X
  // and Y unit vectors.
  w.point2rd(s.point(11, {12, 9, 0}));
  w.point3bd(s.point(12));
  w.point3bd(s.point(16, {1, 0, 0}));
  w.point3bd(s.point(17, {0, 1, 0}));
  w.bd(s.real(146));
  w.bs(std::int16_t(s.integer(76, 0)));
  w.point3bd(s.point(14));
  w.point3bd(s.point(15));
  if (ctx.r2004_plus()) w.bl(0);
  // A group that is absent still yields a reference, so the four keep their positions: block,
  // active viewport, base UCS, named UCS.
  ctx.ref(SP, s.handle(330));
  ctx.ref(SP, s.handle(331));
  ctx.ref(HP, s.handle(346));
  ctx.ref(HP, s.handle(345));
  in.seek(in.all().size());
  return true;
}

}  // namespace

void add_layout_codecs(std::vector<ObjectCodec>& list) {
  list.push_back({"LAYOUT", 82, false, &decode_layout, &encode_layout, nullptr});
  list.push_back({"PLOTSETTINGS", -1, false, &decode_plot_settings_object, &encode_plot_settings_object, nullptr});
}

}  // namespace quodra::dwg::obj
