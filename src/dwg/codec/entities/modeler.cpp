// REGION, 3DSOLID and BODY: the solid modeller's text data as DXF 1 and 3 lines.
#include "dwg/codec/entities/entity_fields.h"

#include <cctype>
#include <optional>

#include <fmt/format.h>

#include "base/ascii.h"
#include "dxf/modeler_lines.h"

namespace quodra::dwg::entities {

namespace {

// The modeller text is kept in DXF with each character c above a space as 159 - c; the
// DWG blocks hold it the same way, so lines pass through unchanged but for their carets
// (every 'A'), which the pairs carry as a text file writes them ("^ ").
constexpr std::size_t kLine = 255;

// The modeller data a record holds from 2013 on lives in the file's data storage; the
// record names it by a revision GUID, written in DXF as text.
struct Revision {
  std::uint32_t major = 0;
  std::uint16_t minor1 = 0, minor2 = 0;
  std::uint8_t bytes[8] = {};
};

std::string revision_text(const Revision& g) {
  return fmt::format("{{{:08x}-{:04x}-{:04x}-{:02x}{:02x}-{:02x}{:02x}{:02x}{:02x}{:02x}{:02x}}}", g.major, g.minor1,
                     g.minor2, g.bytes[0], g.bytes[1], g.bytes[2], g.bytes[3], g.bytes[4], g.bytes[5], g.bytes[6],
                     g.bytes[7]);
}

std::optional<Revision> parse_revision(std::string_view text) {
  // {xxxxxxxx-xxxx-xxxx-xxxx-xxxxxxxxxxxx}
  constexpr std::size_t kLength = 38;
  if (text.size() != kLength || text.front() != '{' || text.back() != '}') return std::nullopt;
  std::string digits;
  for (std::size_t i = 1; i + 1 < text.size(); ++i) {
    const char c = text[i];
    if (i == 9 || i == 14 || i == 19 || i == 24) {
      if (c != '-') return std::nullopt;
    } else if (std::isxdigit(static_cast<unsigned char>(c))) {
      digits += c;
    } else {
      return std::nullopt;
    }
  }
  const auto hex = [&](std::size_t at, std::size_t n) { return std::stoul(digits.substr(at, n), nullptr, 16); };
  Revision g;
  g.major = std::uint32_t(hex(0, 8));
  g.minor1 = std::uint16_t(hex(8, 4));
  g.minor2 = std::uint16_t(hex(12, 4));
  for (std::size_t i = 0; i < 8; ++i) g.bytes[i] = std::uint8_t(hex(16 + 2 * i, 2));
  return g;
}

// The wire frame other programs draw the solid with: only its forms without curves are
// read (curves keep the record raw); DXF does not give it, and it is written back none.
bool skip_wire_frame(BitReader& r, bool with_flag) {
  if (with_flag && !r.b()) return true;
  if (r.b()) r.point3bd();
  r.bl();  // isolines
  if (r.b() && r.bl() != 0) return false;
  return r.bl() == 0;  // silhouettes
}

// Modeller text: the lines of the text form, encrypted (version 1); the binary form
// (version 2), which DXF gives only as text, keeps the record raw.
bool read_modeler_text(BitReader& r, std::string& data) {
  r.b();
  if (r.bs() != 1) return false;
  for (;;) {
    std::int32_t size = r.bl();
    if (size == 0 || r.failed()) break;
    if (!fits(r, size, 8)) return false;
    data += r.bytes(std::size_t(size));
  }
  return skip_wire_frame(r, true);
}

template <std::size_t kIndex>
bool decode_modeler(DecodeContext& ctx, std::vector<dxf::DxfPair>& v) {
  BitReader& r = *ctx.data;
  std::string data;
  std::optional<Revision> revision;
  bool stored = false;  // the data is in the file's data storage
  bool empty = r.b();
  if (ctx.r2013_plus() && empty) {
    // The form files of 2013 on have: no text, a wire frame and the revision.
    stored = true;
    if (!skip_wire_frame(r, false)) return false;
    r.b();
  } else if (!empty) {
    if (!read_modeler_text(r, data)) return false;
    r.b();
  }
  if (ctx.r2007_plus()) r.bl();
  if (stored) {
    if (r.b()) {
      Revision g;
      g.major = std::uint32_t(r.bl());
      g.minor1 = std::uint16_t(r.bs());
      g.minor2 = std::uint16_t(r.bs());
      for (std::uint8_t& b : g.bytes) b = r.rc();
      revision = g;
    }
    if (r.bl() != 0) return false;
  }
  const bool solid = kIndex == 1 && ctx.r2007_plus();
  const std::uint64_t history = solid ? ctx.ref() : 0;
  if (!ctx.ok()) return false;
  PairOut o{v};
  o.marker("AcDbModelerGeometry");
  if (stored) {
    o.integer(290, revision ? 1 : 0);
    if (revision) o.text(2, revision_text(*revision));
  } else {
    o.integer(70, 1);
  }
  std::size_t at = 0;
  while (at < data.size()) {
    std::size_t nl = data.find('\n', at);
    std::string_view line = std::string_view(data).substr(at, nl == std::string::npos ? std::string::npos : nl - at);
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    // A line longer than a pair holds goes on in 3 pairs.
    o.text(1, dxf::escape_modeler_line(line.substr(0, kLine)));
    for (std::size_t p = kLine; p < line.size(); p += kLine) o.text(3, dxf::escape_modeler_line(line.substr(p, kLine)));
    if (nl == std::string::npos) break;
    at = nl + 1;
  }
  if (solid) {
    o.marker("AcDb3dSolid");
    o.handle(350, history);
  }
  return true;
}

template <std::size_t kIndex>
bool encode_modeler(EncodeContext& ctx, PairCursor& in) {
  PairView all(in);
  PairView s = all.sub("AcDbModelerGeometry");
  std::string data;
  bool first = true;
  for (const auto& p : s.all()) {
    if (p.code == 1) {
      if (!first) data += "\r\n";
      first = false;
      data += dxf::unescape_modeler_line(pair_string(p));
    } else if (p.code == 3 && !first) {
      data += dxf::unescape_modeler_line(pair_string(p));
    }
  }
  if (!data.empty()) data += "\r\n";
  BitWriter& w = *ctx.data;
  std::optional<Revision> revision;
  if (s.has(2)) {
    revision = parse_revision(s.text(2));
    if (!revision) return false;
  }
  // From 2013 on a solid without text is written in the form that names its stored data.
  const bool stored = ctx.r2013_plus() && data.empty();
  w.b(data.empty());
  if (stored) {
    w.b(true);  // a wire frame point, of none
    w.point3bd({});
    w.bl(4);  // isolines
    w.b(true);
    w.bl(0);  // wires
    w.bl(0);  // silhouettes
    w.b(true);
  } else if (!data.empty()) {
    w.b(false);
    w.bs(1);
    w.bl(std::int32_t(data.size()));
    w.bytes(data);
    w.bl(0);
    w.b(false);  // no wire frame
    w.b(false);
  }
  if (ctx.r2007_plus()) w.bl(0);
  if (stored) {
    w.b(revision.has_value());
    if (revision) {
      w.bl(std::int32_t(revision->major));
      w.bs(std::int16_t(revision->minor1));
      w.bs(std::int16_t(revision->minor2));
      for (std::uint8_t b : revision->bytes) w.rc(b);
    }
    w.bl(0);
  }
  // A solid names its history; a region has none, a body is written with a null one.
  if (kIndex == 1 && ctx.r2007_plus()) ctx.ref(RefKind::HardOwner, all.sub("AcDb3dSolid").handle(350));
  else if (kIndex == 2 && ctx.r2007_plus()) ctx.ref(RefKind::HardPointer, 0);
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
  list.push_back({"REGION", 37, true, decode_modeler<0>, encode_modeler<0>, nullptr});
  list.push_back({"3DSOLID", 38, true, decode_modeler<1>, encode_modeler<1>, nullptr});
  list.push_back({"BODY", 39, true, decode_modeler<2>, encode_modeler<2>, nullptr});
}

}  // namespace quodra::dwg::entities
