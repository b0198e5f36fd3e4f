#include "ui/look/ui_fonts.h"

#include <gtest/gtest.h>
#include <imgui.h>

#include <filesystem>
#include <fstream>

#include "ui/look/font_faces.h"
#include "ui/look/startup_resources.h"
#include "ui/look/translation.h"

namespace quodra::ui {
namespace {
namespace fs = std::filesystem;

// The Debian fonts the project's setup installs.
const std::string kDejaVu = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";
const std::string kMicroHei = "/usr/share/fonts/truetype/wqy/wqy-microhei.ttc";

class FontsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    if (!fs::exists(kDejaVu) || !fs::exists(kMicroHei)) GTEST_SKIP() << "fonts-dejavu-core and fonts-wqy-microhei needed";
    dir_ = fs::temp_directory_path() / ("quodra-fonts-" + std::to_string(::getpid()));
    fs::create_directories(dir_);
  }
  void TearDown() override {
    std::error_code ec;
    fs::remove_all(dir_, ec);
  }
  std::string file(const std::string& name, std::string_view bytes) {
    const fs::path p = dir_ / name;
    std::ofstream(p, std::ios::binary) << bytes;
    return p.string();
  }
  static text::FontData load(const std::string& path) { return *read_file_limited(path, kFontReadLimit); }
  fs::path dir_;
};

std::vector<std::string> names(const FontStack& s) {
  std::vector<std::string> out;
  for (const FontEntry& e : s.entries) out.push_back(e.name);
  return out;
}

TEST_F(FontsTest, ReadsAreCappedAndRefuseEmptyOrMissingFiles) {
  const std::string ten = file("ten.bin", "0123456789");
  EXPECT_FALSE(read_file_limited(file("empty.bin", ""), 100).has_value());
  EXPECT_FALSE(read_file_limited((dir_ / "missing").string(), 100).has_value());
  EXPECT_FALSE(read_file_limited(ten, 9).has_value());
  ASSERT_TRUE(read_file_limited(ten, 10).has_value());
  EXPECT_EQ((*read_file_limited(ten, 10))->size(), 10u);
  EXPECT_FALSE(read_file_limited(dir_.string(), 100).has_value());
}

TEST_F(FontsTest, VietnameseFontFileIsTheFirstCandidateThatCoversTheLetters) {
  const std::string not_font = file("plain.ttf", "not a font at all");
  const std::string empty = file("empty.ttf", "");
  fs::create_directories(dir_ / "folder.ttf");
  const std::string folder = (dir_ / "folder.ttf").string();
  using V = std::vector<std::string>;
  struct Case { V candidates; bool check; std::optional<std::string> expected; };
  const Case cases[] = {
      {{}, true, std::nullopt},
      {{folder, not_font}, false, not_font},  // unchecked: the first ordinary file, font or not
      {{folder, not_font, empty, kDejaVu}, true, kDejaVu},
      {{kMicroHei, kDejaVu}, true, kMicroHei},  // a collection, judged by its first face
      {{not_font, empty}, true, std::nullopt},
  };
  for (const Case& c : cases) EXPECT_EQ(find_font_file(c.candidates, c.check), c.expected);
  EXPECT_EQ(vietnamese_check_set().size(), 96u);
  EXPECT_EQ(vietnamese_check_set().back(), U'\u0110');
}

TEST_F(FontsTest, FirstCoveringFacePassesOverWhatCannotShowTheCharacters) {
  const auto garbage = text::make_font_data(std::vector<std::uint8_t>(64, 7));
  const auto dejavu = load(kDejaVu);
  const auto microhei = load(kMicroHei);
  const std::vector<char32_t> latin{U'A', U'z'};
  const std::vector<char32_t> hangul{U'한', U'국', U'어'};
  EXPECT_FALSE(first_covering_face({}, latin).has_value());
  EXPECT_EQ(first_covering_face({{garbage, 0}, {dejavu, 0}}, latin), (text::FontFace{dejavu, 0}));
  EXPECT_FALSE(first_covering_face({{dejavu, 1}}, latin).has_value());  // a single font has face 0 only
  EXPECT_EQ(first_covering_face({{dejavu, 0}, {microhei, 0}}, hangul), (text::FontFace{microhei, 0}));
  EXPECT_FALSE(first_covering_face({{microhei, 40}}, latin).has_value());
}

TEST(FallbackFaces, OnlyRegularJapaneseAndChineseFacesQualify) {
  const std::pair<text::EmbeddedFont, bool> cases[] = {
      {{"A", "Regular", "Latn,Hant", {}}, true}, {{"A", "Regular", "Jpan", {}}, true},
      {{"A", "Regular", "Hans", {}}, true},      {{"A", "Bold", "Jpan", {}}, false},
      {{"A", "Regular", "", {}}, false},         {{"A", "regular", "Hans", {}}, false},
      {{"A", "Regular", "Arab,Kore", {}}, false}, {{"A", "Regular", "Jpanx", {}}, false},
  };
  for (const auto& [face, qualifies] : cases)
    EXPECT_EQ(is_regular_cjk_face(face), qualifies) << face.style << " " << face.scripts;
}

