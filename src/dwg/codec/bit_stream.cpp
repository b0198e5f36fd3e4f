// Bit codes of DWG data: MSB-first bits, little-endian raw values, and the compressed
// forms (BS, BL, BD, DD, MC, MS, handles) with the writer's smallest choices.
#include "dwg/codec/bit_stream.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cstring>

namespace quodra::dwg {

namespace {

// Reads and writes the bit-packed fields of a record, where a field may start at any bit of a
// byte. On the reading side everything comes down to b() and rc(), which move one position forward
// and stop at the end bit; a failure sets a flag that no method clears, so a group of reads can be
// checked once at its end. On the writing side everything goes through put() and append_bits(),
// which grow a byte vector and a bit count together. Fields carry no tags, so reads must follow
// the exact order and forms of the writes. The two checksum functions stand apart and work on
// whole bytes.
void append_utf8(std::string& out, char32_t c) {
  if (c < 0x80) {
    out += static_cast<char>(c);
  } else if (c < 0x800) {
    // Two-byte form: the top five bits go in the lead byte and the low six in the next. U+03C0
    // gives 0xC0 | 0x0F = 0xCF, then 0x80.
    out += static_cast<char>(0xC0 | (c >> 6));
    out += static_cast<char>(0x80 | (c & 0x3F));
  } else if (c < 0x10000) {
    out += static_cast<char>(0xE0 | (c >> 12));
    out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (c & 0x3F));
  } else {
    out += static_cast<char>(0xF0 | (c >> 18));
    out += static_cast<char>(0x80 | ((c >> 12) & 0x3F));
    out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (c & 0x3F));
  }
}

// UTF-8 to code points; a byte that does not start a complete sequence becomes U+FFFD.
std::u32string decode_utf8(std::string_view s) {
  std::u32string out;
  out.reserve(s.size());
  std::size_t i = 0;
  while (i < s.size()) {
    const auto c = static_cast<unsigned char>(s[i]);
    // The lead byte's high bits tell how many bytes follow: 110 one, 1110 two, 11110 three.
    // Anything else above 0x7F, such as a stray continuation byte, gives -1 and is replaced below.
    const int extra = c < 0x80 ? 0 : (c >> 5) == 6 ? 1 : (c >> 4) == 14 ? 2 : (c >> 3) == 30 ? 3 : -1;
    if (extra == 0) {
      out += c;
      ++i;
      continue;
    }
    // The last byte of the sequence must lie inside the text, so the loop below never indexes past
    // it.
    bool good = extra > 0 && i + static_cast<std::size_t>(extra) < s.size();
    // Keeps only the payload bits of the lead byte: the mask is 0x1F, 0x0F or 0x07 for one, two or
    // three following bytes.
    char32_t cp = good ? c & (0x3F >> extra) : 0;
    for (int k = 1; good && k <= extra; ++k) {
      const auto d = static_cast<unsigned char>(s[i + k]);
      good = (d & 0xC0) == 0x80;
      cp = (cp << 6) | (d & 0x3F);
    }
    // Only the one byte is skipped, so decoding picks up again at the next one: 0xE2 followed by
    // 'A' at the end of the text gives U+FFFD and then 'A'.
    if (!good) {
      out += U'\uFFFD';
      ++i;
      continue;
    }
    out += cp;
    i += static_cast<std::size_t>(extra) + 1;
  }
  return out;
}

}  // namespace

// ---------------------------------------------------------------------------- reader

BitReader::BitReader(std::span<const std::uint8_t> bytes, std::uint64_t bit_begin, std::uint64_t bit_end)
    : data_(bytes) {
  // The reader keeps a view, not a copy, so the bytes must outlive it. A start equal to the end is
  // a valid empty range; a start beyond it fails at once.
  const std::uint64_t total = static_cast<std::uint64_t>(bytes.size()) * 8;
  end_ = bit_end < total ? bit_end : total;
  pos_ = bit_begin;
  if (pos_ > end_) {
    pos_ = end_;
    failed_ = true;
  }
}

// A bad target parks the position at the end, so later reads find nothing left. Moving back to a
// good position does not clear the failure.
void BitReader::seek(std::uint64_t bit) {
  if (bit > end_) {
    pos_ = end_;
    failed_ = true;
    return;
  }
  pos_ = bit;
}

