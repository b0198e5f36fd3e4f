// TEXT, ATTRIB, ATTDEF and MTEXT.
#include <algorithm>
#include <climits>
#include <cmath>

#include "base/ascii.h"
#include "dwg/codec/entities/entity_fields.h"

namespace quodra::dwg::entities {

namespace {

// The single-line text fields TEXT, ATTRIB and ATTDEF share, as read.
struct TextFields {
  double elevation = 0;
  Vec3 insert;
  bool has_align = false;
  Vec3 align;
  Vec3 extrusion{0, 0, 1};
  double thickness = 0, oblique = 0, rotation = 0, height = 0, width = 1;
  std::string value;
  std::int16_t generation = 0, halign = 0, valign = 0;
};

TextFields read_text_fields(DecodeContext& ctx) {
  BitReader& r = *ctx.data;
  TextFields t;
  if (ctx.r2000_plus()) {
    std::uint8_t flags = r.rc();
    if (!(flags & 0x01)) t.elevation = r.rd();
    t.insert = r.point2rd();
    if (!(flags & 0x02)) {
      t.has_align = true;
      t.align.x = r.dd(t.insert.x);
      t.align.y = r.dd(t.insert.y);
    }
    t.extrusion = r.be();
    t.thickness = r.bt();
    if (!(flags & 0x04)) t.oblique = r.rd();
    if (!(flags & 0x08)) t.rotation = r.rd();
    t.height = r.rd();
    if (!(flags & 0x10)) t.width = r.rd();
    t.value = ctx.text();
    if (!(flags & 0x20)) t.generation = r.bs();
    if (!(flags & 0x40)) t.halign = r.bs();
    if (!(flags & 0x80)) t.valign = r.bs();
  } else {
    t.elevation = r.bd();
    t.insert = r.point2rd();
    t.align = r.point2rd();
    t.has_align = true;
    t.extrusion = r.point3bd();
    t.thickness = r.bd();
    t.oblique = r.bd();
    t.rotation = r.bd();
    t.height = r.bd();
    t.width = r.bd();
    t.value = ctx.text();
    t.generation = r.bs();
    t.halign = r.bs();
    t.valign = r.bs();
  }
  t.insert.z = t.elevation;
  t.align.z = t.elevation;
  return t;
}

// The AcDbText part up to (not including) the vertical alignment, which TEXT writes in a
// second AcDbText part and attributes in theirs, with the style handle read already.
void put_text_fields(DecodeContext& ctx, PairOut& o, const TextFields& t, std::uint64_t style) {
  o.marker("AcDbText");
  o.thickness(t.thickness);
  o.point(10, t.insert);
  o.real(40, t.height);
  o.text(1, t.value);
  if (t.rotation != 0.0) o.degrees(50, t.rotation);
  if (t.width != 1.0) o.real(41, t.width);
  if (t.oblique != 0.0) o.degrees(51, t.oblique);
  ctx.name_ref(o.v, 7, style);
  if (t.generation != 0) o.integer(71, t.generation);
  if (t.halign != 0) o.integer(72, t.halign);
  if (t.has_align) o.point(11, t.align);
  o.extrusion(t.extrusion);
}

// `body` is the first AcDbText part, `valign` the vertical alignment wherever the kind
// keeps it.
void write_text_fields(EncodeContext& ctx, const PairView& body, std::int64_t valign) {
  BitWriter& w = *ctx.data;
  Vec3 ins = body.point(10);
  bool has_align = body.has(11);
  Vec3 al = body.point(11, ins);
  double oblique = body.radians(51), rotation = body.radians(50), width = body.real(41, 1.0);
  auto gen = std::int16_t(body.integer(71)), halign = std::int16_t(body.integer(72));
  auto va = std::int16_t(valign);
  std::string value = body.text(1);
  if (ctx.r2000_plus()) {
    std::uint8_t flags = 0;
    if (ins.z == 0.0) flags |= 0x01;
    if (!has_align) flags |= 0x02;
    if (oblique == 0.0) flags |= 0x04;
    if (rotation == 0.0) flags |= 0x08;
    if (width == 1.0) flags |= 0x10;
    if (gen == 0) flags |= 0x20;
    if (halign == 0) flags |= 0x40;
    if (va == 0) flags |= 0x80;
    w.rc(flags);
    if (!(flags & 0x01)) w.rd(ins.z);
    w.point2rd(ins);
    if (!(flags & 0x02)) {
      w.dd(al.x, ins.x);
      w.dd(al.y, ins.y);
    }
    w.be(body.extrusion());
    w.bt(body.real(39));
    if (!(flags & 0x04)) w.rd(oblique);
    if (!(flags & 0x08)) w.rd(rotation);
    w.rd(body.real(40));
    if (!(flags & 0x10)) w.rd(width);
    ctx.text(value);
    if (!(flags & 0x20)) w.bs(gen);
    if (!(flags & 0x40)) w.bs(halign);
    if (!(flags & 0x80)) w.bs(va);
  } else {
    w.bd(ins.z);
    w.point2rd(ins);
    w.point2rd(al);
    w.point3bd(body.extrusion());
    w.bd(body.real(39));
    w.bd(oblique);
    w.bd(rotation);
    w.bd(body.real(40));
    w.bd(width);
    ctx.text(value);
    w.bs(gen);
    w.bs(halign);
    w.bs(va);
  }
  ctx.ref(RefKind::HardPointer, style_handle(ctx, body.text(7)));
}

bool decode_text(DecodeContext& ctx, std::vector<dxf::DxfPair>& v) {
  TextFields t = read_text_fields(ctx);
  PairOut o{v};
  put_text_fields(ctx, o, t, ctx.ref());
  o.marker("AcDbText");
  if (t.valign != 0) o.integer(73, t.valign);
  return ctx.ok();
}

bool encode_text(EncodeContext& ctx, PairCursor& in) {
  PairView all(in);
  PairView body = all.has_marker("AcDbText") ? all.sub_nth("AcDbText", 0) : all;
  PairView second = all.sub_nth("AcDbText", 1);
  std::int64_t valign = second.has(73) ? second.integer(73) : body.integer(73);
  write_text_fields(ctx, body, valign);
  consume(in);
  return true;
}

// A text's own groups, before the embedded object (from a 101 on) that files of 2018
// write after them with groups of the same codes.
std::span<const dxf::DxfPair> before_embedded_object(std::span<const dxf::DxfPair> pairs) {
  return pairs.first(std::size_t(
      std::find_if(pairs.begin(), pairs.end(), [](const dxf::DxfPair& p) { return p.code == 101; }) - pairs.begin()));
}

// The multiline text a multi-line attribute (2018 on) embeds: first properties of its
// own, which DXF does not give and which follow the attribute's (its layer, the linetype
// and material by layer, the rest by layer and default), then the fields of a multiline
// text, with the copy a text has for annotation scaling, and a field files hold 0. Its
// extents are not in DXF either: the writer gives 0, and readers measure the text.
struct EmbeddedText {
  Vec3 insert, extrusion{0, 0, 1}, x_axis{1, 0, 0};
  double rect_width = 0, rect_height = 0, height = 0, extents_height = 0, extents_width = 0, spacing = 1;
  std::int16_t attach = 1, direction = 1, spacing_style = 1;
  std::string text;
  std::uint64_t style = 0;
};

constexpr std::int16_t kEmbeddedCopyVersion = 4;
constexpr std::uint8_t kByLayerWeight = 29;

// False for a form the writer would not give back as it is: such an attribute is kept as
// the file holds it.
bool read_embedded_text(DecodeContext& ctx, std::uint64_t layer, EmbeddedText& t) {
  BitReader& r = *ctx.data;
  // Its own properties: in its attribute's space, no reactors or extension dictionary.
  if (r.bb() != 0 || r.bl() != 0 || !r.b() || r.b()) return false;
  const DwgColor color = r.enc();
  if (color.index != 256 || color.has_rgb || color.has_transparency || color.book_reference) return false;
  if (r.bd() != 1.0) return false;
  const std::uint8_t linetype = r.bb(), material = r.bb(), plot_style = r.bb();
  if ((linetype != 0 && linetype != 3) || (material != 0 && material != 3) || plot_style != 0) return false;
  if (r.rc() != 0 || r.b() || r.b() || r.b() || r.bs() != 0 || r.rc() != kByLayerWeight) return false;
  if (ctx.ref() != 0 || ctx.ref() != layer) return false;  // no owner of its own; the attribute's layer
  if (linetype == 3) ctx.ref();
  if (material == 3) ctx.ref();
  // The multiline text.
  t.insert = r.point3bd();
  t.extrusion = r.point3bd();
  t.x_axis = r.point3bd();
  t.rect_width = r.bd();
  t.rect_height = r.bd();
  t.height = r.bd();
  t.attach = r.bs();
  t.direction = r.bs();
  t.extents_height = r.bd();
  t.extents_width = r.bd();
  t.text = ctx.text();
  t.spacing_style = r.bs();
  t.spacing = r.bd();
  if (r.b() || r.bl() != 0) return false;  // no background
  // The copy for annotation scaling, of the same fields, without columns.
  if (!r.b() || r.bs() != kEmbeddedCopyVersion || !r.b() || r.bl() != t.attach) return false;
  const Vec3 x_axis = r.point3bd(), insert = r.point3bd();
  const double rect_width = r.bd(), rect_height = r.bd(), extents_width = r.bd(), extents_height = r.bd();
  if (x_axis != t.x_axis || insert != t.insert || rect_width != t.rect_width || rect_height != t.rect_height ||
      extents_width != t.extents_width || extents_height != t.extents_height)
    return false;
  if (r.bs() != 0 || r.bs() != 0) return false;  // no columns; the field of no known use
  t.style = ctx.ref();
  if (ctx.ref() != 0) return false;  // the copy's application
  return !r.failed();
}

void write_embedded_text(EncodeContext& ctx, std::uint64_t layer, const EmbeddedText& t) {
  BitWriter& w = *ctx.data;
  w.bb(0);
  w.bl(0);
  w.b(true);
  w.b(false);
  w.enc(DwgColor{});
  w.bd(1.0);
  const std::uint64_t linetype = ctx.handle_of("LTYPE", "ByLayer"), material = ctx.handle_of("MATERIAL", "ByLayer");
  w.bb(linetype != 0 ? 3 : 0);
  w.bb(material != 0 ? 3 : 0);
  w.bb(0);
  w.rc(0);
  w.b(false);
  w.b(false);
  w.b(false);
  w.bs(0);
  w.rc(kByLayerWeight);
  ctx.ref(RefKind::SoftPointer, 0);
  ctx.ref(RefKind::HardPointer, layer);
  if (linetype != 0) ctx.ref(RefKind::HardPointer, linetype);
  if (material != 0) ctx.ref(RefKind::HardPointer, material);
  w.point3bd(t.insert);
  w.point3bd(t.extrusion);
  w.point3bd(t.x_axis);
  w.bd(t.rect_width);
  w.bd(t.rect_height);
  w.bd(t.height);
  w.bs(t.attach);
  w.bs(t.direction);
  w.bd(t.extents_height);
  w.bd(t.extents_width);
  ctx.text(t.text);
  w.bs(t.spacing_style);
  w.bd(t.spacing);
  w.b(false);
  w.bl(0);
  w.b(true);
  w.bs(kEmbeddedCopyVersion);
  w.b(true);
  w.bl(t.attach);
  w.point3bd(t.x_axis);
  w.point3bd(t.insert);
  w.bd(t.rect_width);
  w.bd(t.rect_height);
  w.bd(t.extents_width);
  w.bd(t.extents_height);
  w.bs(0);
  w.bs(0);
  ctx.ref(RefKind::HardPointer, t.style);
  ctx.ref(RefKind::HardPointer, 0);
}

// The layer handle the common part read, held by the 8 pair until names are resolved.
std::uint64_t read_layer_handle(std::span<const dxf::DxfPair> v) {
  for (const auto& p : v)
    if (p.code == 8)
      if (const auto* h = std::get_if<std::int64_t>(&p.value)) return std::uint64_t(*h);
  return 0;
}

// ATTRIB and ATTDEF: the text, then (2018 on) the embedded multiline text of a multi-line
// attribute, tag, field length, flags, lock (2007 on) and, for the definition, the prompt.
template <bool kDefinition>
bool decode_attribute(DecodeContext& ctx, std::vector<dxf::DxfPair>& v) {
  BitReader& r = *ctx.data;
  TextFields t = read_text_fields(ctx);
  const std::uint64_t style = ctx.ref();
  if (ctx.r2010_plus()) r.rc();  // record version
  std::uint8_t form = 1;  // 1 single-line, 2 a multi-line attribute, 4 a multi-line definition
  std::optional<EmbeddedText> embedded;
  if (ctx.r2018_plus()) {
    form = r.rc();
    if (form != 1) {
      if (form != (kDefinition ? 4 : 2)) return false;
      embedded.emplace();
      if (!read_embedded_text(ctx, read_layer_handle(v), *embedded)) return false;
    }
  }
  std::string tag = ctx.text();
  std::int16_t field_length = r.bs();
  std::uint8_t flags = r.rc();
  bool lock = ctx.r2007_plus() ? r.b() : false;
  std::string prompt;
  if (kDefinition) {
    if (ctx.r2010_plus()) r.rc();
    prompt = ctx.text();
  }
  PairOut o{v};
  put_text_fields(ctx, o, t, style);
  o.marker(kDefinition ? "AcDbAttributeDefinition" : "AcDbAttribute");
  if (kDefinition) o.text(3, prompt);
  o.text(2, tag);
  o.integer(70, flags);
  if (field_length != 0) o.integer(73, field_length);
  if (t.valign != 0) o.integer(74, t.valign);
  if (ctx.r2007_plus()) o.integer(280, lock ? 1 : 0);
  if (embedded) {
    // As DXF gives the embedded text: its form and alignment point after the
    // attribute's pairs, then the text's own.
    o.integer(71, form);
    o.integer(72, 0);
    o.point(11, t.has_align ? t.align : t.insert);
    o.text(101, "Embedded Object");
    o.point(10, embedded->insert);
    o.real(40, embedded->height);
    o.real(41, embedded->rect_width);
    o.real(46, embedded->rect_height);
    o.integer(71, embedded->attach);
    o.integer(72, embedded->direction);
    o.long_text(embedded->text);
    ctx.name_ref(o.v, 7, embedded->style);
    if (embedded->x_axis != Vec3{1, 0, 0}) o.point(11, embedded->x_axis);
    o.integer(73, embedded->spacing_style);
    o.real(44, embedded->spacing);
  }
  return ctx.ok();
}

// The embedded text of a multi-line attribute's pairs (after its 101), with the
// attribute's extrusion; none for a single-line one.
std::optional<EmbeddedText> embedded_text_of(std::span<const dxf::DxfPair> pairs, const Vec3& extrusion,
                                             EncodeContext& ctx) {
  std::size_t at = 0;
  while (at < pairs.size() && pairs[at].code != 101) ++at;
  if (at == pairs.size()) return std::nullopt;
  const PairView e(pairs.subspan(at + 1));
  EmbeddedText t;
  t.insert = e.point(10);
  t.extrusion = extrusion;
  if (e.has(11)) t.x_axis = e.point(11);
  t.height = e.real(40, 1.0);
  t.rect_width = e.real(41);
  t.rect_height = e.real(46);
  t.attach = std::int16_t(std::clamp<std::int64_t>(e.integer(71, 1), 1, 9));
  t.direction = std::int16_t(e.integer(72, 1));
  t.text = e.long_text();
  t.spacing_style = std::int16_t(e.integer(73, 1));
  t.spacing = e.real(44, 1.0);
  t.style = style_handle(ctx, e.text(7));
  return t;
}

template <bool kDefinition>
bool encode_attribute(EncodeContext& ctx, PairCursor& in) {
  PairView all(in);
  const char* marker = kDefinition ? "AcDbAttributeDefinition" : "AcDbAttribute";
  PairView body = all.has_marker("AcDbText") ? all.sub_nth("AcDbText", 0) : all;
  // A multi-line attribute's embedded text has groups of the same codes: its 73 is no
  // field length.
  PairView tail(before_embedded_object(all.sub(marker).all()));
  std::int64_t valign = tail.has(74) ? tail.integer(74) : body.integer(73);
  BitWriter& w = *ctx.data;
  write_text_fields(ctx, body, valign);
  if (ctx.r2010_plus()) w.rc(0);
  if (ctx.r2018_plus()) {
    const std::int64_t form = tail.integer(71, 1);
    const std::optional<EmbeddedText> embedded =
        form == (kDefinition ? 4 : 2) ? embedded_text_of(all.sub(marker).all(), body.extrusion(), ctx) : std::nullopt;
    w.rc(embedded ? std::uint8_t(form) : 1);
    if (embedded) {
      // The attribute's layer, found as the common part finds it.
      std::uint64_t layer = ctx.handle_of("LAYER", PairView(ctx.object->pairs).text(8, "0"));
      if (layer == 0) layer = ctx.handle_of("LAYER", "0");
      write_embedded_text(ctx, layer, *embedded);
    }
  }
  ctx.text(tail.text(2));
  w.bs(all.has_marker(marker) ? std::int16_t(tail.integer(73)) : 0);
  w.rc(std::uint8_t(tail.integer(70) & 0xFF));
  if (ctx.r2007_plus()) {
    // Both attribute parts may hold a 280: the version before the tag, the lock after.
    std::int64_t lock = 0;
    bool seen_tag = false;
    for (const auto& p : tail.all()) {
      if (p.code == 2) seen_tag = true;
      if (p.code == 280 && seen_tag) lock = pair_int(p);
    }
    w.b(lock != 0);
  }
  if (kDefinition) {
    if (ctx.r2010_plus()) w.rc(0);
    ctx.text(tail.text(3));
  }
  consume(in);
  return true;
}

// The columns of a multiline text as DWG keeps them: type 0 none, 1 static, 2 dynamic
// (DXF's 75); the heights only of dynamic columns without automatic height, one per
// column, which then also gives the count.
struct MTextColumnData {
  std::int16_t type = 0;
  std::int32_t count = 0;
  double width = 0, gutter = 0;
  bool auto_height = false, flow_reversed = false;
  std::vector<double> heights;

