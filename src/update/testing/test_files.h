// Small file and digest helpers of the updater's tests.
#pragma once

#include <sodium.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <string_view>

namespace quodra::update::testing {

// Reads in binary mode so the bytes come back unchanged; a file that can't be opened gives an
// empty string, not an exception.
inline std::string read_file(const std::filesystem::path& p) {
  std::ifstream in(p, std::ios::binary);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

inline void write_file(const std::filesystem::path& p, std::string_view bytes) {
  std::filesystem::create_directories(p.parent_path());
  // An existing file is replaced. The temporary stream closes at the end of this statement.
  std::ofstream(p, std::ios::binary) << bytes;
}

inline std::string sha256_hex(std::string_view bytes) {
  unsigned char d[crypto_hash_sha256_BYTES];
  crypto_hash_sha256(d, reinterpret_cast<const unsigned char*>(bytes.data()), bytes.size());
  // Two digits per digest byte plus the terminating zero: 32 bytes need 65 characters.
  char hex[crypto_hash_sha256_BYTES * 2 + 1];
  sodium_bin2hex(hex, sizeof hex, d, sizeof d);
  return hex;
}

}  // namespace quodra::update::testing