// The new end is clamped to the buffer, not to the old end, so it can also move outward again. A
// position already beyond it is pulled back and counts as a failure.
void BitReader::set_end(std::uint64_t bit) {
  const std::uint64_t total = static_cast<std::uint64_t>(data_.size()) * 8;
  end_ = bit < total ? bit : total;
  if (pos_ > end_) {
    pos_ = end_;
    failed_ = true;
  }
}

void BitReader::align() {
  // Rounds up to a multiple of eight: 9 becomes 16, while 8 stays 8.
  const std::uint64_t next = (pos_ + 7) & ~std::uint64_t{7};
  seek(next);
}

bool BitReader::b() {
  if (pos_ >= end_) {
    failed_ = true;
    return false;
  }
  // Bit 0 of the stream is the top bit of byte 0. Position 10 is byte 1 shifted right by 5.
  const bool v = (data_[pos_ >> 3] >> (7 - (pos_ & 7))) & 1;
  ++pos_;
  return v;
}

std::uint8_t BitReader::bb() {
  // Both bits must be there. A single leftover bit is dropped rather than read as half a code.
  if (remaining() < 2) {
    failed_ = true;
    pos_ = end_;
    return 0;
  }
  // The two reads stand in separate statements because the operands of | have no fixed order of
  // evaluation, and the first bit must be the high one. The multi-byte reads below split their
  // halves for the same reason.
  std::uint8_t v = static_cast<std::uint8_t>(b()) << 1;
  return v | static_cast<std::uint8_t>(b());
}

// Reads ones until a zero or the third bit, keeping the bits as the value, so the results are 0,
// 2, 6 and 7.
std::uint8_t BitReader::b3() {
  std::uint8_t v = 0;
  for (int i = 0; i < 3; ++i) {
    const bool bit = b();
    v = static_cast<std::uint8_t>((v << 1) | bit);
    if (!bit) break;
  }
  return v;
}

// Goes bit by bit through b(), so bits missing at the end come out as zeros with the failure flag
// set.
std::uint8_t BitReader::bits4() {
  std::uint8_t v = 0;
  for (int i = 0; i < 4; ++i) v = static_cast<std::uint8_t>((v << 1) | b());
  return v;
}

std::uint8_t BitReader::rc() {
  // A byte is read whole or not at all, and the move to the end makes later reads fail too. The
  // check also covers data_[byte + 1] below: eight bits from an unaligned position always reach
  // into the next byte, which is then within the range.
  if (remaining() < 8) {
    failed_ = true;
    pos_ = end_;
    return 0;
  }
  const std::uint64_t byte = pos_ >> 3;
  const unsigned shift = pos_ & 7;
  std::uint8_t v;
  if (shift == 0) {
    v = data_[byte];
  } else {
    // Joins the low bits of one byte to the high bits of the next: with shift 4, bytes 0x12 0x34
    // give 0x23.
    v = static_cast<std::uint8_t>((data_[byte] << shift) | (data_[byte + 1] >> (8 - shift)));
  }
  pos_ += 8;
  return v;
}

std::uint16_t BitReader::rs() {
  const std::uint16_t lo = rc();
  return static_cast<std::uint16_t>(lo | (rc() << 8));
}

std::uint32_t BitReader::rl() {
  const std::uint32_t lo = rs();
  return lo | (static_cast<std::uint32_t>(rs()) << 16);
}

std::uint64_t BitReader::rll() {
  const std::uint64_t lo = rl();
  return lo | (static_cast<std::uint64_t>(rl()) << 32);
}

double BitReader::rd() { return std::bit_cast<double>(rll()); }

// Two bits choose the form: a raw 16-bit value, one unsigned byte, or the constants 0 and 256 with
// no data after them. The byte form is not sign-extended, so negative values come only from the
// raw form.
std::int16_t BitReader::bs() {
  switch (bb()) {
    case 0: return static_cast<std::int16_t>(rs());
    case 1: return rc();
    case 2: return 0;
    default: return 256;
  }
}

// Chosen like bs(), but there is no short form for 256.
std::int32_t BitReader::bl() {
  switch (bb()) {
    case 0: return static_cast<std::int32_t>(rl());
    case 1: return rc();
    case 2: return 0;
    default:
      // The fourth form is not used; a file holding it is damaged.
      failed_ = true;
      return 0;
  }
}