  bool manual_heights() const { return type == 2 && !auto_height; }
  /// The height the text is laid out in: the tallest manual column, else `own` (46).
  double defined_height(double own) const {
    if (!manual_heights()) return own;
    double tallest = 0;
    for (double h : heights)
      if (h > tallest) tallest = h;
    return tallest;
  }
};

// The column data after a text's own pairs (from its 75 on), none without a 75 of 1 or 2.
MTextColumnData read_column_data(const PairView& s) {
  MTextColumnData c;
  const auto pairs = s.all();
  std::size_t at = 0;
  while (at < pairs.size() && pairs[at].code != 75) ++at;
  if (at == pairs.size()) return c;
  const std::int64_t type = pair_int(pairs[at]);
  if (type != 1 && type != 2) return c;
  c.type = std::int16_t(type);
  for (std::size_t i = at + 1; i < pairs.size(); ++i) {
    const auto& p = pairs[i];
    if (p.code == 76) c.count = std::int32_t(std::clamp<std::int64_t>(pair_int(p), 0, INT32_MAX));
    else if (p.code == 78) c.flow_reversed = pair_int(p) != 0;
    else if (p.code == 79) c.auto_height = pair_int(p) != 0;
    else if (p.code == 48) c.width = pair_real(p);
    else if (p.code == 49) c.gutter = pair_real(p);
    else if (p.code == 50) c.heights.push_back(pair_real(p));
  }
  if (c.manual_heights()) c.count = std::int32_t(c.heights.size());
  else c.heights.clear();
  return c;
}

bool decode_mtext(DecodeContext& ctx, std::vector<dxf::DxfPair>& v) {
  BitReader& r = *ctx.data;
  Vec3 ins = r.point3bd(), ex = r.point3bd(), xdir = r.point3bd();
  double width = r.bd();
  double rect_height = ctx.r2007_plus() ? r.bd() : 0.0;
  double height = r.bd();
  std::int16_t attach = r.bs(), direction = r.bs();
  double ext_height = r.bd(), ext_width = r.bd();
  std::string text = ctx.text();
  std::int16_t spacing_style = 1;
  double spacing = 1.0;
  if (ctx.r2000_plus()) {
    spacing_style = r.bs();
    spacing = r.bd();
    r.b();
  }
  std::int32_t bg_flags = 0;
  double bg_scale = 1.5;
  DwgColor bg_color;
  std::int32_t bg_transparency = 0;
  if (ctx.r2004_plus()) {
    bg_flags = r.bl();
    if ((bg_flags & 1) || (ctx.r2018_plus() && (bg_flags & 0x10))) {
      bg_scale = r.bd();
      bg_color = read_named_color(ctx);
      bg_transparency = r.bl();
    }
  }
  // From 2018 on a flag may be followed by a copy of the fields with the columns; DXF
  // keeps only the columns, as the column data after the text's own pairs.
  bool copy_ref = false;
  MTextColumnData columns;
  if (ctx.r2018_plus() && r.b()) {
    r.bs();
    r.b();
    copy_ref = true;
    r.bl();
    r.point3bd();
    r.point3bd();
    for (int i = 0; i < 4; ++i) r.bd();
    columns.type = r.bs();
    if (columns.type != 0) {
      columns.count = r.bl();
      columns.width = r.bd();
      columns.gutter = r.bd();
      columns.auto_height = r.b();
      columns.flow_reversed = r.b();
      if (columns.manual_heights()) {
        if (!fits(r, columns.count, 2)) return false;
        columns.heights.reserve(std::size_t(columns.count));
        for (std::int32_t i = 0; i < columns.count; ++i) columns.heights.push_back(r.bd());
      }
    }
  }
  if (r.failed()) return false;
  PairOut o{v};
  o.marker("AcDbMText");
  o.point(10, ins);
  o.real(40, height);
  o.real(41, width);
  if (ctx.r2007_plus()) o.real(46, rect_height);
  o.integer(71, attach);
  o.integer(72, direction);
  o.long_text(text);
  ctx.name_ref(o.v, 7, ctx.ref());
  if (copy_ref) ctx.ref();  // the copy's application
  o.extrusion(ex);
  o.point(11, xdir);
  o.real(42, ext_width);
  o.real(43, ext_height);
  o.integer(73, spacing_style);
  o.real(44, spacing);
  if (bg_flags != 0) {
    o.integer(90, bg_flags);
    if (bg_flags & 1) {
      // The colour's method byte says its index when the index field does not (the
      // writer of 2004 on leaves that 0).
      const std::uint32_t method = bg_color.rgb_value >> 24;
      o.integer(63, method == 0xC3 ? std::int64_t(bg_color.rgb_value & 0xFF)
                    : method == 0xC1 ? 0
                    : method == 0xC0 ? 256
                                     : std::int64_t(bg_color.index));
      if (bg_color.has_rgb && (bg_color.rgb_value >> 24) == 0xC2) o.integer(421, bg_color.rgb_value & 0xFFFFFF);
    }
    o.real(45, bg_scale);
    o.integer(441, bg_transparency);
  }
  if (columns.type != 0) {
    o.integer(75, columns.type);
    o.integer(76, columns.count);
    o.integer(78, columns.flow_reversed ? 1 : 0);
    o.integer(79, columns.auto_height ? 1 : 0);
    o.real(48, columns.width);
    o.real(49, columns.gutter);
    for (double h : columns.heights) o.real(50, h);
  }
  return ctx.ok();
}

bool encode_mtext(EncodeContext& ctx, PairCursor& in) {
  PairView s(before_embedded_object(PairView(in).sub("AcDbMText").all()));
  BitWriter& w = *ctx.data;
  Vec3 ex = s.extrusion();
  Vec3 xdir;
  if (s.has(11)) {
    xdir = s.point(11);
  } else {
    double a = s.radians(50);
    xdir = {std::cos(a), std::sin(a), 0.0};
  }
  w.point3bd(s.point(10));
  w.point3bd(ex);
  w.point3bd(xdir);
  w.bd(s.real(41));
  if (ctx.r2007_plus()) w.bd(s.real(46));
  w.bd(s.real(40, 1.0));
  w.bs(std::int16_t(s.integer(71, 1)));
  w.bs(std::int16_t(s.integer(72, 1)));
  w.bd(s.real(43));
  w.bd(s.real(42));
  ctx.text(s.long_text());
  if (ctx.r2000_plus()) {
    w.bs(std::int16_t(s.integer(73, 1)));
    w.bd(s.real(44, 1.0));
    w.b(false);
  }
  if (ctx.r2004_plus()) {
    auto flags = std::int32_t(s.integer(90) & (ctx.r2018_plus() ? 0x13 : 0x03));
    w.bl(flags);
    if ((flags & 1) || (ctx.r2018_plus() && (flags & 0x10))) {
      w.bd(s.real(45, 1.5));
      DwgColor c;
      c.index = std::int16_t(s.integer(63, 256));
      if (s.has(421)) {
        c.has_rgb = true;
        c.rgb_value = 0xC2000000u | std::uint32_t(s.integer(421) & 0xFFFFFF);
      } else {
        c.has_rgb = true;
        c.rgb_value = c.index == 256 ? 0xC0000000u
                      : c.index == 0 ? 0xC1000000u
                                     : 0xC3000000u | std::uint32_t(c.index & 0xFF);
      }
      write_cmc(ctx, c);
      w.bl(std::int32_t(s.integer(441)));
    }
  }
  const MTextColumnData columns = ctx.r2018_plus() ? read_column_data(s) : MTextColumnData{};
  // Without columns, no copy of the fields follows, as before columns were written.
  if (ctx.r2018_plus()) w.b(columns.type != 0);
  if (columns.type != 0) {
    w.bs(0);
    w.b(true);
    w.bl(std::int32_t(s.integer(71, 1)));
    w.point3bd(xdir);
    w.point3bd(s.point(10));
    w.bd(s.real(41));
    const double defined = columns.defined_height(s.real(46));
    const double n = std::max(1.0, double(columns.count));
    w.bd(defined);
    w.bd(n * columns.width + (n - 1) * columns.gutter);
    w.bd(defined);
    w.bs(columns.type);
    w.bl(columns.count);
    w.bd(columns.width);
    w.bd(columns.gutter);
    w.b(columns.auto_height);
    w.b(columns.flow_reversed);
    for (double h : columns.heights) w.bd(h);
  }
  ctx.ref(RefKind::HardPointer, style_handle(ctx, s.text(7)));
  if (columns.type != 0) ctx.ref(RefKind::HardPointer, ctx.handle_of("APPID", "ACAD"));
  consume(in);
  return true;
}

}  // namespace

void add_text_codecs(std::vector<ObjectCodec>& list) {
  list.push_back({"TEXT", 1, true, decode_text, encode_text, nullptr});
  list.push_back({"ATTRIB", 2, true, decode_attribute<false>, encode_attribute<false>, nullptr});
  list.push_back({"ATTDEF", 3, true, decode_attribute<true>, encode_attribute<true>, nullptr});
  list.push_back({"MTEXT", 44, true, decode_mtext, encode_mtext, nullptr});
}

}  // namespace quodra::dwg::entities

