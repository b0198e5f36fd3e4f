// Every DXF file of the shared corpus reads, and reads back to the same pairs after being
// written as text and as binary in the character set the save path would use.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>

#include "base/testing/corpus.h"
#include "dxf/drawing_version.h"
#include "dxf/file_bytes.h"
#include "dxf/pair_reader.h"
#include "dxf/pair_writer.h"

namespace quodra::dxf {
namespace {

namespace fs = std::filesystem;

// The header value that follows a $-variable, when the pairs have it.
std::string header_text(const std::vector<DxfPair>& pairs, std::string_view name) {
  for (std::size_t i = 0; i + 1 < pairs.size(); ++i)
    if (pairs[i].code == 9 && pair_value_to_string(pairs[i]) == name) return pair_value_to_string(pairs[i + 1]);
  return "";
}

// The first pair where two lists differ, for a readable failure.
std::string first_difference(const std::vector<DxfPair>& got, const std::vector<DxfPair>& want) {
  for (std::size_t i = 0; i < std::min(got.size(), want.size()); ++i)
    if (!(got[i] == want[i]))
      return "pair " + std::to_string(i) + ": " + std::to_string(got[i].code) + " `" + pair_value_to_string(got[i]) +
             "` (variant " + std::to_string(got[i].value.index()) + ") instead of " + std::to_string(want[i].code) + " `" +
             pair_value_to_string(want[i]) + "` (variant " + std::to_string(want[i].value.index()) + ")";
  return "sizes " + std::to_string(got.size()) + " and " + std::to_string(want.size());
}

// What a text file for other programs holds of the pairs: a line break inside a text
// (a binary file may hold one) becomes a blank.
std::vector<DxfPair> with_breaks_as_blanks(std::vector<DxfPair> pairs) {
  for (DxfPair& p : pairs) {
    const auto* s = std::get_if<DxfString>(&p.value);
    if (!s || s->view().find_first_of("\r\n") == std::string_view::npos) continue;
    std::string t = s->str();
    std::ranges::replace_if(t, [](char c) { return c == '\r' || c == '\n'; }, ' ');
    p = DxfPair::text(p.code, t);
  }
  return pairs;
}

TEST(Corpus, EveryDxfFileRoundTripsAsTextAndBinary) {
  QUODRA_CORPUS_OR_SKIP();
  const auto files = quodra::testing::corpus_files_with_extension(".dxf");
  ASSERT_FALSE(files.empty()) << "no DXF files under " << quodra::testing::corpus_dir();
  for (const fs::path& path : files) {
    SCOPED_TRACE(path.string());
    const auto bytes = read_file_bytes(path.string());
    ASSERT_TRUE(bytes) << bytes.error();
    const auto pairs = parse_dxf_text(bytes->view(), 50'000'000);
    ASSERT_TRUE(pairs) << pairs.error().message();
    ASSERT_FALSE(pairs->empty());

    // Versions before 2007 are written in their code page, later ones in UTF-8.
    std::uint8_t version = version_index_from_acadver(header_text(*pairs, "$ACADVER"));
    if (version == kUnknownVersion) version = std::uint8_t(DrawingVersion::R2018);
    std::string code_page = header_text(*pairs, "$DWGCODEPAGE");
    if (code_page.empty()) code_page = "ANSI_1252";
    const bool legacy = version < std::uint8_t(DrawingVersion::R2007);

    const std::string text = legacy ? dxf_pairs_to_code_page_text(*pairs, code_page) : dxf_pairs_to_text(*pairs, true);
    const auto from_text = parse_dxf_text(text, 50'000'000);
    ASSERT_TRUE(from_text) << from_text.error().message();
    const std::vector<DxfPair> text_form = with_breaks_as_blanks(*pairs);
    EXPECT_TRUE(*from_text == text_form) << "text round trip: " << first_difference(*from_text, text_form);

    const DxfCharset charset = legacy ? code_page_by_name(code_page) : DxfCharset(Utf8{});
    const std::string binary = dxf_pairs_to_binary(*pairs, charset);
    const auto from_binary = parse_dxf_text(binary, 50'000'000);
    ASSERT_TRUE(from_binary) << from_binary.error().message();
    EXPECT_TRUE(*from_binary == *pairs) << "binary round trip: " << first_difference(*from_binary, *pairs);

    // Read in small chunks, both forms give the same pairs, and a chunk never separates
    // a record from the VERTEX, ATTRIB or SEQEND records that continue it.
    for (std::string_view form : {bytes->view(), std::string_view(binary)}) {
      auto stream = DxfPairStream::open(form, 50'000'000);
      ASSERT_TRUE(stream) << stream.error().message();
      std::vector<DxfPair> joined, chunk;
      while (true) {
        auto more = (*stream)->next(chunk, 7);
        ASSERT_TRUE(more) << more.error().message();
        if (!*more) break;
        if (!joined.empty()) {
          ASSERT_EQ(chunk.front().code, 0);
          const std::string type = pair_value_to_string(chunk.front());
          EXPECT_TRUE(type != "VERTEX" && type != "ATTRIB" && type != "SEQEND") << type;
        }
        joined.insert(joined.end(), chunk.begin(), chunk.end());
      }
      EXPECT_TRUE(joined == *pairs) << "chunked: " << first_difference(joined, *pairs);
    }
  }
}

}  // namespace
}  // namespace quodra::dxf
