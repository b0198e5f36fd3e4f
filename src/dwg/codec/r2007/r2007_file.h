// The container of DWG 2007 files: a Reed-Solomon coded file header, system pages for
// the page and section maps, and data pages, with their own LZ77 code; read into whole
// section streams and written from them.
#pragma once

#include <cstdint>
#include <expected>
#include <span>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "dwg/codec/document.h"
#include "dwg/codec/dwg_codec.h"
#include "dwg/codec/r2004/paged_sections.h"

namespace quodra::dwg::r2007 {

/// The largest section stream a read unpacks, and the largest single page.
constexpr std::uint64_t kMaxSectionSize = 256ull << 20;
constexpr std::uint64_t kMaxPageSize = 4ull << 20;

/// Decompresses the LZ77 code of 2007 files to exactly `size` bytes. Fails (never
/// writing past `size`) when the stream is cut short, unpacks to more or fewer bytes,
/// or refers back before its start.
std::expected<std::vector<std::uint8_t>, std::string> lz77_decompress(std::span<const std::uint8_t> in,
                                                                      std::size_t size);

/// Compresses to the LZ77 code of 2007 files; lz77_decompress(result, in.size())
/// gives `in` back. Not smaller for every input: callers keep the shorter form.
std::vector<std::uint8_t> lz77_compress(std::span<const std::uint8_t> in);

/// A Reed-Solomon code of 255-byte codewords: the file header and system pages carry 16
/// parity bytes over GF(256) by x^8+x^6+x^5+x^3+1, data pages 4 over GF(256) by
/// x^8+x^4+x^3+x^2+1; the generator's roots are α^(255−parity) … α^254.
struct RsCode {
  std::size_t parity = 16;
  unsigned field = 0x169;
};
constexpr RsCode kSystemCode{16, 0x169};
constexpr RsCode kDataCode{4, 0x11D};

/// The data parts of `codewords` interleaved codewords (byte k of codeword j at
/// k·codewords + j), each corrected first where its parity allows. `bad` counts the
/// codewords with more errors than the parity corrects (their data is kept as read).
/// The block must hold codewords × 255 bytes.
std::vector<std::uint8_t> rs_decode_interleaved(std::span<const std::uint8_t> block, std::size_t codewords,
                                                const RsCode& code, std::size_t* bad = nullptr);
/// One codeword's 255 bytes from its 255 − parity data bytes: data, then parity.
std::vector<std::uint8_t> rs_encode(std::span<const std::uint8_t> data, const RsCode& code);
/// Corrects one codeword in place; false when it has more errors than parity/2.
bool rs_correct(std::span<std::uint8_t> codeword, const RsCode& code);

/// The checksum a data page's record carries, over the page's unpacked bytes. Its
/// 32 bits fill the record's 64-bit field.
std::uint32_t page_checksum(std::span<const std::uint8_t> data);

/// One page of a section, as the section map lists it.
struct SectionPage {
  std::uint64_t offset = 0;  ///< in the unpacked section
  std::int64_t id = 0;       ///< key into the page map
  std::uint64_t unpacked = 0;
  std::uint64_t packed = 0;
  std::uint64_t checksum = 0;  ///< page_checksum of the unpacked bytes; 0 when not recorded
};

/// One section of the section map.
struct SectionInfo {
  std::string name;
  std::uint64_t size = 0;
  std::uint64_t max_page = 0;
  std::uint64_t encrypted = 0;
  std::uint64_t encoding = 1;  ///< 1 plain, 4 Reed-Solomon coded
  std::vector<SectionPage> pages;
};

/// Where a page lies in the file.
struct PagePlace {
  std::uint64_t offset = 0;
  std::uint64_t size = 0;
};

/// The file header and the two maps.
struct Container {
  std::uint8_t maintenance = 0;
  std::uint16_t code_page = 30;
  std::uint32_t security_flags = 0;
  /// Header codewords whose errors exceeded what the parity corrects.
  std::size_t damaged_codewords = 0;
  std::unordered_map<std::int64_t, PagePlace> pages;
  std::vector<SectionInfo> sections;

  const SectionInfo* section(std::string_view name) const;
};

/// Reads the file header and the page and section maps. Fails with a displayable text
/// on a damaged header, a map that does not unpack, or sizes the file cannot hold.
std::expected<Container, std::string> read_container(std::span<const std::uint8_t> file);

/// One section's whole stream. Fails when a page is missing, outside the file or does
/// not unpack.
std::expected<std::vector<std::uint8_t>, std::string> read_section(std::span<const std::uint8_t> file,
                                                                   const Container& c, const SectionInfo& s);

/// A whole 2007 file from its sections, in the order given: each page packed with the
/// LZ77 code where that makes it smaller (the sections kept without parity stay
/// stored), under its Reed-Solomon parity, the section map (packed too) and page map
/// as system pages, the coded file header. Each data page's record carries its page_checksum;
/// the 64-bit CRCs are written as zero.
std::vector<std::uint8_t> write_container(const r2004::ContainerOut& out);

/// The 2007 file holding the sections of a paged file of the 2004 family (as the
/// writer lays them out for every paged version); fails when that file does not read.
std::expected<std::vector<std::uint8_t>, std::string> from_paged_file(std::span<const std::uint8_t> paged);

/// The section map of a 2007 file, for the damage check before the whole read.
std::expected<DwgSectionMap, std::string> read_section_map(std::span<const std::uint8_t> file);

/// The header, classes, object map and objects sections of a 2007 file, unpacked, with
/// the file header's fields in `container`; what follows is read as in the paged files
/// of the other versions. A missing or damaged section fails (classes may be missing).
std::expected<r2004::PagedSections, std::string> read_paged_sections(std::span<const std::uint8_t> file);

}  // namespace quodra::dwg::r2007
