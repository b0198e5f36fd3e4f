// Detail and section view styles: the model documentation part they share (description,
// and from 2018 on a display name and flags), then their identifier, arrow, line, label
// and (section views) hatch properties. DXF lists those in groups headed by 71 0 … 71 4
// and places a few of the stored fields earlier than the file holds them. It gives the
// colours from 2004 on only; before, they are listed only when one of them is not the
// usual one, which keeps them without adding groups to the usual style.
#include <optional>

#include "dwg/codec/objects/object_lists.h"
#include "dwg/codec/objects/style_colors.h"

namespace quodra::dwg::obj {

namespace {

using dxf::DxfPair;

// The fields of both kinds in the order DXF lists them; `kind` tells how each is stored.
enum class FieldKind : std::uint8_t { Short, Long, Real, Text, Char, Bit, Handle, Color, Group };

struct ViewField {
  FieldKind kind;
  std::int32_t code;
  /// For FieldKind::Group: the number its 71 pair gives; for a colour: the colour number
  /// styles usually have, which DXF before 2004 leaves out.
  std::int64_t number = 256;
};

struct FieldValue {
  std::int64_t integer = 0;
  double real = 0;
  std::string text;
  StyleColor color;
};

using FieldValues = std::vector<FieldValue>;

// ---- the model documentation part ----

struct ModelDoc {
  std::int64_t version = 0;
  std::string description;
  std::int64_t modified = 0;
  std::optional<std::string> display_name;  // from 2018 on
  std::int64_t flags = 0;
};

void read_model_doc(DecodeContext& ctx, ModelDoc& m) {
  BitReader& d = *ctx.data;
  m.version = d.bs();
  m.description = ctx.text();
  m.modified = d.b();
  if (ctx.r2018_plus()) {
    m.display_name = ctx.text();
    m.flags = d.bl();
  }
}

void put_model_doc(Out& o, const ModelDoc& m) {
  o.marker("AcDbModelDocViewStyle");
  o.integer(70, m.version);
  o.text(3, m.description);
  o.integer(290, m.modified);
  if (m.display_name) {
    o.text(300, *m.display_name);
    o.integer(90, m.flags);
  }
}

void write_model_doc(EncodeContext& ctx, const ModelDoc& m) {
  BitWriter& w = *ctx.data;
  w.bs(std::int16_t(m.version));
  ctx.text(m.description);
  w.b(m.modified != 0);
  if (ctx.r2018_plus()) {
    ctx.text(m.display_name.value_or(m.description));
    w.bl(std::int32_t(m.flags));
  }
}

// ---- reading pairs in a fixed order ----

// A walk over a style's pairs in the order DXF gives them; any pair out of place makes
// the style one these forms cannot write.
class PairWalk {
 public:
  explicit PairWalk(std::span<const DxfPair> pairs) : pairs_(pairs) {}
  const DxfPair* take(std::int32_t code) {
    if (at_ >= pairs_.size() || pairs_[at_].code != code) return nullptr;
    return &pairs_[at_++];
  }
  bool at(std::int32_t code) const { return at_ < pairs_.size() && pairs_[at_].code == code; }
  bool done() const { return at_ == pairs_.size(); }

