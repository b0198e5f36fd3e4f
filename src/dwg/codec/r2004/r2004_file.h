// The paged container of DWG 2004, 2010, 2013 and 2018 files: the encrypted file
// header, the page map, the section map and the data pages, read into whole section
// streams and written from them.
#pragma once

#include <array>
#include <cstdint>
#include <expected>
#include <span>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "dwg/codec/document.h"

namespace quodra::dwg::r2004 {

/// The page checksum (an Adler-like sum in chunks of 0x15B0 bytes, modulus 0xFFF1).
std::uint32_t page_checksum(std::uint32_t seed, std::span<const std::uint8_t> bytes);
/// The first `n` bytes of the sequence the file header is encrypted with.
std::vector<std::uint8_t> magic_sequence(std::size_t n);

/// Page types.
constexpr std::uint32_t kPageMapType = 0x41630E3B;
constexpr std::uint32_t kSectionMapType = 0x4163003B;
constexpr std::uint32_t kDataPageType = 0x4163043B;

/// The largest section stream a read unpacks, and the largest single page.
constexpr std::uint64_t kMaxSectionSize = 256ull << 20;
constexpr std::uint32_t kMaxPageSize = 1u << 20;

/// One page of a section, as the section map lists it.
struct SectionPage {
  std::int32_t number = 0;
  std::uint32_t data_size = 0;  ///< compressed bytes
  std::uint64_t start = 0;      ///< offset in the unpacked section
};

/// One section description of the section map.
struct SectionInfo {
  std::string name;
  std::uint64_t total_size = 0;
  std::uint32_t max_page_size = 0;
  std::uint32_t compressed = 2;  ///< 1 stored, 2 compressed
  std::uint32_t id = 0;
  std::uint32_t encrypted = 0;
  std::vector<SectionPage> pages;
};

/// Where a page lies in the file.
struct PagePlace {
  std::uint64_t offset = 0;
  std::uint64_t size = 0;
};

/// The file header and the two maps of a paged file.
struct Container {
  DwgFileVersion version = DwgFileVersion::R2004;
  std::uint8_t maintenance = 0;
  std::uint16_t code_page = 30;
  std::uint32_t security_flags = 0;
  bool header_crc_ok = false;
  std::unordered_map<std::int32_t, PagePlace> pages;
  std::vector<SectionInfo> sections;

  const SectionInfo* section(std::string_view name) const;
};

/// Reads the file header and the page and section maps. Fails with a displayable text
/// on a damaged header, a map page that fails its checksum or does not unpack, or sizes
/// the file cannot hold.
std::expected<Container, std::string> read_container(std::span<const std::uint8_t> file);

/// One section's whole stream, every page's header and data checksums verified. Fails
/// when the section is missing (use Container::section first to tell), encrypted, or a
/// page is damaged.
std::expected<std::vector<std::uint8_t>, std::string> read_section(std::span<const std::uint8_t> file,
                                                                   const Container& c, const SectionInfo& s);

/// A section to write.
struct SectionOut {
  std::string name;
  std::uint32_t id = 0;  ///< the number its pages carry
  std::vector<std::uint8_t> data;
  std::uint32_t max_page_size = 0x7400;
  bool compressed = true;
};

/// What a paged file is written from; the sections in the order of their pages.
struct ContainerOut {
  DwgFileVersion version = DwgFileVersion::R2018;
  std::uint8_t maintenance = 0;
  std::uint16_t code_page = 30;
  std::vector<SectionOut> sections;
};

/// The whole file: data pages from 0x100 on, then the section map and the page map,
/// with every checksum filled in, the file header encrypted and a copy of it at the end.
/// Each page is padded to the section's page size before it is packed, as the
/// decompressed pages of real files are.
std::vector<std::uint8_t> write_container(const ContainerOut& out);

}  // namespace quodra::dwg::r2004
