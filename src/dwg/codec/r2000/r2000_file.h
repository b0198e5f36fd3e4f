// The flat file container of DWG 2000: the file header and its section locators, the
// sentinel-framed sections, the class list, the object map and the small sections
// after it. Reading follows the locators and the map only.
#pragma once

#include <array>
#include <cstdint>
#include <expected>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "dwg/codec/document.h"
#include "dwg/codec/dwg_codec.h"
#include "dwg/codec/objects/header_variables.h"

namespace quodra::dwg::r2000 {

using Sentinel = std::array<std::uint8_t, 16>;
extern const Sentinel kHeaderStart, kHeaderEnd, kClassesStart, kClassesEnd, kSecondHeaderStart,
    kSecondHeaderEnd, kFileHeaderEnd;

/// Locator record numbers.
enum Locator : std::uint8_t { kHeaderVars = 0, kClasses = 1, kObjectMap = 2, kFreeSpace = 3, kTemplate = 4, kAuxHeader = 5 };

struct FileHeader {
  DwgFileVersion version = DwgFileVersion::R2000;
  std::uint8_t maintenance = 0;
  std::uint16_t code_page = 30;
  std::uint32_t preview_offset = 0;
  std::vector<DwgSectionLocator> locators;
  bool crc_ok = false;
};

/// The constant the file header's CRC is XORed with, by the number of locators.
std::uint16_t file_header_crc_mask(std::uint32_t locators);

/// The file header of a file before 2004; fails when it is cut short or lists more
/// locators than the file could hold. A CRC mismatch is reported in crc_ok, not failed.
std::expected<FileHeader, std::string> read_file_header(std::span<const std::uint8_t> file);

/// The bit-coded data of a sentinel-framed section (between its RL size and its CRC);
/// fails when the sentinel, size or CRC is wrong.
std::expected<std::span<const std::uint8_t>, std::string> read_framed_section(std::span<const std::uint8_t> file,
                                                                             const DwgSectionLocator& where,
                                                                             const Sentinel& start,
                                                                             std::string_view what);
/// The section bytes around data: start sentinel, RL size, data, CRC, end sentinel.
std::vector<std::uint8_t> frame_section(std::span<const std::uint8_t> data, const Sentinel& start, const Sentinel& end);

/// The class list of a classes section's data.
std::expected<std::vector<DwgClass>, std::string> decode_classes(std::span<const std::uint8_t> data,
                                                                 std::uint16_t code_page);
std::vector<std::uint8_t> encode_classes(std::span<const DwgClass> classes, std::uint16_t code_page);

struct MapEntry {
  std::uint64_t handle = 0;
  std::int64_t offset = 0;
};

/// The object map from its first chunk on, in handle order. A chunk whose CRC does not
/// match is still read and counted in `bad_chunks`.
std::expected<std::vector<MapEntry>, std::string> read_object_map(std::span<const std::uint8_t> file,
                                                                  std::uint64_t offset, std::size_t* bad_chunks);
/// The map's chunks for entries sorted by handle.
std::vector<std::uint8_t> encode_object_map(std::span<const MapEntry> entries);

/// The values of the AuxHeader record that depend on the drawing.
struct AuxHeaderFields {
  DwgFileVersion version = DwgFileVersion::R2000;
  std::uint8_t maintenance = 0;
  std::uint32_t create_day = 0, create_ms = 0, update_day = 0, update_ms = 0;
  std::uint64_t handseed = 0;
};

/// The AuxHeader record (a byte record, the same in every version that has it but for
/// its maintenance versions, of four bytes from 2018 on).
std::vector<std::uint8_t> aux_header(const AuxHeaderFields& fields);

/// The template section: an empty description and the drawing's MEASUREMENT (0
/// imperial, 1 metric), which the header variables do not hold.
std::vector<std::uint8_t> template_section(std::uint16_t measurement);
/// MEASUREMENT from a template section (its description is UTF-16 from 2007 on); none
/// when the section is cut short or holds another value.
std::optional<std::int16_t> template_measurement(std::span<const std::uint8_t> section, DwgFileVersion version);

/// What the writer puts into a file.
struct FileParts {
  std::uint8_t maintenance = 0;
  std::uint16_t code_page = 30;
  std::vector<std::uint8_t> header_data;   ///< header variables, bit-coded
  std::vector<std::uint8_t> classes_data;  ///< classes, bit-coded
  /// Each record's handle and whole bytes (MS size, data, CRC).
  std::vector<std::pair<std::uint64_t, std::vector<std::uint8_t>>> records;
  HeaderHandles handles;
  std::uint16_t measurement = 0;
  std::uint32_t create_day = 0, create_ms = 0, update_day = 0, update_ms = 0;
};

/// The whole file.
std::vector<std::uint8_t> assemble_file(const FileParts& parts);

}  // namespace quodra::dwg::r2000