std::uint64_t BitReader::bll() {
  unsigned n = 0;
  // The count is a plain three-bit number, high bit first, so zero to seven bytes follow, lowest
  // first. A count of 0 means the value 0.
  for (int i = 0; i < 3; ++i) n = (n << 1) | static_cast<unsigned>(b());
  std::uint64_t v = 0;
  for (unsigned i = 0; i < n; ++i) v |= static_cast<std::uint64_t>(rc()) << (8 * i);
  return v;
}

// The two constants take two bits instead of 66. The fourth form has no meaning here and fails the
// reader.
double BitReader::bd() {
  switch (bb()) {
    case 0: return rd();
    case 1: return 1.0;
    case 2: return 0.0;
    default:
      failed_ = true;
      return 0.0;
  }
}

// Patches the default's bytes with those stored: none, the low four, the low six, or a full
// double. The caller must pass the same default the writer used, or the kept high bytes give a
// wrong number without any failure. The indices take byte 0 as the lowest, as on a little-endian
// host.
double BitReader::dd(double default_value) {
  auto bytes = std::bit_cast<std::array<std::uint8_t, 8>>(default_value);
  switch (bb()) {
    case 0: return default_value;
    case 1:
      for (int i = 0; i < 4; ++i) bytes[i] = rc();
      return std::bit_cast<double>(bytes);
    case 2:
      // Bytes 4 and 5 are stored ahead of bytes 0 to 3, so this order must stay as the writer has
      // it.
      bytes[4] = rc();
      bytes[5] = rc();
      for (int i = 0; i < 4; ++i) bytes[i] = rc();
      return std::bit_cast<double>(bytes);
    default: return rd();
  }
}

std::int64_t BitReader::mc() {
  std::uint64_t value = 0;
  unsigned shift = 0;
  // Nine bytes carry 63 bits, so ten are enough for any 64-bit magnitude; the bound also stops a
  // run of continuation bytes.
  for (int i = 0; i < 10; ++i) {
    const std::uint8_t byte = rc();
    // Must come before the byte is used: a failed rc() returns 0, which would look like a valid
    // last byte.
    if (failed_) return 0;
    if (!(byte & 0x80)) {
      // The last byte gives up bit 6 for the sign and holds six value bits. Bytes 0x82 0x64 give 2
      // + (0x24 << 7) = 4610, negated.
      const bool negative = byte & 0x40;
      value |= static_cast<std::uint64_t>(byte & 0x3F) << shift;
      return negative ? -static_cast<std::int64_t>(value) : static_cast<std::int64_t>(value);
    }
    value |= static_cast<std::uint64_t>(byte & 0x7F) << shift;
    shift += 7;
  }
  failed_ = true;  // no terminating byte within 64 bits
  return 0;
}

// Like mc() but without a sign, so the last byte also carries seven bits: 0xC8 0x01 gives 72 + 128
// = 200.
std::uint64_t BitReader::umc() {
  std::uint64_t value = 0;
  unsigned shift = 0;
  for (int i = 0; i < 10; ++i) {
    const std::uint8_t byte = rc();
    if (failed_) return 0;
    value |= static_cast<std::uint64_t>(byte & 0x7F) << shift;
    if (!(byte & 0x80)) return value;
    shift += 7;
  }
  failed_ = true;
  return 0;
}

std::uint64_t BitReader::ms() {
  std::uint64_t value = 0;
  unsigned shift = 0;
  // Each word carries 15 bits below its continuation bit, so five words cover 64 bits.
  for (int i = 0; i < 5; ++i) {
    const std::uint16_t word = rs();
    if (failed_) return 0;
    value |= static_cast<std::uint64_t>(word & 0x7FFF) << shift;
    if (!(word & 0x8000)) return value;
    shift += 15;
  }
  failed_ = true;
  return 0;
}

HandleCode BitReader::h() {
  const std::uint8_t first = rc();
  HandleCode out;
  out.code = first >> 4;
  const unsigned counter = first & 0x0F;
  // More than eight bytes cannot fit the value. The code is still returned, with value 0, and the
  // bytes that follow are not consumed.
  if (counter > 8) {
    failed_ = true;
    return out;
  }
  // Handle bytes are stored highest first, unlike the raw integers above.
  for (unsigned i = 0; i < counter; ++i) out.value = (out.value << 8) | rc();
  return out;
}

