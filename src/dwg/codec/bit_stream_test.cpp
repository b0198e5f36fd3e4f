// The bit codes against hand-computed encodings, and reader/writer round trips.
#include "dwg/codec/bit_stream.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <limits>
#include <string>
#include <vector>

namespace quodra::dwg {
namespace {

// Checks the bit codes from two sides: fixed byte sequences pin down the stored form, and long
// write-then-read sequences show that reader and writer agree. Both are needed, since a round trip
// alone would pass if both sides shared the same mistake. Further tests cover text length limits,
// reads beyond the end, checksums, and appending and patching at unaligned positions. Each test
// builds its own writers and readers, so no state passes between them.
std::vector<std::uint8_t> bytes_of(const BitWriter& w) { return w.bytes(); }

// Takes ints so that byte lists can be written without casts; the vector's range constructor
// narrows each one.
std::vector<std::uint8_t> hex(std::initializer_list<int> v) { return {v.begin(), v.end()}; }

TEST(DwgBitStream, WriterMatchesKnownEncodings) {
  struct Case {
    const char* what;
    std::function<void(BitWriter&)> write;
    std::vector<std::uint8_t> expected;
  };
  // Expected bytes include the zero padding of the last one. BS 15 is 01 then 00001111, which
  // gives 0x43 0xC0. The last case chains five values to show that codes follow each other without
  // alignment: 34 bits in five bytes.
  const std::vector<Case> cases = {
      {"BS 0", [](BitWriter& w) { w.bs(0); }, hex({0x80})},
      {"BS 256", [](BitWriter& w) { w.bs(256); }, hex({0xC0})},
      {"BS 15", [](BitWriter& w) { w.bs(15); }, hex({0x43, 0xC0})},
      {"BS 257", [](BitWriter& w) { w.bs(257); }, hex({0x00, 0x40, 0x40})},
      {"BS 1000", [](BitWriter& w) { w.bs(1000); }, hex({0x3A, 0x00, 0xC0})},
      {"BL 300", [](BitWriter& w) { w.bl(300); }, hex({0x0B, 0x00, 0x40, 0x00, 0x00})},
      {"BD 0", [](BitWriter& w) { w.bd(0.0); }, hex({0x80})},
      {"BD 1", [](BitWriter& w) { w.bd(1.0); }, hex({0x40})},
      {"BD 2.5", [](BitWriter& w) { w.bd(2.5); }, hex({0, 0, 0, 0, 0, 0, 0x01, 0x10, 0x00})},
      {"MC 4610", [](BitWriter& w) { w.mc(4610); }, hex({0x82, 0x24})},
      {"MC 112", [](BitWriter& w) { w.mc(112); }, hex({0xF0, 0x00})},
      {"MC 64", [](BitWriter& w) { w.mc(64); }, hex({0xC0, 0x00})},
      {"MC -1", [](BitWriter& w) { w.mc(-1); }, hex({0x41})},
      {"MC -4610", [](BitWriter& w) { w.mc(-4610); }, hex({0x82, 0x64})},
      {"UMC 200", [](BitWriter& w) { w.umc(200); }, hex({0xC8, 0x01})},
      {"MS 100", [](BitWriter& w) { w.ms(100); }, hex({0x64, 0x00})},
      {"MS 40000", [](BitWriter& w) { w.ms(40000); }, hex({0x40, 0x9C, 0x01, 0x00})},
      {"hard pointer 0x1F", [](BitWriter& w) { w.handle_ref(RefKind::HardPointer, 0x1F); }, hex({0x51, 0x1F})},
      {"hard owner 0x1234", [](BitWriter& w) { w.handle_ref(RefKind::HardOwner, 0x1234); }, hex({0x32, 0x12, 0x34})},
      {"null soft pointer", [](BitWriter& w) { w.handle_ref(RefKind::SoftPointer, 0); }, hex({0x40})},
      {"BS run", [](BitWriter& w) { w.bs(257); w.bs(0); w.bs(256); w.bs(15); w.bs(0); },
       hex({0x00, 0x40, 0x6D, 0x0F, 0x80})},
  };
  for (const Case& c : cases) {
    // A new writer for each case makes every code start at bit 0, as the expected bytes assume.
    BitWriter w;
    c.write(w);
    EXPECT_EQ(bytes_of(w), c.expected) << c.what;
  }
}

// The reads below must mirror these writes exactly in order and arguments. One wrong width would
// shift everything after it, so a single fault can show up as many failed checks.
TEST(DwgBitStream, ReaderRoundTripsEveryCode) {
  BitWriter w;
  w.b(true);
  w.bb(2);
  w.b3(6);
  w.bits4(9);
  w.rc(0xAB);
  w.rs(0xBEEF);
  w.rl(0xDEADBEEF);
  w.rll(0x0123456789ABCDEFull);
  w.rd(-3.25);
  // Values on both sides of each form's limits: the constants 0 and 256, the byte form up to 255,
  // and raw values including negatives.
  for (std::int16_t v : {0, 1, 255, 256, 257, -1, 32767, -32768}) w.bs(v);
  for (std::int32_t v : {0, 1, 255, 256, -1, 2147483647}) w.bl(v);
  w.bll(0x123456789Aull);
  for (double v : {0.0, 1.0, -0.0, 1e300, 0.1}) w.bd(v);
  // The first call differs from its default in the top bytes and is written in full; the second
  // matches it and takes two bits. The last two differ only in the low four bytes.
  w.dd(10.0, 0.0);
  w.dd(10.0, 10.0);
  w.dd(10.000001, 10.0);
  w.dd(std::nextafter(10.0, 11.0), 10.0);
  // 63 is the largest magnitude that fits one byte beside the sign bit; 64 and -64 already need
  // two.
  for (std::int64_t v : {0LL, 63LL, 64LL, -64LL, 1LL << 40, -(1LL << 40)}) w.mc(v);
  w.umc(1ull << 50);
  w.ms(1ull << 35);
  w.h(0, 0x2A);
  w.h(0xC, 3);
  w.tv("ByBlock");
  w.tv("");
  // The last character lies above U+FFFF, so this also covers surrogate pairs in both directions.
  w.tu("π≈3 𝄞");
  w.be({0, 0, 1});
  w.be({0, 0, -1});
  w.bt(0.0);
  w.bt(2.5);
  // One value for each of the three forms: a byte, an offset byte and a raw short.
  w.ot(77);
  w.ot(0x1F5);
  w.ot(0x300);
  DwgColor rgb;
  rgb.index = 0;
  rgb.rgb_value = 0xC2102030;
  rgb.has_rgb = true;
  rgb.name = "red";
  w.cmc(rgb, true);
  DwgColor ent;
  ent.index = 5;
  ent.has_transparency = true;
  ent.transparency = 0x020000FF;
  // Index 5 with the transparency flag is stored as 0x2005, followed by the transparency value
  // alone.
  w.enc(ent);

  const auto bytes = w.bytes();
  BitReader r(bytes);
  EXPECT_TRUE(r.b());
  EXPECT_EQ(r.bb(), 2);
  EXPECT_EQ(r.b3(), 6);
  EXPECT_EQ(r.bits4(), 9);
  EXPECT_EQ(r.rc(), 0xAB);
  EXPECT_EQ(r.rs(), 0xBEEF);
  EXPECT_EQ(r.rl(), 0xDEADBEEFu);
  EXPECT_EQ(r.rll(), 0x0123456789ABCDEFull);
  EXPECT_EQ(r.rd(), -3.25);
  for (std::int16_t v : {0, 1, 255, 256, 257, -1, 32767, -32768}) EXPECT_EQ(r.bs(), v);
  for (std::int32_t v : {0, 1, 255, 256, -1, 2147483647}) EXPECT_EQ(r.bl(), v);
  EXPECT_EQ(r.bll(), 0x123456789Aull);
  for (double v : {0.0, 1.0, -0.0, 1e300, 0.1}) {
    const double got = r.bd();
    EXPECT_EQ(got, v);
    // EXPECT_EQ treats -0.0 and 0.0 as equal, so the sign needs its own check.
    EXPECT_EQ(std::signbit(got), std::signbit(v));
  }
  EXPECT_EQ(r.dd(0.0), 10.0);
  EXPECT_EQ(r.dd(10.0), 10.0);
  EXPECT_EQ(r.dd(10.0), 10.000001);
  EXPECT_EQ(r.dd(10.0), std::nextafter(10.0, 11.0));
  for (std::int64_t v : {0LL, 63LL, 64LL, -64LL, 1LL << 40, -(1LL << 40)}) EXPECT_EQ(r.mc(), v);
  EXPECT_EQ(r.umc(), 1ull << 50);
  EXPECT_EQ(r.ms(), 1ull << 35);
  const HandleCode own = r.h();
  EXPECT_EQ(own.code, 0);
  EXPECT_EQ(own.value, 0x2Au);
  // Starts as another kind, so the check for None below proves that the call sets it.
  RefKind kind = RefKind::HardOwner;
  // Code 0xC with value 3 counts back from the record's handle: 0x100 - 3 = 0xFD.
  EXPECT_EQ(r.handle_ref(0x100, &kind), 0xFDu);
  EXPECT_EQ(kind, RefKind::None);
  EXPECT_EQ(r.tv(), "ByBlock");
  EXPECT_EQ(r.tv(), "");
  EXPECT_EQ(r.tu(), "π≈3 𝄞");
  EXPECT_EQ(r.be(), (Vec3{0, 0, 1}));
  EXPECT_EQ(r.be(), (Vec3{0, 0, -1}));
  EXPECT_EQ(r.bt(), 0.0);
  EXPECT_EQ(r.bt(), 2.5);
  EXPECT_EQ(r.ot(), 77);
  EXPECT_EQ(r.ot(), 0x1F5);
  EXPECT_EQ(r.ot(), 0x300);
  const DwgColor c = r.cmc(true);
  EXPECT_EQ(c.rgb_value, 0xC2102030u);
  EXPECT_EQ(c.name, "red");
  const DwgColor e = r.enc();
  EXPECT_EQ(e.index, 5);
  EXPECT_TRUE(e.has_transparency);
  EXPECT_EQ(e.transparency, 0x020000FFu);
  EXPECT_FALSE(r.failed());
  // Less than a byte may remain, which is the padding of the last one; more would mean that some
  // field was read too short.
  EXPECT_LT(r.remaining(), 8u);
}

// A text's length is a 16-bit count that readers take as unsigned: texts up to 65,534
// bytes or UTF-16 units (and the NUL) are written whole, longer ones cut and said to be.
TEST(DwgBitStream, LongTextsAreWholeUpToTheUnsignedLength) {
  const std::string pair = "\xF0\x9D\x84\x9E";  // one character, two UTF-16 units
  struct Case {
    std::string text;
    bool unicode;
    std::size_t kept;  // bytes of the text read back
    bool whole;
  };
  const std::vector<Case> cases = {
      {std::string(40'000, 'x'), false, 40'000, true},
      {std::string(kMaxTextUnits, 'x'), false, kMaxTextUnits, true},
      {std::string(70'000, 'x'), false, kMaxTextUnits, false},
      {std::string(40'000, 'x'), true, 40'000, true},
      {std::string(70'000, 'x'), true, kMaxTextUnits, false},
      // A surrogate pair the limit would split is left out whole.
      {std::string(kMaxTextUnits - 1, 'x') + pair, true, kMaxTextUnits - 1, false},
  };
  for (const Case& c : cases) {
    BitWriter w;
    EXPECT_EQ(c.unicode ? w.tu(c.text) : w.tv(c.text), c.whole) << c.text.size();
    w.rc(0x5A);  // what follows the text is still where it belongs
    BitReader r(w.bytes());
    const std::string back = c.unicode ? r.tu() : r.tv();
    EXPECT_EQ(back.size(), c.kept) << c.text.size();
    EXPECT_EQ(back, c.text.substr(0, c.kept));
    // Finding the marker shows that the reader consumed the NUL and stopped at the right bit.
    EXPECT_EQ(r.rc(), 0x5A);
    EXPECT_FALSE(r.failed());
  }
}

TEST(DwgBitStream, ReadingPastTheEndFailsWithoutLeavingTheBytes) {
  const std::vector<std::uint8_t> bytes = {0x00, 0x40};  // BS with a 16-bit value cut short
  BitReader r(bytes);
  // After the two form bits 14 remain: the first byte is read, the second finds only six bits and
  // fails, moving the position to the end.
  r.bs();
  EXPECT_TRUE(r.failed());
  EXPECT_EQ(r.remaining(), 0u);

  // A text whose length is larger than what remains reads nothing.
  BitWriter w;
  w.bs(30000);
  w.rc('a');
  const auto t = w.bytes();
  BitReader rt(t);
  EXPECT_EQ(rt.tv(), "");
  EXPECT_TRUE(rt.failed());

  // A modular char without its last byte, and a handle with a counter over 8.
  const std::vector<std::uint8_t> endless(12, 0x80);
  BitReader rm(endless);
  rm.mc();
  EXPECT_TRUE(rm.failed());
  // The low nibble asks for nine bytes and nine are present, so the failure comes from the counter
  // itself.
  const std::vector<std::uint8_t> bad_handle = {0x09, 1, 2, 3, 4, 5, 6, 7, 8, 9};
  BitReader rh(bad_handle);
  rh.h();
  EXPECT_TRUE(rh.failed());

  // A window over part of the bytes stops at its end.
  const std::vector<std::uint8_t> ff = {0xFF, 0xFF};
  // The window holds bits 4 to 8, five in all: four for bits4() and one for b(). The next read
  // fails although the buffer has more bits.
  BitReader window(ff, 4, 9);
  EXPECT_EQ(window.bits4(), 0xF);
  EXPECT_TRUE(window.b());
  EXPECT_FALSE(window.failed());
  window.b();
  EXPECT_TRUE(window.failed());
}

TEST(DwgBitStream, ChecksumsMatchTheirCheckValues) {
  // The digits 1 to 9 are the customary check input for CRC algorithms, with published results for
  // the common variants.
  const std::string digits = "123456789";
  const std::span<const std::uint8_t> s(reinterpret_cast<const std::uint8_t*>(digits.data()), digits.size());
  EXPECT_EQ(crc16(0, s), 0xBB3D);
  // A nonzero seed shows that the starting value takes part in the result.
  EXPECT_EQ(crc16(0xC0C1, s), 0x7E6C);
  EXPECT_EQ(crc32(0, s), 0xCBF43926u);
  const std::vector<std::uint8_t> last_chunk = {0x00, 0x02};
  EXPECT_EQ(crc16(0xC0C1, last_chunk), 0x01D0);
}

TEST(DwgBitStream, AppendAndPatchKeepBitPositions) {
  BitWriter a;
  // One bit puts everything after it off the byte boundary, so the append and the patch both take
  // their unaligned paths.
  a.b(true);
  const std::uint64_t at = a.position();
  a.rl(0);
  BitWriter b;
  b.bb(3);
  b.rc(0x5A);
  a.append(b);
  // Patched after the append, so the reads below also show that the bits on both sides of the 32
  // patched ones are untouched.
  a.patch_rl(at, 0x11223344);
  const auto bytes = a.bytes();
  BitReader r(bytes);
  EXPECT_TRUE(r.b());
  EXPECT_EQ(r.rl(), 0x11223344u);
  EXPECT_EQ(r.bb(), 3);
  EXPECT_EQ(r.rc(), 0x5A);
  EXPECT_FALSE(r.failed());
}

}  // namespace
}  // namespace quodra::dwg
