// Whole files in memory for the pair reader, in one buffer sized from the file (first-touch
// page faults dominate a read, so the buffer is asked for huge pages).
#pragma once

#include <sys/types.h>

#include <condition_variable>
#include <cstddef>
#include <expected>
#include <memory>
#include <mutex>
#include <optional>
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
  /// Whether to read a file of `size` bytes that begins with `first` (up to its first 64).
  using Wanted = bool (*)(std::size_t size, std::string_view first);
  /// start, but a file that `wanted` refuses, or whose first bytes cannot be read, is
  /// given no buffer and not read: null.
  static std::expected<std::unique_ptr<FileArrival>, std::string> start(const std::string& path, Wanted wanted);
  /// A test seam: the reading of `size` bytes through `read`, which acts as pread(2).
  using ReadAt = ssize_t (*)(int fd, void* buf, std::size_t n, off_t at);
  static std::expected<std::unique_ptr<FileArrival>, std::string> start(const std::string& path, ReadAt read,
                                                                        Wanted wanted = nullptr);
  ~FileArrival();
  FileArrival(const FileArrival&) = delete;
  FileArrival& operator=(const FileArrival&) = delete;

  const char* data() const { return bytes_.data_; }
  /// The size at open: an upper bound of the bytes the reading gives.
  std::size_t size() const { return size_; }
  /// Waits until the first n bytes are in (n at most size()), the reading has ended or,
  /// with or_spoiled, the bytes are spoiled; gives how many leading bytes are in, which is
  /// less than n only when it ended short or they are spoiled.
  std::size_t wait_for(std::size_t n, bool or_spoiled = true);
  /// The LF bytes among the leading bytes in so far, and how many bytes that is.
  std::pair<std::size_t, std::size_t> newlines_so_far();
  /// How the reader takes the bytes, once their first lines tell: as they are when they are
  /// valid UTF-8 (true), or only when they are all ASCII (false). Until it is told, only
  /// UTF-8 that is not valid spoils them.
  void take_utf8_as_is(bool kept);
  /// True once a byte in shows that the reader cannot take the bytes as they are (UTF-8
  /// that is not valid, or other than ASCII where only ASCII is kept): the waits then end
  /// at once, so the reader can stop and give the bytes to a decoder instead.
  bool spoiled();
  /// True once the reading ended with every byte of the size at open in and the reader
  /// takes them as they are (all ASCII, or valid UTF-8 and told so); does not wait.
  bool whole_and_kept();
  /// Waits for the end of the reading: the bytes, or the message of a read that failed.
  std::expected<FileBytes, std::string> finish();
  /// After finish: whether the bytes are all the size at open, all ASCII, valid UTF-8, and
  /// what the reader was told of UTF-8 (nothing if it was not).
  bool was_whole() const { return whole_; }
  bool was_ascii() const { return ascii_; }
  bool was_utf8() const { return utf8_; }
  std::optional<bool> utf8_kept() const { return utf8_kept_; }

 private:
  struct Piece {
    std::size_t begin, end, got = 0, newlines = 0;
    // Where the piece's UTF-8 is checked on its own: from its first byte that starts a
    // sequence (utf8_from) to the start of a sequence the piece ends inside of (utf8_to).
    // The bytes between two pieces' spans are checked once both are in.
    std::size_t utf8_from = 0, utf8_to = 0;
    int err = 0;
    bool ascii = true, utf8 = true, starts = true, done = false;
  };
  FileArrival() = default;
  void work();
  void settle();  // under m_
  void spoil();   // under m_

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
  std::size_t utf8_at_ = 0;  // the leading bytes up to here were found valid UTF-8 (under m_)
  bool ended_ = false, whole_ = false, ascii_ = true, utf8_ = true, spoiled_ = false, stop_ = false;
  std::optional<bool> utf8_kept_;
  int err_ = 0;
  std::mutex m_;
  std::condition_variable cv_;
  std::vector<std::thread> threads_;
};

/// Reads a whole regular file; the error is a message naming the path and the cause.
std::expected<FileBytes, std::string> read_file_bytes(const std::string& path);

}  // namespace quodra::dxf
