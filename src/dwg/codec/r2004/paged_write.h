// Laying out a paged DWG file (2004, 2010, 2013, 2018) from the encoded header, classes
// and records: the object stream and its map, the small sections, then the container.
#pragma once

#include <cstdint>
#include <utility>
#include <vector>

#include "dwg/codec/document.h"

namespace quodra::dwg::r2004 {

/// What the writer hands over.
struct PagedParts {
  DwgFileVersion version = DwgFileVersion::R2018;
  std::uint8_t maintenance = 0;
  std::uint16_t code_page = 30;
  std::vector<std::uint8_t> header_section;   ///< framed (sentinels, sizes, CRC)
  std::vector<std::uint8_t> classes_section;  ///< framed
  /// Each record's handle and whole bytes (MS size, data, CRC).
  std::vector<std::pair<std::uint64_t, std::vector<std::uint8_t>>> records;
  std::uint64_t handseed = 0;
  std::uint16_t measurement = 0;
  std::uint32_t create_day = 0, create_ms = 0, update_day = 0, update_ms = 0;
  /// The data storage section (2013 on) as a file of this version held it; none when empty.
  std::vector<std::uint8_t> data_storage;
};

/// The whole file.
std::vector<std::uint8_t> assemble_paged_file(const PagedParts& parts);

}  // namespace quodra::dwg::r2004
