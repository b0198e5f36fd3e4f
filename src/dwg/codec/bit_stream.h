// The bit codes of DWG data: a reader and a writer of the bit stream that object
// records, the header variables and the classes are written in.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace quodra::dwg {

/// A point or vector of three doubles.
struct Vec3 {
  double x = 0, y = 0, z = 0;
  friend bool operator==(const Vec3&, const Vec3&) = default;
};

/// A handle as stored: the code nibble (owner/pointer kind or relative form) and value.
struct HandleCode {
  std::uint8_t code = 0;
  std::uint64_t value = 0;
};

/// Kinds of references from one record to another (the absolute handle codes).
enum class RefKind : std::uint8_t { None = 0, SoftOwner = 2, HardOwner = 3, SoftPointer = 4, HardPointer = 5 };

/// A colour as objects and the header store it (CMC), or entities (ENC, 2004 and later).
struct DwgColor {
  std::int16_t index = 256;     ///< 0 ByBlock, 256 ByLayer, 1..255 ACI
  std::uint32_t rgb_value = 0;  ///< method byte << 24 | payload, 0 when none
  bool has_rgb = false;
  std::uint32_t transparency = 0;  ///< method byte << 24 | alpha
  bool has_transparency = false;
  bool book_reference = false;  ///< ENC flag 0x4000: a DBCOLOR handle is in the handle stream
  std::string name;             ///< colour name (CMC, 2004 and later)
  std::string book_name;
};

/// Reads MSB-first bit codes from bytes, between two bit positions. Reading past the
/// end yields zeros and marks the reader failed, so a damaged record never reads
/// outside its bytes; callers check failed() once after a group of reads.
class BitReader {
 public:
  BitReader() = default;
  /// Bits [bit_begin, bit_end) of the bytes; bit_end is clamped to the bytes' size.
  explicit BitReader(std::span<const std::uint8_t> bytes, std::uint64_t bit_begin = 0,
                     std::uint64_t bit_end = UINT64_MAX);

  std::uint64_t position() const { return pos_; }
  std::uint64_t end() const { return end_; }
  std::uint64_t remaining() const { return pos_ < end_ ? end_ - pos_ : 0; }
  /// Moves to an absolute bit position; past the end marks the reader failed.
  void seek(std::uint64_t bit);
  /// Narrows the readable range to end at `bit` (for splitting a record into streams).
  void set_end(std::uint64_t bit);
  bool failed() const { return failed_; }
  void fail() { failed_ = true; }
  /// Skips to the next byte boundary.
  void align();

  bool b();
  std::uint8_t bb();
  std::uint8_t b3();       ///< 3B, 2010 and later
  std::uint8_t bits4();    ///< 4BITS
  std::uint8_t rc();
  std::uint16_t rs();
  std::uint32_t rl();
  std::uint64_t rll();
  double rd();
  std::int16_t bs();
  std::int32_t bl();
  std::uint64_t bll();     ///< 2010 and later: 3-bit byte count, then bytes LSB first
  double bd();
  double dd(double default_value);
  std::int64_t mc();       ///< modular char, signed
  std::uint64_t umc();     ///< modular char, unsigned
  std::uint64_t ms();      ///< modular short
  HandleCode h();
  /// A handle reference made absolute against the record's own handle: codes 6, 8,
  /// 0xA and 0xC are relative to `self`; the kind of a relative code is RefKind::None.
  std::uint64_t handle_ref(std::uint64_t self, RefKind* kind = nullptr);
  /// TV (before 2007): BS length, then bytes in the drawing's code page, cut at the
  /// first NUL. Returned as the stored bytes (not decoded).
  std::string tv();
  /// TU (2007 and later): BS length in UTF-16 units, returned as UTF-8 (cut at NUL).
  std::string tu();
  /// BE: `bit_coded` (2000 and later) reads the (0,0,1) flag first.
  Vec3 be(bool bit_coded = true);
  /// BT: `bit_coded` (2000 and later) reads the zero flag first.
  double bt(bool bit_coded = true);
  std::uint16_t ot();      ///< object type, 2010 and later
  /// CMC: `rich` (2004 and later) adds the value, the name flags and names (names read
  /// with tv or tu as `unicode` says).
  DwgColor cmc(bool rich, bool unicode = false);
  /// ENC: entity colour of 2004 and later.
  DwgColor enc();
  Vec3 point2rd();
  Vec3 point3rd();
  Vec3 point2bd();
  Vec3 point3bd();
  /// Raw bytes (n RC).
  std::string bytes(std::size_t n);

