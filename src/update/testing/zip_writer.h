// Writes small ZIP archives for the updater's tests, with Unix modes where asked.
#pragma once

#include <zip.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace quodra::update::testing {

struct ZipEntry {
  std::string name;
  std::string data;
  std::uint32_t unix_mode = 0;  // with the file type bits; 0 leaves the attributes alone
};

/// False when libzip refused an entry or the archive could not be written.
inline bool write_zip(const std::filesystem::path& path, const std::vector<ZipEntry>& entries) {
  if (entries.empty()) {  // libzip writes no file for an empty archive: the end record alone
    std::ofstream(path, std::ios::binary) << std::string("PK\x05\x06", 4) << std::string(18, '\0');
    return true;
  }
  int err = 0;
  zip_t* za = zip_open(path.c_str(), ZIP_CREATE | ZIP_TRUNCATE, &err);
  if (!za) return false;
  for (const ZipEntry& e : entries) {
    zip_int64_t idx;
    if (e.name.ends_with('/')) {
      idx = zip_dir_add(za, e.name.c_str(), ZIP_FL_ENC_UTF_8);
    } else {
      void* copy = std::malloc(e.data.size() + 1);
      std::memcpy(copy, e.data.data(), e.data.size());
      zip_source_t* src = zip_source_buffer(za, copy, e.data.size(), 1);
      idx = zip_file_add(za, e.name.c_str(), src, ZIP_FL_ENC_UTF_8 | ZIP_FL_OVERWRITE);
    }
    if (idx < 0) {
      zip_discard(za);
      return false;
    }
    if (e.unix_mode) zip_file_set_external_attributes(za, zip_uint64_t(idx), 0, ZIP_OPSYS_UNIX, e.unix_mode << 16);
  }
  return zip_close(za) == 0;
}

}  // namespace quodra::update::testing

#include <zlib.h>

namespace quodra::update::testing {

/// A stored (uncompressed) archive whose entries declare the sizes given, which may lie
/// about their data: what a hostile archive looks like to the reader.
struct LyingEntry {
  std::string name;
  std::string data;
  std::uint64_t declared_size;  // above 32 bits: written in a ZIP64 extra field
};

inline std::string lying_zip(const std::vector<LyingEntry>& entries) {
  auto u16 = [](std::string& s, std::uint16_t v) { s.append({char(v & 0xFF), char(v >> 8)}); };
  auto u32 = [&](std::string& s, std::uint32_t v) {
    u16(s, std::uint16_t(v & 0xFFFF));
    u16(s, std::uint16_t(v >> 16));
  };
  std::string out, central;
  for (const LyingEntry& e : entries) {
    const std::uint32_t offset = std::uint32_t(out.size());
    const std::uint32_t crc = std::uint32_t(crc32(0, reinterpret_cast<const Bytef*>(e.data.data()), uInt(e.data.size())));
    const bool zip64 = e.declared_size > 0xFFFFFFFEull;
    std::string extra;
    if (zip64) {  // uncompressed and compressed size, 8 bytes each
      u16(extra, 1), u16(extra, 16);
      u32(extra, std::uint32_t(e.declared_size)), u32(extra, std::uint32_t(e.declared_size >> 32));
      u32(extra, std::uint32_t(e.data.size())), u32(extra, 0);
    }
    // A ZIP64 entry claims deflate, so that the reader takes the sizes without comparing them.
    auto common = [&](std::string& s) {
      u16(s, zip64 ? 45 : 20), u16(s, 0), u16(s, zip64 ? 8 : 0), u16(s, 0), u16(s, 0x21);  // version, flags, method, time, date
      u32(s, crc), u32(s, zip64 ? 0xFFFFFFFFu : std::uint32_t(e.data.size()));
      u32(s, zip64 ? 0xFFFFFFFFu : std::uint32_t(e.declared_size));
      u16(s, std::uint16_t(e.name.size())), u16(s, std::uint16_t(extra.size()));
    };
    out += "PK\x03\x04";
    common(out);
    out += e.name + extra + e.data;
    central += "PK\x01\x02";
    u16(central, zip64 ? 45 : 20);
    common(central);
    u16(central, 0), u16(central, 0), u16(central, 0), u32(central, 0), u32(central, offset);
    central += e.name + extra;
  }
  const std::uint32_t cd_offset = std::uint32_t(out.size());
  out += central;
  out += "PK\x05\x06";
  u16(out, 0), u16(out, 0), u16(out, std::uint16_t(entries.size())), u16(out, std::uint16_t(entries.size()));
  u32(out, std::uint32_t(central.size())), u32(out, cd_offset), u16(out, 0);
  return out;
}

}  // namespace quodra::update::testing
