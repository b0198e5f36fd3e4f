/*
 * Exercises the translation layer from the plural rules and catalogue parsing up to the choice of
 * a language from a stored setting and locale names. Parsing details are checked on small
 * catalogues written in the tests, while other checks read the built-in ones and so depend on
 * their entries. Environment variables and font availability are passed in as lambdas, which keeps
 * those results the same on every machine. Tests that change the thread's language do so through a
 * scope object, so later tests on that thread find the previous language again.
 */
#include "ui/look/translation.h"

#include <gtest/gtest.h>

#include <map>
#include <thread>

namespace quodra::ui {
namespace {

TEST(Translation, LanguageTableHasNineteenRowsWithConsistentPluralRules) {
  ASSERT_EQ(LANGUAGES.size(), 19u);
  EXPECT_EQ(LANGUAGES.front().code, "en");
  EXPECT_TRUE(LANGUAGES.front().catalogue.empty());
  EXPECT_EQ(LANGUAGES.back().code, "vi");
  for (const LanguageInfo& row : LANGUAGES) {
    std::size_t highest = 0;
    // The sweep has to reach each rule's last form: Arabic gives form 5 at 100, which a handful of
    // small counts would miss. A rule that returns an index equal to plural_forms fails here too.
    for (std::uint64_t n = 0; n < 300; ++n) highest = std::max(highest, row.plural(n));
    EXPECT_EQ(highest + 1, row.plural_forms) << row.code;
    if (row.code != "en") {
      EXPECT_TRUE(parse_catalog(row.catalogue).messages.empty()) << row.code;
    }
  }
}

TEST(Translation, PluralRulesPickTheirForms) {
  struct Case { PluralRule rule; std::vector<std::pair<std::uint64_t, std::size_t>> forms; };
  // East Slavic goes by the last digit except for endings such as 11 and 12: 21 takes form 0 and
  // 22 form 1, but 11 and 112 take form 2. Arabic goes by the last two digits from 3 on: 110
  // counts as 10 (form 3), 199 as 99 (form 4), while 102 takes form 5, not the form of 2.
  const std::vector<Case> cases{
      {plural_east_slavic, {{1, 0}, {2, 1}, {5, 2}, {11, 2}, {21, 0}, {22, 1}, {25, 2}, {112, 2}, {0, 2}}},
      {plural_arabic, {{0, 0}, {1, 1}, {2, 2}, {3, 3}, {11, 4}, {100, 5}, {102, 5}, {110, 3}, {199, 4}}},
      {plural_czech, {{0, 2}, {1, 0}, {4, 1}, {5, 2}}},
      {plural_one_upto_other, {{0, 0}, {1, 0}, {2, 1}}},
      {plural_one_other, {{0, 1}, {1, 0}, {2, 1}}},
      {plural_single, {{0, 0}, {1, 0}, {7, 0}}},
  };
  for (const Case& c : cases)
    for (auto [n, form] : c.forms) EXPECT_EQ(c.rule(n), form) << "n=" << n;
}

TEST(Translation, CatalogueLinesAreReadOrReportedByNumber) {
  const std::string text =
      "# header\r\n"
      "\n"
      "\tOpen\tÖffnen\r\n"
      "menu\tView\tAnsicht\n"
      "\tTwo fields only\n"
      "\tEmpty translation\t\n"
      "\t\tno source\n"
      "\tOpen\tÖffnen!\n"
      "\t a spaced \t ein Abstand \n"
      "\tlast\tletzte";
  const CatalogParse p = parse_catalog(text);
  ASSERT_NE(p.catalog.find("", "Open"), nullptr);
  // For a key given twice the later translation wins, although the line is also reported.
  EXPECT_EQ(*p.catalog.find("", "Open"), "Öffnen!");
  EXPECT_EQ(*p.catalog.find("menu", "View"), "Ansicht");
  // The entry exists only under "menu"; find does not look in other contexts.
  EXPECT_EQ(p.catalog.find("", "View"), nullptr);
  // Spaces around a field belong to it, in the key as in the translation.
  EXPECT_EQ(*p.catalog.find("", " a spaced "), " ein Abstand ");
  EXPECT_EQ(*p.catalog.find("", "last"), "letzte");
  EXPECT_EQ(p.catalog.size(), 4u);
  const std::vector<std::string> expected{
      "line 5: expected context, source, translation", "line 6: expected context, source, translation",
      "line 7: expected context, source, translation", "line 8: duplicate key Open"};
  EXPECT_EQ(p.messages, expected);
}

TEST(Translation, EnglishAndUnknownCodesReturnTheText) {
  EXPECT_EQ(language_catalog("en"), nullptr);
  EXPECT_EQ(language_catalog("xx"), nullptr);
  EXPECT_EQ(language_catalog("DE"), nullptr);  // codes compare exactly
  const char* text = "Open";
  // Both sides are const char*, so this compares addresses: the argument itself comes back, not a
  // copy.
  EXPECT_EQ(translate_text("en", text), text);
  EXPECT_EQ(translate_text("xx", std::string_view("Open")), "Open");
  // Without this check the next comparison would also pass for two null pointers.
  ASSERT_NE(language_catalog("de"), nullptr);
  EXPECT_EQ(language_catalog("de"), language_catalog("de"));  // built once
}

TEST(Translation, PlaceholdersAreFilledLeftToRight) {
  using P = std::pair<std::string_view, std::string_view>;
  struct Case { std::string_view text; std::vector<P> values; std::string_view expected; };
  // A name runs from the first '{' to the next '}', so "{{a}}" looks up "{a" and leaves the final
  // '}' behind, giving "z}". An empty name is looked up like any other.
  const std::vector<Case> cases{
      {"{a} and {b", {{"a", "1"}}, "1 and {b"},
      {"{x}", {}, "{x}"},
      {"{a}{a}", {{"a", "1"}, {"a", "2"}}, "11"},
      {"{{a}}", {{"{a", "z"}}, "z}"},
      {"no braces", {{"a", "1"}}, "no braces"},
      {"{}", {{"", "empty"}}, "empty"},
      {"}{n}", {{"n", "3"}}, "}3"},
  };
  for (const Case& c : cases)
    EXPECT_EQ(fill_placeholders(c.text, FillValues(c.values)), c.expected) << c.text;
}

TEST(Translation, PluralFallsBackToEnglishForms) {
  ScopedInterfaceLanguage english("en");
  EXPECT_EQ(tr_plural(1, "{n} object selected", "{n} objects selected"), "1 object selected");
  EXPECT_EQ(tr_plural(0, "{n} object selected", "{n} objects selected"), "0 objects selected");
  EXPECT_EQ(tr_plural(2, "{n} object selected", "{n} objects selected"), "2 objects selected");
  {
    // Ukrainian without an entry: English forms by the English count rule; with one, the
    // catalogue's form for the count.
    ScopedInterfaceLanguage uk("uk");
    EXPECT_EQ(current_interface_language(), "uk");
    // The Ukrainian rule gives 21 form 0, but without an entry the English rule decides, where
    // only 1 is singular.
    EXPECT_EQ(tr_plural(21, "{n} unlisted thing", "{n} unlisted things"), "21 unlisted things");
    EXPECT_EQ(tr_plural(21, "{n} object selected", "{n} objects selected"), "Вибрано 21 об'єкт");
  }
  EXPECT_EQ(current_interface_language(), "en");
}

TEST(Translation, PluralFormsComeFromTheCatalogueEntryWhenItHasThem) {
  const CatalogParse uk = parse_catalog(
      "@plural\t{n} file\t{n} файл|{n} файли|{n} файлів\n"
      "@plural\t{n} line\t{n} лінія|{n} лінії\n");  // a form short
  const std::string_view s = "{n} file", p = "{n} files";
  struct Case { std::uint64_t n; std::string_view expected; };
  for (const Case& c : {Case{1, "{n} файл"}, Case{22, "{n} файли"}, Case{25, "{n} файлів"}, Case{11, "{n} файлів"}})
    EXPECT_EQ(choose_plural(&uk.catalog, plural_east_slavic, c.n, s, p), c.expected) << c.n;
  // Count 5 asks for form 2, but this entry has only forms 0 and 1, so the English plural is used;
  // count 2 still finds form 1.
  EXPECT_EQ(choose_plural(&uk.catalog, plural_east_slavic, 5, "{n} line", "{n} lines"), "{n} lines");
  EXPECT_EQ(choose_plural(&uk.catalog, plural_east_slavic, 2, "{n} line", "{n} lines"), "{n} лінії");
  EXPECT_EQ(choose_plural(&uk.catalog, plural_east_slavic, 1, "{n} dog", "{n} dogs"), "{n} dog");
  // The fallback goes by the count, not by the rule's index: plural_single gives 0 for 3, yet the
  // plural is returned.
  EXPECT_EQ(choose_plural(nullptr, plural_single, 3, s, p), p);
}

TEST(Translation, LanguageIsPerThread) {
  ScopedInterfaceLanguage de("de");
  std::string other;
  // Joining before `other` is read keeps the two threads from touching it at once.
  std::thread([&] { other = std::string(current_interface_language()); }).join();
  EXPECT_EQ(other, "en");
  EXPECT_EQ(current_interface_language(), "de");
}

TEST(Translation, LocalesMatchByPrimarySubtag) {
  // Case, surrounding spaces and the region do not matter, so "pt-PT" gives the only Portuguese
  // row. "-DE" has an empty primary subtag and is not read as German.
  const std::vector<std::pair<std::string_view, std::optional<std::string_view>>> cases{
      {"zh-TW", "zh"}, {"PT_br", "pt-BR"}, {"pt-PT", "pt-BR"}, {"pt", "pt-BR"}, {" de_DE.UTF-8 ", "de"},
      {"sr@latin", std::nullopt}, {"nb-NO", std::nullopt}, {"", std::nullopt}, {"-DE", std::nullopt},
      {"ko_KR", "ko"}, {"C", std::nullopt}};
  for (auto [locale, code] : cases) EXPECT_EQ(match_locale(locale), code) << locale;
}

TEST(Translation, AutoFollowsTheFirstMatchingCandidateWhenItsFontsExist) {
  auto yes = [](std::string_view) { return true; };
  auto no_chinese = [](std::string_view code) { return code != "zh"; };
  using V = std::vector<std::string>;
  EXPECT_EQ(resolve_interface_language(0, V{"nb-NO"}, yes), "en");
  EXPECT_EQ(resolve_interface_language(0, V{"nb-NO", "fr-CA", "de-DE"}, yes), "fr");
  EXPECT_EQ(resolve_interface_language(0, V{}, yes), "en");
  // The candidate matches a row, but its fonts are reported absent, so English is used.
  EXPECT_EQ(resolve_interface_language(0, V{"zh-CN"}, no_chinese), "en");
  // Setting 10 is row 9 counted from 0; `displayable` is not allowed to overrule it.
  EXPECT_EQ(resolve_interface_language(10, V{}, no_chinese), "zh");  // an explicit choice stands
  // Setting 4 is row 3, and the "de" candidate is ignored.
  EXPECT_EQ(resolve_interface_language(4, V{"de"}, yes), "pt-BR");
}

TEST(Translation, LocaleCandidatesComeFromTheEnvironment) {
  using Env = std::map<std::string, std::string>;
  auto reader = [](const Env& env) {
    // The map is captured by value, so the reader does not depend on the temporary it was made
    // from.
    return [env](const char* name) -> std::optional<std::string> {
      auto it = env.find(name);
      return it == env.end() ? std::nullopt : std::optional(it->second);
    };
  };
  using V = std::vector<std::string>;
  const std::optional<std::string> none;
  // The program's own setting stands alone; the system's variables are not asked.
  EXPECT_EQ(interface_locale_candidates("de-DE", reader({{"VANTEL_LOCALE", "it"}, {"LANG", "fr_FR"}})), V{"de-DE"});
  // Without it, the program's variable in the environment is not read a second time.
  EXPECT_EQ(interface_locale_candidates(none, reader({{"VANTEL_LOCALE", "de-DE"}, {"LANG", "fr_FR"}})), V{"fr_FR"});
  // LANGUAGE comes first, losing its empty item and "C"; LC_ALL then adds "it_IT" and hides
  // LC_MESSAGES and LANG.
  EXPECT_EQ(interface_locale_candidates(
                none, reader({{"LANGUAGE", "sv:de::C"}, {"LC_ALL", "it_IT"}, {"LC_MESSAGES", "es"}, {"LANG", "fr"}})),
            (V{"sv", "de", "it_IT"}));
  EXPECT_EQ(interface_locale_candidates(none, reader({{"LC_MESSAGES", "es_ES.UTF-8"}, {"LANG", "fr"}})), V{"es_ES.UTF-8"});
  // LC_ALL is set, so the search ends there even though its value is left out; LANG's "fr" is not
  // used.
  EXPECT_EQ(interface_locale_candidates(none, reader({{"LC_ALL", "C.UTF-8"}, {"LANG", "fr"}})), V{});
  EXPECT_EQ(interface_locale_candidates(none, reader({})), V{});
}

}  // namespace
}  // namespace quodra::ui