 private:
  std::span<const std::uint8_t> data_;
  std::uint64_t pos_ = 0;
  std::uint64_t end_ = 0;
  bool failed_ = false;
};

/// The most bytes (TV) or UTF-16 units (TU) one text field holds besides its NUL: the
/// length is a 16-bit count that readers take as unsigned.
inline constexpr std::size_t kMaxTextUnits = 0xFFFE;

/// Writes MSB-first bit codes; the writer's choices are the smallest encodings.
/// The method value a rich colour (2004 and later) is stored with: its own when it has
/// one, else ByBlock, ByLayer or the index.
std::uint32_t cmc_method_value(const DwgColor& c);

class BitWriter {
 public:
  std::uint64_t position() const { return bits_; }
  /// The bytes written, the last one padded with zero bits.
  const std::vector<std::uint8_t>& bytes() const { return out_; }
  std::vector<std::uint8_t> take() { return std::move(out_); }
  /// Pads with zero bits to the next byte boundary.
  void align();
  /// Overwrites bits at an earlier position (for sizes known only later).
  void patch_rl(std::uint64_t bit_position, std::uint32_t value);
  /// Appends the bits [0, bit_count) of another writer's output.
  void append(const BitWriter& other);
  void append_bits(std::span<const std::uint8_t> bytes, std::uint64_t bit_count);

  void b(bool v);
  void bb(std::uint8_t v);
  void b3(std::uint8_t v);
  void bits4(std::uint8_t v);
  void rc(std::uint8_t v);
  void rs(std::uint16_t v);
  void rl(std::uint32_t v);
  void rll(std::uint64_t v);
  void rd(double v);
  void bs(std::int16_t v);
  void bl(std::int32_t v);
  void bll(std::uint64_t v);
  void bd(double v);
  void dd(double v, double default_value);
  void mc(std::int64_t v);
  void umc(std::uint64_t v);
  void ms(std::uint64_t v);
  void h(std::uint8_t code, std::uint64_t value);
  /// An absolute reference of the given kind (0 writes a null reference of that kind).
  void handle_ref(RefKind kind, std::uint64_t handle) { h(static_cast<std::uint8_t>(kind), handle); }
  /// TV: the bytes as given (already in the drawing's code page) plus a NUL, or length 0
  /// for an empty text. The length is an unsigned 16-bit count with the NUL, so at most
  /// kMaxTextUnits bytes are kept; false when the text was cut to that.
  bool tv(std::string_view bytes);
  /// TU: UTF-8 in, UTF-16LE out, with a terminating NUL unit (length 0 when empty); at
  /// most kMaxTextUnits units, cut before a surrogate pair it would split; false when cut.
  bool tu(std::string_view utf8);
  void be(const Vec3& v, bool bit_coded = true);
  void bt(double v, bool bit_coded = true);
  void ot(std::uint16_t v);
  void cmc(const DwgColor& c, bool rich, bool unicode = false);
  void enc(const DwgColor& c);
  void point2rd(const Vec3& v);
  void point3rd(const Vec3& v);
  void point2bd(const Vec3& v);
  void point3bd(const Vec3& v);
  void bytes(std::string_view raw);

 private:
  void put(std::uint64_t value, unsigned count);  // the low `count` bits, MSB first
  std::vector<std::uint8_t> out_;
  std::uint64_t bits_ = 0;
};

/// CRC-16 of DWG sections and records (reflected 0xA001 polynomial, no final XOR).
std::uint16_t crc16(std::uint16_t seed, std::span<const std::uint8_t> bytes);
/// The standard CRC-32 (as zlib computes it with an initial value of 0).
std::uint32_t crc32(std::uint32_t seed, std::span<const std::uint8_t> bytes);

}  // namespace quodra::dwg