 private:
  std::span<const DxfPair> pairs_;
  std::size_t at_ = 0;
};

std::optional<ModelDoc> model_doc_of(PairWalk& w) {
  ModelDoc m;
  const DxfPair *version = w.take(70), *description = w.take(3), *modified = w.take(290);
  if (!version || !description || !modified) return std::nullopt;
  m.version = dxf::pair_value_as_int(*version);
  m.description = pair_string(*description);
  m.modified = dxf::pair_value_as_int(*modified);
  if (const DxfPair* name = w.take(300)) {
    const DxfPair* flags = w.take(90);
    if (!flags) return std::nullopt;
    m.display_name = pair_string(*name);
    m.flags = dxf::pair_value_as_int(*flags);
  }
  return m;
}

// ---- one kind's fields ----

// A view style's fields in DXF's order, and the order the file stores them in (indexes
// into the DXF order).
struct ViewLayout {
  std::string_view type;
  std::string_view marker;
  std::span<const ViewField> fields;
  std::span<const std::size_t> stored;
  /// For section views: the index of the hatch angles' count, whose reals follow it.
  std::optional<std::size_t> angles;
};

bool read_field(DecodeContext& ctx, FieldKind kind, FieldValue& v) {
  BitReader& d = *ctx.data;
  switch (kind) {
    case FieldKind::Short: v.integer = d.bs(); break;
    case FieldKind::Long: v.integer = d.bl(); break;
    case FieldKind::Real: v.real = d.bd(); break;
    case FieldKind::Text: v.text = ctx.text(); break;
    case FieldKind::Char: v.integer = d.rc(); break;
    case FieldKind::Bit: v.integer = d.b(); break;
    case FieldKind::Handle: v.integer = std::int64_t(ctx.ref()); break;
    case FieldKind::Color: return read_style_color(ctx, v.color);
    case FieldKind::Group: break;
  }
  return true;
}

void write_field(EncodeContext& ctx, FieldKind kind, const FieldValue& v) {
  BitWriter& w = *ctx.data;
  switch (kind) {
    case FieldKind::Short: w.bs(std::int16_t(v.integer)); break;
    case FieldKind::Long: w.bl(std::int32_t(v.integer)); break;
    case FieldKind::Real: w.bd(v.real); break;
    case FieldKind::Text: ctx.text(v.text); break;
    case FieldKind::Char: w.rc(std::uint8_t(v.integer)); break;
    case FieldKind::Bit: w.b(v.integer != 0); break;
    case FieldKind::Handle: ctx.ref(HP, std::uint64_t(v.integer)); break;
    case FieldKind::Color: write_style_color(ctx, v.color); break;
    case FieldKind::Group: break;
  }
}

// Colours are listed from 2004 on; before, all of them when one is not the usual, so
// that the groups read back in their places, and none otherwise.
bool colors_listed(const ViewLayout& l, const DecodeContext& ctx, const FieldValues& values) {
  if (ctx.r2004_plus()) return true;
  for (std::size_t i = 0; i < l.fields.size(); ++i)
    if (l.fields[i].kind == FieldKind::Color && style_color_number(values[i].color) != l.fields[i].number) return true;
  return false;
}

bool decode_view_style(const ViewLayout& l, DecodeContext& ctx, std::vector<DxfPair>& out) {
  ModelDoc m;
  read_model_doc(ctx, m);
  FieldValues values(l.fields.size());
  for (std::size_t i : l.stored)
    if (!read_field(ctx, l.fields[i].kind, values[i])) return false;
  std::vector<double> angles;
  if (l.angles) {
    const std::int64_t n = values[*l.angles].integer;
    if (!fits(*ctx.data, n, 2)) return false;
    for (std::int64_t k = 0; k < n; ++k) angles.push_back(ctx.data->bd());
  }
  if (!ctx.ok()) return false;
  const bool colors = colors_listed(l, ctx, values);
  Out o{out};
  put_model_doc(o, m);
  o.marker(l.marker);
  for (std::size_t i = 0; i < l.fields.size(); ++i) {
    const ViewField& f = l.fields[i];
    const FieldValue& v = values[i];
    switch (f.kind) {
      case FieldKind::Group: o.integer(71, f.number); break;
      case FieldKind::Real: o.real(f.code, v.real); break;
      case FieldKind::Text: o.text(f.code, v.text); break;
      case FieldKind::Handle: o.handle(f.code, std::uint64_t(v.integer)); break;
      case FieldKind::Color:
        if (colors) put_style_color(o, f.code, v.color);
        break;
      default: o.integer(f.code, v.integer); break;
    }
  }
  for (double a : angles) o.real(40, a);
  return true;
}

bool encode_view_style(const ViewLayout& l, EncodeContext& ctx, PairCursor& in) {
  View mdoc = View(in.all()).sub("AcDbModelDocViewStyle");
  PairWalk mw(mdoc.all());
  auto m = model_doc_of(mw);
  if (!m) return false;
  PairWalk w(View(in.all()).sub(l.marker).all());
  FieldValues values(l.fields.size());
  for (std::size_t i = 0; i < l.fields.size(); ++i) {
    const ViewField& f = l.fields[i];
    FieldValue& v = values[i];
    if (f.kind == FieldKind::Color) {
      if (!w.at(f.code)) {
        v.color = *style_color_of(f.number, std::nullopt);
        continue;
      }
      const DxfPair* number = w.take(f.code);
      std::optional<std::int64_t> rgb;
      if (const DxfPair* t = w.take(true_color_code(f.code))) rgb = dxf::pair_value_as_int(*t);
      auto c = style_color_of(dxf::pair_value_as_int(*number), rgb);
      if (!c) return false;
      v.color = *c;
      continue;
    }
    const DxfPair* p = w.take(f.kind == FieldKind::Group ? 71 : f.code);
    if (!p || (f.kind == FieldKind::Group && dxf::pair_value_as_int(*p) != f.number)) return false;
    if (f.kind == FieldKind::Real) v.real = dxf::pair_value_as_real(*p);
    else if (f.kind == FieldKind::Text) v.text = pair_string(*p);
    else if (f.kind == FieldKind::Handle) v.integer = std::int64_t(pair_handle(*p));
    else v.integer = dxf::pair_value_as_int(*p);
  }
  std::vector<double> angles;
  if (l.angles) {
    while (const DxfPair* a = w.take(40)) angles.push_back(dxf::pair_value_as_real(*a));
    values[*l.angles].integer = std::int64_t(angles.size());
  }
  if (!w.done()) return false;
  write_model_doc(ctx, *m);
  for (std::size_t i : l.stored) write_field(ctx, l.fields[i].kind, values[i]);
  for (double a : angles) ctx.data->bd(a);
  in.seek(in.all().size());
  return true;
}

// ---- ACDBDETAILVIEWSTYLE ----

using VF = FieldKind;

// By index: 0–3 the version and flags; 4–6 the identifier's text style, colour and
// height; 7–9 the arrow's symbol, colour and size; 10–12 the identifier's excluded
// characters, offset and placement; 13–16 the boundary line; 17–24 the view label;
// 25–28 the connection line; 29–31 the border line; 32 the model edge.
constexpr ViewField kDetailFields[] = {
    {VF::Short, 70},     {VF::Group, 71, 0}, {VF::Long, 90},     {VF::Group, 71, 1}, {VF::Handle, 340},
    {VF::Color, 62},     {VF::Real, 40},     {VF::Handle, 340},  {VF::Color, 62},    {VF::Real, 40},
    {VF::Text, 300},     {VF::Real, 40},     {VF::Char, 280},    {VF::Group, 71, 2}, {VF::Handle, 340},
    {VF::Long, 90},      {VF::Color, 62},    {VF::Group, 71, 3}, {VF::Handle, 340},  {VF::Color, 62},
    {VF::Real, 40},      {VF::Long, 90},     {VF::Real, 40},     {VF::Long, 90},     {VF::Text, 300},
    {VF::Group, 71, 4},  {VF::Handle, 340},  {VF::Long, 90},     {VF::Color, 62},    {VF::Handle, 340},
    {VF::Long, 90},      {VF::Color, 62},    {VF::Char, 280},
};
// The file keeps the arrow after the identifier's placement.
constexpr std::size_t kDetailStored[] = {0,  2,  4,  5,  6,  10, 11, 12, 7,  8,  9,  14, 15, 16, 18,
                                         19, 20, 21, 22, 23, 24, 26, 27, 28, 29, 30, 31, 32};
constexpr ViewLayout kDetail{"ACDBDETAILVIEWSTYLE", "AcDbDetailViewStyle", kDetailFields, kDetailStored,
                             std::nullopt};

bool decode_detail(DecodeContext& ctx, std::vector<DxfPair>& out) { return decode_view_style(kDetail, ctx, out); }
bool encode_detail(EncodeContext& ctx, PairCursor& in) { return encode_view_style(kDetail, ctx, in); }

// ---- ACDBSECTIONVIEWSTYLE ----

// By index: 0–3 the version and flags; 4–6 the identifier's text style, colour and
// height; 7–10 the start and end arrows' symbols, their colour and size; 11–15 the
// identifier's excluded characters, the arrows' extension, the identifier's position
// and offset and the arrows' position; 16–19 the cutting plane line; 20–25 the bend
// line, its length and the end line's overshoot and length; 26–33 the view label;
// 34–41 the hatch (colour, background, pattern, scale, transparency, two switches);
// 42 the count of hatch angles, which follow it.
constexpr ViewField kSectionFields[] = {
    {VF::Short, 70},     {VF::Group, 71, 0}, {VF::Long, 90},     {VF::Group, 71, 1}, {VF::Handle, 340},
    {VF::Color, 62},     {VF::Real, 40},     {VF::Handle, 340},  {VF::Handle, 340},  {VF::Color, 62},
    {VF::Real, 40},      {VF::Text, 300},    {VF::Real, 40},     {VF::Long, 90},     {VF::Real, 40},
    {VF::Long, 90},      {VF::Group, 71, 2}, {VF::Handle, 340},  {VF::Long, 90},     {VF::Color, 62},
    {VF::Handle, 340},   {VF::Long, 90},     {VF::Color, 62},    {VF::Real, 40},     {VF::Real, 40},
    {VF::Real, 40},      {VF::Group, 71, 3}, {VF::Handle, 340},  {VF::Color, 62},    {VF::Real, 40},
    {VF::Long, 90},      {VF::Real, 40},     {VF::Long, 90},     {VF::Text, 300},    {VF::Group, 71, 4},
    {VF::Color, 62},     {VF::Color, 62, 257}, {VF::Text, 300},  {VF::Real, 40},     {VF::Long, 90},
    {VF::Bit, 290},      {VF::Bit, 290},     {VF::Long, 90},
};
// The file keeps the identifier's position and offset, the arrow's position and the end
// line's overshoot after the hatch.
constexpr std::size_t kSectionStored[] = {0,  2,  4,  5,  6,  7,  8,  9,  10, 11, 12, 17, 18, 19, 20, 21, 22, 23,
                                          25, 27, 28, 29, 30, 31, 32, 33, 35, 36, 37, 38, 39, 40, 41, 13, 14, 15,
                                          24, 42};
constexpr ViewLayout kSection{"ACDBSECTIONVIEWSTYLE", "AcDbSectionViewStyle", kSectionFields, kSectionStored,
                              std::size_t(42)};

bool decode_section(DecodeContext& ctx, std::vector<DxfPair>& out) { return decode_view_style(kSection, ctx, out); }
bool encode_section(EncodeContext& ctx, PairCursor& in) { return encode_view_style(kSection, ctx, in); }

}  // namespace

void add_view_style_codecs(std::vector<ObjectCodec>& list) {
  list.push_back({kDetail.type, -1, false, &decode_detail, &encode_detail, nullptr});
  list.push_back({kSection.type, -1, false, &decode_section, &encode_section, nullptr});
}

}  // namespace quodra::dwg::obj