TEST_F(FontsTest, EmbeddedFacesAreNamedForTheToolkit) {
  EXPECT_EQ(embedded_face_font_name("BIZ UDPGothic", "Bold"), "velder-bizudpgothic-bold");
  EXPECT_EQ(embedded_face_font_name("Noto Sans Arabic", "Regular"), "velder-notosansarabic-regular");
  const std::vector<std::uint8_t> bytes{1, 2, 3};
  std::vector<FontEntry> out;
  register_embedded_faces(std::vector<text::EmbeddedFont>{{"A B", "Regular", "Latn", bytes}}, out);
  ASSERT_EQ(out.size(), 1u);
  EXPECT_EQ(out[0].name, "velder-ab-regular");
  EXPECT_EQ(out[0].bytes.data(), bytes.data());  // referred to, not copied
}

TEST_F(FontsTest, StackOrderFollowsTheLanguage) {
  const auto dejavu = load(kDejaVu);
  const std::span<const std::uint8_t> any(*dejavu);
  const std::string missing = (dir_ / "missing.ttf").string();
  FontSources src;
  src.interface_fonts = {missing, kDejaVu};
  src.vietnamese = kDejaVu;
  src.japanese = text::SystemFontFile{kMicroHei, 0};
  src.chinese = text::SystemFontFile{kDejaVu, 0};
  src.arabic = text::SystemFontFile{kDejaVu, 0};
  src.embedded = {{"Shippori Mincho", "Regular", "Jpan,Latn", any},
                  {"BIZ UDPGothic", "Regular", "Jpan,Latn", any},
                  {"BIZ UDPGothic", "Bold", "Jpan,Latn", any},
                  {"BIZ UDMincho", "Regular", "Jpan,Latn", any},
                  {"Noto Sans Arabic", "Regular", "Arab", any},
                  {"Han Sans", "Regular", "Hans", any}};
  src.korean = text::FontFace{dejavu, 0};
  using V = std::vector<std::string>;
  const V cjk_embedded{"velder-bizudpgothic-regular", "velder-hansans-regular", "velder-shipporimincho-regular",
                       "velder-bizudmincho-regular"};

  const FontStack en = build_font_stack("en", src);
  V en_prop{"system-ui", "system-cjk-0", "system-cjk-1"};
  en_prop.insert(en_prop.end(), cjk_embedded.begin(), cjk_embedded.end());
  en_prop.emplace_back(kToolkitFaceName);
  EXPECT_EQ(en.proportional, en_prop);
  ASSERT_GE(en.monospace.size(), 2u);
  EXPECT_EQ(en.monospace[0], kToolkitFaceName);
  EXPECT_EQ(en.monospace[1], "system-ui");

  // Chinese: no Japanese font, and the Simplified Chinese faces first.
  const FontStack zh = build_font_stack("zh", src);
  EXPECT_EQ(zh.proportional[1], "system-cjk-0");
  EXPECT_EQ(zh.proportional[2], "velder-hansans-regular");
  EXPECT_EQ(std::count(zh.proportional.begin(), zh.proportional.end(), "system-cjk-1"), 0);

  // Arabic: the Arabic system font, then the CJK faces, then the embedded Arabic face.
  const FontStack ar = build_font_stack("ar", src);
  V ar_tail{"system-arabic"};
  ar_tail.insert(ar_tail.end(), cjk_embedded.begin(), cjk_embedded.end());
  ar_tail.insert(ar_tail.end(), {"velder-notosansarabic-regular", std::string(kToolkitFaceName)});
  EXPECT_TRUE(std::equal(ar_tail.rbegin(), ar_tail.rend(), ar.proportional.rbegin()));

  // Korean: its own font only while the CJK fonts do not draw Hangul.
  EXPECT_EQ(build_font_stack("ko", src).proportional.end()[-2], "korean-ui");
  src.hangul_covered = true;
  const FontStack covered = build_font_stack("ko", src);
  EXPECT_EQ(std::count(covered.proportional.begin(), covered.proportional.end(), "korean-ui"), 0);

  // Vietnamese: "system-ui" only from the file that covers Vietnamese.
  EXPECT_EQ(build_font_stack("vi", src).proportional.front(), "system-ui");
  src.vietnamese.reset();
  EXPECT_NE(build_font_stack("vi", src).proportional.front(), "system-ui");

  // The symbol face comes last of the fallbacks in every language, and not a second
  // time when it is the interface font itself.
  src.symbols = text::SystemFontFile{kMicroHei, 0};
  for (const LanguageInfo& row : LANGUAGES) {
    const FontStack s = build_font_stack(row.code, src);
    EXPECT_EQ(s.proportional.end()[-2], "system-symbols") << row.code;
    EXPECT_EQ(s.monospace.back(), "system-symbols") << row.code;
  }
  src.symbols = text::SystemFontFile{kDejaVu, 0};
  const V en_names = names(build_font_stack("en", src));
  EXPECT_EQ(std::count(en_names.begin(), en_names.end(), "system-symbols"), 0);
  src.symbols.reset();

  // One file found as both Japanese and Chinese font is added once.
  src.chinese = src.japanese;
  src.embedded.clear();
  EXPECT_EQ(names(build_font_stack("en", src)), (V{"system-ui", "system-cjk-0"}));

  // Files that do not read or hold no font are left out.
  src.interface_fonts = {file("empty.ttf", ""), file("bad.ttf", "nope")};
  src.japanese = text::SystemFontFile{file("big.ttc", "x"), 0};
  src.chinese.reset();
  const FontStack bare = build_font_stack("en", src);
  EXPECT_TRUE(bare.entries.empty());
  EXPECT_EQ(bare.proportional, V{std::string(kToolkitFaceName)});
}

