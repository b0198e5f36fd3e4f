// Whole files in memory for the pair reader, in one buffer sized from the file (first-touch
// page faults dominate a read, so the buffer is asked for huge pages).
#pragma once

#include <cstddef>
#include <expected>
#include <string>
#include <string_view>

namespace quodra::dxf {

/// The bytes of a whole file, read into one buffer sized from the file. Move-only.
class FileBytes {
 public:
  FileBytes() = default;
  FileBytes(FileBytes&& o) noexcept : data_(o.data_), size_(o.size_) { o.data_ = nullptr; }
  FileBytes& operator=(FileBytes&& o) noexcept;
  FileBytes(const FileBytes&) = delete;
  FileBytes& operator=(const FileBytes&) = delete;
  ~FileBytes();

  std::string_view view() const { return {data_, size_}; }

 private:
  friend std::expected<FileBytes, std::string> read_file_bytes(const std::string& path);
  char* data_ = nullptr;
  std::size_t size_ = 0;
};

/// Fills p[0, size) from the start of an open file with pread(2), without moving its
/// offset; a large range is read in slices on a few threads at once, since the first
/// write to each fresh page of a buffer costs more than the copy and those faults run in
/// parallel. Gives how many bytes were read: all of them, or the file's leading run when
/// it is shorter now; or the errno of a read that failed.
std::expected<std::size_t, int> pread_in_slices(int fd, char* p, std::size_t size);

/// Reads a whole regular file; the error is a message naming the path and the cause.
std::expected<FileBytes, std::string> read_file_bytes(const std::string& path);

}  // namespace quodra::dxf
