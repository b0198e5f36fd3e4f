// Proxy objects written back as the records they were read from.
#include "dwg/codec/records/kept_records.h"

#include <fmt/core.h>

#include "base/ascii.h"
#include "dwg/codec/dwg_codec.h"
#include "dwg/codec/hex_text.h"
#include "dwg/codec/pair_text.h"

namespace quodra::dwg {
namespace {

constexpr DwgFileVersion kWritten[] = {DwgFileVersion::R2000, DwgFileVersion::R2004, DwgFileVersion::R2007,
                                      DwgFileVersion::R2010, DwgFileVersion::R2013, DwgFileVersion::R2018};

std::string_view year_of(DwgFileVersion v) {
  switch (v) {
    case DwgFileVersion::R2000: return "2000";
    case DwgFileVersion::R2004: return "2004";
    case DwgFileVersion::R2007: return "2007";
    case DwgFileVersion::R2010: return "2010";
    case DwgFileVersion::R2013: return "2013";
    case DwgFileVersion::R2018: return "2018";
    default: return "R13/R14";
  }
}

// The proxy's own groups: from its subclass marker up to its extended data.
std::span<const dxf::DxfPair> proxy_groups(const DwgObject& obj) {
  std::span<const dxf::DxfPair> p = obj.pairs;
  std::size_t i = 0;
  while (i < p.size() && !(p[i].code == 100 && base::ascii_iequal(pair_text_view(p[i]), "AcDbProxyObject"))) ++i;
  std::size_t end = i;
  while (end < p.size() && p[end].code < 1000) ++end;
  return p.subspan(i, end - i);
}

const dxf::DxfPair* first_of(std::span<const dxf::DxfPair> groups, std::int32_t code) {
  for (const auto& p : groups)
    if (p.code == code) return &p;
  return nullptr;
}

// The chunks of one code (310 or 311) as bytes; false when one is not hexadecimal text.
bool chunk_bytes(std::span<const dxf::DxfPair> groups, std::int32_t code, std::vector<std::uint8_t>& out) {
  for (const auto& p : groups) {
    if (p.code != code) continue;
    const std::string_view hex = base::trim_ascii(pair_text_view(p));
    if (hex.size() % 2 != 0) return false;
    for (std::size_t i = 0; i < hex.size(); i += 2) {
      const int hi = hex_digit(hex[i]), lo = hex_digit(hex[i + 1]);
      if (hi < 0 || lo < 0) return false;
      out.push_back(std::uint8_t(hi * 16 + lo));
    }
  }
  return true;
}

// The bits a count group gives (93 for the data, 96 for the strings) out of the bytes
// its chunks hold; none when the count is negative or larger.
std::optional<std::uint64_t> bit_count(std::span<const dxf::DxfPair> groups, std::int32_t code,
                                       const std::vector<std::uint8_t>& bytes) {
  const dxf::DxfPair* p = first_of(groups, code);
  if (!p) return bytes.empty() ? std::optional<std::uint64_t>(0) : std::nullopt;
  const std::int64_t n = dxf::pair_value_as_int(*p);
  if (n < 0 || std::uint64_t(n) > 8 * std::uint64_t(bytes.size())) return std::nullopt;
  return std::uint64_t(n);
}

bool encode_kept(EncodeContext& ctx, PairCursor& in) {
  const std::span<const dxf::DxfPair> groups = in.all();
  std::vector<std::uint8_t> data, strings;
  if (!chunk_bytes(groups, 310, data) || !chunk_bytes(groups, 311, strings)) return false;
  const auto data_bits = bit_count(groups, 93, data);
  const auto string_bits = bit_count(groups, 96, strings);
  if (!data_bits || !string_bits) return false;
  // Before 2007 the texts lie in the data itself.
  if (*string_bits > 0 && !ctx.r2007_plus()) return false;
  ctx.data->append_bits(data, *data_bits);
  if (*string_bits > 0) ctx.strings->append_bits(strings, *string_bits);
  for (const auto& p : groups) {
    if (p.code == 94) break;
    RefKind kind = RefKind::None;
    switch (p.code) {
      case 330: kind = RefKind::SoftPointer; break;
      case 340: kind = RefKind::HardPointer; break;
      case 350: kind = RefKind::SoftOwner; break;
      case 360: kind = RefKind::HardOwner; break;
      default: continue;
    }
    ctx.ref(kind, pair_handle(p));
  }
  return true;
}

}  // namespace

std::optional<KeptRecordClass> kept_record_class(const DwgDocument& doc, const DwgObject& obj) {
  if (obj.is_entity || obj.type != "ACAD_PROXY_OBJECT") return std::nullopt;
  const std::span<const dxf::DxfPair> groups = proxy_groups(obj);
  const dxf::DxfPair* number = first_of(groups, 91);
  const dxf::DxfPair* format = first_of(groups, 95);
  const dxf::DxfPair* form = first_of(groups, 70);
  if (!number || !format || (form && dxf::pair_value_as_int(*form) != 0)) return std::nullopt;
  const std::optional<DwgFileVersion> version = proxy_record_version(dxf::pair_value_as_int(*format), 0);
  if (!version) return std::nullopt;
  const std::int64_t n = dxf::pair_value_as_int(*number);
  for (const DwgClass& c : doc.classes)
    if (!c.is_entity && c.number == n && n >= 500) return KeptRecordClass{&c, *version};
  return std::nullopt;
}

const ObjectCodec& kept_record_codec() {
  static const ObjectCodec codec{"ACAD_PROXY_OBJECT", -1, false, nullptr, &encode_kept, nullptr};
  return codec;
}

std::string kept_record_name(const DwgDocument& doc, const DwgObject& obj) {
  if (obj.type == "ACAD_PROXY_OBJECT" && !obj.is_entity) {
    const dxf::DxfPair* number = first_of(proxy_groups(obj), 91);
    for (const DwgClass& c : doc.classes)
      if (number && !c.is_entity && c.number == dxf::pair_value_as_int(*number)) return base::ascii_to_upper(c.dxf_name);
  }
  return obj.type;
}

std::string kept_record_left_out_name(const DwgDocument& doc, const DwgObject& obj) {
  const std::optional<KeptRecordClass> k = kept_record_class(doc, obj);
  return k ? kept_record_left_out_name(base::ascii_to_upper(k->cls->dxf_name), k->version) : obj.type;
}

std::string kept_record_left_out_name(std::string_view class_name, DwgFileVersion version) {
  return fmt::format("{} (kept as read from a DWG {} file, which only a save as DWG {} writes back)", class_name,
                     year_of(version), year_of(version));
}

std::optional<DwgFileVersion> proxy_record_version(std::int64_t drawing_format, std::int64_t data_format) {
  if (data_format != 0 || drawing_format < 0) return std::nullopt;
  const std::uint8_t code = std::uint8_t(drawing_format & 0xFFFF);
  if ((drawing_format & 0xFFFF) > 0xFF) return std::nullopt;
  for (const DwgFileVersion v : kWritten)
    if (version_code(v) == code) return v;
  return std::nullopt;
}

}  // namespace quodra::dwg
