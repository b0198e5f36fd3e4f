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
