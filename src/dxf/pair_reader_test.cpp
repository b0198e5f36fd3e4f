// The pair reader on text and binary DXF: value typing, escapes, and every failure.
#include <gtest/gtest.h>

#include <fmt/format.h>

#include <algorithm>
#include <bit>
#include <cerrno>
#include <chrono>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <limits>
#include <thread>

#include <unistd.h>

#include "base/utf8.h"
#include "dxf/escapes.h"
#include "dxf/file_bytes.h"
#include "dxf/pair_reader.h"

namespace quodra::dxf {
namespace {

using Pairs = std::vector<DxfPair>;

Pairs read_ok(std::string_view bytes, std::uint64_t limit = 1000) {
  auto r = parse_dxf_text(bytes, limit);
  EXPECT_TRUE(r.has_value()) << (r ? "" : r.error().message());
  return r ? *r : Pairs{};
}

std::string read_error(std::string_view bytes, std::uint64_t limit = 1000) {
  auto r = parse_dxf_text(bytes, limit);
  EXPECT_FALSE(r.has_value());
  return r ? "" : r.error().message();
}

DxfValue value_of(std::int32_t code, std::string_view line) {
  const Pairs p = read_ok(std::to_string(code) + "\n" + std::string(line) + "\n");
  return p.size() == 1 ? p[0].value : DxfValue{};
}

TEST(ParseDxfText, FailsWithItsMessages) {
  struct Case { std::string bytes; std::string message; };
  const Case cases[] = {
      {"", "not a DXF file"},
      {"\n  \r\n\n", "not a DXF file"},
      {std::string(kBinaryDxfSentinel), "not a DXF file"},
      {"  0\nSECTION\n  2", "unexpected end of file"},
      // The line is named, never shown: the bytes may be any file's.
      {"  0\nSECTION\nabc\nx\n", "line 3: bad group code (not a whole number)"},
      {"1.0\nx\n", "line 1: bad group code (not a whole number)"},
      {"1 0\nx\n", "line 1: bad group code (not a whole number)"},
      {"0 1\nx\n", "line 1: bad group code (not a whole number)"},
      {"99999999999\nx\n", "line 1: bad group code (not a whole number)"},
      {"root:x:0:0:root:/root:/bin/bash\nv\n", "line 1: bad group code (not a whole number)"},
      {"\n\n  \xC3\xA9\xC3\xA9 \nv\n", "line 3: bad group code (not a whole number)"},
      // Found by fuzzing: nine non-digits once overflowed the code arithmetic.
      {"zzzzzzzzz\nv\n", "line 1: bad group code (not a whole number)"},
  };
  for (const Case& c : cases) EXPECT_EQ(read_error(c.bytes), c.message) << c.bytes;
}

TEST(ParseDxfText, CountsPairsOnTheRawBytesBeforeDecoding) {
  const std::string four = "0\nA\n0\nB\n0\nC\n0\nD\n";
  EXPECT_EQ(read_error(four, 3), "drawing too large: 4 DXF group codes, more than the 3 Quodra reads");
  // The early count sees a bad group code as a pair: the limit is checked first.
  EXPECT_EQ(read_error("0\nA\nbad\nB\n0\nC\n0\nD\n", 3),
            "drawing too large: 4 DXF group codes, more than the 3 Quodra reads");
  EXPECT_EQ(read_ok(four, 4).size(), 4u);
  // Pairs after EOF are neither counted nor read.
  EXPECT_EQ(read_ok("0\nA\n0\nEOF\n0\nB\n0\nC\n", 2).size(), 2u);
}

TEST(ParseDxfText, TypesValuesByGroupCode) {
  struct Case { std::int32_t code; std::string line; DxfValue value; };
  const Case cases[] = {
      {8, "  Layer 1  ", DxfString("  Layer 1  ")},
      {8, "", DxfString("")},
      {1, "tab\tend\r", DxfString("tab\tend")},
      {10, " 1.5 ", 1.5},
      // No finite number reads as 0.0; a real in an integer group is truncated, with
      // saturation; no number at all is 0.
      {10, "1e400", 0.0},
      {10, "nan", 0.0},
      {10, "", 0.0},
      {10, " x ", 0.0},
      {10, "-2878.6801180649677", -2878.6801180649677},
      {70, "3.7", std::int64_t(3)},
      {70, "-3.7", std::int64_t(-3)},
      {70, "1e20", std::numeric_limits<std::int64_t>::max()},
      {70, "-1e400", std::numeric_limits<std::int64_t>::min()},
      {70, "nan", std::int64_t(0)},
      {70, "", std::int64_t(0)},
      {70, "-", std::int64_t(0)},
      {70, "-12", std::int64_t(-12)},
      {90, "100000", std::int64_t(100000)},
      {290, "2", true},
      {290, "1.0", false},
      {290, "true", false},
      {310, " 0A1B ", DxfRaw{"0A1B"}},
  };
  for (const Case& c : cases) EXPECT_EQ(value_of(c.code, c.line), c.value) << c.code << " " << c.line;
}

TEST(ParseDxfText, ReadsLineFormsAndStopsAtEof) {
  const Pairs want = {DxfPair::text(0, "SECTION"), DxfPair::real(10, 1.0), DxfPair::text(0, "EOF")};
  for (const std::string& bytes : {std::string("0\nSECTION\n10\n1\n0\nEOF\n0\nLINE\n"),
                                  std::string("  0\r\nSECTION\r\n 10\r\n1\r\n  0\r\nEOF\r\n"),
                                  std::string("\xEF\xBB\xBF  0\nSECTION\n\n\n+10\n1\n  \n0\nEOF"),
                                  std::string("0\nSECTION\n010\n1.0\n0\nEOF\ngarbage")})
    EXPECT_EQ(read_ok(bytes), want) << bytes;
  // Codes in every width and sign.
  EXPECT_EQ(read_ok(" -1\nA\n 1 \nB\n1001\nC\n999\nD\n"),
            (Pairs{DxfPair::text(-1, "A"), DxfPair::text(1, "B"), DxfPair::text(1001, "C"), DxfPair::text(999, "D")}));
  // A file without EOF returns what it has.
  EXPECT_EQ(read_ok("0\nSECTION\n"), Pairs{DxfPair::text(0, "SECTION")});
}

TEST(ParseDxfText, DecodesEscapesAndCodePages) {
  EXPECT_EQ(value_of(1, "caf\\U+00E9 \\U+00e9"), DxfValue(DxfString("caf\u00E9 \u00E9")));
  EXPECT_EQ(value_of(1, "\\M+18140"), DxfValue(DxfString("\u3000")));
  // A code-page file has its text decoded before escapes are.
  const Pairs p = read_ok("9\n$DWGCODEPAGE\n3\nANSI_1251\n1\n\xC0\\U+00E9\n0\nEOF\n");
  EXPECT_EQ(p[2], DxfPair::text(1, "\u0410\u00E9"));
}

// Values in the middle of a file are looked at with the bytes after them: an escape
// anywhere in a short text is still decoded, nothing after a value becomes its own, and
// an EOF followed by more text still ends the file.
TEST(ParseDxfText, ValuesWithTextAfterThem) {
  const std::pair<std::string, std::string> cases[] = {
      {"\\U+0041", "A"},
      {"x\\U+0041y", "xAy"},
      {"ABCDEFGH\\U+0041", "ABCDEFGHA"},
      {"ABCDEFGHIJKLMNO", "ABCDEFGHIJKLMNO"},
      {"ABCDEFGHIJKLMNOP", "ABCDEFGHIJKLMNOP"},
      {"AB\\", "AB\\"},
      {"", ""},
      {"  Walls", "  Walls"},
  };
  const std::pair<std::string, double> reals[] = {
      {"1.5", 1.5}, {"-0.0", -0.0}, {"+2", 2.0}, {" 3.25 ", 3.25}, {"12x", 0.0},
      {"10091.468386985207", 10091.468386985207}, {"1e3", 1000.0}, {"", 0.0},
  };
  for (const std::string e : {"\n", "\r\n"}) {
    // The pair, a second one of its code, EOF, and text after it in the buffer.
    const auto file_of = [&](const std::string& code, const std::string& line, const std::string& second) {
      return read_ok(code + e + line + e + code + e + second + e + "  0" + e + "EOF" + e + code + e +
                     "not read: 12345678901234567890123456789" + e);
    };
    for (const auto& [line, text] : cases) {
      const Pairs p = file_of("  1", line, "\\U+0042\\U+0042");
      ASSERT_EQ(p.size(), 3u) << line;
      EXPECT_EQ(p[0], DxfPair::text(1, text)) << line;
      EXPECT_EQ(p[1], DxfPair::text(1, "BB")) << line;
      EXPECT_EQ(p[2], DxfPair::text(0, "EOF")) << line;
    }
    for (const auto& [line, value] : reals) {
      const Pairs p = file_of(" 10", line, "7777777777777777.25");
      ASSERT_EQ(p.size(), 3u) << line;
      EXPECT_EQ(std::bit_cast<std::uint64_t>(pair_value_as_real(p[0])), std::bit_cast<std::uint64_t>(value)) << line;
      EXPECT_EQ(p[1], DxfPair::real(10, 7777777777777777.25)) << line;
    }
  }
}

// A byte order mark before a header that names a code page is not decoded as text of
// that page (which made the first line a bad group code).
TEST(ParseDxfText, ByteOrderMarkBeforeANamedCodePage) {
  struct Case {
    const char* version;
    std::string value;      // the bytes in the file
    std::string_view text;  // as read
  } cases[] = {
      {"AC1015", "\xC0", "\u0410"}, {"AC1018", "\xC0", "\u0410"}, {"AC1015", "plain", "plain"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.version) + " " + c.value);
    const std::string header = std::string("0\nSECTION\n2\nHEADER\n9\n$ACADVER\n1\n") + c.version +
                               "\n9\n$DWGCODEPAGE\n3\nANSI_1251\n0\nENDSEC\n0\nSECTION\n2\nENTITIES\n0\nTEXT\n1\n";
    const Pairs plain = read_ok(header + c.value + "\n0\nENDSEC\n0\nEOF\n");
    const Pairs marked = read_ok("\xEF\xBB\xBF" + header + c.value + "\n0\nENDSEC\n0\nEOF\n");
    ASSERT_EQ(marked.size(), 13u);
    EXPECT_EQ(marked[0], DxfPair::text(0, "SECTION"));
    EXPECT_EQ(marked[10], DxfPair::text(1, c.text));
    EXPECT_TRUE(marked == plain);
  }
}

TEST(DecodeDxfEscapes, DecodesOnlyWellFormedEscapes) {
  struct Case { const char* in; const char* out; };
  for (const Case& c : {Case{"\\U+00E9", "\u00E9"}, {"x\\U+00e9y", "x\u00E9y"},
                        {"\\U+D83D\\U+DE00", "\U0001F600"}, {"\\U+D83D", "\\U+D83D"},
                        {"\\U+DE00\\U+D83D", "\\U+DE00\\U+D83D"}, {"\\U+0E9", "\\U+0E9"},
                        {"\\U+00E9A", "\u00E9A"}, {"\\M+18140", "\u3000"}, {"\\M+48140", "\\M+48140"},
                        {"\\M+1814", "\\M+1814"}, {"\\M+5D6D0", "\u4E2D"}, {"\\M+1FFFF", "\\M+1FFFF"},
                        {"a\\Pb\\", "a\\Pb\\"}, {"\\\\U+0041", "\\A"}, {"", ""}})
    EXPECT_EQ(decode_dxf_escapes(c.in), c.out) << c.in;
  EXPECT_EQ(parse_unicode_escape("ab\\U+0041", 2), std::uint16_t(0x41));
  EXPECT_EQ(parse_unicode_escape("ab\\U+0041", 0), std::nullopt);
  EXPECT_EQ(parse_unicode_escape("\\U+004", 0), std::nullopt);
}

std::string binary(std::initializer_list<std::string_view> parts) {
  std::string s(kBinaryDxfSentinel);
  for (std::string_view p : parts) s += p;
  return s;
}

std::string le_double(double x) {
  char b[8];
  std::memcpy(b, &x, 8);
  return std::string(b, 8);
}

TEST(ParseDxfText, ReadsBinaryDxf) {
  using namespace std::string_view_literals;
  const std::string bytes = binary({"\x00\x00SECTION\0"sv, "\xFF\x00\x0A\x00"sv, le_double(2.5), "\x46\x00\xFE\xFF"sv,
                                    "\x5A\x00\xA0\x86\x01\x00"sv, "\x22\x01\x07"sv, "\x36\x01\x03\x0A\x1B\xFF"sv,
                                    "\x01\x00\\U+00E9\0"sv, "\x00\x00" "EOF\0"sv, "\x00\x00" "LINE\0"sv});
  const Pairs want = {DxfPair::text(0, "SECTION"), DxfPair::real(10, 2.5),      DxfPair::integer(70, -2),
                      DxfPair::integer(90, 100000), DxfPair::flag(290, true),   DxfPair::raw(310, "0A1BFF"),
                      DxfPair::text(1, "\u00E9"),   DxfPair::text(0, "EOF")};
  EXPECT_EQ(read_ok(bytes), want);
  // Without EOF the pairs run to the end of the data.
  EXPECT_EQ(read_ok(binary({"\x00\x00SECTION\0"sv})), Pairs{DxfPair::text(0, "SECTION")});
}

TEST(ParseDxfText, BinaryFailures) {
  using namespace std::string_view_literals;
  EXPECT_EQ(read_error(binary({"\x0A\x00"sv, le_double(1).substr(0, 4)})), "unexpected end of file");
  EXPECT_EQ(read_error(binary({"\x00"sv})), "unexpected end of file");
  EXPECT_EQ(read_error(binary({"\xFF\x00\x0A"sv})), "unexpected end of file");
  EXPECT_EQ(read_error(binary({"\x00\x00" "ABC"sv})), "unexpected end of file");
  EXPECT_EQ(read_error(binary({"\x36\x01\x05\x01"sv})), "unexpected end of file");
  EXPECT_EQ(read_error(binary({"\x00\x00" "A\0"sv, "\x00\x00" "B\0"sv, "\x00\x00" "C\0"sv}), 2),
            "drawing too large: 3 DXF group codes, more than the 2 Quodra reads");
}

TEST(ParseDxfText, BinaryStringsFollowTheFilesCodePage) {
  using namespace std::string_view_literals;
  const std::string bytes = binary({"\x09\x00$DWGCODEPAGE\0"sv, "\x03\x00" "ANSI_1251\0"sv, "\x01\x00\xC0\0"sv});
  EXPECT_EQ(read_ok(bytes).back(), DxfPair::text(1, "\u0410"));
}

// A large text file is read on several threads in segments cut where a record seems to
// start. What it gives must be what one plain reading gives, whatever looks like a cut:
// values "0" before code lines, vertices and attributes that stay with their record, an
// escaped record name, CR LF lines, an error or an EOF in the middle of a segment.
// A stream that may give back the bytes it has read, over a text of several megabytes
// that is read in place (ASCII) or through a decoded copy (a code page and a high byte).
TEST(DxfPairStream, GivingBackReadBytesKeepsThePairs) {
  std::string body;
  for (int i = 0; i < 120'000; ++i) body += "  0\nTEXT\n  8\nWalls\n 10\n12.5\n 20\n-4\n  1\nLabel number " + std::to_string(i) + "\n";
  const std::string head = "  0\nSECTION\n  2\nHEADER\n  9\n$ACADVER\n  1\nAC1015\n  9\n$DWGCODEPAGE\n  3\nANSI_1252\n"
                           "  0\nENDSEC\n  0\nSECTION\n  2\nENTITIES\n";
  for (const std::string& text : {head + body + "  0\nENDSEC\n  0\nEOF\n", head + body + "  1\nd\xE9j\xE0\n  0\nEOF\n"}) {
    ASSERT_GT(text.size(), std::size_t(6) << 20);  // whole pages of 2 MiB to give back
    const Pairs expected = read_ok(text, 50'000'000);
    const std::string bytes = text;  // the stream's to give back
    auto stream = DxfPairStream::open(bytes, 50'000'000, /*drop_read_bytes=*/true);
    ASSERT_TRUE(stream);
    Pairs joined, chunk;
    while (true) {
      auto more = (*stream)->next(chunk, 5000);
      ASSERT_TRUE(more);
      if (!*more) break;
      joined.insert(joined.end(), chunk.begin(), chunk.end());
    }
    EXPECT_TRUE(joined == expected);
  }
}

TEST(DxfPairStream, TextReadOnThreadsGivesWhatOnePlainReadingGives) {
  const std::string block =
      "  0\nLINE\n  8\n0\n 10\n1.5\n 20\n2\n 11\n3\n 21\n4\n"
      "  0\nPOLYLINE\n  8\n0\n 66\n1\n  0\nVERTEX\n 10\n1\n  0\nVERTEX\n 10\n2\n  0\nSEQEND\n"
      "  0\r\nTEXT\r\n  1\r\n0\r\n 40\r\n2.5\r\n"
      "  0\nINSERT\n 66\n1\n  0\nATTRIB\n  1\n  0\n  0\nSEQEND\n"
      "0\nLI\\U+004ENE\n  8\nWalls\n";
  const std::string head = "  0\nSECTION\n  2\nENTITIES\n", tail = "  0\nENDSEC\n  0\nEOF\n";
  const Pairs block_pairs = read_ok(block), head_pairs = read_ok(head), tail_pairs = read_ok(tail);
  constexpr int kCopies = 9000;  // about 400,000 pairs: enough for the threads
  auto body = [&](int from, int to) {
    std::string s;
    for (int i = from; i < to; ++i) s += block;
    return s;
  };
  auto pairs_of = [&](int copies) {
    Pairs p = head_pairs;
    for (int i = 0; i < copies; ++i) p.insert(p.end(), block_pairs.begin(), block_pairs.end());
    return p;
  };
  auto line_of = [](const std::string& text, std::string_view piece) {
    const std::size_t at = text.find(piece);
    return std::count(text.begin(), text.begin() + std::ptrdiff_t(at), '\n') + 1;
  };
  Pairs whole = pairs_of(kCopies);
  whole.insert(whole.end(), tail_pairs.begin(), tail_pairs.end());
  const std::string valid = head + body(0, kCopies) + tail;
  const std::string broken = head + body(0, 5000) + "  1\n0\nBROKEN\n" + body(5000, kCopies) + tail;
  // The same fault where a segment of 16 KiB is cut: the value "0" starts the fifth.
  std::string at_cut = head + body(0, 60) + "999\n";
  at_cut += std::string(5 * 16384 - at_cut.size() - 5, 'x') + "\n  1\n0\nBROKEN\n" + body(60, kCopies) + tail;
  const std::string early_end = head + body(0, 3000) + "  0\nEOF\nnot read\n" + body(3000, kCopies) + tail;
  Pairs early_pairs = pairs_of(3000);
  early_pairs.push_back(DxfPair::text(0, "EOF"));

  struct Case {
    const char* name;
    std::string text;
    Pairs pairs;          // when it reads
    std::string message;  // when it fails
  };
  const Case cases[] = {
      {"valid", valid, whole, ""},
      {"byte order mark", "\xEF\xBB\xBF" + valid, whole, ""},
      {"bad code mid-file", broken, {}, fmt::format("line {}: bad group code (not a whole number)", line_of(broken, "BROKEN"))},
      {"bad code at a cut", at_cut, {}, fmt::format("line {}: bad group code (not a whole number)", line_of(at_cut, "BROKEN"))},
      {"EOF mid-file", early_end, early_pairs, ""},
      {"code without value", head + body(0, kCopies) + "  0\n", {}, "unexpected end of file"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    auto stream = DxfPairStream::open(c.text, 50'000'000);
    ASSERT_TRUE(stream);
    ASSERT_GE((*stream)->pair_bound(), 200'000u);
    Pairs joined, chunk;
    std::size_t chunks = 0;
    std::string message;
    while (true) {
      auto more = (*stream)->next(chunk, 500);
      if (!more) {
        message = more.error().message();
        break;
      }
      if (!*more) break;
      if (chunks++ > 0) {
        ASSERT_EQ(chunk.front().code, 0);
        const std::string type = pair_value_to_string(chunk.front());
        EXPECT_TRUE(type != "VERTEX" && type != "ATTRIB" && type != "SEQEND") << type;
      }
      joined.insert(joined.end(), chunk.begin(), chunk.end());
    }
    EXPECT_EQ(message, c.message);
    if (c.message.empty()) {
      EXPECT_GT(chunks, 20u);
      EXPECT_TRUE(joined == c.pairs);
    }
    // The whole-file reading agrees.
    auto once = parse_dxf_text(c.text, 50'000'000);
    EXPECT_EQ(once ? std::string() : once.error().message(), c.message);
    if (once) { EXPECT_TRUE(*once == c.pairs); }
  }
}

}  // namespace
}  // namespace quodra::dxf

namespace quodra::dxf {
namespace {

// Reads of a file that ends, or fails, at a set offset: what another program truncating
// the file, or a failing disk, does while it is read.
std::size_t g_ends_at = ~std::size_t(0), g_fails_at = ~std::size_t(0);
bool g_slow = false;  // a slow disk: the parse catches up with the reading
ssize_t limited_pread(int fd, void* buf, std::size_t n, off_t at) {
  const auto from = std::size_t(at);
  if (g_slow) std::this_thread::sleep_for(std::chrono::milliseconds(from >> 16));  // 32 ms a 2 MiB
  if (from <= g_fails_at && g_fails_at < from + n) {
    errno = EIO;
    return -1;
  }
  if (from >= g_ends_at) return 0;
  return ::pread(fd, buf, std::min(n, g_ends_at - from), at);
}

struct Drained {
  Pairs pairs;
  std::string message;
};

Drained drain(DxfPairStream& stream) {
  Drained d;
  Pairs chunk;
  while (true) {
    auto more = stream.next(chunk, 16384);
    if (!more) {
      d.message = more.error().message();
      return d;
    }
    if (!*more) return d;
    d.pairs.insert(d.pairs.end(), chunk.begin(), chunk.end());
  }
}

}  // namespace

TEST(DxfPairStream, FileReadWhileParsedGivesWhatItsWholeBytesGive) {
  const std::string block =
      "  0\nLINE\n  5\n1F\n  8\n0\n 10\n1.5\n 20\n2\n 11\n3\n 21\n4\n"
      "  0\nPOLYLINE\n  8\n0\n 66\n1\n  0\nVERTEX\n 10\n1\n  0\nVERTEX\n 10\n2\n  0\nSEQEND\n"
      "  0\r\nTEXT\r\n  1\r\n0\r\n 40\r\n2.5\r\n";
  const std::string head = "  0\nSECTION\n  2\nENTITIES\n", tail = "  0\nENDSEC\n  0\nEOF\n";
  auto body = [&](int copies) {
    std::string s;
    for (int i = 0; i < copies; ++i) s += block;
    return s;
  };
  // Past the size read whole first, with faults late in the file, where the parse
  // runs ahead of the reading.
  const std::string valid = head + body(70'000) + tail;
  ASSERT_GT(valid.size(), std::size_t(9) << 20);
  const std::string late = head + body(65'000);
  char name[] = "/tmp/quodra-arriving-XXXXXX";
  ASSERT_NE(::mkdtemp(name), nullptr);
  const std::string path = std::string(name) + "/big.dxf";

  struct Case {
    const char* name;
    std::string text;
    std::size_t ends_at = ~std::size_t(0), fails_at = ~std::size_t(0);
    bool slow = false;
  };
  // A value line longer than the bytes a read waits for past its range.
  const std::string long_value = head + body(30'000) + "  1\n" + std::string(std::size_t(3) << 20, 'v') + "\n" + body(30'000) + tail;
  // Texts of four-byte sequences that start one byte past a multiple of four: the pieces
  // the file is read in start at multiples of 16 of it (the buffer is malloc'd), so
  // every piece edge that falls in a text falls inside a sequence.
  std::string across_edges = head;
  while (across_edges.size() < (std::size_t(10) << 20)) {
    across_edges += "  0\nTEXT\n  1\n";
    across_edges.append((5 - across_edges.size() % 4) % 4, 'a');
    for (int i = 0; i < 2000; ++i) across_edges += "\xF0\x9D\x84\x9E";
    across_edges += "\n";
  }
  across_edges += tail;
  const Case cases[] = {
      {"valid", valid},
      {"bad code late", late + "  1\n0\nBROKEN\n" + body(5000) + tail},
      {"EOF late", late + "  0\nEOF\nnot read\n" + body(5000) + tail},
      {"code without value", head + body(70'000) + "  0\n"},
      {"no end mark", head + body(70'000)},
      {"a byte above ASCII late", late + "  0\nTEXT\n  1\n\xB0\n" + body(5000) + tail},
      {"valid UTF-8 late", late + "  0\nTEXT\n  1\n90\xC2\xB0\n" + body(5000) + tail},
      {"UTF-8 across piece edges", across_edges},
      {"a sequence cut at the end", head + body(70'000) + "  1\n\xF0\x9D"},
      {"file cut mid-line", valid, valid.size() - 3'000'007},
      {"file cut at the first bytes", valid, 100},
      {"read fails late", valid, ~std::size_t(0), valid.size() - 2'000'003},
      {"read fails first", valid, ~std::size_t(0), 10},
      {"valid, read slowly", valid, ~std::size_t(0), ~std::size_t(0), true},
      {"long value, read slowly", long_value, ~std::size_t(0), ~std::size_t(0), true},
      {"file cut, read slowly", valid, valid.size() - 3'000'007, ~std::size_t(0), true},
      // More pieces than readers: those not yet begun when the parse stops must be read.
      {"a byte above ASCII first, read slowly", head + "  0\nTEXT\n  1\n\xB0\n" + body(150'000) + tail,
       ~std::size_t(0), ~std::size_t(0), true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::ofstream(path, std::ios::binary) << c.text;
    g_ends_at = c.ends_at;
    g_fails_at = c.fails_at;
    g_slow = c.slow;
    auto file = quodra::dxf::FileArrival::start(path, limited_pread);
    ASSERT_TRUE(file) << file.error();
    if (c.text == across_edges) {
      // The case holds what it says: a piece edge inside a sequence.
      const auto base = reinterpret_cast<std::uintptr_t>((*file)->data());
      const std::size_t mib2 = std::size_t(2) << 20, first = mib2 - base % mib2;
      bool inside = false;
      for (std::size_t at = first; at < c.text.size(); at += mib2)
        inside = inside || (static_cast<unsigned char>(c.text[at]) & 0xC0) == 0x80;
      EXPECT_TRUE(inside);
    }
    Drained got;
    if (auto stream = DxfPairStream::open_arriving(**file, 50'000'000)) got = drain(*stream);
    else EXPECT_TRUE(c.ends_at < (std::size_t(4) << 20) || c.fails_at < (std::size_t(4) << 20));
    auto bytes = (*file)->finish();
    // What a reading of the whole file gives, read first and parsed after.
    auto plain = quodra::dxf::read_file_bytes(path);
    g_ends_at = g_fails_at = ~std::size_t(0);
    g_slow = false;
    if (c.fails_at != ~std::size_t(0)) {
      ASSERT_FALSE(bytes);
      EXPECT_EQ(bytes.error(), "cannot read " + path + ": Input/output error");
      continue;
    }
    ASSERT_TRUE(bytes) << bytes.error();
    ASSERT_TRUE(plain);
    const bool whole = c.ends_at > c.text.size(), utf8 = base::is_valid_utf8(c.text);
    EXPECT_EQ((*file)->was_whole(), whole);
    if (whole) {
      EXPECT_EQ((*file)->was_ascii(), base::is_ascii(c.text));
      EXPECT_EQ((*file)->was_utf8(), utf8);
    }
    if (!whole || !utf8) {
      // The caller reads these bytes the plain way: they are the file's leading run. Text
      // that must be decoded ends the stream early.
      EXPECT_TRUE(bytes->view() == std::string_view(c.text).substr(0, std::min(c.ends_at, c.text.size())));
      if (whole) {
        EXPECT_FALSE(got.message.empty());
      }
      continue;
    }
    auto stream = DxfPairStream::open(plain->view(), 50'000'000);
    ASSERT_TRUE(stream);
    const Drained want = drain(**stream);
    EXPECT_EQ(got.message, want.message);
    // The chunks before an error are void, and may be cut elsewhere.
    if (want.message.empty()) {
      EXPECT_TRUE(got.pairs == want.pairs);
    }
  }
  std::filesystem::remove_all(name);
}

}  // namespace quodra::dxf
