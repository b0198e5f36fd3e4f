// Reading a whole file with POSIX calls: one buffer sized by fstat and filled by pread(2)
// (a file that grows meanwhile is read up to its size at open). The file is not mapped:
// another program truncating a mapped file would kill this one with SIGBUS.
#include "dxf/file_bytes.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstdint>
#include <cstring>
#include <exception>
#include <thread>
#include <vector>

#include <fmt/format.h>

#include "base/huge_pages.h"

namespace quodra::dxf {

FileBytes& FileBytes::operator=(FileBytes&& o) noexcept {
  if (this != &o) {
    this->~FileBytes();
    data_ = o.data_;
    size_ = o.size_;
    o.data_ = nullptr;
  }
  return *this;
}

FileBytes::~FileBytes() {
  if (data_ == nullptr) return;
  std::free(data_);
}

std::expected<std::size_t, int> pread_in_slices(int fd, char* p, std::size_t size) {
  // Slices ending on huge-page boundaries of the buffer; each past the first gets a thread.
  constexpr std::size_t kSlice = std::size_t(4) << 20;
  constexpr std::size_t kMaxSlices = 4;
  constexpr std::uintptr_t kHuge = std::uintptr_t(2) << 20;
  const std::size_t slices = std::clamp<std::size_t>(size / kSlice, 1, kMaxSlices);
  struct Slice {
    std::size_t begin, end, got = 0;
    int err = 0;
  };
  std::vector<Slice> parts;
  for (std::size_t i = 0, b = 0; i < slices && b < size; ++i) {
    std::size_t e = size;
    if (i + 1 < slices) {
      const auto at = reinterpret_cast<std::uintptr_t>(p) + size / slices * (i + 1);
      e = std::clamp<std::size_t>(std::size_t(((at + kHuge - 1) & ~(kHuge - 1)) - reinterpret_cast<std::uintptr_t>(p)), b, size);
    }
    if (e > b) parts.push_back({b, e});
    b = e;
  }
  auto read_slice = [&](Slice& s) {
    while (s.begin + s.got < s.end) {
      const ssize_t n = ::pread(fd, p + s.begin + s.got, s.end - s.begin - s.got, off_t(s.begin + s.got));
      if (n < 0) {
        if (errno == EINTR) continue;
        s.err = errno;
        return;
      }
      if (n == 0) return;  // the file is shorter now than it was at open
      s.got += std::size_t(n);
    }
  };
  {
    std::vector<std::jthread> helpers;
    std::size_t inline_from = 1;  // slices from here on have no thread
    try {
      helpers.reserve(parts.size());
      for (std::size_t i = 1; i < parts.size(); ++i) {
        helpers.emplace_back([&, i] { read_slice(parts[i]); });
        inline_from = i + 1;
      }
    } catch (const std::exception&) {
      // No thread to be had: the caller reads what is left.
    }
    if (!parts.empty()) read_slice(parts[0]);
    for (std::size_t i = inline_from; i < parts.size(); ++i) read_slice(parts[i]);
  }
  // The bytes are the file's leading run: up to the first slice that came up short.
  std::size_t done = 0;
  for (const Slice& s : parts) {
    if (s.err != 0) return std::unexpected(s.err);
    done += s.got;
    if (s.begin + s.got < s.end) break;
  }
  return done;
}

std::expected<FileBytes, std::string> read_file_bytes(const std::string& path) {
  auto fail = [&](int err) { return std::unexpected(fmt::format("cannot read {}: {}", path, std::strerror(err))); };
  // O_NONBLOCK: a FIFO with no writer is refused below instead of waiting forever for
  // one; reads of a regular file are not affected by it.
  const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
  if (fd < 0) return fail(errno);
  struct Closer {
    int fd;
    ~Closer() { ::close(fd); }
  } closer{fd};
  struct stat st {};
  if (::fstat(fd, &st) != 0) return fail(errno);
  if (!S_ISREG(st.st_mode)) return fail(EINVAL);
  const auto size = std::size_t(st.st_size);

  FileBytes file;
  // One spare byte keeps the allocation non-empty for an empty file.
  char* p = static_cast<char*>(std::malloc(size + 1));
  if (p == nullptr) return fail(ENOMEM);
  file.data_ = p;
  base::advise_huge_pages(p, size + 1);
  const auto got = pread_in_slices(fd, p, size);
  if (!got) return fail(got.error());
  file.size_ = *got;
  return file;
}

}  // namespace quodra::dxf
