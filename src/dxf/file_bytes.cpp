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
#include "base/utf8.h"
#include "dxf/byte_census.h"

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

namespace {

// The buffer for a file of `size` bytes, with one spare byte that keeps it non-empty for
// an empty file. A large one starts on a 2 MiB boundary so that all of it but its tail
// is on huge pages: from another start the first whole huge page may begin up to 2 MiB
// in, and each small page before it costs a fault, on the bytes a reading waits for
// first. The room skipped to reach the boundary is address space only.
char* file_buffer(std::size_t size) {
  constexpr std::size_t kHuge = std::size_t(2) << 20;
  void* p = nullptr;
  if (size + 1 >= 2 * kHuge) {
    if (posix_memalign(&p, kHuge, size + 1) != 0) return nullptr;
  } else {
    p = std::malloc(size + 1);
  }
  if (p != nullptr) base::advise_huge_pages(p, size + 1);
  return static_cast<char*>(p);
}

}  // namespace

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
  char* p = file_buffer(size);
  if (p == nullptr) return fail(ENOMEM);
  file.data_ = p;
  const auto got = pread_in_slices(fd, p, size);
  if (!got) return fail(got.error());
  file.size_ = *got;
  return file;
}

namespace {

ssize_t plain_pread(int fd, void* buf, std::size_t n, off_t at) { return ::pread(fd, buf, n, at); }

bool continuation_byte(unsigned char b) { return (b & 0xC0) == 0x80; }

// The bytes a sequence takes by its first byte; 1 for a byte that starts none, which the
// check of the bytes then refuses.
std::size_t sequence_bytes(unsigned char b) {
  if (b >= 0xC0 && b <= 0xDF) return 2;
  if (b >= 0xE0 && b <= 0xEF) return 3;
  if (b >= 0xF0 && b <= 0xF7) return 4;
  return 1;
}

// A piece's own UTF-8 span: from its first byte that is not a continuation byte (the
// piece may begin inside a sequence begun in the piece before) to the start of the
// sequence the piece ends inside of, if any. Both ends are sequence starts in valid
// UTF-8, so the file is valid exactly when each span and each run between two is.
struct Utf8Span {
  std::size_t from, to;
  bool starts;  // false: a piece of a few continuation bytes only, left to the run between
};
Utf8Span utf8_span(const unsigned char* p, std::size_t n) {
  std::size_t from = 0;
  while (from < n && from < 4 && continuation_byte(p[from])) ++from;
  if (from == n) return {n, n, false};
  std::size_t to = n;
  for (std::size_t i = n; i > from && n - i < 4;) {
    --i;
    if (!continuation_byte(p[i])) {
      if (i + sequence_bytes(p[i]) > n) to = i;
      break;
    }
  }
  return {from, to, true};
}

}  // namespace

std::expected<std::unique_ptr<FileArrival>, std::string> FileArrival::start(const std::string& path) {
  return start(path, plain_pread);
}

std::expected<std::unique_ptr<FileArrival>, std::string> FileArrival::start(const std::string& path, Wanted wanted) {
  return start(path, plain_pread, wanted);
}

std::expected<std::unique_ptr<FileArrival>, std::string> FileArrival::start(const std::string& path, ReadAt read,
                                                                            Wanted wanted) {
  auto fail = [&](int err) { return std::unexpected(fmt::format("cannot read {}: {}", path, std::strerror(err))); };
  // O_NONBLOCK: a FIFO with no writer is refused below instead of waiting for one.
  const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
  if (fd < 0) return fail(errno);
  std::unique_ptr<FileArrival> a(new FileArrival());
  a->fd_ = fd;
  a->path_ = path;
  a->read_ = read;
  struct stat st {};
  if (::fstat(fd, &st) != 0) return fail(errno);
  if (!S_ISREG(st.st_mode)) return fail(EINVAL);
  a->size_ = std::size_t(st.st_size);
  if (wanted) {
    // Asked before the buffer: a large block given back to the allocator makes it keep
    // later blocks of up to that size, so a file read in vain costs memory after.
    char first[64];
    ssize_t n;
    do {
      n = read(fd, first, std::min(a->size_, sizeof first), 0);
    } while (n < 0 && errno == EINTR);
    if (n < 0 || !wanted(a->size_, std::string_view(first, std::size_t(n)))) return std::unique_ptr<FileArrival>();
  }
  char* p = file_buffer(a->size_);
  if (p == nullptr) return fail(ENOMEM);
  a->bytes_.data_ = p;
  // Pieces end on huge-page boundaries of the buffer, so no two threads fault in one page,
  // and are taken front to back, so the leading run grows while the rest is read.
  constexpr std::uintptr_t kPiece = std::uintptr_t(2) << 20;
  const auto base = reinterpret_cast<std::uintptr_t>(p);
  for (std::size_t b = 0; b < a->size_;) {
    const std::size_t e = std::min<std::size_t>(a->size_, ((base + b + kPiece) & ~(kPiece - 1)) - base);
    a->pieces_.push_back({b, e});
    b = e;
  }
  if (a->pieces_.empty()) {
    a->ended_ = a->whole_ = true;
    return a;
  }
  constexpr std::size_t kThreads = 4;
  try {
    for (std::size_t i = 0; i < std::min(kThreads, a->pieces_.size()); ++i) a->threads_.emplace_back([p = a.get()] { p->work(); });
  } catch (const std::exception&) {
  }
  if (a->threads_.empty()) a->work();  // no thread to be had: read it all here
  return a;
}