TEST_F(FontsTest, StackInstallsIntoAHeadlessAtlas) {
  ImGuiContext* ctx = ImGui::CreateContext();
  FontSources src;
  src.interface_fonts = {kDejaVu};
  src.chinese = text::SystemFontFile{kMicroHei, 0};
  ImFontAtlas& atlas = *ImGui::GetIO().Fonts;
  for (int round = 0; round < 2; ++round) {  // a second load gives the same fonts
    ASSERT_TRUE(install_font_stack(atlas, build_font_stack("zh", src), "zh"));
    ASSERT_EQ(atlas.Fonts.Size, 2);
    ImFont* prop = atlas.Fonts[0];
    EXPECT_EQ(prop->FontSize, kProportionalFontSize);
    EXPECT_EQ(atlas.Fonts[1]->FontSize, kMonospaceFontSize);
    for (ImWchar c : {ImWchar('A'), ImWchar(0x1EA0), ImWchar(0x4E2D), ImWchar(0x2300), ImWchar(0x0414)})
      EXPECT_NE(prop->FindGlyphNoFallback(c), nullptr) << std::hex << c;
    EXPECT_NE(atlas.Fonts[1]->FindGlyphNoFallback(0x4E2D), nullptr);
  }
  ImGui::DestroyContext(ctx);
}

// Zoomed, the glyphs are rasterised for the device pixels while text keeps its size in
// points: twice the bitmap, the same layout.
TEST_F(FontsTest, ZoomedStackRastersForDevicePixelsAndMeasuresInPoints) {
  FontSources src;
  src.interface_fonts = {kDejaVu};
  const char* const text = "Line 12.5 \xe2\x8c\x80";  // with the program's own diameter sign
  struct Measured {
    float font_size, glyph_height, text_width;
  };
  auto measure = [&](float raster) {
    ImGuiContext* ctx = ImGui::CreateContext();
    ImGuiIO& io = ImGui::GetIO();
    io.IniFilename = nullptr;
    io.DisplaySize = ImVec2(400, 300);
    EXPECT_TRUE(install_font_stack(*io.Fonts, build_font_stack("en", src), "en", raster));
    unsigned char* pixels = nullptr;
    int w = 0, h = 0;
    io.Fonts->GetTexDataAsRGBA32(&pixels, &w, &h);
    ImGui::NewFrame();
    const ImFontGlyph* a = ImGui::GetFont()->FindGlyphNoFallback('A');
    Measured m{ImGui::GetFontSize(), a ? a->Y1 - a->Y0 : 0, ImGui::CalcTextSize(text).x};
    EXPECT_EQ(io.Fonts->Fonts[1]->FontSize * io.Fonts->Fonts[1]->Scale, kMonospaceFontSize);
    ImGui::EndFrame();
    ImGui::DestroyContext(ctx);
    return m;
  };
  const Measured one = measure(1), two = measure(2);
  EXPECT_EQ(one.font_size, kProportionalFontSize);
  EXPECT_EQ(two.font_size, kProportionalFontSize);
  EXPECT_NEAR(two.glyph_height, 2 * one.glyph_height, 1.0f);  // in atlas pixels
  EXPECT_NEAR(two.text_width, one.text_width, 1.0f);          // in points
}

