// Damaged paged files: cut, bit-flipped and lying copies fail as values with a message,
// never a crash, a hang or an allocation beyond the caps.
#include <gtest/gtest.h>

#include <filesystem>
#include <random>

#include "base/testing/corpus.h"
#include "dwg/codec/dwg_codec.h"
#include "dwg/codec/r2004/r2004_file.h"
#include "dwg/codec/sample_files_for_tests.h"

namespace quodra::dwg {
namespace {

// Damages paged drawings in memory and checks that the readers answer with an error value.
// our_file writes a drawing with nothing but its version set, so the tests built on it alone need
// no corpus, while the first test also takes sample files where they exist. Damage goes in at two
// levels: into the file's bytes, which read_dwg then reads, and into copies of parsed section
// entries, which read_section gets together with the undamaged bytes.
std::vector<std::uint8_t> our_file(DwgFileVersion v) {
  DwgDocument doc;
  doc.version = v;
  return *write_dwg(doc);
}

TEST(PagedDamage, CutAndFlippedCopiesFailAsValues) {
  std::vector<std::vector<std::uint8_t>> files;
  for (const char* v : {"AC1018", "AC1032"}) {
    const std::string path = quodra::testing::corpus_file(std::string("acadsharp/sample_") + v + ".dwg").string();
    if (std::filesystem::exists(path)) files.push_back(slurp(path));
  }
  files.push_back(our_file(DwgFileVersion::R2010));
  std::mt19937 rng(11);
  for (const auto& bytes : files) {
    // A cut at 6 leaves the version text alone, 0x80 stops just before the encrypted header, and
    // 0xF0 lies just past its 0x6C bytes, which end at 0xEC. A cut copy is allowed to read, so
    // only the message of a failure is checked.
    for (std::size_t cut : {std::size_t(6), std::size_t(0x80), std::size_t(0xF0), std::size_t(0x100),
                            bytes.size() / 2, bytes.size() - 0x6C, bytes.size() - 1}) {
      std::vector<std::uint8_t> part(bytes.begin(), bytes.begin() + std::ptrdiff_t(cut));
      (void)read_dwg_section_map(part);
      auto r = read_dwg(part);
      if (!r) { EXPECT_FALSE(r.error().empty()); }
    }
    for (int round = 0; round < 25; ++round) {
      auto copy = bytes;
      // The first 0x80 bytes stay whole, so the version text still leads to the paged reader. The
      // fixed seed repeats the same flips in each run.
      for (int k = 0; k < 8; ++k) copy[0x80 + rng() % (copy.size() - 0x80)] ^= std::uint8_t(1u << (rng() % 8));
      (void)read_dwg_section_map(copy);
      auto r = read_dwg(copy);
      if (r) (void)write_document_dxf(r->document, [](std::string_view) { return true; });
    }
  }
}

TEST(PagedDamage, DamageIsNamed) {
  const auto good = our_file(DwgFileVersion::R2018);
  auto c = r2004::read_container(good);
  ASSERT_TRUE(c) << c.error();
  const std::size_t page = std::size_t(c->pages.at(c->section("AcDb:Header")->pages.front().number).offset);
  struct Case {
    std::size_t at;
    const char* message_part;
  };
  // The encrypted header, the header section's page header and its packed data.
  const Case cases[] = {
      {0x80, "file header is damaged"}, {page + 4, "page header"}, {page + 0x30, "checksum"}};
  for (const auto& c : cases) {
    auto bad = good;
    // XOR with 0x40 changes the byte whatever it held, so each case is sure to be damaged.
    bad[c.at] ^= 0x40;
    auto r = read_dwg(bad);
    ASSERT_FALSE(r) << c.at;
    EXPECT_NE(r.error().find(c.message_part), std::string::npos) << r.error();
  }
}

TEST(PagedDamage, DeclaredSizesAreCapped) {
  const auto good = our_file(DwgFileVersion::R2013);
  auto c = r2004::read_container(good);
  ASSERT_TRUE(c) << c.error();
  ASSERT_FALSE(c->sections.empty());
  // The second lie is the smallest size above the cap, which pins the limit itself.
  for (std::uint64_t lie : {std::uint64_t(1) << 40, std::uint64_t(r2004::kMaxSectionSize) + 1}) {
    auto s = *c->section("AcDb:Header");
    s.total_size = lie;
    auto r = r2004::read_section(good, *c, s);
    ASSERT_FALSE(r);
    EXPECT_NE(r.error().find("larger than its pages can hold"), std::string::npos) << r.error();
  }
  auto s = *c->section("AcDb:Header");
  s.pages.front().number = 9999;
  EXPECT_FALSE(r2004::read_section(good, *c, s));
  // One page listed thousands of times is refused before it is unpacked again and again.
  auto many = *c->section("AcDb:Header");
  many.pages.assign(5000, many.pages.front());
  auto r = r2004::read_section(good, *c, many);
  ASSERT_FALSE(r);
  EXPECT_NE(r.error().find("more pages"), std::string::npos) << r.error();
}

}  // namespace
}  // namespace quodra::dwg
