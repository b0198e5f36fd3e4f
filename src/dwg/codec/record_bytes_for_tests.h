// For the tests that compare records we write with those of a file: each record of a
// DWG file as it lies there (its size, data and CRC), by handle.
#pragma once

#include <cstdint>
#include <map>
#include <span>
#include <vector>

#include "dwg/codec/bit_stream.h"
#include "dwg/codec/dwg_codec.h"
#include "dwg/codec/r2000/r2000_file.h"
#include "dwg/codec/r2004/paged_sections.h"
#include "dwg/codec/r2007/r2007_file.h"

namespace quodra::dwg {

/// The records of a DWG file of 2000 or later by handle; empty when its object map does
/// not read.
inline std::map<std::uint64_t, std::vector<std::uint8_t>> file_records(std::span<const std::uint8_t> file) {
  std::map<std::uint64_t, std::vector<std::uint8_t>> out;
  const auto version = file.size() >= 6 ? version_from_magic({reinterpret_cast<const char*>(file.data()), 6})
                                        : std::nullopt;
  if (!version) return out;
  std::vector<std::uint8_t> objects;
  std::expected<std::vector<r2000::MapEntry>, std::string> map = std::unexpected(std::string());
  if (*version == DwgFileVersion::R2000) {
    auto header = r2000::read_file_header(file);
    if (!header) return out;
    for (const auto& l : header->locators)
      if (l.number == r2000::kObjectMap) map = r2000::read_object_map(file, l.offset, nullptr);
    objects.assign(file.begin(), file.end());
  } else {
    auto sections = *version == DwgFileVersion::R2007 ? r2007::read_paged_sections(file) : r2004::read_paged_sections(file);
    if (!sections) return out;
    map = r2000::read_object_map(sections->handles, 0, nullptr);
    objects = std::move(sections->objects);
  }
  if (!map) return out;
  for (const r2000::MapEntry& e : *map) {
    if (e.offset < 0 || std::uint64_t(e.offset) >= objects.size()) continue;
    BitReader ms(objects, std::uint64_t(e.offset) * 8);
    const std::uint64_t size = ms.ms();
    if (*version >= DwgFileVersion::R2010) ms.umc();
    const std::uint64_t end = ms.position() / 8 + size + 2;
    if (ms.failed() || end > objects.size()) continue;
    out[e.handle].assign(objects.begin() + e.offset, objects.begin() + std::int64_t(end));
  }
  return out;
}

}  // namespace quodra::dwg
