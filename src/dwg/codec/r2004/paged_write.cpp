// The sections of a paged DWG file built from the writer's parts and handed to the
// container: the objects stream opens with its 0x0DCA mark and the object map counts
// offsets within it.
#include "dwg/codec/r2004/paged_write.h"

#include <algorithm>
#include <string_view>

#include "dwg/codec/le_bytes.h"
#include "dwg/codec/r2004/data_storage.h"
#include "dwg/codec/r2000/r2000_file.h"
#include "dwg/codec/r2004/r2004_file.h"

namespace quodra::dwg::r2004 {
namespace {

// Empty drawing properties: eight empty texts (with their terminator), no editing
// time, the dates, no custom properties.
Bytes summary_info(const PagedParts& p) {
  Bytes b;
  const bool wide = p.version >= DwgFileVersion::R2007;
  for (int i = 0; i < 8; ++i) {
    put16(b, 1);
    b.insert(b.end(), wide ? 2 : 1, 0);
  }
  put32(b, 0);
  put32(b, 0);
  put32(b, p.create_day);
  put32(b, p.create_ms);
  put32(b, p.update_day);
  put32(b, p.update_ms);
  put16(b, 0);
  put32(b, 0);
  put32(b, 0);
  return b;
}

// A text of the small sections: its length in characters with the terminator, then
// the UTF-16 characters (these texts are ASCII).
void put_wide(Bytes& b, std::string_view ascii) {
  put16(b, std::uint16_t(ascii.size() + 1));
  for (char ch : ascii) put16(b, std::uint16_t(static_cast<unsigned char>(ch)));
  put16(b, 0);
}

// The writing application: a list named "AppInfoDataList" of items, each a 16-byte
// kind tag and a text; real files carry a comment and the product description, with
// the tags below (the same in files of 2004 and 2018).
Bytes app_info() {
  static constexpr std::uint8_t kCommentTag[16] = {0xB8, 0xD0, 0xF0, 0x25, 0xA1, 0xD7, 0x93, 0x49,
                                                   0xB2, 0xFA, 0x9B, 0xF9, 0x28, 0x6F, 0xA1, 0xFD};
  static constexpr std::uint8_t kProductTag[16] = {0xE8, 0xE0, 0x96, 0x51, 0xC5, 0xCE, 0xB2, 0x44,
                                                   0xA8, 0xBF, 0xF6, 0xE8, 0x3B, 0x85, 0x9D, 0x44};
  Bytes b;
  put32(b, 3);
  put_wide(b, "AppInfoDataList");
  put32(b, 2);
  b.insert(b.end(), std::begin(kCommentTag), std::end(kCommentTag));
  put_wide(b, "Saved by Quodra.");
  b.insert(b.end(), std::begin(kProductTag), std::end(kProductTag));
  put_wide(b, "<ProductInformation name =\"Quodra\" build_version=\"1.0\" registry_version=\"1.0\"/>");
  return b;
}

// A preview without images: the start sentinel, the size of what follows up to the end
// sentinel (the entry count alone), no entries, the end sentinel.
Bytes empty_preview() {
  static constexpr std::uint8_t kStart[16] = {0x1F, 0x25, 0x6D, 0x07, 0xD4, 0x36, 0x28, 0x28,
                                              0x9D, 0x57, 0xCA, 0x3F, 0x9D, 0x44, 0x10, 0x2B};
  static constexpr std::uint8_t kEnd[16] = {0xE0, 0xDA, 0x92, 0xF8, 0x2B, 0xC9, 0xD7, 0xD7,
                                            0x62, 0xA8, 0x35, 0xC0, 0x62, 0xBB, 0xEF, 0xD4};
  Bytes b(std::begin(kStart), std::end(kStart));
  put32(b, 1);
  b.push_back(0);
  b.insert(b.end(), std::begin(kEnd), std::end(kEnd));
  return b;
}

Bytes free_space(const PagedParts& p, std::size_t objects) {
  Bytes b;
  put32(b, 0);
  put32(b, std::uint32_t(objects));
  put32(b, p.update_day);
  put32(b, p.update_ms);
  put32(b, 0);
  b.push_back(4);
  for (std::uint32_t v : {0x32u, 0x64u, 0x200u, 0xFFFFFFFFu}) {
    put32(b, v);
    put32(b, 0);
  }
  return b;
}

}  // namespace

std::vector<std::uint8_t> assemble_paged_file(const PagedParts& p) {
  Bytes objects;
  put32(objects, 0x0DCA);
  std::vector<r2000::MapEntry> map;
  map.reserve(p.records.size());
  for (const auto& [handle, bytes] : p.records) {
    map.push_back({handle, std::int64_t(objects.size())});
    objects.insert(objects.end(), bytes.begin(), bytes.end());
  }
  std::sort(map.begin(), map.end(), [](const auto& a, const auto& b) { return a.handle < b.handle; });

  Bytes tmpl = r2000::template_section(p.measurement);
  const Bytes revisions{0, 0, 0, 0, 0, 0, 0, 0, 1, 0, 0, 0, 0, 0, 0, 0};

  ContainerOut out;
  out.version = p.version;
  out.maintenance = p.maintenance;
  out.code_page = p.code_page;
  // Pages in the order real files have them, with the section numbers they use.
  auto add = [&](const char* name, std::uint32_t id, Bytes data, std::uint32_t max_page, bool compressed) {
    out.sections.push_back({name, id, std::move(data), max_page, compressed});
  };
  // The data storage's pages come first, as in the files that hold one.
  if (!p.data_storage.empty()) add(kDataStorageSection, 12, p.data_storage, 0x7400, true);
  add("AcDb:SummaryInfo", 9, summary_info(p), 0x80, false);
  add("AcDb:Preview", 10, empty_preview(), 0x80, false);
  add("AcDb:AppInfo", 11, app_info(), 0x300, false);
  add("AcDb:RevHistory", 8, revisions, 0x7400, true);
  add("AcDb:AcDbObjects", 7, std::move(objects), 0x7400, true);
  add("AcDb:ObjFreeSpace", 6, free_space(p, map.size()), 0x7400, true);
  add("AcDb:Template", 5, std::move(tmpl), 0x7400, true);
  add("AcDb:Handles", 4, r2000::encode_object_map(map), 0x7400, true);
  add("AcDb:Classes", 3, p.classes_section, 0x7400, true);
  add("AcDb:AuxHeader", 2,
      r2000::aux_header({p.version, p.maintenance, p.create_day, p.create_ms, p.update_day, p.update_ms, p.handseed}),
      0x7400, true);
  add("AcDb:Header", 1, p.header_section, 0x7400, true);
  return write_container(out);
}

}  // namespace quodra::dwg::r2004