std::uint64_t BitReader::handle_ref(std::uint64_t self, RefKind* kind) {
  const HandleCode hc = h();
  RefKind k = RefKind::None;
  std::uint64_t v = hc.value;
  // Codes 2 to 5 have the same numbers as the RefKind members, hence the cast. The relative codes
  // start from the record's own handle: with self 0x100, code 0xC and value 3 give 0xFD. Other
  // codes return the stored value with kind None.
  switch (hc.code) {
    case 2: case 3: case 4: case 5: k = static_cast<RefKind>(hc.code); break;
    case 6: v = self + 1; break;
    case 8: v = self - 1; break;
    case 0xA: v = self + hc.value; break;
    case 0xC: v = self - hc.value; break;
    default: break;
  }
  if (kind) *kind = k;
  return v;
}

std::string BitReader::tv() {
  const auto length = static_cast<std::uint16_t>(bs());
  // The length is tested against the remaining bits before anything is reserved or read, so a
  // damaged length costs no large allocation.
  if (failed_ || static_cast<std::uint64_t>(length) * 8 > remaining()) {
    failed_ = true;
    pos_ = end_;
    return {};
  }
  std::string out;
  out.reserve(length);
  bool cut = false;
  for (unsigned i = 0; i < length; ++i) {
    const char c = static_cast<char>(rc());
    // Reading goes on after the NUL without keeping the bytes, so the position ends up behind the
    // whole field and the next field is read from the right bit.
    if (c == '\0') cut = true;
    if (!cut) out += c;
  }
  return out;
}

std::string BitReader::tu() {
  const auto length = static_cast<std::uint16_t>(bs());
  if (failed_ || static_cast<std::uint64_t>(length) * 16 > remaining()) {
    failed_ = true;
    pos_ = end_;
    return {};
  }
  std::string out;
  out.reserve(length);
  bool cut = false;
  for (unsigned i = 0; i < length; ++i) {
    char32_t unit = rs();
    if (cut) continue;
    if (unit == 0) {
      cut = true;
      continue;
    }
    // A high surrogate takes the next unit with it, provided the length still has one. Units
    // 0xD834 0xDD1E give 0x10000 + (0x34 << 10) + 0x11E = U+1D11E.
    if (unit >= 0xD800 && unit < 0xDC00 && i + 1 < length) {
      const char32_t low = rs();
      // The low unit counts towards the stored length, so the index must move with it or the loop
      // would read into the next field.
      ++i;
      if (low >= 0xDC00 && low < 0xE000) {
        append_utf8(out, 0x10000 + ((unit - 0xD800) << 10) + (low - 0xDC00));
      } else {
        append_utf8(out, U'\uFFFD');
        // A NUL read in the low unit's place still ends the text.
        if (low == 0) cut = true;
      }
      continue;
    }
    // A surrogate without a partner has no valid UTF-8 form, so it is replaced.
    if (unit >= 0xD800 && unit < 0xE000) unit = U'\uFFFD';
    append_utf8(out, unit);
  }
  return out;
}

Vec3 BitReader::be(bool bit_coded) {
  if (bit_coded && b()) return {0, 0, 1};
  return point3bd();
}

double BitReader::bt(bool bit_coded) {
  if (bit_coded && b()) return 0.0;
  return bd();
}

// Types 0 to 255 take a byte, and the second form covers 0x1F0 to 0x2EF as an offset byte. The two
// remaining codes both read a raw 16-bit value.
std::uint16_t BitReader::ot() {
  switch (bb()) {
    case 0: return rc();
    case 1: return static_cast<std::uint16_t>(rc() + 0x1F0);
    default: return rs();
  }
}

DwgColor BitReader::cmc(bool rich, bool unicode) {
  DwgColor c;
  c.index = bs();
  if (!rich) return c;
  c.rgb_value = static_cast<std::uint32_t>(bl());
  c.has_rgb = c.rgb_value != 0;
  // Bit 0 announces the colour name and bit 1 the book name, in that order. An absent name takes
  // no space at all, not even a length.
  const std::uint8_t flags = rc();
  if (flags & 1) c.name = unicode ? tu() : tv();
  if (flags & 2) c.book_name = unicode ? tu() : tv();
  return c;
}

DwgColor BitReader::enc() {
  DwgColor c;
  const auto v = static_cast<std::uint16_t>(bs());
  // The low 12 bits are the index and the high bits are flags. The optional values follow in a
  // fixed order, colour before transparency.
  c.index = static_cast<std::int16_t>(v & 0x0FFF);
  c.book_reference = v & 0x4000;
  // A colour-book colour keeps its value in the DBCOLOR object it refers to.
  if ((v & 0x8000) && !c.book_reference) {
    c.rgb_value = static_cast<std::uint32_t>(bl());
    c.has_rgb = true;
  }
  if (v & 0x2000) {
    c.transparency = static_cast<std::uint32_t>(bl());
    c.has_transparency = true;
  }
  return c;
}

