// The yardstick for the pair reader: a bare loop that splits a text DXF file into lines
// and converts numbers into a reserved typed array, with none of the reader's checks,
// decoding or owned values. bench/dxf_compare.sh times both as whole processes.
#include <charconv>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string_view>
#include <vector>

#include "dxf/file_bytes.h"
#include "base/huge_pages.h"

namespace {

struct TypedPair {
  std::int32_t code;
  std::uint32_t kind;  // 0 text (offset, length), 1 real, 2 integer
  union {
    double real;
    std::int64_t integer;
    struct {
      std::uint32_t offset, length;
    } text;
  };
};

bool real_code(int c) { return (c >= 10 && c < 60) || (c >= 110 && c < 150) || (c >= 210 && c < 240); }
bool int_code(int c) {
  return (c >= 60 && c < 100) || (c >= 170 && c < 180) || (c >= 270 && c < 290) || (c >= 370 && c < 390);
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: dxf_bare_parse FILE\n");
    return 2;
  }
  const auto file = quodra::dxf::read_file_bytes(argv[1]);
  if (!file) {
    std::fprintf(stderr, "dxf_bare_parse: %s\n", file.error().c_str());
    return 1;
  }
  const std::string_view t = file->view();
  std::vector<TypedPair> out;
  out.reserve(t.size() / 10 + 16);
  quodra::base::advise_huge_pages(out.data(), out.capacity() * sizeof(TypedPair));
  const char* p = t.data();
  const char* end = p + t.size();
  while (p < end) {
    const char* nl = static_cast<const char*>(std::memchr(p, '\n', std::size_t(end - p)));
    if (nl == nullptr) break;
    const char* a = p;
    while (a < nl && *a == ' ') ++a;
    int code = 0;
    std::from_chars(a, nl, code);
    p = nl + 1;
    nl = static_cast<const char*>(std::memchr(p, '\n', std::size_t(end - p)));
    if (nl == nullptr) nl = end;
    const char* ve = nl;
    if (ve > p && ve[-1] == '\r') --ve;
    TypedPair x{};
    x.code = code;
    if (real_code(code)) {
      x.kind = 1;
      std::from_chars(p, ve, x.real);
    } else if (int_code(code)) {
      x.kind = 2;
      std::from_chars(p, ve, x.integer);
    } else {
      x.text = {std::uint32_t(p - t.data()), std::uint32_t(ve - p)};
    }
    out.push_back(x);
    p = nl + 1;
  }
  std::printf("%zu pairs\n", out.size());
  return 0;
}