namespace quodra::dwg {

// Before 2018 the record has no columns: they go into the "ACAD" extended data, in the
// groups files of those versions keep them in, at the end of the text's "ACAD" block. A
// shape keeps a name that is no shape number in the program's own.
bool extended_data_with_fields(std::string_view type, DwgFileVersion version, std::span<const dxf::DxfPair> body,
                               std::span<const dxf::DxfPair> xdata, std::vector<dxf::DxfPair>& out) {
  if (type == "SHAPE") return entities::shape_name_extended_data(body, xdata, out);
  if (version >= DwgFileVersion::R2018 || type != "MTEXT") return false;
  const entities::PairView s = entities::PairView(body).sub("AcDbMText");
  const entities::MTextColumnData c = entities::read_column_data(s);
  if (c.type == 0) return false;
  using dxf::DxfPair;
  std::vector<DxfPair> groups;
  auto setting = [&](std::int16_t code, DxfPair value) {
    groups.push_back(DxfPair::integer(1070, code));
    groups.push_back(std::move(value));
  };
  auto short_count = [](std::size_t n) { return std::int16_t(std::min<std::size_t>(n, INT16_MAX)); };
  groups.push_back(DxfPair::text(1000, "ACAD_MTEXT_COLUMN_INFO_BEGIN"));
  setting(75, DxfPair::integer(1070, c.type));
  setting(79, DxfPair::integer(1070, c.auto_height ? 1 : 0));
  setting(76, DxfPair::integer(1070, short_count(std::size_t(c.count))));
  setting(78, DxfPair::integer(1070, c.flow_reversed ? 1 : 0));
  setting(48, DxfPair::real(1040, c.width));
  setting(49, DxfPair::real(1040, c.gutter));
  if (c.manual_heights()) {
    setting(50, DxfPair::integer(1070, short_count(c.heights.size())));
    for (std::size_t i = 0; i < c.heights.size() && i < INT16_MAX; ++i)
      groups.push_back(DxfPair::real(1040, c.heights[i]));
  }
  groups.push_back(DxfPair::text(1000, "ACAD_MTEXT_COLUMN_INFO_END"));
  if (!c.manual_heights()) {
    // Files before 2007 have no defined height in the record.
    groups.push_back(DxfPair::text(1000, "ACAD_MTEXT_DEFINED_HEIGHT_BEGIN"));
    setting(46, DxfPair::real(1040, s.real(46)));
    groups.push_back(DxfPair::text(1000, "ACAD_MTEXT_DEFINED_HEIGHT_END"));
  }
  std::size_t acad = 0;
  while (acad < xdata.size() &&
         !(xdata[acad].code == 1001 && base::ascii_iequal(entities::pair_string(xdata[acad]), "ACAD")))
    ++acad;
  std::size_t end = acad + 1;
  while (end < xdata.size() && xdata[end].code != 1001) ++end;
  out.assign(xdata.begin(), xdata.end());
  if (acad == xdata.size()) {
    out.push_back(DxfPair::text(1001, "ACAD"));
    out.insert(out.end(), groups.begin(), groups.end());
  } else {
    out.insert(out.begin() + std::ptrdiff_t(end), groups.begin(), groups.end());
  }
  return true;
}

}  // namespace quodra::dwg
