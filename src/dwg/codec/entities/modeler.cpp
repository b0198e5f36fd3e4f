// REGION, 3DSOLID and BODY: the solid modeller's text data as DXF 1 and 3 lines.
#include "dwg/codec/entities/entity_fields.h"

#include "base/ascii.h"

namespace quodra::dwg::entities {

namespace {

// The modeller text is kept in DXF with each character c above a space as 159 - c; the
// DWG blocks hold it the same way, so lines pass through unchanged.
constexpr std::size_t kLine = 255;

template <std::size_t kIndex>
bool decode_modeler(DecodeContext& ctx, std::vector<dxf::DxfPair>& v) {
  BitReader& r = *ctx.data;
  bool empty = r.b();
  std::string data;
  if (!empty) {
    r.b();
    std::int16_t version = r.bs();
    if (version != 1) return false;  // binary modeller data is kept raw
    for (;;) {
      std::int32_t size = r.bl();
      if (size == 0 || r.failed()) break;
      if (!fits(r, size, 8)) return false;
      data += r.bytes(std::size_t(size));
    }
    // The wire frame: only its forms without curves are read; curves keep the record raw.
    if (r.b()) {
      if (r.b()) r.point3bd();
      r.bl();  // isolines
      if (r.b() && r.bl() != 0) return false;
      if (r.bl() != 0) return false;  // silhouettes
    }
    r.b();
  }
  if (ctx.r2007_plus()) r.bl();
  if (!ctx.ok()) return false;
  PairOut o{v};
  o.marker("AcDbModelerGeometry");
  o.integer(70, 1);
  std::size_t at = 0;
  while (at < data.size()) {
    std::size_t nl = data.find('\n', at);
    std::string_view line = std::string_view(data).substr(at, nl == std::string::npos ? std::string::npos : nl - at);
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    // A line longer than a pair holds goes on in 3 pairs.
    o.text(1, line.substr(0, kLine));
    for (std::size_t p = kLine; p < line.size(); p += kLine) o.text(3, line.substr(p, kLine));
    if (nl == std::string::npos) break;
    at = nl + 1;
  }
  if (kIndex == 1 && ctx.r2007_plus()) o.marker("AcDb3dSolid");
  return true;
}

bool encode_modeler(EncodeContext& ctx, PairCursor& in) {
  PairView s = PairView(in).sub("AcDbModelerGeometry");
  std::string data;
  bool first = true;
  for (const auto& p : s.all()) {
    if (p.code == 1) {
      if (!first) data += "\r\n";
      first = false;
      data += pair_string(p);
    } else if (p.code == 3 && !first) {
      data += pair_string(p);
    }
  }
  if (!data.empty()) data += "\r\n";
  BitWriter& w = *ctx.data;
  w.b(data.empty());
  if (!data.empty()) {
    w.b(false);
    w.bs(1);
    w.bl(std::int32_t(data.size()));
    w.bytes(data);
    w.bl(0);
    w.b(false);  // no wire frame
    w.b(false);
  }
  if (ctx.r2007_plus()) w.bl(0);
  if (ctx.r2007_plus()) ctx.ref(RefKind::HardPointer, 0);
  consume(in);
  return true;
}

}  // namespace

bool is_modeler_type(std::string_view type) {
  return base::ascii_iequal(type, "REGION") || base::ascii_iequal(type, "3DSOLID") || base::ascii_iequal(type, "BODY");
}

bool has_modeler_text(std::span<const dxf::DxfPair> pairs) {
  for (const auto& p : PairView(pairs).sub("AcDbModelerGeometry").all())
    if (p.code == 1) return true;
  return false;
}

void add_modeler_codecs(std::vector<ObjectCodec>& list) {
  list.push_back({"REGION", 37, true, decode_modeler<0>, encode_modeler, nullptr});
  list.push_back({"3DSOLID", 38, true, decode_modeler<1>, encode_modeler, nullptr});
  list.push_back({"BODY", 39, true, decode_modeler<2>, encode_modeler, nullptr});
}

}  // namespace quodra::dwg::entities
