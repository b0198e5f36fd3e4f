// Code-page names, whole-file decoding by version and code page, binary value decoding,
// character encoding for the writers, and drawing version names.
#include <gtest/gtest.h>
#include <spdlog/sinks/ostream_sink.h>
#include <spdlog/spdlog.h>

#include <algorithm>
#include <random>
#include <sstream>

#include "base/utf8.h"
#include "dxf/code_page.h"
#include "dxf/icu_codec.h"
#include "dxf/drawing_version.h"

namespace quodra::dxf {
namespace {

std::string header(std::string_view acadver, std::string_view codepage, std::string_view text) {
  std::string s = "  0\nSECTION\n  2\nHEADER\n";
  if (!acadver.empty()) s += "  9\n$ACADVER\n  1\n" + std::string(acadver) + "\n";
  if (!codepage.empty()) s += "  9\n$DWGCODEPAGE\n  3\n" + std::string(codepage) + "\n";
  return s + "  0\nENDSEC\n  1\n" + std::string(text) + "\n  0\nEOF\n";
}

// Collects what the codec logs under its code-page target.
struct CodePageLog {
  std::ostringstream out;
  std::shared_ptr<spdlog::logger> logger;
  CodePageLog() {
    spdlog::drop("vantel_dxf::codepage");
    logger = std::make_shared<spdlog::logger>("vantel_dxf::codepage",
                                              std::make_shared<spdlog::sinks::ostream_sink_mt>(out));
    logger->set_pattern("%v");
    spdlog::register_logger(logger);
  }
  ~CodePageLog() { spdlog::drop("vantel_dxf::codepage"); }
};

TEST(LookupCodePage, NormalisesNames) {
  EXPECT_EQ(lookup_code_page("utf-8"), CodePage(Utf8{}));
  EXPECT_EQ(lookup_code_page("Shift-JIS"), CodePage(Encoding::ShiftJis));
  EXPECT_EQ(lookup_code_page(" iso 8859-1 "), CodePage(Encoding::Windows1252));
  EXPECT_EQ(lookup_code_page("mac-roman"), CodePage(Encoding::Macintosh));
  EXPECT_EQ(lookup_code_page("ascii"), CodePage(Encoding::Windows1252));
  EXPECT_EQ(lookup_code_page("dos852"), CodePage(Table::Ibm852));
  EXPECT_EQ(lookup_code_page("ANSI_1253x"), std::nullopt);
  EXPECT_EQ(lookup_code_page(""), std::nullopt);
}

TEST(CodePageByName, PicksTheWritersCharset) {
  EXPECT_EQ(code_page_by_name(" ASCII "), DxfCharset(AsciiEscaped{}));
  EXPECT_EQ(code_page_by_name("UTF8"), DxfCharset(AsciiEscaped{}));
  EXPECT_EQ(code_page_by_name("no such page"), DxfCharset(AsciiEscaped{}));
  EXPECT_EQ(code_page_by_name("ANSI_1251"), DxfCharset(Encoding::Windows1251));
  EXPECT_EQ(code_page_by_name("dos437"), DxfCharset(Table::Ibm437));
}

TEST(DecodeWithCodePage, DecodesEachKind) {
  EXPECT_EQ(decode_with_code_page("caf\xC3\xA9", std::nullopt), "caf\u00E9");
  EXPECT_EQ(decode_with_code_page("caf\xE9", std::nullopt), "caf\u00E9");
  EXPECT_EQ(decode_with_code_page("caf\xE9", CodePage(Utf8{})), "caf\u00E9");
  EXPECT_EQ(decode_with_code_page("\xC0", CodePage(Encoding::Windows1251)), "\u0410");
  EXPECT_EQ(decode_with_code_page("\x80", CodePage(Table::Ibm437)), "\u00C7");
  EXPECT_EQ(decode_with_code_page("\x82\xA0", CodePage(Encoding::ShiftJis)), "\u3042");
  // A cut multi-byte sequence is replaced, never dropped or fatal.
  EXPECT_EQ(decode_with_code_page("a\x82", CodePage(Encoding::ShiftJis)), "a\uFFFD");
}

// The text of the bytes read one by one through an IBM table.
std::string table_reference(Table t, std::string_view bytes) {
  std::string out;
  for (const char ch : bytes) {
    const auto b = static_cast<unsigned char>(ch);
    if (b < 0x80) out.push_back(ch);
    else base::append_utf8(out, table_entries(t)[b - 0x80]);
  }
  return out;
}

// A text of a megabyte, so that it is decoded in slices cut at line ends. Its first
// part has a high byte on each side of every LF (a lead byte before the LF, with the cut
// right after it, in the double-byte pages); the rest mixes plain ASCII lines, every
// control byte, CR LF, stray and cut sequences and high bytes in runs.
std::string sliced_text() {
  std::mt19937 rng(97);
  auto pick = [&](unsigned lo, unsigned hi) { return char(std::uniform_int_distribution<unsigned>(lo, hi)(rng)); };
  std::string s;
  while (s.size() < (600u << 10)) {
    s.push_back(pick(0x80, 0xFF));
    for (int n = std::uniform_int_distribution<int>(0, 12)(rng); n > 0; --n) s.push_back(pick(0x20, 0xFF));
    s.push_back(pick(0x80, 0xFF));
    s.push_back('\n');
  }
  while (s.size() < (1u << 20)) {
    const int kind = std::uniform_int_distribution<int>(0, 3)(rng);
    for (int n = std::uniform_int_distribution<int>(0, 60)(rng); n > 0; --n) {
      if (kind == 0) s.push_back(pick('A', 'Z'));
      else if (kind == 1) s.push_back(pick(0x00, 0x7F));
      else s.push_back(pick(0x00, 0xFF));
    }
    s += kind == 2 ? "\r\n" : "\n";
  }
  return s + "\x82";
}

// What the converter, or the table byte by byte, makes of the bytes in one run.
std::string reference(const std::optional<CodePage>& page, std::string_view bytes) {
  if (page && std::holds_alternative<Table>(*page)) return table_reference(std::get<Table>(*page), bytes);
  std::string out;
  icu::decode_lossy(page ? std::get<Encoding>(*page) : Encoding::Windows1252, bytes, out);
  return out;
}

TEST(DecodeWithCodePage, DecodesAsOneRunOfTheConverterWouldInEveryCodePage) {
  const std::string text = sliced_text();
  std::vector<std::pair<std::optional<CodePage>, std::string>> pages = {{std::nullopt, "no code page"}};
  for (unsigned e = 0; e <= unsigned(Encoding::EucKr); ++e)
    pages.emplace_back(Encoding(e), std::string(encoding_name(Encoding(e))));
  pages.emplace_back(Table::Ibm437, "IBM437");
  pages.emplace_back(Table::Ibm850, "IBM850");
  pages.emplace_back(Table::Ibm852, "IBM852");
  for (const auto& [page, name] : pages) {
    // The whole text, a short value of the kind binary files hold, and an empty one.
    const std::string_view whole(text);
    for (const std::string_view bytes : {whole, whole.substr(whole.size() - 300), whole.substr(0, 0)}) {
      const std::string got = decode_with_code_page(bytes, page), expected = reference(page, bytes);
      const auto diff = std::mismatch(got.begin(), got.end(), expected.begin(), expected.end()).first - got.begin();
      EXPECT_TRUE(got == expected) << name << ", " << bytes.size() << " bytes: first difference at byte " << diff;
    }
  }
}

TEST(DecodeDxfFileText, ChoosesUtf8CodePageOrWindows1252) {
  struct Case { std::string bytes; std::string text; bool borrowed; };
  const Case cases[] = {
      // Pure ASCII is taken as it is, whatever the header says.
      {header("AC1015", "ANSI_1251", "plain"), header("AC1015", "ANSI_1251", "plain"), true},
      // Not UTF-8, no code page: windows-1252.
      {header("", "", "caf\xE9"), header("", "", "caf\u00E9"), false},
      // UTF-8 of 2007 and later stays UTF-8 even when the code page says otherwise.
      {header("AC1032", "ANSI_1252", "caf\xC3\xA9"), header("AC1032", "ANSI_1252", "caf\xC3\xA9"), true},
      // Older versions with a code page: the code page wins over valid UTF-8.
      {header("AC1015", "ANSI_1252", "caf\xC3\xA9"), header("AC1015", "ANSI_1252", "caf\u00C3\u00A9"), false},
      // The code-page variable is found in lower case too.
      {"  9\n$dwgcodepage\n  3\nANSI_1251\n  1\n\xC0\n", "  9\n$dwgcodepage\n  3\nANSI_1251\n  1\n\u0410\n", false},
      // Valid UTF-8 with no code page is UTF-8.
      {header("AC1015", "", "caf\xC3\xA9"), header("AC1015", "", "caf\xC3\xA9"), true},
      // ... and so is valid UTF-8 whose code page says UTF-8, read in place.
      {header("AC1015", "UTF8", "caf\xC3\xA9"), header("AC1015", "UTF8", "caf\xC3\xA9"), true},
      {header("AC1015", "UTF8", "caf\xE9"), header("AC1015", "UTF8", "caf\u00E9"), false},
  };
  for (const Case& c : cases) {
    const DecodedText d = decode_dxf_file_text(c.bytes);
    EXPECT_EQ(d.view(), c.text) << c.bytes;
    EXPECT_EQ(d.is_borrowed(), c.borrowed) << c.bytes;
  }
}

TEST(DecodeDxfFileText, UnknownCodePageWarnsOnceAndUsesTheDefault) {
  CodePageLog log;
  const DecodedText d = decode_dxf_file_text(header("AC1015", "KLINGON", "caf\xE9"));
  EXPECT_EQ(d.view(), header("AC1015", "KLINGON", "caf\u00E9"));
  EXPECT_EQ(log.out.str(), "DXF: unknown code page `KLINGON`; reading the text as ANSI_1252\n");
}

// The first bytes of a file decide, as the whole file decides, whether valid UTF-8 is
// decoded; they decide once they hold the first whole ENDSEC line.
TEST(ValidUtf8TextKept, DecidesAsTheWholeFileDecodes) {
  const std::string text = "caf\xC3\xA9";
  const std::string cases[] = {
      header("AC1032", "ANSI_1252", text),
      header("AC1015", "ANSI_1252", text),
      header("AC1015", "", text),
      header("AC1015", "UTF-8", text),
      header("AC1015", "KLINGON", text),
      header("", "", text),
      // Lines that hold ENDSEC but are not it do not end the header.
      "  0\nSECTION\n  2\nHEADER\n  1\nXENDSEC\n  1\nENDSEC x\n  9\n$DWGCODEPAGE\n  3\nANSI_1251\n\t ENDSEC \r\n  1\n" +
          text + "\n",
      // No ENDSEC: the whole file is the header.
      "  0\nSECTION\n  2\nENTITIES\n  1\n" + text + "\n  9\n$DWGCODEPAGE\n  3\nANSI_1251\n",
  };
  for (const std::string& file : cases) {
    SCOPED_TRACE(file);
    CodePageLog log;
    const DecodedText decoded = decode_dxf_file_text(file);
    // An unknown code page gives the bytes back too, but is warned of.
    const bool kept = decoded.view() == file && log.out.str().empty();
    EXPECT_EQ(valid_utf8_text_kept(file, true), kept);
    const std::size_t at = file.rfind("ENDSEC");  // in these files, the first whole ENDSEC line
    const std::size_t decided_from = at == std::string::npos ? at : file.find('\n', at) + 1;
    for (std::size_t n = 0; n <= file.size(); ++n) {
      const auto early = valid_utf8_text_kept(std::string_view(file).substr(0, n), false);
      EXPECT_EQ(early.has_value(), n >= decided_from) << n;
      if (early) {
        EXPECT_EQ(*early, kept) << n;
      }
    }
  }
}

TEST(DecodePairText, FollowsHeaderVariablesInTheStream) {
  PairTextDecoder d;
  EXPECT_EQ(decode_pair_text(d, 1, "caf\xE9"), "caf\u00E9");
  EXPECT_EQ(decode_pair_text(d, 9, "$DWGCODEPAGE"), "$DWGCODEPAGE");
  EXPECT_EQ(decode_pair_text(d, 3, "ANSI_1251"), "ANSI_1251");
  EXPECT_EQ(d.code_page, CodePage(Encoding::Windows1251));
  EXPECT_EQ(decode_pair_text(d, 1, "\xC0"), "\u0410");
  // Only the upper-case name is recognised here; a string in between resets pending.
  decode_pair_text(d, 9, "$dwgcodepage");
  EXPECT_EQ(d.pending, PairTextDecoder::Pending::None);
  decode_pair_text(d, 9, "$ACADVER");
  decode_pair_text(d, 5, "1F");
  decode_pair_text(d, 1, "AC1032");
  EXPECT_FALSE(d.utf8);
  decode_pair_text(d, 9, "$ACADVER");
  decode_pair_text(d, 1, "AC1032");
  EXPECT_TRUE(d.utf8);
  EXPECT_EQ(decode_pair_text(d, 1, "\xD0\x90"), "\u0410");
}

TEST(EncodeCharInCodePage, AppendsBytesOrFails) {
  std::string out;
  EXPECT_TRUE(encode_char_in_code_page(U'\u00E9', Encoding::Windows1252, out));
  EXPECT_EQ(out, "\xE9");
  out.clear();
  EXPECT_FALSE(encode_char_in_code_page(U'\u4E2D', Encoding::Windows1252, out));
  EXPECT_EQ(out, "");
  EXPECT_TRUE(encode_char_in_code_page(U'\u00C7', Table::Ibm437, out));
  EXPECT_EQ(out, "\x80");
  out.clear();
  EXPECT_TRUE(encode_char_in_code_page(U'\u4E2D', Encoding::Gbk, out));
  EXPECT_EQ(out, "\xD6\xD0");
  out.clear();
  EXPECT_FALSE(encode_char_in_code_page(U'\u00E9', Utf8{}, out));
  EXPECT_FALSE(encode_char_in_code_page(U'\u00E9', AsciiEscaped{}, out));
  EXPECT_EQ(out, "");
}

TEST(AcadverMeansUtf8, TrueFrom2007On) {
  for (const char* v : {"AC1021", "AC+1024", " AC1032 ", "AC9999"}) EXPECT_TRUE(acadver_means_utf8(v)) << v;
  for (const char* v : {"AC1018", "ac1021", "AC", "AC99999999999", "AC1021x", "AC+", "AC-1024", ""})
    EXPECT_FALSE(acadver_means_utf8(v)) << v;
}

TEST(DrawingVersion, ParsesAcadverCodes) {
  struct Case { const char* text; std::uint8_t index; };
  for (const Case& c : {Case{"ac1018", 1}, {"AC1009", 0}, {"AC1030", 4}, {"AC2000", 5}, {"AC1032", 5},
                        {"AC1021", 2}, {"AC1024", 3}, {" AC1015 ", 0}, {"AC+1018", 255}, {"R2004", 255},
                        {"AC", 255}, {"AC99999999999", 255}})
    EXPECT_EQ(version_index_from_acadver(c.text), c.index) << c.text;
}

TEST(DrawingVersion, ParsesTypedVersions) {
  struct Case { const char* text; std::uint8_t index; const char* year; };
  for (const Case& c : {Case{"R2018", 5, "2018"}, {"r2013", 4, "2013"}, {"2007", 2, "2007"}, {" ac1027 ", 4, "2013"},
                        {"R2000", 0, "2000"}, {"R AC1015", 255, ""}, {"2019", 255, ""}, {"18", 255, ""}, {"", 255, ""},
                        {"AC1009", 255, ""}}) {
    EXPECT_EQ(version_index_from_text(c.text), c.index) << c.text;
    EXPECT_EQ(version_year_of(c.text), c.year) << c.text;
  }
  std::string year;
  drawing_version_year(DrawingVersion::R2010, year);
  EXPECT_EQ(year, "2010");
  EXPECT_EQ(drawing_version_acadver(DrawingVersion::R2004), "AC1018");
}

}  // namespace
}  // namespace quodra::dxf
