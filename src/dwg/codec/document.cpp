// The document's version names, its handle index and the pair look-ups every part of
// the reader-writer shares.
#include "dwg/codec/document.h"

#include <array>

#include "base/ascii.h"
#include "dwg/codec/pair_text.h"

namespace quodra::dwg {
namespace {

// Version names and codes come from one table, so the magic, the code and the reverse look-up
// agree. Objects are found through a handle index that reindex() fills with positions in
// `objects`. find() checks each hit against the object there, and both object() overloads go
// through it, so a stale entry gives no result, not a wrong record. Header variables and record
// pairs are found by scanning their lists from the front.
struct VersionRow {
  DwgFileVersion version;
  std::string_view magic;
  std::uint8_t code;
};

constexpr std::array<VersionRow, 8> kVersionRows{{
    {DwgFileVersion::R13, "AC1012", 0x13},
    {DwgFileVersion::R14, "AC1014", 0x15},
    {DwgFileVersion::R2000, "AC1015", 0x17},
    {DwgFileVersion::R2004, "AC1018", 0x19},
    {DwgFileVersion::R2007, "AC1021", 0x1B},
    {DwgFileVersion::R2010, "AC1024", 0x1D},
    {DwgFileVersion::R2013, "AC1027", 0x1F},
    {DwgFileVersion::R2018, "AC1032", 0x21},
}};

const VersionRow& row(DwgFileVersion v) {
  for (const auto& r : kVersionRows)
    if (r.version == v) return r;
  // A value without a row gets the R2000 row by position, so a row added before it would change
  // the fallback.
  return kVersionRows[2];
}

}  // namespace

std::string_view version_magic(DwgFileVersion v) { return row(v).magic; }

std::optional<DwgFileVersion> version_from_magic(std::string_view six_bytes) {
  if (six_bytes.size() < 6) return std::nullopt;
  for (const auto& r : kVersionRows)
    if (six_bytes.substr(0, 6) == r.magic) return r.version;
  return std::nullopt;
}

std::uint8_t version_code(DwgFileVersion v) { return row(v).code; }

std::optional<std::size_t> DwgDocument::find(std::uint64_t handle) const {
  if (handle == 0) return std::nullopt;
  const auto i = index_.find(handle);
  // An index older than the last change to `objects` is not trusted blindly.
  if (!i || *i >= objects.size() || objects[*i].handle != handle) return std::nullopt;
  return i;
}

// The pointer goes into `objects`; growing, erasing from or reordering that vector can invalidate
// it or leave it at another record.
DwgObject* DwgDocument::object(std::uint64_t handle) {
  auto i = find(handle);
  return i ? &objects[*i] : nullptr;
}

const DwgObject* DwgDocument::object(std::uint64_t handle) const {
  auto i = find(handle);
  return i ? &objects[*i] : nullptr;
}

void DwgDocument::reindex() {
  // Insertion keeps the entry already there, so old positions have to go first or they would win
  // over the new ones.
  index_.clear();
  index_.reserve(objects.size());
  for (std::size_t i = 0; i < objects.size(); ++i)
    index_.insert(objects[i].handle, i);  // the first of duplicates wins
}

const dxf::DxfPair* header_value(const DwgDocument& doc, std::string_view name) {
  const auto& h = doc.header;
  for (std::size_t i = 0; i < h.size(); ++i) {
    if (h[i].code != 9 || !base::ascii_iequal(pair_string_view(h[i]), name)) continue;
    // A name followed by another 9 pair or by the end of the list has no value, and the search
    // ends there.
    if (i + 1 < h.size() && h[i + 1].code != 9) return &h[i + 1];
    return nullptr;
  }
  return nullptr;
}

void set_header_value(DwgDocument& doc, std::string_view name, dxf::DxfPair value) {
  auto& h = doc.header;
  for (std::size_t i = 0; i < h.size(); ++i) {
    if (h[i].code != 9 || !base::ascii_iequal(pair_string_view(h[i]), name)) continue;
    // `end` stops at the next variable's name. With $INSBASE at 2, its 10 and 20 pairs at 3 and 4
    // and a name at 5, `end` is 5: both values go and the new one lands at 3.
    std::size_t end = i + 1;
    while (end < h.size() && h[end].code != 9) ++end;
    h.erase(h.begin() + std::ptrdiff_t(i + 1), h.begin() + std::ptrdiff_t(end));
    h.insert(h.begin() + std::ptrdiff_t(i + 1), std::move(value));
    return;
  }
  // The name goes in before its value, because header_value() reads the pair right after the name.
  h.push_back(dxf::DxfPair::text(9, name));
  h.push_back(std::move(value));
}

const dxf::DxfPair* find_pair(const DwgObject& obj, std::int32_t code) {
  for (const auto& p : obj.pairs)
    if (p.code == code) return &p;
  return nullptr;
}

std::string_view record_name(const DwgObject& obj) {
  const auto* p = find_pair(obj, 2);
  return p ? pair_string_view(*p) : std::string_view{};
}

}  // namespace quodra::dwg
