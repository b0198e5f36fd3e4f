// Reading a whole file with POSIX calls: a private read-only mapping, or, where mapping
// fails, one buffer from fstat filled by read(2) (a file that grows meanwhile is read up
// to its size at open).
#include "dxf/file_bytes.h"

#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>

#include <fmt/format.h>

#include "dxf/huge_pages.h"

namespace quodra::dxf {

FileBytes& FileBytes::operator=(FileBytes&& o) noexcept {
  if (this != &o) {
    this->~FileBytes();
    data_ = o.data_;
    size_ = o.size_;
    mapped_ = o.mapped_;
    o.data_ = nullptr;
  }
  return *this;
}

FileBytes::~FileBytes() {
  if (data_ == nullptr) return;
  if (mapped_) ::munmap(data_, size_);
  else std::free(data_);
}

std::expected<FileBytes, std::string> read_file_bytes(const std::string& path) {
  auto fail = [&](int err) { return std::unexpected(fmt::format("cannot read {}: {}", path, std::strerror(err))); };
  const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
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
  if (size > 0) {
    void* m = ::mmap(nullptr, size, PROT_READ, MAP_PRIVATE | MAP_POPULATE, fd, 0);
    if (m != MAP_FAILED) {
      file.data_ = static_cast<char*>(m);
      file.size_ = size;
      file.mapped_ = true;
      return file;
    }
  }
  // One spare byte keeps the allocation non-empty for an empty file.
  char* p = static_cast<char*>(std::malloc(size + 1));
  if (p == nullptr) return fail(ENOMEM);
  file.data_ = p;
  detail::advise_huge_pages(p, size + 1);
  std::size_t done = 0;
  while (done < size) {
    const ssize_t n = ::read(fd, p + done, size - done);
    if (n < 0) {
      if (errno == EINTR) continue;
      return fail(errno);
    }
    if (n == 0) break;
    done += std::size_t(n);
  }
  file.size_ = done;
  return file;
}

}  // namespace quodra::dxf