// Only x and y are stored; z keeps its default of 0.
Vec3 BitReader::point2rd() {
  Vec3 p;
  p.x = rd();
  p.y = rd();
  return p;
}

Vec3 BitReader::point3rd() {
  Vec3 p = point2rd();
  p.z = rd();
  return p;
}

Vec3 BitReader::point2bd() {
  Vec3 p;
  p.x = bd();
  p.y = bd();
  return p;
}

Vec3 BitReader::point3bd() {
  Vec3 p = point2bd();
  p.z = bd();
  return p;
}

std::string BitReader::bytes(std::size_t n) {
  // Checked before the string is allocated, so a count beyond the data returns an empty string and
  // fails the reader.
  if (static_cast<std::uint64_t>(n) * 8 > remaining()) {
    failed_ = true;
    pos_ = end_;
    return {};
  }
  std::string out(n, '\0');
  for (std::size_t i = 0; i < n; ++i) out[i] = static_cast<char>(rc());
  return out;
}

// ---------------------------------------------------------------------------- writer

void BitWriter::put(std::uint64_t value, unsigned count) {
  // Fills the current byte's free bits at a time rather than one bit at a time.
  while (count > 0) {
    // The last byte's unused low bits are always zero, which lets new bits be ORed in. After the
    // two bits 01, writing 15 in eight bits puts 000011 in the first byte (0x43) and 11 at the top
    // of the next (0xC0).
    const unsigned used = static_cast<unsigned>(bits_ & 7);
    if (used == 0) out_.push_back(0);
    const unsigned room = 8 - used;
    const unsigned take = count < room ? count : room;
    // Takes the highest bits not yet written, so the value goes out from its top bit down however
    // many bytes it crosses.
    const auto chunk = static_cast<std::uint8_t>((value >> (count - take)) & ((1u << take) - 1));
    out_.back() |= static_cast<std::uint8_t>(chunk << (room - take));
    bits_ += take;
    count -= take;
  }
}

void BitWriter::align() {
  // Only the count moves: the last byte already holds zeros in its unused bits, and the next put()
  // starts a new byte.
  bits_ = (bits_ + 7) & ~std::uint64_t{7};
}

// The 32 bits must already have been written, since this indexes existing bytes and adds none. It
// works bit by bit because the position need not be byte-aligned, and it clears as well as sets
// bits, so any earlier value is replaced. The byte order is that of rl(), lowest first.
void BitWriter::patch_rl(std::uint64_t bit_position, std::uint32_t value) {
  for (unsigned byte = 0; byte < 4; ++byte) {
    const std::uint8_t v = static_cast<std::uint8_t>(value >> (8 * byte));
    for (unsigned i = 0; i < 8; ++i) {
      const std::uint64_t at = bit_position + byte * 8 + i;
      const std::uint8_t mask = static_cast<std::uint8_t>(0x80 >> (at & 7));
      if ((v >> (7 - i)) & 1) {
        out_[at >> 3] |= mask;
      } else {
        out_[at >> 3] &= static_cast<std::uint8_t>(~mask);
      }
    }
  }
}

void BitWriter::append(const BitWriter& other) { append_bits(other.out_, other.bits_); }

void BitWriter::append_bits(std::span<const std::uint8_t> bytes, std::uint64_t bit_count) {
  // On a byte boundary whole bytes can be copied directly. The leftover bits go through put() one
  // by one, so bits beyond bit_count never reach the output and the last byte stays zero-padded.
  if ((bits_ & 7) == 0) {
    const std::uint64_t whole = bit_count >> 3;
    out_.insert(out_.end(), bytes.begin(), bytes.begin() + static_cast<std::ptrdiff_t>(whole));
    bits_ += whole * 8;
    for (std::uint64_t i = whole * 8; i < bit_count; ++i) put((bytes[i >> 3] >> (7 - (i & 7))) & 1, 1);
    return;
  }
  std::uint64_t i = 0;
  // Off a boundary each source byte is split over two output bytes by put().
  for (; i + 8 <= bit_count; i += 8) put(bytes[i >> 3], 8);
  for (; i < bit_count; ++i) put((bytes[i >> 3] >> (7 - (i & 7))) & 1, 1);
}

