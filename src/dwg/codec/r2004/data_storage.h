// The data storage section of paged DWG files from 2013 on: a small database of
// segments that holds what the records name but do not carry themselves, the modeller
// data of solids, regions and bodies and the preview pictures of blocks and layouts.
#pragma once

#include <cstdint>
#include <expected>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "dwg/codec/document.h"
#include "dxf/pair.h"

namespace quodra::dwg::r2004 {

/// The section's name in the section map.
inline constexpr const char* kDataStorageSection = "AcDb:AcDsPrototype_1b";

/// The schema of a solid's, region's or body's modeller data.
inline constexpr std::string_view kModelerDataSchema = "AcDb3DSolid_ASM_Data";

/// One stored datum: the handle of the record it belongs to, its schema's name and its
/// bytes.
struct StoredDatum {
  std::uint64_t handle = 0;
  std::string schema;
  std::vector<std::uint8_t> bytes;
};

/// The data the section's index lists, in its order. Fails with a displayable text when
/// a segment it names is missing, outside the section or not of its kind, or a datum
/// runs past its segment.
std::expected<std::vector<StoredDatum>, std::string> read_data_storage(std::span<const std::uint8_t> section);

/// The pairs of a DXF file's ACDSDATA section after its name (its head, the schemas of
/// the data and the attributes they use, one record per datum) for the data of the two
/// schemas DXF knows: modeller data and preview pictures; none when there is no such
/// datum. The others are counted in `unknown`.
std::vector<dxf::DxfPair> data_storage_pairs(std::span<const StoredDatum> data, std::size_t& unknown);

/// The section as read, for a DWG save of its version to write back whole: the record of
/// the ACDSDATA section that carries it (dxf::kDwgDataStorageRecord).
std::vector<dxf::DxfPair> kept_section_pairs(std::span<const std::uint8_t> section, DwgFileVersion version);

/// The section and its version out of the pairs of such a record (after its type pair);
/// none when its version is no DWG version's mark or its bytes are not whole.
struct KeptSection {
  DwgFileVersion version = DwgFileVersion::R2013;
  std::vector<std::uint8_t> bytes;
};
std::optional<KeptSection> kept_section_of(std::span<const dxf::DxfPair> record);

}  // namespace quodra::dwg::r2004
