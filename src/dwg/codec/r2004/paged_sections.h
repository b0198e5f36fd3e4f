// The sections of a paged DWG file (2004 and later) that a read needs, unpacked, and
// the framing inside them: sentinels and sizes, the class list of this family, and the
// three streams the header variables are split into from 2007 on.
#pragma once

#include <cstdint>
#include <expected>
#include <span>
#include <string>
#include <vector>

#include "dwg/codec/bit_stream.h"
#include "dwg/codec/document.h"
#include "dwg/codec/r2004/r2004_file.h"

namespace quodra::dwg::r2004 {

/// The four sections a drawing is read from.
struct PagedSections {
  Container container;
  std::vector<std::uint8_t> header, classes, handles, objects;
  std::vector<std::uint8_t> template_bytes;  ///< empty when the file has no template section
  std::vector<std::uint8_t> data_storage;    ///< empty when the file has no data storage section
};

/// Reads the container and unpacks the header, classes, object map, objects and
/// template sections; a missing or damaged one fails (classes and template may be
/// missing: empty).
std::expected<PagedSections, std::string> read_paged_sections(std::span<const std::uint8_t> file);

/// Whether the header and classes sections carry a second size word.
bool has_high_size(DwgFileVersion v, std::uint8_t maintenance);

/// The readers over a sentinel-framed section's bit data: main data, strings and
/// handles from 2007 on; before 2007 `data` alone is the one stream.
struct SectionStreams {
  BitReader data, strings, handles;
};

/// Checks the start sentinel, the size fields and the CRC and sets up the streams.
std::expected<SectionStreams, std::string> open_framed_section(std::span<const std::uint8_t> section,
                                                               std::span<const std::uint8_t> sentinel,
                                                               DwgFileVersion v, std::uint8_t maintenance,
                                                               std::string_view what);

/// open_framed_section for the header variables.
std::expected<SectionStreams, std::string> open_header_section(std::span<const std::uint8_t> section,
                                                                DwgFileVersion v, std::uint8_t maintenance);

/// The class list of this family (a count head, then per class its counts and versions).
std::expected<std::vector<DwgClass>, std::string> decode_classes(SectionStreams& s, DwgFileVersion v,
                                                                 std::uint16_t code_page);

/// The whole classes section (sentinels, sizes, CRC) for the given version.
std::vector<std::uint8_t> encode_classes_section(std::span<const DwgClass> classes, DwgFileVersion v,
                                                 std::uint8_t maintenance, std::uint16_t code_page);

/// A whole framed section from bit data already laid out (string stream included) and,
/// from 2007 on, the bit position where its handles begin.
std::vector<std::uint8_t> frame_paged_section(std::span<const std::uint8_t> data, std::uint64_t handles_bit,
                                              std::span<const std::uint8_t> start, std::span<const std::uint8_t> end,
                                              DwgFileVersion v, std::uint8_t maintenance);

}  // namespace quodra::dwg::r2004
