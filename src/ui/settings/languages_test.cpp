// Interface languages and the readers of setting names.
#include <gtest/gtest.h>

#include "ui/look/translation.h"
#include "ui/settings/languages.h"

namespace quodra::ui {
namespace {

TEST(LanguagesTest, CodesAndTheSystemLanguage) {
  EXPECT_EQ(language_from_code("pt-BR"), InterfaceLanguage::PtBr);
  EXPECT_EQ(language_from_code("auto"), InterfaceLanguage::Auto);
  // Codes are compared exactly: neither letter case nor a leading blank is forgiven.
  for (const char* bad : {"PT-BR", "pt-br", " en", ""}) EXPECT_FALSE(language_from_code(bad)) << bad;
  // Stops the test here on a different count, since the casts below and the menu's array rely on
  // twenty languages.
  ASSERT_EQ(language_codes().size(), 20u);
  // Shows that the codes and the enum's values stand in the same order, on which
  // language_from_code depends.
  for (std::size_t i = 0; i < language_codes().size(); ++i)
    EXPECT_EQ(language_from_code(language_codes()[i]), static_cast<InterfaceLanguage>(i));
  EXPECT_EQ(language_code(InterfaceLanguage::PtBr), "pt-BR");
  EXPECT_EQ(language_code(InterfaceLanguage::Vi), "vi");

  // An unknown first candidate is passed over for the next one, Portuguese of Portugal gets the
  // Brazilian translation, and English is the answer when nothing matches or the list is empty.
  struct Case {
    std::vector<std::string> system;
    const char* code;
  } cases[] = {
      {{"fr-CA", "de-DE"}, "fr"}, {{"xx-YY", "de_DE.UTF-8"}, "de"}, {{"pt_PT"}, "pt-BR"},
      {{"xx-YY"}, "en"},          {{}, "en"},                        {{"zh@latin"}, "zh"},
  };
  for (const Case& c : cases) EXPECT_EQ(language_code_of(InterfaceLanguage::Auto, c.system), c.code) << c.code;
  // A chosen language wins over what the system asks for.
  EXPECT_EQ(language_code_of(InterfaceLanguage::Sv, std::vector<std::string>{"de"}), "sv");

  EXPECT_TRUE(language_codes_text().starts_with("auto, en, el, "));
  EXPECT_TRUE(language_codes_text().ends_with(", ms, bs or vi"));
}

TEST(LanguagesTest, NamesAndMenuOrder) {
  // With all four flags false, Korean and Vietnamese appear under their English names.
  LanguageShowing plain;
  EXPECT_EQ(language_native_name(InterfaceLanguage::Ko, plain), "Korean");
  EXPECT_EQ(language_native_name(InterfaceLanguage::Vi, plain), "Vietnamese");
  EXPECT_EQ(language_native_name(InterfaceLanguage::Auto, plain), "Auto (system language)");
  EXPECT_EQ(language_native_name(InterfaceLanguage::Cs, plain), "Čeština");
  // Hangul is not covered by the fallback font here, so the own name comes from the Korean
  // interface together with its font.
  LanguageShowing korean{false, true, true, true};
  EXPECT_EQ(language_native_name(InterfaceLanguage::Ko, korean), "한국어");
  EXPECT_EQ(language_native_name(InterfaceLanguage::Vi, korean), "Tiếng Việt");
  // A Korean interface without the Korean font still shows the English name.
  EXPECT_EQ(language_native_name(InterfaceLanguage::Ko, LanguageShowing{false, true, false, false}), "Korean");

  {
    // The language holds for this block only; the check after it expects the earlier one to be
    // back.
    ScopedInterfaceLanguage korean_thread("ko");
    EXPECT_TRUE(language_showing().current_is_korean);
  }
  EXPECT_FALSE(language_showing().current_is_korean);

  std::string order;
  for (InterfaceLanguage l : language_menu_order()) order += std::string(language_code(l)) + " ";
  // Names starting with a plain Latin letter come first. Čeština follows them because č lies above
  // ASCII, then come the Greek, Cyrillic, Arabic, Chinese and Korean names by code point.
  EXPECT_EQ(order, "auto en ms bs de es fr it hu pt-BR sv vi tr cs el ru uk ar zh ko ");
}

TEST(LanguagesTest, SettingNameReaders) {
  EXPECT_EQ(save_format_from_name(" .DWG"), SaveFormat::Dwg);
  EXPECT_EQ(save_format_from_name("..dxf "), SaveFormat::Dxf);
  // "dxf2" and "dw g" have four characters, and "." has none left once its dot is dropped.
  for (const char* bad : {"dxf2", "", "dw g", "."}) EXPECT_FALSE(save_format_from_name(bad)) << bad;
  EXPECT_EQ(theme_from_name(" Forest "), Theme::Forest);
  EXPECT_FALSE(theme_from_name("forests"));
  EXPECT_EQ(parse_animation_pref("ON"), AnimationPref::On);

  // The last text has its word starting at the 65th character, just past the part that is read.
  struct Kind {
    std::string text;
    std::optional<WorkspaceKind> kind;
  } kinds[] = {
      {"Drafting & Annotation", WorkspaceKind::Ribbon}, {"RIBBON", WorkspaceKind::Ribbon},
      {"Windows", WorkspaceKind::Ribbon},               {"Tool Sets", WorkspaceKind::Toolsets},
      {"tool-set", WorkspaceKind::Toolsets},            {"Mac", WorkspaceKind::Toolsets},
      {"ribbons", std::nullopt},                        {std::string(64, '-') + "ribbon", std::nullopt},
  };
  for (const Kind& k : kinds) EXPECT_EQ(workspace_kind_from_name(k.text), k.kind) << k.text;
  EXPECT_EQ(workspace_kind_from_label("Multifunktionsleiste", "Multifunktionsleiste", "Werkzeugsätze"),
            WorkspaceKind::Ribbon);
  // Matching needs Ä lowered to ä, which a comparison ignoring only ASCII case would miss.
  EXPECT_EQ(workspace_kind_from_label("WERKZEUGSÄTZE", "Multifunktionsleiste", "Werkzeugsätze"), WorkspaceKind::Toolsets);
  // Two empty labels must not make empty text a choice.
  EXPECT_FALSE(workspace_kind_from_label("", "", ""));
}

TEST(LanguagesTest, SuggestedSaveName) {
  // The cases cover missing and blank names, extensions replaced or kept, a name that begins with
  // its only dot, and paths. In "site.plan.dwg" just the last extension is replaced, and the
  // blanks around the path are dropped.
  struct Case {
    std::optional<std::string> name;
    bool dwg;
    const char* expect;
  } cases[] = {
      {std::nullopt, true, "Drawing.dwg"},
      {"  ", false, "Drawing.dxf"},
      {"plan.DXF", true, "plan.dwg"},
      {"plan.dwt", false, "plan.dwt"},  // a template keeps its own kind
      {"plan.txt", true, "plan.txt"},
      {"plan.", true, "plan."},
      {"plan", false, "plan.dxf"},
      {".dxf", true, ".dxf.dwg"},
      {" /home/a/site.plan.dwg ", false, "/home/a/site.plan.dxf"},
      {"/home/a/", true, "/home/a/.dwg"},
  };
  for (const Case& c : cases) EXPECT_EQ(suggested_save_name(c.name, c.dwg), c.expect) << c.name.value_or("(none)");
}

}  // namespace
}  // namespace quodra::ui