// The atlas built beside the window's creation stands in for the context's own when it
// was made for the language and scale the first frame asks for, and only then.
TEST_F(FontsTest, APrebuiltAtlasServesTheFirstLoadOfItsLanguageAndScale) {
  ImGuiContext* ctx = ImGui::CreateContext();
  ImFontAtlas* own = ImGui::GetIO().Fonts;
  // Scales no other test loads: what this thread loaded last is remembered.
  prebuild_ui_fonts("en", 1.25f);
  wait_for_prebuilt_ui_fonts();
  ASSERT_TRUE(ensure_ui_fonts("en", 1.25f));
  ImFontAtlas* prebuilt = ImGui::GetIO().Fonts;
  EXPECT_NE(prebuilt, own);
  ASSERT_EQ(prebuilt->Fonts.Size, 2);
  EXPECT_TRUE(prebuilt->IsBuilt());
  EXPECT_EQ(prebuilt->Fonts[0]->Scale, 1 / 1.25f);
  EXPECT_FALSE(ensure_ui_fonts("en", 1.25f));

  prebuild_ui_fonts("en", 1.5f);
  ASSERT_TRUE(ensure_ui_fonts("en", 1.75f));  // another scale: loaded into the atlas in use
  EXPECT_EQ(ImGui::GetIO().Fonts, prebuilt);
  EXPECT_EQ(prebuilt->Fonts[0]->Scale, 1 / 1.75f);
  ImGui::DestroyContext(ctx);  // frees the prebuilt atlas it took in
}

TEST_F(FontsTest, StartUpValuesFindTheInstalledFonts) {
  // Whichever installed faces fontconfig ranks first (the set-up installs WenQuanYi and
  // Noto CJK), they draw their scripts.
  auto covers = [](const std::optional<text::SystemFontFile>& file, char32_t c) {
    if (!file) return false;
    const auto data = read_file_limited(file->path, kFontReadLimit);
    if (!data) return false;
    for (const text::FontFace& f : text::font_file_faces(*data))
      if (f.index == file->index) return text::face_covers_char(f, c);
    return false;
  };
  EXPECT_TRUE(covers(japanese_font_file(), U'あ'));
  EXPECT_TRUE(covers(chinese_font_file(), U'中'));
  EXPECT_TRUE(covers(first_fallback_font_file(), U'ع'));
  // The name 한국어 and every Hangul letter of the Korean catalogue, in code-point order.
  const std::vector<char32_t>& hangul = hangul_characters();
  EXPECT_TRUE(std::is_sorted(hangul.begin(), hangul.end()));
  for (char32_t c : {U'국', U'어', U'한', U'파', U'일'})
    EXPECT_NE(std::find(hangul.begin(), hangul.end(), c), hangul.end());
  EXPECT_TRUE(hangul_covered_by_cjk_fallback());  // the Chinese font draws Hangul too
  EXPECT_TRUE(korean_interface_font().has_value());
  for (std::string_view code : {"zh", "ko", "ar", "de"}) EXPECT_TRUE(language_displayable(code)) << code;
  ASSERT_FALSE(interface_font_files().empty());
  if (vietnamese_font_file()) {
    EXPECT_TRUE(vietnamese_ui_font_ready("vi"));
    EXPECT_TRUE(language_displayable("vi"));
  }
}

}  // namespace
}  // namespace quodra::ui

namespace quodra::ui {
namespace {

TEST(FallbackFaces, EveryRowFindsAnInstalledFaceWithItsScript) {
  // Every row holds its own family's face: the set-up installs the distribution's
  // packages, and the face no package has is read from the file kept in the tree.
  struct Sample { std::string_view script; char32_t c; };
  constexpr Sample kSamples[] = {{"Jpan", U'あ'}, {"Arab", U'ع'}, {"Thai", U'ก'}, {"Geor", U'ა'}, {"Hang", U'한'},
                                 {"Zsym", U'⚙'}, {"Hebr", U'א'}, {"Deva", U'क'}};
  const std::vector<text::EmbeddedFont> faces = usable_embedded_faces();
  ASSERT_EQ(faces.size(), text::embedded_fonts().size());
  for (const text::EmbeddedFont& f : faces) {
    SCOPED_TRACE(std::string(f.family) + " " + std::string(f.style));
    const auto face = embedded_face(f);
    ASSERT_TRUE(face);
    const std::vector<std::string> names = text::face_names(*face);
    const std::string own = text::squash_font_key(f.family);
    EXPECT_NE(std::find(names.begin(), names.end(), own), names.end()) << own;
    for (const Sample& s : kSamples)
      if (face_has_any_script(f, {s.script}) && f.family != "Noto Sans Symbols 2") {
        EXPECT_TRUE(text::face_covers_char(*face, s.c)) << s.script;
      }
  }
  // Korean text takes the Korean row's face: Hangul, not the Japanese face of the file.
  EXPECT_TRUE(korean_interface_font());
  EXPECT_TRUE(text::face_covers_char(*korean_interface_font(), U'한'));
}

}  // namespace
}  // namespace quodra::ui
