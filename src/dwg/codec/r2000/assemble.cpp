// Writing a DWG 2000 file: file header, header variables, classes, the records, the
// object map, the second header, the template and the auxiliary header, with the
// locators and CRCs patched in once every offset is known.
#include <algorithm>

#include "dwg/codec/bit_stream.h"
#include "dwg/codec/le_bytes.h"
#include "dwg/codec/r2000/r2000_file.h"

namespace quodra::dwg::r2000 {

namespace {

constexpr std::size_t kFileHeaderSize = 0x19 + 6 * 9 + 2 + 16;  // 0x61

std::vector<std::uint8_t> second_header(std::uint32_t at, const std::vector<DwgSectionLocator>& locators,
                                        const HeaderHandles& h) {
  BitWriter w;
  w.bl(std::int32_t(at));
  w.bytes(std::string_view("AC1015\0\0\0\0\0", 11));
  w.rc(0x0F);
  for (int i = 0; i < 4; ++i) w.b(false);
  w.rc(0x10);
  for (std::uint8_t b : {0x87, 0xFC, 0x78, 0x01}) w.rc(b);  // as a real R2000 file has them
  w.rc(std::uint8_t(locators.size()));
  for (const auto& l : locators) {
    w.rc(l.number);
    w.bl(std::int32_t(l.offset));
    w.bl(std::int32_t(l.size));
  }
  const std::uint64_t handles[14] = {h.handseed,       h.block_control, h.layer_control,    h.style_control,
                                     h.ltype_control,  h.view_control,  h.ucs_control,      h.vport_control,
                                     h.appid_control,  h.dimstyle_control, h.vx_control,    h.named_objects,
                                     h.mlinestyle_dictionary, h.group_dictionary};
  w.bs(14);
  for (std::uint8_t id = 0; id < 14; ++id) {
    std::uint8_t bytes[8];
    int n = 0;
    for (std::uint64_t v = handles[id]; v; v >>= 8) bytes[n++] = std::uint8_t(v & 0xFF);
    if (n == 0) bytes[n++] = 0;
    w.rc(std::uint8_t(n));
    w.rc(id);
    for (int i = n - 1; i >= 0; --i) w.rc(bytes[i]);
  }
  w.align();
  std::vector<std::uint8_t> data = w.take();
  // Size counts everything between the sentinels: itself, the data, the CRC and 8 bytes.
  std::vector<std::uint8_t> out(kSecondHeaderStart.begin(), kSecondHeaderStart.end());
  put32(out, std::uint32_t(4 + data.size() + 2 + 8));
  out.insert(out.end(), data.begin(), data.end());
  const std::uint16_t crc = crc16(0xC0C1, std::span(out).subspan(16));
  put16(out, crc);
  out.insert(out.end(), 8, 0);
  out.insert(out.end(), kSecondHeaderEnd.begin(), kSecondHeaderEnd.end());
  return out;
}

}  // namespace

std::vector<std::uint8_t> aux_header(const AuxHeaderFields& f) {
  std::vector<std::uint8_t> b{0xFF, 0x77, 0x01};
  const std::uint16_t ver = version_code(f.version);
  // From 2018 on each maintenance version takes four bytes.
  auto maintenance = [&] {
    if (f.version >= DwgFileVersion::R2018) put32(b, f.maintenance);
    else put16(b, f.maintenance);
  };
  constexpr std::uint32_t kSaves = 1;
  put16(b, ver);
  maintenance();
  put32(b, kSaves);
  put32(b, 0xFFFFFFFF);
  put16(b, kSaves);  // the saves in two parts, the second above 0x7FFF
  put16(b, 0);
  put32(b, 0);
  for (int i = 0; i < 2; ++i) {
    put16(b, ver);
    maintenance();
  }
  for (std::uint16_t v : {0x0005, 0x0893, 0x0005, 0x0893, 0x0000, 0x0001}) put16(b, v);
  for (int i = 0; i < 5; ++i) put32(b, 0);
  put32(b, f.create_day);
  put32(b, f.create_ms);
  put32(b, f.update_day);
  put32(b, f.update_ms);
  put32(b, f.handseed < 0x80000000u ? std::uint32_t(f.handseed) : 0);
  put32(b, 0);
  put16(b, 0);
  put16(b, kSaves);
  for (int i = 0; i < 3; ++i) put32(b, 0);
  put32(b, kSaves);
  for (int i = 0; i < 4; ++i) put32(b, 0);
  return b;
}

std::vector<std::uint8_t> template_section(std::uint16_t measurement) {
  std::vector<std::uint8_t> b;
  put16(b, 0);
  put16(b, measurement);
  return b;
}

std::optional<std::int16_t> template_measurement(std::span<const std::uint8_t> section, DwgFileVersion version) {
  if (section.size() < 2) return std::nullopt;
  const std::size_t chars = std::size_t(section[0] | section[1] << 8);
  const std::size_t at = 2 + chars * (version >= DwgFileVersion::R2007 ? 2 : 1);
  if (section.size() < at + 2) return std::nullopt;
  const std::int16_t m = std::int16_t(section[at] | section[at + 1] << 8);
  if (m != 0 && m != 1) return std::nullopt;
  return m;
}

std::vector<std::uint8_t> assemble_file(const FileParts& p) {
  std::vector<std::uint8_t> f(kFileHeaderSize, 0);
  std::vector<DwgSectionLocator> loc(6);
  for (std::uint8_t i = 0; i < 6; ++i) loc[i].number = i;

  auto place = [&](Locator which, const std::vector<std::uint8_t>& bytes) {
    loc[which].offset = f.size();
    loc[which].size = std::int64_t(bytes.size());
    f.insert(f.end(), bytes.begin(), bytes.end());
  };
  place(kHeaderVars, frame_section(p.header_data, kHeaderStart, kHeaderEnd));
  place(kClasses, frame_section(p.classes_data, kClassesStart, kClassesEnd));

  std::vector<MapEntry> map;
  map.reserve(p.records.size());
  for (const auto& [handle, bytes] : p.records) {
    map.push_back({handle, std::int64_t(f.size())});
    f.insert(f.end(), bytes.begin(), bytes.end());
  }
  std::sort(map.begin(), map.end(), [](const MapEntry& a, const MapEntry& b) { return a.handle < b.handle; });
  place(kObjectMap, encode_object_map(map));
  // No free-space section: its locator stays 0, as real files of this version have it.
  const std::uint32_t second_at = std::uint32_t(f.size());
  const std::vector<std::uint8_t> tmpl = template_section(p.measurement);
  std::vector<std::uint8_t> aux = aux_header({DwgFileVersion::R2000, p.maintenance, p.create_day, p.create_ms,
                                               p.update_day, p.update_ms, p.handles.handseed});
  // The second header repeats the locators of the sections after it, and its bit-coded
  // numbers take more room as those grow: place them until its size settles.
  std::vector<std::uint8_t> second = second_header(second_at, loc, p.handles);
  for (std::size_t placed = 0; placed != second.size();) {
    placed = second.size();
    loc[kTemplate] = {kTemplate, second_at + placed, std::int64_t(tmpl.size())};
    loc[kAuxHeader] = {kAuxHeader, second_at + placed + tmpl.size(), std::int64_t(aux.size())};
    second = second_header(second_at, loc, p.handles);
  }
  f.insert(f.end(), second.begin(), second.end());
  f.insert(f.end(), tmpl.begin(), tmpl.end());
  f.insert(f.end(), aux.begin(), aux.end());

  // The file header, now that every section has its place.
  const auto magic = version_magic(DwgFileVersion::R2000);
  std::copy(magic.begin(), magic.end(), f.begin());
  f[0x0B] = p.maintenance;
  f[0x0C] = 1;
  set32(f, 0x0D, 0);  // no preview
  f[0x11] = version_code(DwgFileVersion::R2000);
  f[0x12] = p.maintenance;
  f[0x13] = std::uint8_t(p.code_page & 0xFF);
  f[0x14] = std::uint8_t(p.code_page >> 8);
  set32(f, 0x15, 6);
  for (std::size_t i = 0; i < 6; ++i) {
    const std::size_t at = 0x19 + 9 * i;
    f[at] = loc[i].number;
    set32(f, at + 1, std::uint32_t(loc[i].offset));
    set32(f, at + 5, std::uint32_t(loc[i].size));
  }
  const std::size_t crc_at = 0x19 + 6 * 9;
  const std::uint16_t crc = crc16(0, std::span(f).first(crc_at)) ^ file_header_crc_mask(6);
  f[crc_at] = std::uint8_t(crc & 0xFF);
  f[crc_at + 1] = std::uint8_t(crc >> 8);
  std::copy(kFileHeaderEnd.begin(), kFileHeaderEnd.end(), f.begin() + std::ptrdiff_t(crc_at + 2));
  return f;
}

}  // namespace quodra::dwg::r2000
