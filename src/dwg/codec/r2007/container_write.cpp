// Writing the 2007 container: each page packed with the LZ77 code where that makes it
// smaller and protected by its Reed-Solomon parity, the page and section maps as system
// pages, and the coded file header. Each data page carries its checksum; the file's
// 64-bit CRCs are written as zero (their function is not known here), so only readers
// that do not check them accept the file.
#include <algorithm>
#include <array>
#include <cstring>

#include "dwg/codec/le_bytes.h"
#include "dwg/codec/r2007/r2007_file.h"

namespace quodra::dwg::r2007 {
namespace {

std::uint64_t align(std::uint64_t x, std::uint64_t to) { return (x + to - 1) / to * to; }

// Data spread over interleaved codewords: codeword j holds the j-th run of data bytes,
// byte k of codeword j lies at k·codewords + j.
Bytes interleave(std::span<const std::uint8_t> data, std::size_t codewords, const RsCode& code) {
  const std::size_t k = 255 - code.parity;
  Bytes out(codewords * 255, 0);
  Bytes part(k);
  for (std::size_t j = 0; j < codewords; ++j) {
    std::fill(part.begin(), part.end(), 0);
    const std::size_t from = j * k;
    if (from < data.size()) std::copy_n(data.begin() + std::ptrdiff_t(from), std::min(k, data.size() - from), part.begin());
    const Bytes cw = rs_encode(part, code);
    for (std::size_t b = 0; b < 255; ++b) out[b * codewords + j] = cw[b];
  }
  return out;
}

// The hash each section's map record carries, as the sample files have them.
std::uint64_t section_hash(std::string_view name) {
  static constexpr std::pair<std::string_view, std::uint32_t> kHashes[] = {
      {"AcDb:Header", 0x32B803D9},        {"AcDb:AuxHeader", 0x54F0050A}, {"AcDb:Classes", 0x3F54045F},
      {"AcDb:Handles", 0x3F6E0450},       {"AcDb:Template", 0x4A1404CE},  {"AcDb:ObjFreeSpace", 0x77E2061F},
      {"AcDb:AcDbObjects", 0x674C05A9},   {"AcDb:RevHistory", 0x60A205B3}, {"AcDb:SummaryInfo", 0x717A060F},
      {"AcDb:Preview", 0x40AA0473},       {"AcDb:AppInfo", 0x3FA0043E},   {"AcDb:AppInfoHistory", 0x96DE0737}};
  for (const auto& [n, h] : kHashes)
    if (n == name) return h;
  return 0;
}

// Sections the sample files store without error-correcting parity.
bool plain_section(std::string_view name) {
  return name == "AcDb:SummaryInfo" || name == "AcDb:Preview" || name == "AcDb:AppInfo" ||
         name == "AcDb:AppInfoHistory" || name == "AcDb:FileDepList";
}

// The LZ77 code of `data` when it is shorter, else the bytes as they are (a page whose
// packed size equals its size is read as stored).
Bytes pack(std::span<const std::uint8_t> data) {
  Bytes packed = lz77_compress(data);
  if (packed.size() >= data.size()) packed.assign(data.begin(), data.end());
  return packed;
}

struct Page {
  std::int64_t id = 0;
  Bytes bytes;  // as written, padded to a multiple of 0x20
};

Page coded_system_page(std::int64_t id, std::span<const std::uint8_t> data) {
  const std::size_t codewords = std::size_t((align(data.size(), 8) + 238) / 239);
  Page p{id, interleave(data, codewords, kSystemCode)};
  p.bytes.resize(std::size_t(align(p.bytes.size(), 0x20)), 0);
  return p;
}

}  // namespace

std::vector<std::uint8_t> write_container(const r2004::ContainerOut& in) {
  // Data pages first (ids from 1), then the section map; the page map goes first in
  // the file and lists every page in file order, itself included.
  std::vector<Page> pages;
  Bytes smap;
  std::int64_t next_id = 1;
  std::size_t listed = 0;
  for (const auto& s : in.sections) {
    const std::uint64_t max_page = std::max<std::uint64_t>(s.max_page_size, 0x100);
    const bool plain = plain_section(s.name);
    std::vector<std::pair<std::uint64_t, std::uint64_t>> runs;  // offset, size
    for (std::uint64_t at = 0; at < s.data.size(); at += max_page)
      runs.emplace_back(at, std::min<std::uint64_t>(max_page, s.data.size() - at));
    put64(smap, s.data.size());
    put64(smap, max_page);
    put64(smap, 0);  // not encrypted
    put64(smap, section_hash(s.name));
    put64(smap, 2 * (s.name.size() + 1));
    put64(smap, 0);
    put64(smap, plain ? 1 : 4);
    put64(smap, runs.size());
    for (char ch : s.name) {
      smap.push_back(std::uint8_t(ch));
      smap.push_back(0);
    }
    smap.push_back(0);
    smap.push_back(0);
    for (const auto& [at, size] : runs) {
      const auto part = std::span(s.data).subspan(std::size_t(at), std::size_t(size));
      Page p{next_id++, {}};
      // Sections kept without parity are also kept unpacked.
      const Bytes packed = plain ? Bytes(part.begin(), part.end()) : pack(part);
      if (plain) {
        p.bytes = packed;
      } else {
        const std::size_t codewords = std::size_t((align(packed.size(), 8) + 250) / 251);
        p.bytes = interleave(packed, codewords, kDataCode);
      }
      p.bytes.resize(std::size_t(align(p.bytes.size(), 0x20)), 0);
      put64(smap, at);
      put64(smap, p.bytes.size());
      put64(smap, std::uint64_t(p.id));
      put64(smap, size);
      put64(smap, packed.size());
      put64(smap, page_checksum(part));
      put64(smap, 0);  // CRC
      pages.push_back(std::move(p));
    }
    ++listed;
  }
  const std::int64_t smap_id = next_id++, pmap_id = next_id++;
  const Bytes smap_packed = pack(smap);
  pages.push_back(coded_system_page(smap_id, smap_packed));

  // The page map: (size, id) of each page in file order; its own size is known from
  // the number of entries.
  const std::size_t pmap_size = 16 * (pages.size() + 1);
  const std::uint64_t pmap_stored = align(std::size_t((align(pmap_size, 8) + 238) / 239) * 255, 0x20);
  Bytes pmap;
  put64(pmap, pmap_stored);
  put64(pmap, std::uint64_t(pmap_id));
  for (const auto& p : pages) {
    put64(pmap, p.bytes.size());
    put64(pmap, std::uint64_t(p.id));
  }
  Page pm = coded_system_page(pmap_id, pmap);

  Bytes file(0x480, 0);
  std::memcpy(file.data(), "AC1021", 6);
  file[0x0B] = in.maintenance;
  file[0x0C] = 3;
  file[0x11] = version_code(DwgFileVersion::R2007);
  file[0x12] = in.maintenance;
  file[0x13] = std::uint8_t(in.code_page & 0xFF);
  file[0x14] = std::uint8_t(in.code_page >> 8);
  file[0x16] = version_code(DwgFileVersion::R2007);
  file[0x17] = in.maintenance;
  set32(file, 0x28, 0x80);
  const std::uint64_t pmap_at = file.size();
  file.insert(file.end(), pm.bytes.begin(), pm.bytes.end());
  for (const auto& p : pages) {
    file.insert(file.end(), p.bytes.begin(), p.bytes.end());
  }

  // The header fields, stored (a negative length) rather than compressed.
  std::array<std::uint8_t, 0x110> f{};
  auto field = [&](int n, std::uint64_t v) { set64(f, std::size_t(8 * n), v); };
  field(0, 0x70);
  field(1, file.size());
  field(3, 1);  // page map: one copy of its data
  field(5, pmap_at - 0x480);
  field(6, std::uint64_t(pmap_id));
  field(7, pmap_at - 0x480);
  field(8, std::uint64_t(pmap_id));
  field(10, pmap.size());
  field(11, pmap.size());
  field(12, pages.size() + 1);
  field(13, std::uint64_t(pmap_id));
  field(14, 0x20);
  field(15, 0x40);
  field(17, 0xF800);
  field(18, 4);
  field(19, 1);
  field(20, listed + 1);
  field(22, smap_packed.size());
  field(23, std::uint64_t(smap_id));
  field(24, std::uint64_t(smap_id));
  field(25, smap.size());
  field(27, 1);  // section map: one copy
  field(29, 0x60100);
  Bytes block(3 * 239, 0);
  set64(block, 0x18, std::uint64_t(-std::int64_t(f.size())));
  std::memcpy(block.data() + 0x20, f.data(), f.size());
  const Bytes coded = interleave(block, 3, kSystemCode);
  std::memcpy(file.data() + 0x80, coded.data(), coded.size());
  return file;
}

}  // namespace quodra::dwg::r2007
