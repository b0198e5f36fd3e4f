// Whole files in memory for the pair reader, mapped from the page cache where possible
// so that a large file costs no fresh memory (first-touch page faults dominate a read).
#pragma once

#include <cstddef>
#include <expected>
#include <string>
#include <string_view>

namespace quodra::dxf {

/// The bytes of a whole file, mapped read-only or read into one buffer sized from the
/// file. Move-only.
class FileBytes {
 public:
  FileBytes() = default;
  FileBytes(FileBytes&& o) noexcept : data_(o.data_), size_(o.size_), mapped_(o.mapped_) { o.data_ = nullptr; }
  FileBytes& operator=(FileBytes&& o) noexcept;
  FileBytes(const FileBytes&) = delete;
  FileBytes& operator=(const FileBytes&) = delete;
  ~FileBytes();

  std::string_view view() const { return {data_, size_}; }

 private:
  friend std::expected<FileBytes, std::string> read_file_bytes(const std::string& path);
  char* data_ = nullptr;
  std::size_t size_ = 0;
  bool mapped_ = false;
};

/// Reads a whole regular file; the error is a message naming the path and the cause.
std::expected<FileBytes, std::string> read_file_bytes(const std::string& path);

}  // namespace quodra::dxf
