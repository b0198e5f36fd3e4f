// Proxy objects written back as the records they were read from.
#include "dwg/codec/records/kept_records.h"

#include <fmt/core.h>

#include "base/ascii.h"
#include "dwg/codec/dwg_codec.h"
#include "dwg/codec/hex_text.h"
#include "dwg/codec/pair_text.h"
#include "dwg/codec/records/record_framing.h"

namespace quodra::dwg {
namespace {

// A version missing from this list makes proxy_record_version return none, and kept_record_class
// then does not accept the proxy.
constexpr DwgFileVersion kWritten[] = {DwgFileVersion::R2000, DwgFileVersion::R2004, DwgFileVersion::R2007,
                                      DwgFileVersion::R2010, DwgFileVersion::R2013, DwgFileVersion::R2018};

// The years appear in the text that kept_record_left_out_name builds.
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
  const std::string_view marker = obj.is_entity ? "AcDbProxyEntity" : "AcDbProxyObject";
  while (i < p.size() && !(p[i].code == 100 && base::ascii_iequal(pair_text_view(p[i]), marker))) ++i;
  // Without the marker, i is already at the end and the span is empty, so first_of finds nothing
  // in it. The span views obj.pairs and must not be used after those change.
  std::size_t end = i;
  while (end < p.size() && p[end].code < 1000) ++end;
  return p.subspan(i, end - i);
}

// Returns a pointer into the viewed pairs, or null when no pair has the code.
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
    // An odd number of digits cannot be whole bytes, so the chunk is refused. Bytes appended
    // before a failure stay in out, and the caller has to drop them.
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
  // A missing count passes only when there are no bytes either, which is how copy_chunks leaves an
  // empty string stream. A count may end inside the last byte: 13 bits lie in two bytes, and 13 is
  // within their 16.
  const dxf::DxfPair* p = first_of(groups, code);
  if (!p) return bytes.empty() ? std::optional<std::uint64_t>(0) : std::nullopt;
  const std::int64_t n = dxf::pair_value_as_int(*p);
  if (n < 0 || std::uint64_t(n) > 8 * std::uint64_t(bytes.size())) return std::nullopt;
  return std::uint64_t(n);
}

// 2^31 bits are 256 MiB. The two limits bound the memory and the number of pairs a damaged record
// can ask for.
constexpr std::uint64_t kMaxKeptBits = std::uint64_t(1) << 31;
constexpr std::size_t kMaxKeptReferences = 100'000;

// The reader's bits from where it stands to its end, as chunks of 127 bytes.
bool copy_chunks(BitReader& r, std::int32_t count_code, std::int32_t chunk_code, bool always,
                 std::vector<dxf::DxfPair>& out) {
  // Taken before the first bit is read, because remaining() shrinks as the reader moves.
  const std::uint64_t n = r.remaining();
  if (n > kMaxKeptBits) return false;
  if (n == 0 && !always) return true;
  // The reader may stand inside a byte, so the bits are copied one at a time, with the first in
  // the highest position. Bit 10 lands in byte 1 under the mask 0x20. Unused low bits of the last
  // byte stay zero, and the count pair tells how many bits are real.
  std::vector<std::uint8_t> bytes(std::size_t((n + 7) / 8), 0);
  for (std::uint64_t i = 0; i < n; ++i)
    if (r.b()) bytes[std::size_t(i / 8)] |= std::uint8_t(0x80u >> (i % 8));
  if (r.failed()) return false;
  out.push_back(dxf::DxfPair::integer(count_code, std::int64_t(n)));
  // 127 bytes make 254 hexadecimal digits in a pair; 300 bytes give chunks of 127, 127 and 46.
  for (std::size_t i = 0; i < bytes.size(); i += 127)
    out.push_back(dxf::DxfPair::raw(chunk_code, hex_of(std::span(bytes).subspan(i, std::min<std::size_t>(127, bytes.size() - i)))));
  return true;
}

// Decodes and checks both bit streams before the first append, so a false return leaves the output
// streams untouched. The bits go out uninterpreted, in the number the count groups give and not
// rounded up to whole bytes.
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
  // References go out in the order of their pairs, since a record's fields are told apart by
  // position. Pair 94 closes the list, so a 330 after it is not taken as a reference. Other groups
  // in between are passed over.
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

bool keeps_entity_record(std::int32_t type_code) {
  // Class numbers are accepted without a look at the class; decode_record_data tests is_entity
  // beside this call.
  if (type_code >= 500) return true;
  if (!fixed_type_is_entity(type_code)) return false;
  switch (type_code) {
    case 2: case 4: case 5: case 6: case 7: case 8: case 10: case 11: case 12: case 13: case 14: case 15: case 16:
    case 29: case 30: case 498:
      return false;
    default:
      return true;
  }
}

