// The file header of DWG files before 2004 and the sentinels of the sections it locates.
#include <cstring>

#include "dwg/codec/bit_stream.h"
#include "dwg/codec/le_bytes.h"
#include "dwg/codec/r2000/r2000_file.h"

namespace quodra::dwg::r2000 {

// Reads the file header with its section locators, and checks or builds the sentinel and CRC frame
// that sections are stored in. A reader calls read_file_header first, then passes one of its
// locators and the matching start sentinel to read_framed_section. frame_section is the writing
// counterpart and lays out the same bytes. The reading functions report damage as an error text,
// except for a wrong header CRC, which is only flagged in the result.
const Sentinel kHeaderStart{0xCF, 0x7B, 0x1F, 0x23, 0xFD, 0xDE, 0x38, 0xA9, 0x5F, 0x7C, 0x68, 0xB8, 0x4E, 0x6D, 0x33, 0x5F};
// Each byte is the complement of the one in the start sentinel (0xCF and 0x30); the classes and
// second header pairs follow the same rule.
const Sentinel kHeaderEnd{0x30, 0x84, 0xE0, 0xDC, 0x02, 0x21, 0xC7, 0x56, 0xA0, 0x83, 0x97, 0x47, 0xB1, 0x92, 0xCC, 0xA0};
const Sentinel kClassesStart{0x8D, 0xA1, 0xC4, 0xB8, 0xC4, 0xA9, 0xF8, 0xC5, 0xC0, 0xDC, 0xF4, 0x5F, 0xE7, 0xCF, 0xB6, 0x8A};
const Sentinel kClassesEnd{0x72, 0x5E, 0x3B, 0x47, 0x3B, 0x56, 0x07, 0x3A, 0x3F, 0x23, 0x0B, 0xA0, 0x18, 0x30, 0x49, 0x75};
const Sentinel kSecondHeaderStart{0xD4, 0x7B, 0x21, 0xCE, 0x28, 0x93, 0x9F, 0xBF, 0x53, 0x24, 0x40, 0x09, 0x12, 0x3C, 0xAA, 0x01};
const Sentinel kSecondHeaderEnd{0x2B, 0x84, 0xDE, 0x31, 0xD7, 0x6C, 0x60, 0x40, 0xAC, 0xDB, 0xBF, 0xF6, 0xED, 0xC3, 0x55, 0xFE};
const Sentinel kFileHeaderEnd{0x95, 0xA0, 0x4E, 0x28, 0x99, 0x82, 0x1A, 0xE5, 0x5E, 0x41, 0xE0, 0x5F, 0x9D, 0x3A, 0x4D, 0x00};

// The mask is XORed into the header's CRC both when reading and when writing, so the two sides
// must agree. A count not listed here leaves the CRC as computed.
std::uint16_t file_header_crc_mask(std::uint32_t locators) {
  switch (locators) {
    case 3: return 0xA598;
    case 4: return 0x8101;
    case 5: return 0x3CC4;
    case 6: return 0x8461;
    default: return 0;
  }
}

std::expected<FileHeader, std::string> read_file_header(std::span<const std::uint8_t> file) {
  // 0x19 bytes reach just past the locator count at 0x15, so the fixed reads below stay in bounds.
  if (file.size() < 0x19) return std::unexpected(std::string("the file is too short for a DWG file header"));
  FileHeader h;
  auto v = version_from_magic(std::string_view(reinterpret_cast<const char*>(file.data()), 6));
  if (!v) return std::unexpected(std::string("the file is not a DWG file"));
  h.version = *v;
  h.maintenance = file[0x0B];
  h.preview_offset = le32(file, 0x0D);
  h.code_page = std::uint16_t(file[0x13] | (file[0x14] << 8));
  const std::uint32_t n = le32(file, 0x15);
  // Each locator takes 9 bytes; a count the file cannot hold is damage.
  if (n > 32 || 0x19 + std::uint64_t(n) * 9 + 2 > file.size())
    return std::unexpected(std::string("the DWG file header lists more sections than the file holds"));
  for (std::uint32_t i = 0; i < n; ++i) {
    const std::size_t at = 0x19 + 9 * i;
    DwgSectionLocator l;
    l.number = file[at];
    l.offset = le32(file, at + 1);
    l.size = std::int32_t(le32(file, at + 5));
    h.locators.push_back(l);
  }
  // With 6 locators this is 0x19 + 54 = 0x4F, right after the last locator.
  const std::size_t crc_at = 0x19 + 9 * n;
  const std::uint16_t stored = std::uint16_t(file[crc_at] | (file[crc_at + 1] << 8));
  h.crc_ok = (crc16(0, file.first(crc_at)) ^ file_header_crc_mask(n)) == stored;
  return h;
}

std::expected<std::span<const std::uint8_t>, std::string> read_framed_section(std::span<const std::uint8_t> file,
                                                                             const DwgSectionLocator& where,
                                                                             const Sentinel& start,
                                                                             std::string_view what) {
  const std::string name(what);
  // The offset is compared first so that the subtraction cannot wrap. 38 bytes are the frame of an
  // empty section.
  if (where.offset > file.size() || file.size() - where.offset < 16 + 4 + 2 + 16)
    return std::unexpected("the " + name + " section lies outside the file");
  const auto at = file.subspan(std::size_t(where.offset));
  if (std::memcmp(at.data(), start.data(), 16) != 0) return std::unexpected("the " + name + " section's sentinel is missing");
  const std::uint32_t size = le32(at, 16);
  // The sum is taken in 64 bits, since a damaged size near 2^32 would wrap and pass.
  if (std::uint64_t(size) + 16 + 4 + 2 > at.size()) return std::unexpected("the " + name + " section runs past the end of the file");
  const std::uint16_t stored = std::uint16_t(at[20 + size] | (at[21 + size] << 8));
  // The CRC covers the size field and the data, not the sentinel: for 100 data bytes, bytes 16 to
  // 119, with the CRC at 120.
  if (crc16(0xC0C1, at.subspan(16, 4 + size)) != stored)
    return std::unexpected("the " + name + " section's CRC does not match");
  // The result is a view into the file's bytes, which must outlive it.
  return at.subspan(20, size);
}

std::vector<std::uint8_t> frame_section(std::span<const std::uint8_t> data, const Sentinel& start, const Sentinel& end) {
  std::vector<std::uint8_t> out(start.begin(), start.end());
  const std::uint32_t n = std::uint32_t(data.size());
  for (int i = 0; i < 4; ++i) out.push_back(std::uint8_t(n >> (8 * i)));
  out.insert(out.end(), data.begin(), data.end());
  const std::uint16_t crc = crc16(0xC0C1, std::span(out).subspan(16));
  out.push_back(std::uint8_t(crc & 0xFF));
  out.push_back(std::uint8_t(crc >> 8));
  out.insert(out.end(), end.begin(), end.end());
  return out;
}

}  // namespace quodra::dwg::r2000
