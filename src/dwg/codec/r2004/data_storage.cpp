// The data storage section read: its head names the segment index and the data index;
// each entry of the data index names a data segment, the place of the datum's entry in
// that segment's table and the datum's schema; the schema index names the schemas.
#include "dwg/codec/r2004/data_storage.h"

#include <fmt/core.h>

#include <algorithm>
#include <optional>
#include <string_view>

#include "base/ascii.h"
#include "dwg/codec/hex_text.h"
#include "dwg/codec/le_bytes.h"
#include "dwg/codec/pair_text.h"
#include "dxf/kept_dwg_data_storage.h"

namespace quodra::dwg::r2004 {
namespace {

// Turns a data storage section into a list of stored data, and that list into DXF pairs; two
// further functions carry the raw section through DXF as hexadecimal and back. read_data_storage
// goes from the head to the segment index, resolves the schema and data indexes through it, and
// copies each listed datum out with its handle and schema name. data_storage_pairs needs only that
// list, not the section. A datum's place and length come from the file and are checked against its
// segment before its bytes are copied.
constexpr std::size_t kHeadSize = 0x80;
constexpr std::size_t kSegmentHead = 0x30;  // signature, index, size, two words, filler
constexpr std::size_t kDataEntry = 20;      // entry size, piece count, handle, offset

// The offset counts from the start of the section and the size includes the head, so the content
// runs from at + 0x30 to at + size.
struct Segment {
  std::size_t at = 0, size = 0;
};

// A view that owns nothing: the caller's bytes must outlive it and the spans it hands out.
class Storage {
 public:
  explicit Storage(std::span<const std::uint8_t> b) : b_(b) {}

  // Subtracting only once `at` is known to be inside avoids the wrap that at + n could have: with
  // 100 bytes, holds(96, 4) is true and holds(96, 5) is false.
  bool holds(std::size_t at, std::size_t n) const { return at <= b_.size() && n <= b_.size() - at; }
  std::uint32_t u32(std::size_t at) const { return le32(b_, at); }
  std::uint64_t u64(std::size_t at) const { return le64(b_, at); }

  // A segment's head at `at`: its signature (0xAC 0xD5 and six letters) and a size that
  // stays inside the section.
  std::optional<Segment> segment_at(std::uint64_t at, std::string_view kind) const {
    // The offset is 64 bits wide, so it is compared before it is narrowed to std::size_t.
    if (at > b_.size() || !holds(std::size_t(at), kSegmentHead)) return std::nullopt;
    const std::size_t a = std::size_t(at);
    if (b_[a] != 0xAC || b_[a + 1] != 0xD5) return std::nullopt;
    const std::string_view name(reinterpret_cast<const char*>(b_.data()) + a + 2, 6);
    if (name != kind) return std::nullopt;
    const std::uint64_t size = u64(a + 0x10);
    // The lower bound lets callers subtract the head from the size; the upper one keeps at + size
    // inside the section.
    if (size < kSegmentHead || size > b_.size() - a) return std::nullopt;
    return Segment{a, std::size_t(size)};
  }

  std::span<const std::uint8_t> bytes(std::size_t at, std::size_t n) const { return b_.subspan(at, n); }

