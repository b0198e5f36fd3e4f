// Groups, multiline styles, draw order tables, annotation scales, image definitions
// and their reactors, raster and wipeout variables, and clip filters.
#include <algorithm>

#include "dwg/codec/objects/object_fields.h"
#include "dwg/codec/objects/object_lists.h"

namespace quodra::dwg::obj {

namespace {

using dxf::DxfPair;

// Translates a set of small non-graphical objects between DWG fields and DXF pairs, one decoder
// and one encoder for each kind. A decoder reads its fields in stream order, checks counts that
// size a list of handles or points, then emits pairs under a subclass marker. An encoder looks
// only at the section with that marker, supplies defaults for absent groups and finishes by moving
// the cursor to the end through this helper. Handles read with ctx.ref() come in a fixed sequence
// apart from the data fields, so the order of those calls must match between the two directions.
bool done(PairCursor& in) {
  in.seek(in.all().size());
  return true;
}

// ---- GROUP ----

bool decode_group(DecodeContext& ctx, std::vector<DxfPair>& v) {
  BitReader& d = *ctx.data;
  Out o{v};
  std::string description = ctx.text();
  std::int64_t unnamed = d.bs(), selectable = d.bs();
  std::int32_t n = d.bl();
  // Rejects a member count that the remaining handle data could not hold, at 8 bits or more for
  // each handle.
  if (!fits(*ctx.handles, n, 8)) return false;
  o.marker("AcDbGroup");
  o.text(300, description);
  o.integer(70, unnamed);
  o.integer(71, selectable);
  for (std::int32_t i = 0; i < n; ++i) o.handle(340, ctx.ref());
  return ctx.ok();
}

bool encode_group(EncodeContext& ctx, PairCursor& in) {
  View s = View(in.all()).sub("AcDbGroup");
  BitWriter& w = *ctx.data;
  // Members are collected first because their count precedes them in the stream. Duplicates and
  // null handles are kept and counted.
  std::vector<std::uint64_t> members;
  for (const auto& p : s.all())
    if (p.code == 340) members.push_back(pair_handle(p));
  ctx.text(s.text(300));
  w.bs(std::int16_t(s.integer(70, 0)));
  w.bs(std::int16_t(s.integer(71, 1)));
  w.bl(std::int32_t(members.size()));
  for (std::uint64_t h : members) ctx.ref(HP, h);
  return done(in);
}

// ---- MLINESTYLE ----

// Linetype indexes of multiline style elements that name no table entry.
constexpr std::int16_t kByLayerIndex = 32767, kByBlockIndex = 32766;

bool decode_mline_style(DecodeContext& ctx, std::vector<DxfPair>& v) {
  BitReader& d = *ctx.data;
  Out o{v};
  std::string name = ctx.text();
  std::string description = ctx.text();
  std::int64_t flags = d.bs();
  DwgColor fill = read_cmc(ctx);
  double start = d.bd(), end = d.bd();
  // The element count is a single byte, so it cannot exceed 255.
  std::int64_t n = d.rc();
  struct Element {
    double offset;
    DwgColor color;
    std::int16_t linetype;
    std::uint64_t handle = 0;
  };
  std::vector<Element> elements;
  for (std::int64_t i = 0; i < n && !d.failed(); ++i) {
    Element e{d.bd(), {}, kByLayerIndex};
    e.color = read_cmc(ctx);
    // Before 2018 the linetype is a 16-bit index inside the element. From 2018 on it is a handle,
    // and those are read in a second pass, in element order.
    if (!ctx.r2018_plus()) e.linetype = d.bs();
    elements.push_back(e);
  }
  if (ctx.r2018_plus())
    for (Element& e : elements) e.handle = ctx.ref();
  o.marker("AcDbMlineStyle");
  o.text(2, name);
  o.integer(70, flags);
  o.text(3, description);
  o.integer(62, color_index(fill));
  if (std::int64_t rgb = color_rgb(fill); rgb >= 0) o.integer(420, rgb);
  o.degrees(51, start);
  o.degrees(52, end);
  // Counts the elements actually read, so the number agrees with the 49 groups listed below even
  // if the loop stopped early.
  o.integer(71, std::int64_t(elements.size()));
  for (const Element& e : elements) {
    o.real(49, e.offset);
    o.integer(62, color_index(e.color));
    if (std::int64_t rgb = color_rgb(e.color); rgb >= 0) o.integer(420, rgb);
    // Before 2018 two names are possible here: index 32766 gives BYBLOCK, and any other index
    // gives BYLAYER.
    if (ctx.r2018_plus()) ctx.name_ref(v, 6, e.handle);
    else o.text(6, e.linetype == kByBlockIndex ? "BYBLOCK" : "BYLAYER");
  }
  return ctx.ok();
}

bool encode_mline_style(EncodeContext& ctx, PairCursor& in) {
  View s = View(in.all()).sub("AcDbMlineStyle");
  BitWriter& w = *ctx.data;
  struct Element {
    double offset = 0;
    // Colour index 256 is ByLayer, and -1 means that no true colour was given.
    std::int64_t color = 256, rgb = -1;
    std::string linetype = "BYLAYER";
  };
  std::vector<Element> elements;
  std::int64_t fill = -1, fill_rgb = -1;
  // Groups 62 and 420 serve both the fill and the elements, so position decides. Before the first
  // 49 they describe the fill; after it they belong to the latest element. For 62=1, 49=0.5, 62=3
  // the fill is 1 and the element at offset 0.5 is 3.
  for (const auto& p : s.all()) {
    if (p.code == 49) {
      // The count is written as one byte, where 256 would become 0. The scan ends here instead of
      // skipping the pair, as the colours of a dropped element would otherwise overwrite those of
      // element 255.
      if (elements.size() == 255) break;
      elements.push_back({dxf::pair_value_as_real(p)});
    } else if (elements.empty()) {
      // The first value wins, with -1 marking a fill not yet set. Masking the true colour to 24
      // bits keeps it from being negative and so from looking unset.
      if (p.code == 62 && fill < 0) fill = dxf::pair_value_as_int(p);
      if (p.code == 420 && fill_rgb < 0) fill_rgb = dxf::pair_value_as_int(p) & 0xFFFFFF;
    } else if (p.code == 62) {
      elements.back().color = dxf::pair_value_as_int(p);
    } else if (p.code == 420) {
      elements.back().rgb = dxf::pair_value_as_int(p) & 0xFFFFFF;
    } else if (p.code == 6) {
      elements.back().linetype = pair_string(p);
    }
  }
  // True colours are passed on from 2004; for older versions just the index is used.
  const bool rich = ctx.r2004_plus();
  ctx.text(s.text(2, "Standard"));
  ctx.text(s.text(3));
  w.bs(std::int16_t(s.integer(70, 0)));
  write_cmc(ctx, make_color(fill < 0 ? 256 : fill, rich ? fill_rgb : -1));
  // The fallback is already in radians: 90 degrees is about 1.5708.
  w.bd(s.radians(51, 90 / kRadToDeg));
  w.bd(s.radians(52, 90 / kRadToDeg));
  w.rc(std::uint8_t(elements.size()));
  for (const Element& e : elements) {
    w.bd(e.offset);
    write_cmc(ctx, make_color(e.color, rich ? e.rgb : -1));
    if (!ctx.r2018_plus()) {
      std::string_view lt = e.linetype;
      // BYBLOCK and BYLAYER both have seven letters and differ at the third, B against L, so that
      // letter is tested in either case. A name of another length is written as ByLayer.
      w.bs(lt.size() == 7 && (lt[2] == 'B' || lt[2] == 'b') ? kByBlockIndex : kByLayerIndex);
    }
  }
  if (ctx.r2018_plus())
    for (const Element& e : elements) ctx.ref(HP, ctx.handle_of("LTYPE", e.linetype));
  return done(in);
}

// ---- SORTENTSTABLE ----

bool decode_sortents(DecodeContext& ctx, std::vector<DxfPair>& v) {
  BitReader& d = *ctx.data;
  Out o{v};
  std::int32_t n = d.bl();
  // The table has two parallel lists, sort handles among the data and entity handles among the
  // references, so the count must fit both before the vector is sized.
  if (!fits(d, n, 8) || !fits(*ctx.handles, n, 8)) return false;
  std::vector<std::uint64_t> sort(static_cast<std::size_t>(n));
  for (auto& h : sort) h = d.h().value;
  o.marker("AcDbSortentsTable");
  // The owner's reference comes ahead of the entities' and has to be taken before the loop. Entity
  // i then pairs with sort handle i.
  o.handle(330, ctx.ref());
  for (std::uint64_t h : sort) {
    o.handle(331, ctx.ref());
    o.handle(5, h);
  }
  return ctx.ok();
}

bool encode_sortents(EncodeContext& ctx, PairCursor& in) {
  View s = View(in.all()).sub("AcDbSortentsTable");
  BitWriter& w = *ctx.data;
  std::vector<std::pair<std::uint64_t, std::uint64_t>> entries;  // entity, sort handle
  for (const auto& p : s.all()) {
    // A 331 opens an entry and a following 5 completes it; a 5 before the first 331 is ignored.
    if (p.code == 331) entries.emplace_back(pair_handle(p), 0);
    else if (p.code == 5 && !entries.empty()) entries.back().second = pair_handle(p);
  }
  w.bl(std::int32_t(entries.size()));
  // An entry without a sort handle, or with a null one, sorts by its own handle: entity 2A alone
  // is written with sort handle 2A.
  for (const auto& e : entries) w.h(0, e.second ? e.second : e.first);
  ctx.ref(SP, s.handle(330));
  for (const auto& e : entries) ctx.ref(SP, e.first);
  return done(in);
}

// ---- SCALE ----

bool decode_scale(DecodeContext& ctx, std::vector<DxfPair>& v) {
  BitReader& d = *ctx.data;
  Out o{v};
  // Carried through unchanged as group 70, so encode_scale can write the same value back.
  std::int64_t unknown = d.bs();
  std::string name = ctx.text();
  double paper = d.bd(), drawing = d.bd();
  std::int64_t unit = d.b() ? 1 : 0;
  o.marker("AcDbScale");
  o.integer(70, unknown);
  o.text(300, name);
  o.real(140, paper);
  o.real(141, drawing);
  o.integer(290, unit);
  return ctx.ok();
}

bool encode_scale(EncodeContext& ctx, PairCursor& in) {
  View s = View(in.all()).sub("AcDbScale");
  BitWriter& w = *ctx.data;
  w.bs(std::int16_t(s.integer(70, 0)));
  // The fallback name agrees with the fallback units below, 1 paper unit to 1 drawing unit.
  ctx.text(s.text(300, "1:1"));
  w.bd(s.real(140, 1));
  w.bd(s.real(141, 1));
  w.b(s.integer(290, 0) != 0);
  return done(in);
}

// ---- IMAGEDEF, IMAGEDEF_REACTOR, RASTERVARIABLES, WIPEOUTVARIABLES ----

bool decode_imagedef(DecodeContext& ctx, std::vector<DxfPair>& v) {
  BitReader& d = *ctx.data;
  Out o{v};
  std::int64_t version = d.bl();
  Vec3 size = d.point2rd();
  std::string path = ctx.text();
  std::int64_t loaded = d.b() ? 1 : 0;
  std::int64_t units = d.rc();
  Vec3 pixel = d.point2rd();
  // Pairs follow DXF order from here: the path moves ahead of the image size, and the pixel size
  // ahead of the loaded flag.
  o.marker("AcDbRasterImageDef");
  o.integer(90, version);
  o.text(1, path);
  o.point2(10, size);
  o.point2(11, pixel);
  o.integer(280, loaded);
  o.integer(281, units);
  return ctx.ok();
}

bool encode_imagedef(EncodeContext& ctx, PairCursor& in) {
  View s = View(in.all()).sub("AcDbRasterImageDef");
  BitWriter& w = *ctx.data;
  w.bl(std::int32_t(s.integer(90, 0)));
  w.point2rd(s.point(10));
  ctx.text(s.text(1));
  w.b(s.integer(280, 1) != 0);
  w.rc(std::uint8_t(s.integer(281, 0)));
  // An absent pixel size becomes 1 by 1, while an absent image size above takes the default of
  // point().
  w.point2rd(s.point(11, {1, 1, 0}));
  return done(in);
}

// Serves an object whose one field is a version number. The marker is a template argument, so each
// instantiation is a plain function whose address fits the codec table.
template <const char* Marker>
bool decode_version_only(DecodeContext& ctx, std::vector<DxfPair>& v) {
  Out o{v};
  std::int64_t version = ctx.data->bl();
  o.marker(Marker);
  o.integer(90, version);
  return ctx.ok();
}

template <const char* Marker>
bool encode_version_only(EncodeContext& ctx, PairCursor& in) {
  ctx.data->bl(std::int32_t(View(in.all()).sub(Marker).integer(90, 2)));
  return done(in);
}

// A string literal cannot be a template argument of pointer type, so the marker needs a named
// array with static storage.
constexpr char kReactorMarker[] = "AcDbRasterImageDefReactor";

bool decode_raster_variables(DecodeContext& ctx, std::vector<DxfPair>& v) {
  BitReader& d = *ctx.data;
  Out o{v};
  std::int64_t version = d.bl();
  std::int64_t frame = d.bs(), quality = d.bs(), units = d.bs();
  o.marker("AcDbRasterVariables");
  o.integer(90, version);
  o.integer(70, frame);
  o.integer(71, quality);
  o.integer(72, units);
  return ctx.ok();
}

bool encode_raster_variables(EncodeContext& ctx, PairCursor& in) {
  View s = View(in.all()).sub("AcDbRasterVariables");
  BitWriter& w = *ctx.data;
  w.bl(std::int32_t(s.integer(90, 0)));
  w.bs(std::int16_t(s.integer(70, 0)));
  // Quality falls back to 1, unlike the other three fields, which fall back to 0.
  w.bs(std::int16_t(s.integer(71, 1)));
  w.bs(std::int16_t(s.integer(72, 0)));
  return done(in);
}

bool decode_wipeout_variables(DecodeContext& ctx, std::vector<DxfPair>& v) {
  Out o{v};
  std::int64_t frame = ctx.data->bs();
  o.marker("AcDbWipeoutVariables");
  o.integer(70, frame);
  return ctx.ok();
}

bool encode_wipeout_variables(EncodeContext& ctx, PairCursor& in) {
  ctx.data->bs(std::int16_t(View(in.all()).sub("AcDbWipeoutVariables").integer(70, 0)));
  return done(in);
}

// ---- SPATIAL_FILTER (the clip boundary of a block reference) ----

bool decode_spatial_filter(DecodeContext& ctx, std::vector<DxfPair>& v) {
  BitReader& d = *ctx.data;
  Out o{v};
  std::int32_t n = d.bs();
  // One boundary point is two raw 64-bit doubles, hence 128 bits for each.
  if (!fits(d, n, 128)) return false;
  std::vector<Vec3> points(static_cast<std::size_t>(n));
  for (Vec3& p : points) p = d.point2rd();
  Vec3 normal = d.point3bd(), origin = d.point3bd();
  std::int64_t display = d.bs();
  std::int64_t front_on = d.bs();
  // The distance exists in the stream only when its flag is nonzero. Reading it regardless would
  // shift the back clip and both transforms; the back distance follows the same rule.
  double front = front_on ? d.bd() : 0;
  std::int64_t back_on = d.bs();
  double back = back_on ? d.bd() : 0;
  double inverse[12], clip[12];
  for (double& x : inverse) x = d.bd();
  for (double& x : clip) x = d.bd();
  o.marker("AcDbFilter");
  o.marker("AcDbSpatialFilter");
  o.integer(70, n);
  for (const Vec3& p : points) o.point2(10, p);
  o.point(210, normal);
  o.point(11, origin);
  o.integer(71, display);
  o.integer(72, front_on);
  // The front distance shares group 40 with the transforms, so it must come before them and after
  // group 72, which tells a reader whether to expect it.
  if (front_on) o.real(40, front);
  o.integer(73, back_on);
  if (back_on) o.real(41, back);
  for (double x : inverse) o.real(40, x);
  for (double x : clip) o.real(40, x);
  return ctx.ok();
}

bool encode_spatial_filter(EncodeContext& ctx, PairCursor& in) {
  View s = View(in.all()).sub("AcDbSpatialFilter");
  BitWriter& w = *ctx.data;
  std::vector<Vec3> points;
  std::vector<double> reals;  // the 40 pairs that are not the front distance: the two transforms
  bool front_on = false, back_on = false, want_front = false;
  double front = 0, back = 0;
  for (const auto& p : s.all()) {
    switch (p.code) {
      case 10: points.push_back({dxf::pair_value_as_real(p), 0, 0}); break;
      case 20:
        if (!points.empty()) points.back().y = dxf::pair_value_as_real(p);
        break;
      // Arms the next 40 to be taken as the front distance. With 72=1 and 25 groups of 40, the
      // first is the distance and 24 go to the transforms; with 72=0 every 40 goes to the
      // transforms.
      case 72: front_on = want_front = dxf::pair_value_as_int(p) != 0; break;
      case 73: back_on = dxf::pair_value_as_int(p) != 0; break;
      case 41: back = dxf::pair_value_as_real(p); break;
      case 40:
        if (want_front) front = dxf::pair_value_as_real(p), want_front = false;
        else reals.push_back(dxf::pair_value_as_real(p));
        break;
      default: break;
    }
  }
  // Three rows of four values, the fourth column being the translation.
  static constexpr double kIdentity[12] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0};
  // The count is a signed 16-bit field with a maximum of 32767; a larger one would not survive the
  // cast. Points past that limit are dropped.
  if (points.size() > 0x7FFF) points.resize(0x7FFF);
  w.bs(std::int16_t(points.size()));
  for (const Vec3& p : points) w.point2rd(p);
  w.point3bd(s.point(210, {0, 0, 1}));
  w.point3bd(s.point(11));
  w.bs(std::int16_t(s.integer(71, 0)));
  w.bs(front_on ? 1 : 0);
  if (front_on) w.bd(front);
  w.bs(back_on ? 1 : 0);
  if (back_on) w.bd(back);
  // Exactly 24 values are written, 12 for each transform. Missing ones come from the identity at
  // the same position: with 12 reals given, i = 12 takes kIdentity[0], which is 1, and the second
  // transform becomes the identity. Values beyond 24 are ignored.
  for (int i = 0; i < 24; ++i) w.bd(std::size_t(i) < reals.size() ? reals[std::size_t(i)] : kIdentity[i % 12]);
  return done(in);
}

}  // namespace

