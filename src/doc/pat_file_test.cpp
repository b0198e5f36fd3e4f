// The .pat reader over real pattern files and over small texts that show each rule.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "base/ascii.h"
#include "base/testing/corpus.h"
#include "doc/pat_file.h"

namespace quodra::doc {
namespace {

// Checks parse_pat_file first on the pattern files of the corpus, then on texts written out in the
// tests. The corpus test asks only for general properties: some patterns, no warnings, names in
// capitals and at least one family each. The other tests compare definitions and warnings exactly,
// including line numbers, except for the last one, which feeds in noise and only bounds the number
// of warnings.
TEST(PatFile, EveryCorpusPatternFileReads) {
  QUODRA_CORPUS_OR_SKIP();
  const std::filesystem::path dir = quodra::testing::corpus_file("acadsharp/patterns");
  std::size_t files = 0;
  for (const auto& entry : std::filesystem::directory_iterator(dir)) {
    if (!base::ascii_iequal(entry.path().extension().string(), ".pat")) continue;
    ++files;
    // Binary mode hands the reader the file's own line ends and bytes unchanged.
    std::ifstream in(entry.path(), std::ios::binary);
    std::stringstream ss;
    ss << in.rdbuf();
    ResourceParseReport<HatchPattern> got = parse_pat_file(ss.str());
    SCOPED_TRACE(entry.path().string());
    EXPECT_FALSE(got.definitions.empty());
    EXPECT_TRUE(got.warnings.empty()) << got.warnings.front();
    for (const HatchPattern& p : got.definitions) {
      EXPECT_EQ(p.name, base::ascii_to_upper(p.name));
      EXPECT_FALSE(p.lines.empty()) << p.name;
    }
  }
  // Without this, a folder with no pattern files would pass with nothing checked.
  EXPECT_GT(files, 0u) << "no .pat files under " << dir;
}

TEST(PatFile, FamiliesCommentsAndDescriptions) {
  ResourceParseReport<HatchPattern> got = parse_pat_file(
      "\xEF\xBB\xBF\xEF\xBB\xBF; a comment line\r\n"
      "*stripes, Diagonal stripes, thin ; trailing comment\r\n"
      "45, 0,0, 0,.125 ; hatch\r\n"
      "0,0,0,0,.25,.5,,-.25,\r\n"
      "*X ; note\n"
      "+45,1,2,3,4e0\n");
  EXPECT_TRUE(got.warnings.empty()) << got.warnings.front();
  ASSERT_EQ(got.definitions.size(), 2u);
  const HatchPattern& stripes = got.definitions[0];
  EXPECT_EQ(stripes.name, "STRIPES");
  // Only the first comma separates name from description, so the second stays in the text, while
  // the part after the semicolon is gone.
  EXPECT_EQ(stripes.description, "Diagonal stripes, thin");
  // In the second family the empty fields between and after the dashes are dropped, leaving 0.5
  // and -0.25.
  EXPECT_EQ(stripes.lines, (std::vector<PatternLine>{{45, {0, 0}, {0, 0.125}, {}}, {0, {0, 0}, {0, 0.25}, {0.5, -0.25}}}));
  EXPECT_EQ(got.definitions[1].name, "X");
  EXPECT_EQ(got.definitions[1].description, "");
  EXPECT_EQ(got.definitions[1].lines, (std::vector<PatternLine>{{45, {1, 2}, {3, 4}, {}}}));
}

TEST(PatFile, ProblemsAreWarningsWithTheirLine) {
  struct Case {
    const char* text;
    std::vector<std::string> kept;
    std::vector<std::string> warnings;
  };
  const Case cases[] = {
      {"0,0,0,0,1\n*A\n0,0,0,0,1\n", {"A"}, {"line 1: line family without a *NAME line before it; skipped"}},
      {"*A\n0,,0,0,.25\n", {}, {"line 2: pattern A: `` is not a number; skipped"}},
      {"*A\n0,0,0,zero,1\n", {}, {"line 2: pattern A: `zero` is not a number; skipped"}},
      {"*A\n0,0,0,0,inf\n", {}, {"line 2: pattern A: `inf` is not a number; skipped"}},
      {"*A\n0,0,0,0,2e6\n", {}, {"line 2: pattern A: `2e6` is not a number; skipped"}},
      {"*A\n0,0,0,0\n", {}, {"line 2: pattern A: a line family needs angle, x, y, delta-x and delta-y; skipped"}},
      {"*A\n0,0,0,.5,0\n", {}, {"line 2: pattern A: a line family with zero spacing (delta-y); skipped"}},
      // One bad family drops the whole pattern, with one warning; its later lines are ignored.
      {"*A\n0,0,0,0,1\nx\n0,0,0,0,1\n*B\n0,0,0,0,1\n", {"B"}, {"line 3: pattern A: `x` is not a number; skipped"}},
      {"*A\n*B\n0,0,0,0,1\n", {"B"}, {"line 1: pattern A has no line families; skipped"}},
      {"*brick\n0,0,0,0,1\n*BRICK\n0,0,0,0,2\n",
       {"BRICK"},
       {"line 3: pattern BRICK is defined twice; the first definition is kept"}},
      {"*,desc\n0,0,0,0,1\n",
       {},
       {"line 1: a definition without a name; skipped", "line 2: line family without a *NAME line before it; skipped"}},
      {"*A\x01\n0,0,0,0,1\n",
       {},
       {"line 1: a definition name that is too long or has control characters; skipped",
        "line 2: line family without a *NAME line before it; skipped"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    ResourceParseReport<HatchPattern> got = parse_pat_file(c.text);
    std::vector<std::string> kept;
    for (const HatchPattern& p : got.definitions) kept.push_back(p.name);
    EXPECT_EQ(kept, c.kept);
    EXPECT_EQ(got.warnings, c.warnings);
  }
}

TEST(PatFile, LimitsOnDashesFamiliesAndPatterns) {
  std::string dashes = "*A\n0,0,0,0,1";
  for (int i = 0; i < 256; ++i) dashes += ",1";
  EXPECT_EQ(parse_pat_file(dashes).definitions.at(0).lines.at(0).dashes.size(), 256u);
  EXPECT_EQ(parse_pat_file(dashes + ",1").warnings,
            (std::vector<std::string>{"line 2: pattern A: more than 256 dashes in a line family; skipped"}));

  std::string families = "*A\n";
  for (int i = 0; i < 1025; ++i) families += "0,0,0,0,1\n";
  ResourceParseReport<HatchPattern> got = parse_pat_file(families);
  EXPECT_TRUE(got.definitions.empty());
  EXPECT_EQ(got.warnings, (std::vector<std::string>{"line 1026: pattern A: more than 1024 line families; skipped"}));

  // Past the cap every complete pattern is named, and the warnings are capped in turn.
  std::string many;
  for (int i = 0; i < 4200; ++i) many += "*P" + std::to_string(i) + "\n0,0,0,0,1\n";
  got = parse_pat_file(many);
  EXPECT_EQ(got.definitions.size(), kMaxPatFilePatterns);
  ASSERT_EQ(got.warnings.size(), kMaxReportWarnings + 1);
  EXPECT_EQ(got.warnings.front(), "line 8193: more than 4096 patterns; P4096 skipped");
  EXPECT_EQ(got.warnings.back(), "more problems not listed");
}

TEST(PatFile, HugeAndBinaryInputEndsWithBoundedWarnings) {
  // One 8 MB line without a line feed, then text that is not a pattern file at all.
  std::string huge(8 << 20, '7');
  ResourceParseReport<HatchPattern> got = parse_pat_file("*A\n" + huge);
  EXPECT_TRUE(got.definitions.empty());
  // The long line is skipped without breaking the pattern, which is then found empty at the end of
  // the text and reported by its header line.
  EXPECT_EQ(got.warnings,
            (std::vector<std::string>{"line 2: line too long; skipped", "line 1: pattern A has no line families; skipped"}));

  std::string noise;
  // 7919 is odd, so each run of 256 steps gives every byte value once, among them line feeds,
  // asterisks, zero bytes and bytes that are not valid UTF-8.
  for (int i = 0; i < 200000; ++i) noise += char(i * 7919 % 256);
  got = parse_pat_file(noise);
  EXPECT_LE(got.warnings.size(), kMaxReportWarnings + 1);
}

}  // namespace
}  // namespace quodra::doc