void BitWriter::b(bool v) { put(v ? 1 : 0, 1); }
void BitWriter::bb(std::uint8_t v) { put(v & 3, 2); }

void BitWriter::b3(std::uint8_t v) {
  // 0 → 0, 2 → 10, 6 → 110, 7 → 111: the first bits that hold ones, then a stop bit.
  if (v == 0) {
    put(0, 1);
  } else if (v <= 2) {
    put(0b10, 2);
  } else if (v <= 6) {
    put(0b110, 3);
  } else {
    put(0b111, 3);
  }
}

void BitWriter::bits4(std::uint8_t v) { put(v & 0xF, 4); }
void BitWriter::rc(std::uint8_t v) { put(v, 8); }

void BitWriter::rs(std::uint16_t v) {
  rc(static_cast<std::uint8_t>(v));
  rc(static_cast<std::uint8_t>(v >> 8));
}

void BitWriter::rl(std::uint32_t v) {
  rs(static_cast<std::uint16_t>(v));
  rs(static_cast<std::uint16_t>(v >> 16));
}

void BitWriter::rll(std::uint64_t v) {
  rl(static_cast<std::uint32_t>(v));
  rl(static_cast<std::uint32_t>(v >> 32));
}

void BitWriter::rd(double v) { rll(std::bit_cast<std::uint64_t>(v)); }

void BitWriter::bs(std::int16_t v) {
  // Compared as unsigned, so a negative value is large and takes the raw form: -1 is 0xFFFF. The
  // tests for 0 and 256 come first because those need no data bits.
  const auto u = static_cast<std::uint16_t>(v);
  if (u == 0) {
    bb(2);
  } else if (u == 256) {
    bb(3);
  } else if (u < 256) {
    bb(1);
    rc(static_cast<std::uint8_t>(u));
  } else {
    bb(0);
    rs(u);
  }
}

// Without a short form for 256, that value and everything above it is written raw in 34 bits.
void BitWriter::bl(std::int32_t v) {
  const auto u = static_cast<std::uint32_t>(v);
  if (u == 0) {
    bb(2);
  } else if (u < 256) {
    bb(1);
    rc(static_cast<std::uint8_t>(u));
  } else {
    bb(0);
    rl(u);
  }
}

void BitWriter::bll(std::uint64_t v) {
  unsigned n = 0;
  // Counts the bytes up to the highest nonzero one: 0x123456789A needs five, and 0 needs none,
  // leaving just the three count bits.
  for (std::uint64_t t = v; t != 0; t >>= 8) ++n;
  if (n > 7) n = 7;  // the count has three bits; values past 56 bits do not occur
  put(n, 3);
  for (unsigned i = 0; i < n; ++i) rc(static_cast<std::uint8_t>(v >> (8 * i)));
}

void BitWriter::bd(double v) {
  // Compares bit patterns, not numbers: -0.0 == 0.0 is true for doubles, and the short form would
  // lose the sign.
  const auto bits = std::bit_cast<std::uint64_t>(v);
  if (bits == std::bit_cast<std::uint64_t>(1.0)) {
    bb(1);
  } else if (bits == 0) {
    bb(2);
  } else {
    bb(0);
    rd(v);
  }
}

// Tries the forms from shortest to longest: 2, 34, 50 and 66 bits. Bytes 4 to 7 hold the sign,
// exponent and upper mantissa, so values near the default share them and only the low bytes are
// stored.
void BitWriter::dd(double v, double default_value) {
  const auto nv = std::bit_cast<std::array<std::uint8_t, 8>>(v);
  const auto dv = std::bit_cast<std::array<std::uint8_t, 8>>(default_value);
  if (nv == dv) {
    bb(0);
    return;
  }
  if (std::memcmp(nv.data() + 4, dv.data() + 4, 4) == 0) {
    bb(1);
    for (int i = 0; i < 4; ++i) rc(nv[i]);
    return;
  }
  if (std::memcmp(nv.data() + 6, dv.data() + 6, 2) == 0) {
    bb(2);
    rc(nv[4]);
    rc(nv[5]);
    for (int i = 0; i < 4; ++i) rc(nv[i]);
    return;
  }
  bb(3);
  rd(v);
}

