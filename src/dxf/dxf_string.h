// A compact owned byte string for pair values: 16 bytes, holding up to 15 bytes in place.
// Files have millions of pairs whose texts are nearly all short (handles, layer names,
// subclass markers); a 16-byte string keeps a pair at 32 bytes where std::string would
// make it 48, and first-touch memory is most of the cost of reading a large file.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <iosfwd>
#include <string>
#include <string_view>

namespace quodra::dxf {

/// An owned byte string (UTF-8 for text values). Invariant: the last byte is either the
/// unused in-place capacity (0-15, the string is in place) or has its top bit set (the
/// bytes are on the heap, with their size in the seven bytes before it).
class DxfString {
 public:
  DxfString() noexcept { set_small_size(0); }
  DxfString(std::string_view s) { assign_new(s.data(), s.size()); }  // NOLINT: implicit by design
  DxfString(const char* s) : DxfString(std::string_view(s)) {}       // NOLINT
  DxfString(const std::string& s) : DxfString(std::string_view(s)) {}  // NOLINT
  DxfString(const DxfString& o) { assign_new(o.data(), o.size()); }
  /// The first n (at most 15) of the 16 bytes at s, all of which must be readable: one
  /// fixed-size copy where a string of unknown length costs a call.
  static DxfString first_of_16(const char* s, std::size_t n) noexcept {
    DxfString d;
    std::memcpy(d.raw_, s, sizeof d.raw_);
    d.set_small_size(n);
    return d;
  }
  DxfString(DxfString&& o) noexcept {
    std::memcpy(raw_, o.raw_, sizeof raw_);
    o.set_small_size(0);
  }
  DxfString& operator=(const DxfString& o) {
    if (this != &o) {
      DxfString copy(o);
      swap(copy);
    }
    return *this;
  }
  DxfString& operator=(DxfString&& o) noexcept {
    if (this != &o) {
      release();
      std::memcpy(raw_, o.raw_, sizeof raw_);
      o.set_small_size(0);
    }
    return *this;
  }
  ~DxfString() { release(); }

  const char* data() const noexcept { return is_heap() ? heap_ptr() : raw_; }
  std::size_t size() const noexcept { return is_heap() ? heap_size() : std::size_t(kInline - std::uint8_t(raw_[15])); }
  bool empty() const noexcept { return size() == 0; }
  std::string_view view() const noexcept { return {data(), size()}; }
  operator std::string_view() const noexcept { return view(); }  // NOLINT
  std::string str() const { return std::string(view()); }

  void swap(DxfString& o) noexcept {
    char t[16];
    std::memcpy(t, raw_, 16);
    std::memcpy(raw_, o.raw_, 16);
    std::memcpy(o.raw_, t, 16);
  }

  friend bool operator==(const DxfString& a, const DxfString& b) noexcept { return a.view() == b.view(); }
  friend bool operator==(const DxfString& a, std::string_view b) noexcept { return a.view() == b; }
  friend bool operator==(const DxfString& a, const char* b) noexcept { return a.view() == std::string_view(b); }
  friend bool operator==(const DxfString& a, const std::string& b) noexcept { return a.view() == b; }
  friend std::ostream& operator<<(std::ostream& os, const DxfString& s);

 private:
  static constexpr std::size_t kInline = 15;
  static constexpr std::uint8_t kHeapFlag = 0x80;

  bool is_heap() const noexcept { return (std::uint8_t(raw_[15]) & kHeapFlag) != 0; }
  char* heap_ptr() const noexcept {
    char* p;
    std::memcpy(&p, raw_, sizeof p);
    return p;
  }
  std::size_t heap_size() const noexcept {
    std::uint64_t n = 0;
    std::memcpy(&n, raw_ + 8, 7);  // little-endian hosts: the low seven bytes
    return std::size_t(n);
  }
  void set_small_size(std::size_t n) noexcept {
    raw_[n] = 0;
    raw_[15] = char(kInline - n);
  }
  void assign_new(const char* s, std::size_t n) {
    if (n <= kInline) {
      if (n > 0) std::memcpy(raw_, s, n);
      set_small_size(n);
    } else {
      assign_heap(s, n);
    }
  }
  void assign_heap(const char* s, std::size_t n);
  void release() noexcept {
    if (is_heap()) delete[] heap_ptr();
  }

  alignas(8) char raw_[16];
};

static_assert(sizeof(DxfString) == 16);

}  // namespace quodra::dxf