FileArrival::~FileArrival() {
  {
    std::lock_guard lock(m_);
    stop_ = true;
  }
  for (auto& t : threads_) t.join();
  if (fd_ >= 0) ::close(fd_);
}

void FileArrival::work() {
  while (true) {
    Piece* s;
    {
      std::lock_guard lock(m_);
      if (stop_ || ended_ || claimed_ >= pieces_.size()) return;
      s = &pieces_[claimed_++];
    }
    char* p = bytes_.data_;
    int err = 0;
    std::size_t got = 0;
    while (s->begin + got < s->end) {
      const ssize_t n = read_(fd_, p + s->begin + got, s->end - s->begin - got, off_t(s->begin + got));
      if (n < 0) {
        if (errno == EINTR) continue;
        err = errno;
        break;
      }
      if (n == 0) break;  // the file is shorter now than it was at open
      got += std::size_t(n);
    }
    // Counted and checked here while the bytes are still in this core's cache.
    const std::string_view bytes(p + s->begin, got);
    const auto census = detail::take_byte_census(bytes);
    Utf8Span span{0, got, got > 0};
    bool utf8 = true;
    if (!census.ascii) {
      span = utf8_span(reinterpret_cast<const unsigned char*>(bytes.data()), got);
      utf8 = base::is_valid_utf8(bytes.substr(span.from, span.to - span.from));
    }
    std::lock_guard lock(m_);
    s->got = got;
    s->err = err;
    s->newlines = census.newlines;
    s->ascii = census.ascii;
    s->utf8 = utf8;
    s->utf8_from = span.from;
    s->utf8_to = span.to;
    s->starts = span.starts;
    s->done = true;
    // Such a piece spoils the bytes whichever way the file turns out: it ends short of the
    // piece, and is read again, or holds it.
    if (!utf8 || (!census.ascii && utf8_kept_ == false)) spoil();
    settle();
  }
}

void FileArrival::settle() {
  const std::size_t before = in_;
  while (!ended_ && full_ < pieces_.size() && pieces_[full_].done) {
    const Piece& s = pieces_[full_];
    in_ = s.begin + s.got;
    newlines_ += s.newlines;
    ascii_ = ascii_ && s.ascii;
    if (s.starts) {
      const std::string_view between(bytes_.data_ + utf8_at_, s.begin + s.utf8_from - utf8_at_);
      utf8_ = utf8_ && s.utf8 && base::is_valid_utf8(between);
      utf8_at_ = s.begin + s.utf8_to;
    }
    // The bytes are the file's leading run: up to the first piece that came up short.
    if (s.err != 0 || s.begin + s.got < s.end) {
      err_ = s.err;
      ended_ = true;
      break;
    }
    if (++full_ == pieces_.size()) {
      ended_ = whole_ = true;
      utf8_ = utf8_ && base::is_valid_utf8(std::string_view(bytes_.data_ + utf8_at_, size_ - utf8_at_));
    }
  }
  if (!utf8_ && !spoiled_) spoil();
  if (in_ != before || ended_) cv_.notify_all();
}

void FileArrival::spoil() {
  spoiled_ = true;
  cv_.notify_all();
}

void FileArrival::take_utf8_as_is(bool kept) {
  std::lock_guard lock(m_);
  utf8_kept_ = kept;
  if (!kept && !spoiled_)
    for (const Piece& s : pieces_)
      if (s.done && !s.ascii) {
        spoil();
        break;
      }
}

bool FileArrival::spoiled() {
  std::lock_guard lock(m_);
  return spoiled_;
}

std::size_t FileArrival::wait_for(std::size_t n, bool or_spoiled) {
  std::unique_lock lock(m_);
  cv_.wait(lock, [&] { return ended_ || (or_spoiled && spoiled_) || in_ >= n; });
  return in_;
}

std::pair<std::size_t, std::size_t> FileArrival::newlines_so_far() {
  std::lock_guard lock(m_);
  return {newlines_, in_};
}

bool FileArrival::whole_and_kept() {
  std::lock_guard lock(m_);
  return ended_ && whole_ && err_ == 0 && !spoiled_ && (ascii_ || (utf8_ && utf8_kept_ == true));
}

std::expected<FileBytes, std::string> FileArrival::finish() {
  wait_for(size_, /*or_spoiled=*/false);
  {
    std::lock_guard lock(m_);
    stop_ = true;
  }
  for (auto& t : threads_) t.join();
  threads_.clear();
  if (err_ != 0) return std::unexpected(fmt::format("cannot read {}: {}", path_, std::strerror(err_)));
  bytes_.size_ = in_;
  return std::move(bytes_);
}

}  // namespace quodra::dxf
