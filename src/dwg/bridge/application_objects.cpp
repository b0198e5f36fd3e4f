// Objects no codec reads turned into proxy objects.
#include "dwg/bridge/application_objects.h"

#include "dwg/bridge/read_report_messages.h"
#include "dwg/codec/hex_text.h"
#include "dwg/codec/object_codec.h"
#include "dwg/codec/records/extended_data.h"

namespace quodra::dwg {

namespace {

// One bit of a record's data stream, or of its string stream; past the end of either the
// reader gives 0 and is marked failed.
bool read_data_bit(BitReader& data) { return data.b(); }
bool read_string_bit(BitReader& strings) { return strings.b(); }

constexpr std::uint64_t kMaxRecordBytes = 33'554'432;
constexpr std::uint64_t kMaxStreamBits = 4'294'967'295;
constexpr std::size_t kMaxReferences = 100'000;

/// The start of the 2007+ string stream and where its size words begin; none without
/// strings. `e` is the handle stream start.
struct StringStream {
  std::uint64_t start = 0, end = 0;
  bool present = false;
};

// Reads backwards from the handle stream: the bit before it tells whether strings exist, the
// 16-bit word before that gives their length in bits, and the strings end where the size words
// begin. With e = 1000 the flag is bit 999 and the size word starts at 983; a size of 200 puts the
// strings at 783 to 983.
StringStream locate_strings(std::span<const std::uint8_t> bytes, std::uint64_t e) {
  StringStream s;
  if (e == 0) return s;
  BitReader r(bytes);
  std::uint64_t p = e - 1;
  r.seek(p);
  if (!r.b() || r.failed()) {
    s.end = p;
    s.start = p;
    return s;
  }
  if (p < 16) return s;
  p -= 16;
  r.seek(p);
  std::uint64_t size = r.rs();
  // The top bit announces a second word, lying before the first, with the higher bits: 0x8005 and
  // a high word of 2 give 5 + 65536 = 65541 bits.
  if (size & 0x8000) {
    if (p < 16) return s;
    p -= 16;
    r.seek(p);
    const std::uint64_t hi = r.rs();
    size = (size & 0x7FFF) | (hi << 15);
  }
  if (r.failed() || size > p) return s;
  s.start = p - size;
  s.end = p;
  s.present = true;
  return s;
}

// Kinds other than these four become None, which proxy_object_pairs writes with code 330.
RefKind kind_of(RefKind k) {
  switch (k) {
    case RefKind::SoftOwner:
    case RefKind::HardOwner:
    case RefKind::SoftPointer:
    case RefKind::HardPointer: return k;
    default: return RefKind::None;
  }
}

void append_chunks(std::vector<dxf::DxfPair>& out, std::int32_t code, const BitString& bits) {
  const std::size_t n = static_cast<std::size_t>((bits.bits + 7) / 8);
  // 127 bytes make 254 hex digits per pair; 300 bytes become pairs of 127, 127 and 46 bytes.
  for (std::size_t i = 0; i < n; i += 127) {
    const std::size_t len = std::min<std::size_t>(127, n - i);
    out.push_back(dxf::DxfPair::raw(code, hex_of(std::span(bits.bytes).subspan(i, len))));
  }
}

}  // namespace

// Copies bit by bit, as the source may start in the middle of a byte, and packs from the top bit
// of byte 0: bit 10 lands in byte 1 as 0x20. Reading past the end is not reported here, so callers
// look at the reader's failed().
std::expected<BitString, std::string> copy_stream_bits(std::uint64_t available, std::uint64_t count,
                                                       BitReader& reader,
                                                       const std::function<bool(BitReader&)>& read_bit) {
  if (count > available || count > kMaxStreamBits)
    return std::unexpected(std::string("the stream holds fewer bits than the record declares"));
  BitString out;
  out.bits = count;
  out.bytes.assign(static_cast<std::size_t>((count + 7) / 8), 0);
  for (std::uint64_t i = 0; i < count; ++i)
    if (read_bit(reader)) out.bytes[i / 8] |= std::uint8_t(0x80u >> (i % 8));
  return out;
}

// Splits the raw record into data, strings and handles without changing obj, and returns nothing
// as soon as a part does not add up. Needs a raw record with a known version, no pairs yet and a
// class table, because the type number is resolved through a class.
std::optional<ProxyObjectData> decode_object_framing(const DwgDocument& doc, const DwgObject& obj) {
  if (!obj.raw || obj.raw->bytes.empty() || !obj.raw->version || doc.classes.empty() || !obj.pairs.empty())
    return std::nullopt;
  const DwgObject::Raw& raw = *obj.raw;
  const DwgFileVersion version = *raw.version;
  if (version < DwgFileVersion::R2000) return std::nullopt;  // R13/R14 framing differs and is not read
  const std::uint64_t size = raw.bytes.size();
  // Keeps total_bits - handle_stream_bits from going below zero.
  if (size > kMaxRecordBytes || raw.handle_stream_bits > 8 * size) return std::nullopt;
  const auto bytes = std::span(reinterpret_cast<const std::uint8_t*>(raw.bytes.data()), raw.bytes.size());
  const std::uint64_t total_bits = 8 * size;
  const bool r2007 = version >= DwgFileVersion::R2007;
  const bool r2010 = version >= DwgFileVersion::R2010;

  BitReader data(bytes, 0, total_bits);
  const std::int32_t type = r2010 ? data.ot() : static_cast<std::uint16_t>(data.bs());
  // From R2010 the handle stream is measured back from the end, so 800 bits with 120 of handles
  // start it at 680; older records store its position.
  std::uint64_t handle_start = r2010 ? total_bits - raw.handle_stream_bits : data.rl();
  if (data.failed() || handle_start > total_bits) return std::nullopt;
  // The record repeats its own handle; a mismatch shows that the fields were not read at the right
  // place.
  const std::uint64_t self = data.h().value;
  if (data.failed() || self != obj.handle) return std::nullopt;
  // Extended data, with the names of its applications and layers (stored as handles);
  // the class's own data follows it.
  ProxyObjectData out;
  {
    std::vector<std::size_t> name_refs;
    data.set_end(handle_start);
    if (!decode_extended_data(data, version, doc.code_page, self, out.extended_data, name_refs)) return std::nullopt;
    data.set_end(total_bits);
    // name_refs holds the indexes of pairs whose value is a handle; each becomes the name of that
    // object, or empty text when no such object is found.
    for (const std::size_t i : name_refs) {
      dxf::DxfPair& p = out.extended_data[i];
      const auto* h = std::get_if<std::int64_t>(&p.value);
      const DwgObject* named = h ? doc.object(std::uint64_t(*h)) : nullptr;
      p = dxf::DxfPair::text(p.code, named ? std::string(record_name(*named)) : std::string());
    }
  }
  const std::int32_t reactors = data.bl();
  bool xdic_missing = false;
  if (version >= DwgFileVersion::R2004) xdic_missing = data.b();
  if (version >= DwgFileVersion::R2013) data.b();  // data-store flag
  // Class numbers start at 500; lower types are built in and have no class to name.
  if (data.failed() || type < 500 || reactors < 0) return std::nullopt;

  const StringStream strings = r2007 ? locate_strings(bytes, handle_start) : StringStream{};
  // Without strings the flag bit before the handles still belongs to the framing, so the data ends
  // one bit earlier.
  const std::uint64_t data_end = r2007 ? (strings.present ? strings.start : (handle_start > 0 ? handle_start - 1 : 0))
                                       : handle_start;
  if (data_end < data.position()) return std::nullopt;
  auto copied = copy_stream_bits(total_bits, data_end - data.position(), data, read_data_bit);
  if (!copied) return std::nullopt;
  out.data = std::move(*copied);
  if (r2007 && strings.present) {
    BitReader s(bytes, strings.start, strings.end);
    auto str =
        copy_stream_bits(total_bits, strings.end > strings.start ? strings.end - strings.start : 0, s, read_string_bit);
    if (!str || s.failed()) return std::nullopt;
    out.strings = std::move(*str);
  }

  // The handle order is fixed: owner, reactors, dictionary, then the object's own references. The
  // owner is read only to reach the next one.
  BitReader handles(bytes, handle_start, total_bits);
  handles.handle_ref(obj.handle);  // owner
  // A handle takes at least 8 bits, so a larger count is impossible and is refused before the
  // loop.
  if (std::uint64_t(reactors) > handles.remaining() / 8) return std::nullopt;
  for (std::int32_t i = 0; i < reactors; ++i) out.reactors.push_back(handles.handle_ref(obj.handle));
  if (!xdic_missing) out.xdictionary = handles.handle_ref(obj.handle);
  std::uint64_t budget = handles.remaining();
  if (r2010) budget = std::min<std::uint64_t>(budget, raw.handle_stream_bits);
  // Fewer than 8 bits left cannot hold a handle, so they are left unread.
  while (budget >= 8) {
    if (out.references.size() >= kMaxReferences) return std::nullopt;
    const std::uint64_t before = handles.position();
    RefKind kind = RefKind::None;
    const std::uint64_t h = handles.handle_ref(obj.handle, &kind);
    const std::uint64_t used = handles.position() - before;
    if (used == 0 || used > budget || handles.failed()) break;
    budget -= used;
    out.references.push_back({kind_of(kind), h});
  }
  // A reference cut off by the record's end means the record is damaged: a proxy of it
  // would carry a reference list that the application never wrote.
  if (data.failed() || handles.failed()) return std::nullopt;

  const DwgClass* numbered = nullptr;
  for (const auto& c : doc.classes)
    if (!c.is_entity && c.number == type) {
      numbered = &c;
      break;
    }
  if (!numbered) return std::nullopt;
  out.application_class = numbered->number;
  // The high word names the maintenance release of the file the record was read from:
  // an application may lay its data out by release. A save writes the record back by the
  // low word alone.
  out.drawing_format = std::uint32_t(version_code(version)) | (std::uint32_t(doc.maintenance) << 16);
  return out;
}

std::vector<dxf::DxfPair> proxy_object_pairs(const DwgObject& obj, const ProxyObjectData& data) {
  using dxf::DxfPair;
  std::vector<DxfPair> out;
  out.push_back(handle_pair(5, obj.handle));
  if (!data.reactors.empty()) {
    out.push_back(DxfPair::text(102, "{ACAD_REACTORS"));
    for (const std::uint64_t r : data.reactors) out.push_back(handle_pair(330, r));
    out.push_back(DxfPair::text(102, "}"));
  }
  if (data.xdictionary != 0) {
    out.push_back(DxfPair::text(102, "{ACAD_XDICTIONARY"));
    out.push_back(handle_pair(360, data.xdictionary));
    out.push_back(DxfPair::text(102, "}"));
  }
  // The owner follows the braced groups, which keeps its 330 apart from those of the reactors.
  out.push_back(handle_pair(330, obj.owner));
  out.push_back(DxfPair::text(100, "AcDbProxyObject"));
  out.push_back(DxfPair::integer(90, 499));
  out.push_back(DxfPair::integer(91, data.application_class));
  out.push_back(DxfPair::integer(95, data.drawing_format));
  out.push_back(DxfPair::integer(70, 0));
  // The length is in bits, since the last byte may be partly filled: 13 bits are written as 2
  // bytes.
  out.push_back(DxfPair::integer(93, static_cast<std::int64_t>(data.data.bits)));
  append_chunks(out, 310, data.data);
  if (data.strings.bits > 0) {
    out.push_back(DxfPair::integer(96, static_cast<std::int64_t>(data.strings.bits)));
    append_chunks(out, 311, data.strings);
  }
  for (const auto& ref : data.references) {
    std::int32_t code = 330;  // soft pointers, and references of no kind
    if (ref.kind == RefKind::HardPointer) code = 340;
    else if (ref.kind == RefKind::SoftOwner) code = 350;
    else if (ref.kind == RefKind::HardOwner) code = 360;
    out.push_back(handle_pair(code, ref.handle));
  }
  out.push_back(DxfPair::integer(94, 0));
  out.insert(out.end(), data.extended_data.begin(), data.extended_data.end());
  return out;
}

// Turns undecoded non-entity objects whose framing reads well into proxies, in place, and returns
// how many there were by former type name. Others stay as they are.
std::map<std::string, std::uint64_t> convert_application_objects(DwgDocument& doc) {
  std::map<std::string, std::uint64_t> converted;
  if (doc.classes.empty()) return converted;
  for (auto& obj : doc.objects) {
    if (obj.is_entity || !obj.undecoded()) continue;
    std::optional<ProxyObjectData> data;
    try {
      data = decode_object_framing(doc, obj);
    } catch (...) {
      continue;  // that object stays undecoded; the others are still tried
    }
    if (!data) continue;
    // Counted before obj.type is overwritten, as the old type is the key.
    ++converted[dwg_type_name(std::string_view(obj.type))];
    obj.pairs = proxy_object_pairs(obj, *data);
    obj.type = "ACAD_PROXY_OBJECT";
    // Dropped last: the pairs hold their own copy of the bits by now, and without raw the object
    // cannot be converted again.
    obj.raw.reset();
  }
  return converted;
}

}  // namespace quodra::dwg
