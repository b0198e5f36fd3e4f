// Whole files in memory for the pair reader, in one buffer sized from the file (first-touch
// page faults dominate a read, so the buffer is asked for huge pages).
#pragma once

#include <sys/types.h>

#include <condition_variable>
#include <cstddef>
#include <expected>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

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
  friend class FileArrival;
  char* data_ = nullptr;
  std::size_t size_ = 0;
};

/// Fills p[0, size) from the start of an open file with pread(2), without moving its
/// offset; a large range is read in slices on a few threads at once, since the first
/// write to each fresh page of a buffer costs more than the copy and those faults run in
/// parallel. Gives how many bytes were read: all of them, or the file's leading run when
/// it is shorter now; or the errno of a read that failed.
std::expected<std::size_t, int> pread_in_slices(int fd, char* p, std::size_t size);

/// A regular file being read into one buffer front to back on a few threads, so that a
/// reader can start on its first bytes while the kernel still copies the rest. The bytes
/// that count are those read_file_bytes would give: the file's leading run when it is
/// shorter now than at open, nothing when a read fails.
class FileArrival {
 public:
  /// Opens the file and starts the reading; fails as read_file_bytes fails before a read.
  static std::expected<std::unique_ptr<FileArrival>, std::string> start(const std::string& path);
  /// A test seam: the reading of `size` bytes through `read`, which acts as pread(2).
  using ReadAt = ssize_t (*)(int fd, void* buf, std::size_t n, off_t at);
  static std::expected<std::unique_ptr<FileArrival>, std::string> start(const std::string& path, ReadAt read);
  ~FileArrival();
  FileArrival(const FileArrival&) = delete;
  FileArrival& operator=(const FileArrival&) = delete;

  const char* data() const { return bytes_.data_; }
  /// The size at open: an upper bound of the bytes the reading gives.
  std::size_t size() const { return size_; }
  /// Waits until the first n bytes are in (n at most size()) or the reading has ended;
  /// gives how many leading bytes are in, which is less than n only when it ended short.
  std::size_t wait_for(std::size_t n);
  /// The LF bytes among the leading bytes in so far, and how many bytes that is.
  std::pair<std::size_t, std::size_t> newlines_so_far();
  /// True once the reading ended with every byte of the size at open in and all of them
  /// ASCII; does not wait.
  bool whole_and_ascii();
  /// Waits for the end of the reading: the bytes, or the message of a read that failed.
  std::expected<FileBytes, std::string> finish();
  /// After finish: whether the bytes are all the size at open and all ASCII.
  bool was_whole_and_ascii() const { return whole_ && ascii_; }

 private:
  struct Piece {
    std::size_t begin, end, got = 0, newlines = 0;
    int err = 0;
    bool ascii = true, done = false;
  };
  FileArrival() = default;
  void work();
  void settle();  // under m_

  std::string path_;
  int fd_ = -1;
  ReadAt read_ = nullptr;
  FileBytes bytes_;
  std::size_t size_ = 0;
  std::vector<Piece> pieces_;
  std::size_t claimed_ = 0;  // pieces taken by a thread (under m_)
  std::size_t in_ = 0;       // leading bytes in (under m_)
  std::size_t full_ = 0;     // leading pieces read whole (under m_)
  std::size_t newlines_ = 0; // LF bytes in those pieces (under m_)
  bool ended_ = false, whole_ = false, ascii_ = true, stop_ = false;
  int err_ = 0;
  std::mutex m_;
  std::condition_variable cv_;
  std::vector<std::thread> threads_;
};

/// Reads a whole regular file; the error is a message naming the path and the cause.
std::expected<FileBytes, std::string> read_file_bytes(const std::string& path);

}  // namespace quodra::dxf
