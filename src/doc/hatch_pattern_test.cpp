// The .pat reader over real pattern files and over small texts that show each rule.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "base/ascii.h"
#include "base/testing/corpus.h"
#include "doc/hatch_pattern.h"

namespace quodra::doc {
namespace {

// Runs parse_pat_file over real pattern files and short literal texts, then checks the built-in
// table and its look-up. A parse returns patterns and warnings side by side, so the tests look at
// both: what was kept and what was reported.
TEST(PatFile, EveryCorpusPatternFileReads) {
  QUODRA_CORPUS_OR_SKIP();
  const std::filesystem::path dir = quodra::testing::corpus_file("acadsharp/patterns");
  std::size_t files = 0;
  for (const auto& entry : std::filesystem::directory_iterator(dir)) {
    if (!base::ascii_iequal(entry.path().extension().string(), ".pat")) continue;
    ++files;
    // Binary mode hands the parser the line endings exactly as the file holds them.
    std::ifstream in(entry.path(), std::ios::binary);
    std::stringstream ss;
    ss << in.rdbuf();
    PatFileContents got = parse_pat_file(ss.str());
    SCOPED_TRACE(entry.path().string());
    EXPECT_FALSE(got.patterns.empty());
    // The message is built only when the check fails, so front() is not called on an empty list.
    EXPECT_TRUE(got.warnings.empty()) << got.warnings.front();
    for (const HatchPattern& p : got.patterns) {
      EXPECT_FALSE(p.name.empty());
      EXPECT_FALSE(p.lines.empty()) << p.name;
    }
  }
  // Without this count a directory holding no pattern files would pass unnoticed.
  EXPECT_GT(files, 0u) << "no .pat files under " << dir;
}

TEST(PatFile, FamiliesCommentsAndDescriptions) {
  // The small text mixes a byte order mark, both line endings, numbers such as ".25" and "+45",
  // and a trailing comma that must not add a third dash.
  PatFileContents got = parse_pat_file(
      "\xEF\xBB\xBF; a comment line\r\n"
      "*Brick, Brick courses ; trailing comment\r\n"
      "0, 0,0, 0,.25\r\n"
      "90, 0,0, .25,.25, .25,-.25,\r\n"
      "*STONE\n"
      "+45,1,2,3,4\n");
  ASSERT_EQ(got.patterns.size(), 2u);
  EXPECT_TRUE(got.warnings.empty());
  EXPECT_EQ(got.patterns[0].name, "Brick");
  EXPECT_EQ(got.patterns[0].description, "Brick courses");
  ASSERT_EQ(got.patterns[0].lines.size(), 2u);
  EXPECT_EQ(got.patterns[0].lines[1], (PatternLine{90, {0, 0}, {0.25, 0.25}, {0.25, -0.25}}));
  EXPECT_EQ(got.patterns[1].description, "");
  EXPECT_EQ(got.patterns[1].lines[0], (PatternLine{45, {1, 2}, {3, 4}, {}}));
}

TEST(PatFile, ProblemsAreWarningsWithTheirLine) {
  struct Case {
    const char* text;
    std::size_t patterns;
    const char* first_warning;
  };
  // The count shows what survives the problem. A bad line costs only itself, but a pattern left
  // without any family is dropped, as in the third case. The repeated name differs in case, so
  // names are compared without it.
  const Case cases[] = {
      {"0,0,0,0,1\n*A\n0,0,0,0,1\n", 1, "1: a line family outside any pattern; skipped"},
      {"*A\n0,0,0,zero,1\n0,0,0,0,1\n", 1, "2: pattern A: a line family holds a value that is not a number; skipped"},
      {"*A\n0,0,0,0\n", 0, "2: pattern A: a line family needs angle, x, y, dx and dy; skipped"},
      {"*A\n*B\n0,0,0,0,1\n", 1, "1: pattern A has no line families; not read"},
      {"*a\n0,0,0,0,1\n*A\n0,0,0,0,2\n", 1, "3: pattern A is defined again; the first definition is kept"},
      {"*,desc\n0,0,0,0,1\n*B\n0,0,0,0,1\n", 1, "1: a pattern without a name; its lines are skipped"},
      {"*A\n0,0,0,0,inf\n0,0,0,0,1\n", 1, "2: pattern A: a line family holds a value that is not a number; skipped"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    PatFileContents got = parse_pat_file(c.text);
    EXPECT_EQ(got.patterns.size(), c.patterns);
    ASSERT_FALSE(got.warnings.empty());
    EXPECT_EQ(got.warnings.front(), c.first_warning);
  }
}

TEST(PatFile, LimitsOnPatternsAndWarnings) {
  std::string many;
  // Must exceed the pattern limit. The whole excess yields a single warning, not one for each
  // dropped pattern.
  for (int i = 0; i < 4100; ++i) many += "*P" + std::to_string(i) + "\n0,0,0,0,1\n";
  PatFileContents got = parse_pat_file(many);
  EXPECT_EQ(got.patterns.size(), kMaxPatFilePatterns);
  ASSERT_EQ(got.warnings.size(), 1u);

  std::string noisy = "*A\n";
  for (int i = 0; i < 300; ++i) noisy += "x\n";
  got = parse_pat_file(noisy);
  // The extra entry is the closing note that stands for the rest.
  ASSERT_EQ(got.warnings.size(), kMaxPatFileWarnings + 1);
  EXPECT_EQ(got.warnings.back(), "more problems not listed");
}

TEST(PatFile, BuiltInPatterns) {
  auto all = standard_hatch_patterns();
  ASSERT_FALSE(all.empty());
  EXPECT_EQ(all.front().name, "SOLID");
  ASSERT_NE(find_hatch_pattern(all, "ansi31"), nullptr);
  EXPECT_EQ(find_hatch_pattern(all, "ansi31")->name, "ANSI31");
  EXPECT_EQ(find_hatch_pattern(all, "NOPE"), nullptr);
  // Comparing the two conditions tests both directions: SOLID has no families, and every other
  // pattern has at least one.
  for (const HatchPattern& p : all) EXPECT_EQ(p.lines.empty(), p.name == "SOLID") << p.name;
}

}  // namespace
}  // namespace quodra::doc
