#include "ui/dialogs/survey/survey_import_dialog.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include <fmt/format.h>
#include <unistd.h>

#include <nlohmann/json.hpp>

namespace quodra::ui {
namespace {

TEST(SurveyPreviewText, LinesAreCleanedAndCut) {
  struct Case {
    std::string bytes, shown;
  } cases[] = {
      {"a\nb\nc\n", "a\nb\nc\n"},                      // a trailing line feed gives an empty last line
      {"a\rb\rc", "a\nb\nc"},                          // carriage returns alone separate lines
      {"a\r\nb\rc\n", "a\nb?c\n"},                     // with line feeds, a lone one is a control character
      {"1\n2\n3\n4\n5\n6\n7\n8\n9\n10", "1\n2\n3\n4\n5\n6\n7\n8"},
      {"ab\tcd\n\tx", "ab  cd\n    x"},                // tabs to the next multiple of four columns
      {"\xEF\xBB\xBF" "P1,caf\xE9", "P1,caf?"},         // the byte-order mark goes, Latin-1 is not UTF-8
      {"\xC3\xA9\t1\x7F", "\xC3\xA9   1?"},             // a two-byte letter is one column
      {"x\xE2\x82", "x?"},                             // a character cut by the read limit
      {"", ""},
  };
  for (const Case& c : cases) EXPECT_EQ(preview_text(c.bytes), c.shown) << c.bytes;
}

TEST(SurveyPreviewText, ReadsOnlyTheHeadOfARegularFile) {
  const auto dir = std::filesystem::temp_directory_path() / "quodra-survey-preview";
  std::filesystem::create_directories(dir);
  const auto file = dir / "long.txt";
  {
    std::ofstream out(file, std::ios::binary);
    out << std::string(5000, 'x');
  }
  auto head = read_survey_preview(file.string());
  ASSERT_TRUE(head);
  EXPECT_EQ(head->size(), 4096u);
  EXPECT_EQ(read_survey_preview(dir.string()).error(), "That isn't a file that can be read.");
  auto missing = read_survey_preview((dir / "none.txt").string());
  ASSERT_FALSE(missing);
  EXPECT_TRUE(missing.error().starts_with("Can't read " + (dir / "none.txt").string() + ": ")) << missing.error();
  std::filesystem::remove_all(dir);
}

TEST(SurveyImportDialogOpening, StartsFromPenzdWhateverTheFileHolds) {
  const std::filesystem::path file = std::filesystem::temp_directory_path() / fmt::format("quodra-enz-{}.txt", getpid());
  {
    std::ofstream out(file);
    out << "100.0,200.0,5.5\n101,201,5.6\n";
  }
  const SurveyImportDialog d = new_survey_import(file.string(), 7);
  std::filesystem::remove(file);
  EXPECT_EQ(SURVEY_COLUMN_ORDERS[d.order], "PENZD");
  EXPECT_TRUE(d.label);
  EXPECT_FALSE(d.error);
}

TEST(SurveyImportArgs, TheChoicesAsTheCommandTakesThem) {
  SurveyImportDialog d{std::string("x"), "/tmp/p.txt"};
  d.order = 2;
  d.label = false;
  for (auto [metres, sent] : {std::pair{0, false}, {1, true}, {2, false}}) {
    d.metres = static_cast<std::uint8_t>(metres);
    EXPECT_EQ(survey_import_args(d).get(),
              (nlohmann::json{{"path", "/tmp/p.txt"}, {"order", "ENZ"}, {"label", false}, {"metres", sent}}));
  }
}

}  // namespace
}  // namespace quodra::ui