void BitWriter::mc(std::int64_t v) {
  const bool negative = v < 0;
  // Negated as unsigned, since the most negative 64-bit value has no positive signed counterpart.
  std::uint64_t magnitude = negative ? 0 - static_cast<std::uint64_t>(v) : static_cast<std::uint64_t>(v);
  // The limit is 0x40, not 0x80, because the last byte needs bit 6 for the sign. So 64 takes two
  // bytes, 0xC0 0x00, and 63 takes one.
  while (magnitude >= 0x40) {
    rc(static_cast<std::uint8_t>(0x80 | (magnitude & 0x7F)));
    magnitude >>= 7;
  }
  rc(static_cast<std::uint8_t>(magnitude | (negative ? 0x40 : 0)));
}

void BitWriter::umc(std::uint64_t v) {
  while (v >= 0x80) {
    rc(static_cast<std::uint8_t>(0x80 | (v & 0x7F)));
    v >>= 7;
  }
  rc(static_cast<std::uint8_t>(v));
}

void BitWriter::ms(std::uint64_t v) {
  // 40000 is 0x9C40: the first word is 0x8000 | 0x1C40, stored as 0x40 0x9C, and the second is 1.
  while (v >= 0x8000) {
    rs(static_cast<std::uint16_t>(0x8000 | (v & 0x7FFF)));
    v >>= 15;
  }
  rs(static_cast<std::uint16_t>(v));
}

void BitWriter::h(std::uint8_t code, std::uint64_t value) {
  unsigned n = 0;
  // Leading zero bytes are left out: 0x1234 with code 3 becomes 0x32 0x12 0x34, and a zero value
  // is the code byte alone.
  for (std::uint64_t t = value; t != 0; t >>= 8) ++n;
  rc(static_cast<std::uint8_t>((code << 4) | n));
  for (unsigned i = n; i-- > 0;) rc(static_cast<std::uint8_t>(value >> (8 * i)));
}

bool BitWriter::tv(std::string_view bytes) {
  if (bytes.empty()) {
    bs(0);
    return true;
  }
  const std::size_t n = std::min(bytes.size(), kMaxTextUnits);
  // The count includes the NUL. At the limit it is 0xFFFF, which passes through the signed
  // parameter as -1 and is read back as unsigned.
  bs(static_cast<std::int16_t>(static_cast<std::uint16_t>(n + 1)));
  for (std::size_t i = 0; i < n; ++i) rc(static_cast<std::uint8_t>(bytes[i]));
  rc(0);
  return n == bytes.size();
}

bool BitWriter::tu(std::string_view utf8) {
  if (utf8.empty()) {
    bs(0);
    return true;
  }
  std::u16string units;
  for (char32_t c : decode_utf8(utf8)) {
    if (c >= 0x10000) {
      // U+1D11E less 0x10000 is 0xD11E; its upper ten bits give 0xD834 and its lower ten 0xDD1E.
      units += static_cast<char16_t>(0xD800 + ((c - 0x10000) >> 10));
      units += static_cast<char16_t>(0xDC00 + ((c - 0x10000) & 0x3FF));
    } else {
      units += static_cast<char16_t>(c);
    }
  }
  const bool whole = units.size() <= kMaxTextUnits;
  if (!whole) {
    std::size_t n = kMaxTextUnits;
    // If the last unit kept is a high surrogate, its partner lies beyond the limit, so both are
    // left out.
    if (units[n - 1] >= 0xD800 && units[n - 1] < 0xDC00) --n;
    units.resize(n);
  }
  bs(static_cast<std::int16_t>(static_cast<std::uint16_t>(units.size() + 1)));
  for (char16_t u : units) rs(u);
  rs(0);
  return whole;
}

void BitWriter::be(const Vec3& v, bool bit_coded) {
  // Compared by bits, so a vector with -0.0 in x or y is written in full and keeps its signs.
  const bool unit_z = std::bit_cast<std::uint64_t>(v.x) == 0 && std::bit_cast<std::uint64_t>(v.y) == 0 &&
                      std::bit_cast<std::uint64_t>(v.z) == std::bit_cast<std::uint64_t>(1.0);
  if (bit_coded) {
    b(unit_z);
    if (unit_z) return;
  }
  point3bd(v);
}

void BitWriter::bt(double v, bool bit_coded) {
  // As in be(), -0.0 does not count as zero here.
  const bool zero = std::bit_cast<std::uint64_t>(v) == 0;
  if (bit_coded) {
    b(zero);
    if (zero) return;
  }
  bd(v);
}