 private:
  std::span<const std::uint8_t> b_;
};

std::unexpected<std::string> damaged(std::string_view what) {
  return std::unexpected(fmt::format("the DWG file's data storage is damaged: {}", what));
}

// The schema names, in the order the data index numbers them: after the schema entries
// and the property entries, a count and the names, each ended by a zero byte.
std::optional<std::vector<std::string>> schema_names(const Storage& s, const Segment& idx) {
  const std::size_t end = idx.at + idx.size;
  std::size_t p = idx.at + kSegmentHead;
  if (p + 8 > end) return std::nullopt;
  const std::uint64_t schemas = s.u32(p);
  // The count takes the first four of these eight bytes; the other four are skipped unread.
  p += 8;
  // Dividing the room left, instead of multiplying the count, cannot overflow.
  if (schemas > (end - p) / 12) return std::nullopt;
  // Two schemas move p on by 2 * 12 + 8 = 32 bytes. The check above covers the entries but not the
  // 8 bytes after them, so p may lie past the end until the next test.
  p += std::size_t(schemas) * 12 + 8;
  if (p + 8 > end) return std::nullopt;
  const std::uint64_t properties = s.u64(p);
  p += 8;
  if (properties > (end - p) / 12) return std::nullopt;
  p += std::size_t(properties) * 12;
  if (p + 4 > end || s.u32(p) != schemas) return std::nullopt;
  p += 4;
  std::vector<std::string> names;
  // Names are sought up to the segment's end, but the loop stops after the last one counted, so
  // padding behind it is ignored. A name without its zero byte fails the whole index.
  const auto text = s.bytes(p, end - p);
  std::size_t at = 0;
  for (std::uint64_t i = 0; i < schemas; ++i) {
    const auto zero = std::find(text.begin() + std::ptrdiff_t(at), text.end(), std::uint8_t(0));
    if (zero == text.end()) return std::nullopt;
    const std::size_t stop = std::size_t(zero - text.begin());
    names.emplace_back(reinterpret_cast<const char*>(text.data()) + at, stop - at);
    at = stop + 1;
  }
  return names;
}

struct DataSchema {
  std::string_view name, property;
};
// The schemas of data DXF gives, in the order it numbers them.
constexpr DataSchema kDataSchemas[] = {{"AcDb_Thumbnail_Schema", "Thumbnail_Data"},
                                       {kModelerDataSchema, "ASM_Data"}};

}  // namespace

std::expected<std::vector<StoredDatum>, std::string> read_data_storage(std::span<const std::uint8_t> section) {
  const Storage s(section);
  // This check covers the three head fields read below, at 0x18, 0x24 and 0x28.
  if (!s.holds(0, kHeadSize)) return damaged("its head is cut short");
  const auto segidx = s.segment_at(s.u32(0x18), "segidx");
  if (!segidx) return damaged("its segment index is missing");
  // The number of entries is derived from the size: a segment of 0x60 bytes has 48 after its head,
  // which makes 48 / 12 = 4. Padding may count as an entry, so segment_at still has to find the
  // right kind of segment where an entry points.
  const std::size_t segments = (segidx->size - kSegmentHead) / 12;
  // Resolves a segment number. Of an entry's 12 bytes the first eight are read, the segment's
  // offset in the section.
  auto segment = [&](std::uint32_t index, std::string_view kind) -> std::optional<Segment> {
    if (index >= segments) return std::nullopt;
    return s.segment_at(s.u64(segidx->at + kSegmentHead + 12 * std::size_t(index)), kind);
  };
  const auto schidx = segment(s.u32(0x24), "schidx");
  const auto datidx = segment(s.u32(0x28), "datidx");
  if (!schidx || !datidx) return damaged("its schema or data index is missing");
  const auto names = schema_names(s, *schidx);
  if (!names) return damaged("its schema index does not read");

  const std::size_t first = datidx->at + kSegmentHead + 8;
  const std::uint32_t count = s.u32(datidx->at + kSegmentHead);
  // The first test keeps the subtraction from wrapping. The division bounds count, and with it the
  // reserve: 24 bytes of entries allow at most two.
  if (first > datidx->at + datidx->size || count > (datidx->at + datidx->size - first) / 12)
    return damaged("its data index runs past its segment");
  std::vector<StoredDatum> out;
  out.reserve(count);
  for (std::uint32_t i = 0; i < count; ++i) {
    const std::size_t e = first + 12 * std::size_t(i);
    const auto data = segment(s.u32(e), "_data_");
    const std::uint32_t entry = s.u32(e + 4), schema = s.u32(e + 8);
    if (!data) return damaged("a data segment it names is missing");
    if (schema >= names->size()) return damaged("a datum names no schema");
    const std::size_t table = data->at + kSegmentHead, end = data->at + data->size;
    // The segment's table of entries, then its data from the next 16-byte boundary.
    std::size_t entries = 0;
    // The table's length is found by walking it: an entry counts while it fits whole and starts
    // with its own size, 20, and a piece count of 1. Another piece count ends the table, so a
    // datum that points there or beyond is refused.
    while (table + kDataEntry * (entries + 1) <= end && s.u32(table + kDataEntry * entries) == kDataEntry &&
           s.u32(table + kDataEntry * entries + 4) == 1)
      ++entries;
    // The place is a byte offset, not an index: 20 means the second entry, and 40 is refused when
    // the table has two.
    if (entry % kDataEntry != 0 || entry / kDataEntry >= entries) return damaged("a datum's entry is missing");
    // The rounding is relative to the table's start: two entries take 40 bytes, and (40 + 15) / 16
    // * 16 puts the data at table + 48.
    const std::size_t base = table + (kDataEntry * entries + 15) / 16 * 16;
    const std::size_t at = base + std::size_t(s.u32(table + entry + 16));
    // A datum is a 32-bit length and then its bytes. The first test must stay first: it covers the
    // reading of the length and keeps end - at - 4 from wrapping.
    if (at + 4 > end || s.u32(at) > end - at - 4) return damaged("a datum runs past its segment");
    const auto bytes = s.bytes(at + 4, s.u32(at));
    out.push_back({s.u64(table + entry + 8), (*names)[schema], {bytes.begin(), bytes.end()}});
  }
  return out;
}

std::vector<dxf::DxfPair> data_storage_pairs(std::span<const StoredDatum> data, std::size_t& unknown) {
  using dxf::DxfPair;
  unknown = 0;
  // A schema's number is its place in this list, which follows kDataSchemas and not the data:
  // modeller data gets 1 beside pictures, but 0 when it is alone.
  std::vector<const DataSchema*> used;
  for (const DataSchema& k : kDataSchemas)
    if (std::ranges::any_of(data, [&](const StoredDatum& d) { return d.schema == k.name; })) used.push_back(&k);
  for (const StoredDatum& d : data)
    if (std::ranges::none_of(kDataSchemas, [&](const DataSchema& k) { return d.schema == k.name; })) ++unknown;
  std::vector<DxfPair> out;
  if (used.empty()) return out;
  // Attribute schemas are numbered right after the data schemas: 2 to 5 when both of those are
  // used, 1 to 4 when one is.
  const std::int64_t attributes = std::int64_t(used.size());  // the number of the first attribute schema
  out.push_back(DxfPair::integer(70, 2));
  out.push_back(DxfPair::integer(71, 8));
  for (std::size_t k = 0; k < used.size(); ++k) {
    const std::int64_t n = std::int64_t(k);
    out.push_back(DxfPair::text(0, "ACDSSCHEMA"));
    out.push_back(DxfPair::integer(90, n));
    out.push_back(DxfPair::text(1, used[k]->name));
    out.push_back(DxfPair::text(2, "AcDbDs::ID"));
    out.push_back(DxfPair::integer(280, 10));
    out.push_back(DxfPair::integer(91, 8));
    out.push_back(DxfPair::text(2, used[k]->property));
    out.push_back(DxfPair::integer(280, 15));
    out.push_back(DxfPair::integer(91, 0));
    // The attributes of the schema's properties: the first two of the schema itself,
    // the others of its ID.
    struct Attribute {
      std::string_view name;
      std::int64_t type;
      std::int32_t flag_code;
      bool of_id;
    };
    constexpr Attribute kAttributes[] = {{"AcDbDs::TreatedAsObjectData", 1, 291, false},
                                         {"AcDbDs::Legacy", 1, 291, false},
                                         {"AcDs:Indexable", 1, 291, true},
                                         {"AcDbDs::HandleAttribute", 7, 282, true}};
    for (std::size_t a = 0; a < std::size(kAttributes); ++a) {
      out.push_back(DxfPair::text(101, "ACDSRECORD"));
      if (kAttributes[a].of_id) out.push_back(DxfPair::text(1, "AcDbDs::ID"));
      else out.push_back(DxfPair::integer(95, n));
      // This must equal the number the attribute's own schema gets further down. Both add the row
      // number, so kAttributes and kAttributeSchemas have to keep the same order.
      out.push_back(DxfPair::integer(90, attributes + std::int64_t(a)));
      out.push_back(DxfPair::text(2, kAttributes[a].name));
      out.push_back(DxfPair::integer(280, kAttributes[a].type));
      out.push_back(DxfPair::integer(kAttributes[a].flag_code, 1));
    }
  }
  struct AttributeSchema {
    std::string_view name, attribute;
    std::int64_t type;
  };
  constexpr AttributeSchema kAttributeSchemas[] = {
      {"AcDbDs::TreatedAsObjectDataSchema", "AcDbDs::TreatedAsObjectData", 1},
      {"AcDbDs::LegacySchema", "AcDbDs::Legacy", 1},
      {"AcDbDs::IndexedPropertySchema", "AcDs:Indexable", 1},
      {"AcDbDs::HandleAttributeSchema", "AcDbDs::HandleAttribute", 7}};
  for (std::size_t a = 0; a < std::size(kAttributeSchemas); ++a) {
    const AttributeSchema& s = kAttributeSchemas[a];
    out.push_back(DxfPair::text(0, "ACDSSCHEMA"));
    out.push_back(DxfPair::integer(90, attributes + std::int64_t(a)));
    out.push_back(DxfPair::text(1, s.name));
    out.push_back(DxfPair::text(2, s.attribute));
    out.push_back(DxfPair::integer(280, s.type));
    const bool handles = s.type == 7;  // the handle attribute has one value
    out.push_back(DxfPair::integer(91, handles ? 1 : 0));
    if (handles) out.push_back(DxfPair::integer(284, 1));
  }
  // Records are grouped by schema number and keep the order of `data` within a schema.
  for (std::size_t k = 0; k < used.size(); ++k) {
    for (const StoredDatum& d : data) {
      if (d.schema != used[k]->name) continue;
      out.push_back(DxfPair::text(0, "ACDSRECORD"));
      out.push_back(DxfPair::integer(90, std::int64_t(k)));
      out.push_back(DxfPair::text(2, "AcDbDs::ID"));
      out.push_back(DxfPair::integer(280, 10));
      out.push_back(DxfPair::text(320, fmt::format("{:X}", d.handle)));
      out.push_back(DxfPair::text(2, used[k]->property));
      out.push_back(DxfPair::integer(280, 15));
      out.push_back(DxfPair::integer(94, std::int64_t(d.bytes.size())));
      // A chunk is at most 127 bytes, or 254 digits: 300 bytes give chunks of 127, 127 and 46. An
      // empty datum gets the length 0 and no chunk.
      for (std::size_t i = 0; i < d.bytes.size(); i += 127)
        out.push_back(DxfPair::raw(310, hex_of(std::span(d.bytes).subspan(i, std::min<std::size_t>(127, d.bytes.size() - i)))));
    }
  }
  return out;
}

std::vector<dxf::DxfPair> kept_section_pairs(std::span<const std::uint8_t> section, DwgFileVersion version) {
  using dxf::DxfPair;
  std::vector<DxfPair> out;
  out.reserve(3 + section.size() / 127 + 1);
  out.push_back(DxfPair::text(0, std::string(dxf::kDwgDataStorageRecord)));
  out.push_back(DxfPair::text(1, std::string(version_magic(version))));
  // The size lets kept_section_of notice chunks that were lost or cut.
  out.push_back(DxfPair::integer(94, std::int64_t(section.size())));
  for (std::size_t i = 0; i < section.size(); i += 127)
    out.push_back(DxfPair::raw(310, hex_of(section.subspan(i, std::min<std::size_t>(127, section.size() - i)))));
  return out;
}

std::optional<KeptSection> kept_section_of(std::span<const dxf::DxfPair> record) {
  KeptSection out;
  bool versioned = false;
  // -1 stands for no size pair, so a size of 0 without chunks still passes as an empty section.
  std::int64_t size = -1;
  // Pairs are taken by code in whatever order they come and other codes are passed over. Chunks
  // are joined as they stand; a repeated version or size replaces the earlier one.
  for (const dxf::DxfPair& p : record) {
    if (p.code == 1) {
      const auto v = version_from_magic(base::trim_ascii(pair_text_view(p)));
      if (!v) return std::nullopt;
      out.version = *v;
      versioned = true;
    } else if (p.code == 94) {
      size = dxf::pair_value_as_int(p);
    } else if (p.code == 310) {
      const std::string_view hex = base::trim_ascii(pair_text_view(p));
      if (hex.size() % 2 != 0) return std::nullopt;
      for (std::size_t i = 0; i < hex.size(); i += 2) {
        const int hi = hex_digit(hex[i]), lo = hex_digit(hex[i + 1]);
        if (hi < 0 || lo < 0) return std::nullopt;
        out.bytes.push_back(std::uint8_t(hi * 16 + lo));
      }
    }
  }
  if (!versioned || size < 0 || std::uint64_t(size) != out.bytes.size()) return std::nullopt;
  return out;
}

}  // namespace quodra::dwg::r2004
