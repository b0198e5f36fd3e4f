// Reading a whole file with POSIX calls: one buffer sized by fstat and filled by read(2)
// (a file that grows meanwhile is read up to its size at open). The file is not mapped:
// another program truncating a mapped file would kill this one with SIGBUS.
#include "dxf/file_bytes.h"

#include <fcntl.h>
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
    o.data_ = nullptr;
  }
  return *this;
}

FileBytes::~FileBytes() {
  if (data_ == nullptr) return;
  std::free(data_);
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