// Starts wherever the three readers stand, so they must be at the end of the common part. After a
// failed codec, decode_record_data rewinds them first. On false, out holds an unfinished set of
// pairs that the caller must discard.
bool decode_kept_entity(DecodeContext& ctx, std::int32_t type_code, std::vector<dxf::DxfPair>& out) {
  out.push_back(dxf::DxfPair::text(100, "AcDbProxyEntity"));
  out.push_back(dxf::DxfPair::integer(90, 498));
  out.push_back(dxf::DxfPair::integer(91, type_code));
  // The maintenance release stays out of the format: our files carry another, and the
  // record must come back the same.
  out.push_back(dxf::DxfPair::integer(95, version_code(ctx.version)));
  out.push_back(dxf::DxfPair::integer(70, 0));
  // The data count is written even for zero bits, the string count only when there are some.
  // Before 2007 ctx.strings is the data reader itself, which the first call has read to its end,
  // so the second call is limited to later versions.
  if (!copy_chunks(*ctx.data, 93, 310, true, out)) return false;
  if (ctx.r2007_plus() && !copy_chunks(*ctx.strings, 96, 311, false, out)) return false;
  BitReader& h = *ctx.handles;
  std::size_t refs = 0;
  // A reference takes at least one byte, so fewer than 8 remaining bits can only be padding.
  while (h.remaining() >= 8) {
    if (++refs > kMaxKeptReferences) return false;
    RefKind kind = RefKind::None;
    const std::uint64_t handle = h.handle_ref(ctx.self, &kind);
    if (h.failed()) return false;
    std::int32_t code = 330;  // soft pointers, and references of no kind
    // The group code carries the kind of reference, and encode_kept turns it back: HardOwner
    // becomes 360 here and HardOwner again there.
    if (kind == RefKind::HardPointer) code = 340;
    else if (kind == RefKind::SoftOwner) code = 350;
    else if (kind == RefKind::HardOwner) code = 360;
    out.push_back(handle_pair(code, handle));
  }
  out.push_back(dxf::DxfPair::integer(94, 0));
  return true;
}

// The cls pointer in the result points into doc.classes and holds only while that list is
// unchanged.
std::optional<KeptRecordClass> kept_record_class(const DwgDocument& doc, const DwgObject& obj) {
  const bool entity = obj.is_entity && obj.type == "ACAD_PROXY_ENTITY";
  if (!entity && (obj.is_entity || obj.type != "ACAD_PROXY_OBJECT")) return std::nullopt;
  const std::span<const dxf::DxfPair> groups = proxy_groups(obj);
  const dxf::DxfPair* number = first_of(groups, 91);
  const dxf::DxfPair* format = first_of(groups, 95);
  const dxf::DxfPair* form = first_of(groups, 70);
  // Groups 91 and 95 are required, while a missing group 70 counts as 0.
  if (!number || !format || (form && dxf::pair_value_as_int(*form) != 0)) return std::nullopt;
  const std::optional<DwgFileVersion> version = proxy_record_version(dxf::pair_value_as_int(*format), 0);
  if (!version) return std::nullopt;
  const std::int64_t n = dxf::pair_value_as_int(*number);
  // Numbers 1 to 499 are fixed entity types and are settled here, without a class. A proxy object
  // with such a number goes on to the search below, where n >= 500 refuses it.
  if (entity && n > 0 && n < 500)
    return keeps_entity_record(std::int32_t(n)) ? std::optional(KeptRecordClass{nullptr, std::int32_t(n), *version})
                                                : std::nullopt;
  for (const DwgClass& c : doc.classes)
    if (c.is_entity == entity && c.number == n && n >= 500) return KeptRecordClass{&c, c.number, *version};
  return std::nullopt;
}

// One shared codec, built on the first call and valid for the rest of the run. The function it
// supplies is the encoder.
const ObjectCodec& kept_record_codec() {
  static const ObjectCodec codec{"ACAD_PROXY_OBJECT", -1, false, nullptr, &encode_kept, nullptr};
  return codec;
}

std::string kept_record_name(const DwgDocument& doc, const DwgObject& obj) {
  // A proxy entity is named only when its whole record can be written back, including the version
  // in group 95; otherwise it keeps its own type name.
  if (const std::optional<KeptRecordClass> k = kept_record_class(doc, obj); k && obj.is_entity)
    return k->cls ? base::ascii_to_upper(k->cls->dxf_name) : std::string(fixed_type_name(k->type_code));
  // A proxy object needs only group 91 here, so its class is named even when kept_record_class
  // refuses its version or data form.
  if (obj.type == "ACAD_PROXY_OBJECT" && !obj.is_entity) {
    const dxf::DxfPair* number = first_of(proxy_groups(obj), 91);
    for (const DwgClass& c : doc.classes)
      if (number && !c.is_entity && c.number == dxf::pair_value_as_int(*number)) return base::ascii_to_upper(c.dxf_name);
  }
  return obj.type;
}

std::string kept_record_left_out_name(const DwgDocument& doc, const DwgObject& obj) {
  // Names the version only for a proxy that kept_record_class accepts; other records give just
  // their type.
  const std::optional<KeptRecordClass> k = kept_record_class(doc, obj);
  return k ? kept_record_left_out_name(kept_record_name(doc, obj), k->version) : obj.type;
}

std::string kept_record_left_out_name(std::string_view class_name, DwgFileVersion version) {
  return fmt::format("{} (kept as read from a DWG {} file, which only a save as DWG {} writes back)", class_name,
                     year_of(version), year_of(version));
}

// The low word alone decides the version, and the bits above it are ignored. That word must fit
// one byte: 0x0103 is refused and does not pass as 0x03.
std::optional<DwgFileVersion> proxy_record_version(std::int64_t drawing_format, std::int64_t data_format) {
  if (data_format != 0 || drawing_format < 0) return std::nullopt;
  const std::uint8_t code = std::uint8_t(drawing_format & 0xFFFF);
  if ((drawing_format & 0xFFFF) > 0xFF) return std::nullopt;
  for (const DwgFileVersion v : kWritten)
    if (version_code(v) == code) return v;
  return std::nullopt;
}

}  // namespace quodra::dwg
