// Font catalogue: name look-up, fuzzy matching on names inside fonts, collections, the
// folder scan and its limits, and the per-character fallback face.
#include "text/font_catalog.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstring>
#include <filesystem>
#include <fstream>

#include "text/built_in_fonts.h"
#include "text/font_settings.h"
#include "text/outline_runs.h"

namespace quodra::text {
namespace {
namespace fs = std::filesystem;

std::vector<std::uint8_t> read_file(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

std::string dejavu_path() {
  auto p = FontCatalog::process().source_of("dejavusans");
  return p.value_or("");
}

class TempDir {
 public:
  TempDir() {
    std::string tmpl = (fs::temp_directory_path() / "quodra-fonts-XXXXXX").string();
    path_ = mkdtemp(tmpl.data());
  }
  ~TempDir() {
    std::error_code ec;
    fs::remove_all(path_, ec);
  }
  const fs::path& path() const { return path_; }

 private:
  fs::path path_;
};

// A collection of `count` faces, all pointing at one copy of a single font whose table
// offsets are moved to its new place in the file.
std::vector<std::uint8_t> make_collection(const std::vector<std::uint8_t>& font, std::uint32_t count) {
  auto be32 = [](std::vector<std::uint8_t>& v, std::size_t at, std::uint32_t x) {
    v[at] = std::uint8_t(x >> 24); v[at + 1] = std::uint8_t(x >> 16);
    v[at + 2] = std::uint8_t(x >> 8); v[at + 3] = std::uint8_t(x);
  };
  const std::uint32_t header = 12 + 4 * count;
  const std::uint32_t at = (header + 3) & ~3u;
  std::vector<std::uint8_t> out(at, 0);
  std::memcpy(out.data(), "ttcf", 4);
  be32(out, 4, 0x00010000);
  be32(out, 8, count);
  for (std::uint32_t i = 0; i < count; ++i) be32(out, 12 + 4 * i, at);
  out.insert(out.end(), font.begin(), font.end());
  const unsigned tables = (font[4] << 8) | font[5];
  for (unsigned t = 0; t < tables; ++t) {
    const std::size_t rec = at + 12 + 16 * t + 8;
    const std::uint32_t off = (std::uint32_t(out[rec]) << 24) | (out[rec + 1] << 16) | (out[rec + 2] << 8) | out[rec + 3];
    be32(out, rec, off + at);
  }
  return out;
}

TEST(FontCatalog, NamesOfOneFileShareOneLookup) {
  ASSERT_FALSE(dejavu_path().empty()) << "fonts-dejavu-core is installed by scripts/setup";
  const auto a = find_font("DejaVuSans");
  ASSERT_TRUE(a);
  for (const char* name : {"dejavusans", "  DEJAVUSANS.TTF  ", "dejavusans.ttf.ttf", "DejaVu Sans"}) {
    const auto f = find_font(name);
    ASSERT_TRUE(f) << name;
    EXPECT_TRUE(*f == *a) << name;
  }
}

TEST(FontCatalog, FuzzySearchUsesNamesInsideFonts) {
  const auto bold = find_font("DejaVu Sans Bold");
  ASSERT_TRUE(bold);
  const auto names = face_names(*bold);
  EXPECT_NE(std::find(names.begin(), names.end(), "dejavusansbold"), names.end());
  EXPECT_FALSE(*bold == *find_font("DejaVu Sans"));
  EXPECT_FALSE(find_font("Zzzz"));  // short and unknown
  EXPECT_FALSE(find_font("No Such Family Anywhere"));
  EXPECT_FALSE(find_font("No Such Family Anywhere"));  // remembered miss
}

TEST(FontCatalog, StrokeAndShxNamesNeverResolve) {
  for (const char* name : {"romans.shx", "SIMPLEX", "txt", "Vantel Stroke", " quodra stroke ", ""})
    EXPECT_FALSE(find_font(name)) << name;
}

TEST(FontCatalog, ResolveFallsBackToFontAlt) {
  set_font_alt("DejaVu Sans");
  EXPECT_TRUE(resolve_font("Not Installed Family"));
  set_font_alt("");
  EXPECT_FALSE(resolve_font("Not Installed Family"));
}

TEST(FontCatalog, OfficeFaceNamesDrawWithTheirMetricStandIns) {
  // fonts-liberation2 is installed by scripts/setup; the office faces are not.
  const auto sans = find_font("Liberation Sans");
  ASSERT_TRUE(sans);
  if (FontCatalog::process().source_of("arial")) GTEST_SKIP() << "Arial itself is installed";
  struct Case { const char* name; const char* stand_in; };
  for (const Case c : {Case{"Arial", "Liberation Sans"}, Case{"arial.ttf", "Liberation Sans"},
                       Case{"ARIALBD.TTF", "Liberation Sans Bold"}, Case{"Arial Bold Italic", "Liberation Sans Bold Italic"},
                       Case{"Times New Roman", "Liberation Serif"}, Case{"timesi.ttf", "Liberation Serif Italic"},
                       Case{"Courier New", "Liberation Mono"}, Case{"courbd.ttf", "Liberation Mono Bold"}}) {
    const auto got = find_font(c.name), want = find_font(c.stand_in);
    ASSERT_TRUE(got) << c.name;
    ASSERT_TRUE(want) << c.stand_in;
    EXPECT_TRUE(*got == *want) << c.name;
  }
  // Arial's advance widths (units of its 2048 em): "Quodra drawing text" sums to 18442
  // and "H" is 1479. The text drawn with the name Arial keeps that proportion, which a
  // face of other metrics (the fallback the name used to get) does not.
  const auto arial = find_font("Arial");
  ASSERT_TRUE(arial);
  const auto text = text_width_in_font(*arial, "Quodra drawing text", 10, 1);
  const auto h = text_width_in_font(*arial, "H", 10, 1);
  ASSERT_TRUE(text && h);
  EXPECT_NEAR(*text / *h, 18442.0 / 1479.0, 1e-3);
  const auto dejavu = find_font("DejaVu Sans");
  ASSERT_TRUE(dejavu);
  EXPECT_GT(*text_width_in_font(*dejavu, "Quodra drawing text", 10, 1) / *text, 1.05);
  EXPECT_FALSE(find_font("Arial Narrow Condensed Nowhere"));
}

TEST(FontCatalog, FacesOfFilesAndCollections) {
  const FontData single = make_font_data(read_file(dejavu_path()));
  EXPECT_EQ(font_file_faces(single).size(), 1u);
  const FontData forty = make_font_data(make_collection(*single, 40));
  EXPECT_EQ(font_file_faces(forty).size(), kMaxCollectionFaces);
  auto short_bytes = make_collection(*single, 2);
  short_bytes[8] = 0x10;  // a count whose offset table is longer than the file
  EXPECT_TRUE(font_file_faces(make_font_data(std::move(short_bytes))).empty());
  EXPECT_TRUE(font_file_faces(make_font_data({1, 2, 3})).empty());
  EXPECT_TRUE(font_file_faces(make_font_data(std::vector<std::uint8_t>(64, 'x'))).empty());
}

TEST(FontCatalog, ScanFirstFolderWinsAndOversizedFilesAreRefused) {
  TempDir user, system;
  fs::copy_file(dejavu_path(), user.path() / "Mine.ttf");
  fs::create_directories(system.path() / "sub");
  fs::copy_file(dejavu_path(), system.path() / "sub" / "mine.TTF");
  {
    std::ofstream huge(system.path() / "huge.ttf", std::ios::binary);
  }
  fs::resize_file(system.path() / "huge.ttf", kMaxFontFileBytes + 1);  // sparse
  std::ofstream(system.path() / "noext") << "x";
  FontCatalog cat({{user.path().string(), system.path().string()}, false});
  EXPECT_EQ(cat.source_of("mine"), (user.path() / "Mine.ttf").string());
  EXPECT_TRUE(cat.find_font("mine"));
  EXPECT_FALSE(cat.find_font("huge"));
  EXPECT_EQ(cat.stats().sources, 2u);
  EXPECT_LT(cat.stats().loaded_bytes, kMaxFontFileBytes);
}

TEST(FontCatalog, ScanStopsAfterTheEntryLimit) {
  TempDir dir;
  // The font sits in a subfolder, which is scanned only after the crowded folder itself.
  fs::create_directories(dir.path() / "sub");
  fs::copy_file(dejavu_path(), dir.path() / "sub" / "zzzz.ttf");
  for (int i = 0; i < 20005; ++i) std::ofstream(dir.path() / ("f" + std::to_string(i) + ".txt"));
  FontCatalog cat({{dir.path().string()}, false});
  EXPECT_FALSE(cat.find_font("zzzz"));
  EXPECT_EQ(cat.stats().scanned_entries, kMaxScanEntries + 1);
}

TEST(FontCatalog, StyleWordsAndKeys) {
  EXPECT_EQ(style_mismatch_count("Foo-SemiBold", ""), 2u);
  EXPECT_EQ(style_mismatch_count("foo-bold", "foobold"), 0u);
  EXPECT_EQ(squash_font_key("Noto Sans_Arabic-Regular"), "notosansarabicregular");
  EXPECT_EQ(embedded_font_key("BIZ UDPGothic", "Bold"), "bizudpgothic-bold");
  EXPECT_TRUE(is_embedded_font_key("notosansarabic-regular"));
  EXPECT_FALSE(is_embedded_font_key("arial"));
}

TEST(FontCatalog, BuiltInFontsAreFoundByFamilyWithNoFileScanned) {
  // No folder holds a font: whatever is found is a built-in row, under its own key.
  TempDir empty;
  FontCatalog cat({{empty.path().string()}, true});
  ASSERT_EQ(cat.stats().sources, embedded_fonts().size())
      << "scripts/setup installs the font packages of every built-in row";
  struct Case { const char* name; const char* key; const char* face_name; };
  for (const Case c : {Case{"NanumGothic", "nanumgothic-regular", "nanumgothic"},
                       Case{"Noto Sans Arabic", "notosansarabic-regular", "notosansarabic"},
                       Case{"BIZ UDPGothic", "bizudpgothic-regular", "bizudpgothic"},
                       Case{"BIZ UDPGothic Bold", "bizudpgothic-bold", "bizudpgothicbold"},  // by its full name
                       Case{"Noto Sans Symbols 2", "notosanssymbols2-regular", "notosanssymbols2"},
                       Case{"Shippori Mincho", "shipporimincho-regular", "shipporimincho"}}) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(cat.source_of(c.key), std::string("embedded:") + c.key);
    const auto face = cat.find_font(c.name);
    ASSERT_TRUE(face);
    const auto names = face_names(*face);
    EXPECT_NE(std::find(names.begin(), names.end(), c.face_name), names.end());
  }
  // A row's bytes are read once for the process and shared by every catalogue.
  FontCatalog other({{empty.path().string()}, true});
  EXPECT_EQ(other.find_font("NanumGothic")->data.get(), cat.find_font("nanumgothic")->data.get());
  EXPECT_FALSE(FontCatalog({{empty.path().string()}, false}).find_font("NanumGothic"));
}

// The rows' bytes are the program's own: the files the build found, one TrueType font
// each, taken from the program rather than from the system; the first row's from the
// file kept in the source tree, which no font package has.
TEST(FontCatalog, BuiltInRowsAreTheFilesBuiltIntoTheProgram) {
  ASSERT_NE(quodra_built_in_fonts, nullptr) << "the test program links the fonts object";
  const auto rows = embedded_fonts();
  for (std::size_t i = 0; i < rows.size(); ++i) {
    SCOPED_TRACE(rows[i].family);
    const BuiltInFontFile& file = quodra_built_in_fonts[i];
    ASSERT_NE(file.begin, nullptr) << "scripts/setup installs the font package the build takes it from";
    const std::vector<std::uint8_t> built(file.begin, file.end);
    EXPECT_EQ(std::vector<std::uint8_t>(rows[i].bytes.begin(), rows[i].bytes.end()), built);
    EXPECT_EQ(std::vector<std::uint8_t>(built.begin(), built.begin() + 4), (std::vector<std::uint8_t>{0, 1, 0, 0}));
    EXPECT_EQ(rows[i].index, 0u);
  }
}

TEST(FallbackFace, BuiltInFontsDrawTheirScripts) {
  // Arabic and Hebrew through their family lists, the rest through the general order, in
  // which the built-in rows come in key order.
  TempDir empty;
  FontCatalog cat({{empty.path().string()}, true});
  struct Case { char32_t c; const char* face_name; };
  for (const Case c : {Case{U'\u0628', "notosansarabic"}, Case{U'\u05D0', "notosanshebrew"},
                       Case{U'\u0E01', "notosansthai"}, Case{U'\u10D0', "notosansgeorgian"},
                       Case{U'\u0915', "notosansdevanagari"}, Case{U'\uD55C', "nanumgothic"},
                       Case{U'\u3042', "bizudmincho"}, Case{U'\u2699', "notosanssymbols"}}) {
    SCOPED_TRACE(unsigned(c.c));
    const auto face = cat.fallback_face_for_char(c.c);
    ASSERT_TRUE(face);
    const auto names = face_names(*face);
    EXPECT_NE(std::find(names.begin(), names.end(), c.face_name), names.end());
  }
}

TEST(FallbackFace, GeneralPriorityRanksCjkFamiliesThenBuiltInsThenTheRest) {
  struct Case { const char* key; std::size_t priority; unsigned style; };
  for (const Case c : {Case{"notosanscjk-regular", 0, 0}, Case{"WQY Zen Hei", 4, 0},
                       Case{"notosansarabic-regular", 18, 0},  // built in: with the Noto Sans family
                       Case{"dejavusans-bold", 19, 1}, Case{"liberationserif", 22, 0},
                       Case{"liberationserif-bolditalic", 22, 2}}) {
    SCOPED_TRACE(c.key);
    EXPECT_EQ(general_fallback_priority(c.key), (std::pair<std::size_t, unsigned>{c.priority, c.style}));
  }
}

TEST(FallbackFace, GeneralStepStopsAfterItsFileLimit) {
  // Thirty CJK-named copies of a font without Thai or Devanagari sort ahead of the
  // built-in rows; once 24 of them are loaded, later characters are tested only against
  // the faces already in the list, so the built-in Thai and Devanagari rows are not reached.
  const std::string dejavu = dejavu_path();
  ASSERT_FALSE(dejavu.empty());
  TempDir dir;
  for (int i = 1; i <= 30; ++i) {
    const std::string name = "notosanscjk" + std::string(i < 10 ? "0" : "") + std::to_string(i) + ".ttf";
    fs::create_symlink(dejavu, dir.path() / name);
  }
  FontCatalog cat({{dir.path().string()}, true});
  for (const char32_t c : {U'\u0E01', U'\u0915'}) {
    SCOPED_TRACE(unsigned(c));
    EXPECT_FALSE(cat.fallback_face_for_char(c));
    EXPECT_EQ(cat.stats().fallback_files_loaded, 24u);
    EXPECT_EQ(cat.stats().loaded_files, 24u);
  }
  // A character those faces hold is still found among them, with nothing more loaded.
  const auto cyrillic = cat.fallback_face_for_char(U'\u0416');
  ASSERT_TRUE(cyrillic);
  EXPECT_TRUE(face_covers_char(*cyrillic, U'\u0416'));
  EXPECT_EQ(cat.stats().loaded_files, 24u);
}

TEST(FallbackFace, BuiltInFontsComeBeforeManyInstalledNotoFiles) {
  // A machine with hundreds of Noto Sans files: thirty copies of a font without the
  // diameter sign share the built-in rows' rank and sort ahead of notosanssymbols-regular
  // by key, yet the built-in Symbols face must still be reached within the file limit.
  const auto liberation = FontCatalog::process().source_of("liberationsans-regular");
  if (!liberation) GTEST_SKIP() << "Liberation Sans is not installed";
  TempDir dir;
  for (int i = 10; i < 40; ++i) fs::create_symlink(*liberation, dir.path() / ("notosansa" + std::to_string(i) + ".ttf"));
  FontCatalog cat({{dir.path().string()}, true});
  const auto face = cat.fallback_face_for_char(U'\u2300');
  ASSERT_TRUE(face);
  const auto names = face_names(*face);
  EXPECT_NE(std::find(names.begin(), names.end(), "notosanssymbols"), names.end());
  EXPECT_LE(cat.stats().fallback_files_loaded, 24u);
}

TEST(FallbackFace, CharactersThatNeverFallBack) {
  for (char32_t c : {U' ', U'\t', char32_t(0xE001), char32_t(0xFFFF), char32_t(0x85)})
    EXPECT_FALSE(fallback_face_for_char(c)) << unsigned(c);
}

TEST(FallbackFace, ScriptsFindInstalledFaces) {
  for (char32_t c : {char32_t(0x0628), char32_t(0x05D0), char32_t(0x4E2D), char32_t(0x0416)}) {
    const auto f = fallback_face_for_char(c);
    ASSERT_TRUE(f) << std::hex << unsigned(c);
    EXPECT_TRUE(face_covers_char(*f, c));
  }
  // Arabic takes a face of the Arabic family list (DejaVu Sans here) before any CJK face
  // of the general order.
  bool listed = false;
  for (const std::string& n : face_names(*fallback_face_for_char(0x0628)))
    for (const char* family : {"notosansarabic", "notonaskharabic", "vazir", "amiri", "dejavusans", "arial"})
      listed = listed || n.find(family) != std::string::npos;
  EXPECT_TRUE(listed);
  EXPECT_FALSE(fallback_face_for_char(0x10FFFD));  // private use plane
  EXPECT_FALSE(fallback_face_for_char(0xE0000 + 0x7F));  // unassigned tag area: no font
}

TEST(FallbackFace, UserFamiliesWinEveryTime) {
  const auto serif = find_font("DejaVu Serif");
  ASSERT_TRUE(serif);
  const auto automatic = fallback_face_for_char(0x0416);  // cached by the automatic steps
  ASSERT_TRUE(automatic);
  set_font_fallback("No Such Font; DejaVu Serif");
  EXPECT_TRUE(*fallback_face_for_char(0x0416) == *serif);
  set_font_fallback("");
  EXPECT_TRUE(*fallback_face_for_char(0x0416) == *automatic);
}

}  // namespace
}  // namespace quodra::text