void add_misc_object_codecs(std::vector<ObjectCodec>& list) {
  list.push_back({"GROUP", 72, false, &decode_group, &encode_group, nullptr});
  list.push_back({"MLINESTYLE", 73, false, &decode_mline_style, &encode_mline_style, nullptr});
  list.push_back({"SORTENTSTABLE", -1, false, &decode_sortents, &encode_sortents, nullptr});
  list.push_back({"SCALE", -1, false, &decode_scale, &encode_scale, nullptr});
  list.push_back({"IMAGEDEF", -1, false, &decode_imagedef, &encode_imagedef, nullptr});
  // Decoder and encoder must be given the same marker array, or the encoder would look for a
  // section the decoder never emits.
  list.push_back({"IMAGEDEF_REACTOR", -1, false, &decode_version_only<kReactorMarker>,
                  &encode_version_only<kReactorMarker>, nullptr});
  list.push_back({"RASTERVARIABLES", -1, false, &decode_raster_variables, &encode_raster_variables, nullptr});
  list.push_back({"WIPEOUTVARIABLES", -1, false, &decode_wipeout_variables, &encode_wipeout_variables, nullptr});
  list.push_back({"SPATIAL_FILTER", -1, false, &decode_spatial_filter, &encode_spatial_filter, nullptr});
}

}  // namespace quodra::dwg::obj