void BitWriter::ot(std::uint16_t v) {
  if (v < 256) {
    bb(0);
    rc(static_cast<std::uint8_t>(v));
  } else if (v >= 0x1F0 && v < 0x2F0) {
    bb(1);
    rc(static_cast<std::uint8_t>(v - 0x1F0));
  } else {
    bb(2);
    rs(v);
  }
}

std::uint32_t cmc_method_value(const DwgColor& c) {
  if (c.has_rgb) return c.rgb_value;
  // An index colour is packed into the low byte, so index 5 becomes 0xC3000005.
  return c.index == 0 ? 0xC1000000u : c.index == 256 ? 0xC0000000u : 0xC3000000u | static_cast<std::uint8_t>(c.index);
}

void BitWriter::cmc(const DwgColor& c, bool rich, bool unicode) {
  if (!rich) {
    bs(c.index);
    return;
  }
  // The rich form always writes index 0 and puts the colour in the value that follows, so an
  // indexed colour reads back with index 0 and its method value in rgb_value.
  bs(0);
  bl(static_cast<std::int32_t>(cmc_method_value(c)));
  const std::uint8_t flags = static_cast<std::uint8_t>((c.name.empty() ? 0 : 1) | (c.book_name.empty() ? 0 : 2));
  rc(flags);
  if (flags & 1) unicode ? tu(c.name) : tv(c.name);
  if (flags & 2) unicode ? tu(c.book_name) : tv(c.book_name);
}

void BitWriter::enc(const DwgColor& c) {
  std::uint16_t v = static_cast<std::uint16_t>(c.index) & 0x0FFF;
  if (c.has_rgb) v |= 0x8000;
  if (c.has_transparency) v |= 0x2000;
  // A book reference sets both flags but writes no colour value, here and in the reader alike. The
  // two conditions must stay the same or every later field shifts.
  if (c.book_reference) v |= 0x4000 | 0x8000;
  bs(static_cast<std::int16_t>(v));
  if ((v & 0x8000) && !c.book_reference) bl(static_cast<std::int32_t>(c.rgb_value));
  if (v & 0x2000) bl(static_cast<std::int32_t>(c.transparency));
}

void BitWriter::point2rd(const Vec3& v) {
  rd(v.x);
  rd(v.y);
}

void BitWriter::point3rd(const Vec3& v) {
  point2rd(v);
  rd(v.z);
}

void BitWriter::point2bd(const Vec3& v) {
  bd(v.x);
  bd(v.y);
}

void BitWriter::point3bd(const Vec3& v) {
  point2bd(v);
  bd(v.z);
}

void BitWriter::bytes(std::string_view raw) {
  for (char c : raw) rc(static_cast<std::uint8_t>(c));
}

// ---------------------------------------------------------------------------- checks

std::uint16_t crc16(std::uint16_t seed, std::span<const std::uint8_t> bytes) {
  // The table is built once, on the first call, and holds the effect of eight shift steps for each
  // byte value.
  static const auto table = [] {
    std::array<std::uint16_t, 256> t{};
    for (unsigned i = 0; i < 256; ++i) {
      unsigned c = i;
      for (int k = 0; k < 8; ++k) c = (c & 1) ? (c >> 1) ^ 0xA001 : c >> 1;
      t[i] = static_cast<std::uint16_t>(c);
    }
    return t;
  }();
  // With no inversion at either end, the result of one block can be passed as the seed of the
  // next.
  std::uint16_t crc = seed;
  for (std::uint8_t b : bytes) crc = static_cast<std::uint16_t>((crc >> 8) ^ table[(crc ^ b) & 0xFF]);
  return crc;
}

std::uint32_t crc32(std::uint32_t seed, std::span<const std::uint8_t> bytes) {
  static const auto table = [] {
    std::array<std::uint32_t, 256> t{};
    for (std::uint32_t i = 0; i < 256; ++i) {
      std::uint32_t c = i;
      for (int k = 0; k < 8; ++k) c = (c & 1) ? (c >> 1) ^ 0xEDB88320u : c >> 1;
      t[i] = c;
    }
    return t;
  }();
  // The inversion at the start undoes the one at the end of a previous call, so data can be summed
  // in pieces by passing each result as the next seed.
  std::uint32_t crc = ~seed;
  for (std::uint8_t b : bytes) crc = (crc >> 8) ^ table[(crc ^ b) & 0xFF];
  return ~crc;
}

}  // namespace quodra::dwg
