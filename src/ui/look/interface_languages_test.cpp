// The interface in each of its languages: the menu bar, the ribbon's tabs, panels and
// tools, the Layer Properties Manager's columns, the Options pages and a plural
// notice have their translations; every character a catalogue uses has a glyph in the
// font stack built for that language; and the menu bar and the ribbon's tab row hold all
// their titles at the narrowest window, drawn with that font. Every translation keeps the
// fields and outer spaces of its English source.
#include <imgui.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <set>
#include <string_view>
#include <utility>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "base/utf8.h"
#include "doc/dim_style.h"
#include "doc/table_style.h"
#include "engine/properties/dim_style_fields.h"
#include "engine/session/operations.h"
#include "ui/dialogs/options/options_dialog.h"
#include "ui/look/translation.h"
#include "ui/look/ui_fonts.h"
#include "ui/managers/dimstyles/dimstyle_state.h"
#include "ui/managers/layers/layer_manager_model.h"
#include "ui/managers/styles/style_fields.h"
#include "ui/menus/menu_bar.h"
#include "ui/menus/menu_tree.h"
#include "ui/observe/observe_ui.h"
#include "ui/pickers/choice_lists.h"
#include "ui/ribbon/ribbon.h"
#include "ui/ribbon/ribbon_content.h"
#include "ui/shell/app_state.h"
#include "ui/shell/headless_frame_for_tests.h"
#include "ui/shell/window_frame.h"

namespace quodra::ui {
namespace {

std::vector<const LanguageInfo*> translated_languages() {
  std::vector<const LanguageInfo*> out;
  for (const LanguageInfo& row : LANGUAGES)
    if (row.code != "en") out.push_back(&row);
  return out;
}

TEST(InterfaceLanguages, MenusRibbonAndLayerManagerChangeWithTheLanguage) {
  // Every entry of the menus at every depth, as the menu bar makes them for a new drawing
  // (the recent files go by their own names), and every panel, tool and drop-down entry
  // of the ribbon.
  std::vector<std::string> entries;
  auto app = new_app_state(engine::new_session());
  std::function<void(const std::vector<MenuNode>&)> walk = [&](const std::vector<MenuNode>& level) {
    for (const MenuNode& e : level) {
      if (e.command.rfind("ui.recent.", 0) != 0 || e.command == "ui.recent.clear") entries.push_back(e.label);
      walk(e.children);
    }
  };
  for (const MenuNode& menu : build_menu_model(*app)) walk(menu.children);
  auto add = [&](std::string_view label) {
    if (!label.empty()) entries.emplace_back(label);
  };
  auto add_item = [&](const RibbonItem& item) {
    add(item.label);
    for (const RibbonEntry& e : item.entries) add(e.label);
  };
  for (const RibbonTab& tab : ribbon_tabs())
    for (const RibbonPanel& panel : tab.panels) {
      add(panel.name);
      for (const RibbonColumn& column : panel.columns) {
        add(column.label);
        for (const RibbonEntry& e : column.entries) add(e.label);
        for (const RibbonItem& item : column.items) add_item(item);
      }
      for (const RibbonItem& item : panel.more) add_item(item);
    }
  ASSERT_GT(entries.size(), 400u);
  for (const LanguageInfo* row : translated_languages()) {
    SCOPED_TRACE(std::string(row->code));
    const InterfaceCatalog* cat = language_catalog(row->code);
    ASSERT_NE(cat, nullptr);
    std::string english_bar, shown_bar;
    for (std::string_view menu : kMenuBarMenus) {
      EXPECT_NE(cat->find("menu", menu), nullptr) << menu;
      english_bar.append(menu).push_back(' ');
      shown_bar.append(tr_menu(row->code, menu)).push_back(' ');
    }
    EXPECT_NE(shown_bar, english_bar);
    for (const RibbonTab& tab : ribbon_tabs()) EXPECT_NE(cat->find("menu", tab.name), nullptr) << tab.name;
    for (const std::string& entry : entries) EXPECT_NE(cat->find("", entry), nullptr) << entry;
    for (const auto& [id, title] : OPTIONS_PAGES) EXPECT_NE(cat->find("", title), nullptr) << title;
    std::size_t changed = 0;
    for (const char* label : layer_column_labels(false)) {
      EXPECT_NE(cat->find("", label), nullptr) << label;
      changed += translate_text(row->code, std::string_view(label)) != label;
    }
    EXPECT_GT(changed, 5u);

    ScopedInterfaceLanguage language(row->code);
    for (std::uint64_t n : {1, 2, 5, 11, 21, 102}) {
      const std::string shown = tr_plural(n, "{n} object selected", "{n} objects selected");
      const std::string english = n == 1 ? "1 object selected" : std::to_string(n) + " objects selected";
      EXPECT_NE(shown, english) << n;
      if (row->code != "ar") {
        EXPECT_NE(shown.find(std::to_string(n)), std::string::npos) << shown;
      }
    }
  }
}

TEST(InterfaceLanguages, ContextsTellTheSameEnglishWordApart) {
  for (const LanguageInfo* row : translated_languages()) {
    SCOPED_TRACE(std::string(row->code));
    const InterfaceCatalog* cat = language_catalog(row->code);
    ASSERT_NE(cat, nullptr);
    for (const char* tier : {"Standard", "Precision"}) EXPECT_NE(cat->find("tier", tier), nullptr) << tier;
    EXPECT_NE(cat->find("request", "Apply"), nullptr);
    for (const char* end : {"From", "To"}) EXPECT_NE(cat->find("request", end), nullptr) << end;
  }
  // Applying for credits and applying settings are two words in German, and a tier is not
  // a text style's name.
  EXPECT_EQ(tr_in_context("de", "Apply"), "Beantragen");
  EXPECT_EQ(translate_text("de", std::string_view("Apply")), "Übernehmen");
  EXPECT_EQ(tr_tier("es", "Standard"), "Estándar");
  EXPECT_EQ(tr_tier("en", "Precision"), "Precision");
  EXPECT_EQ(tr_in_context("de", "Cancel"), "Abbrechen");  // no entry in the context: the plain one
  // The converter's From (a source unit) and the snap menu's (an offset from a point).
  EXPECT_EQ(tr_in_context("ru", "From"), "Из");
  EXPECT_EQ(translate_text("ru", std::string_view("From")), "Смещение");
}

TEST(InterfaceLanguages, TextsKeptInTablesShowTranslated) {
  // Unit names come from the engine's list, a dimension style's choices from its field
  // table and the style manager's rows from a table of its own: none is a literal at the
  // translation call, and each must still change with the language.
  nlohmann::json style = doc::dim_style_to_value(doc::standard_dim_style());
  style["fit"] = 0;
  style["linearUnit"] = 4;
  const std::vector<doc::TableStyle> tables{{.name = "Standard"}};
  const auto shown = [&] {
    const std::vector<StyleEntry> rows = table_style_entries(tables);
    return std::vector<std::string>{
        block_unit_rows(4)[4].label,
        block_unit_rows(0)[21].label,
        style_value_text(*engine::dim_style_field_by_key("fit"), style),
        style_value_text(*engine::dim_style_field_by_key("linearUnit"), style),
        std::get<StyleNumberField>(rows.front().fields[1]).label,
        std::get<StyleFlagField>(rows.front().fields[2]).label,
    };
  };
  EXPECT_EQ(shown(), (std::vector<std::string>{"Millimeters", "US Survey Feet", "Text and arrows", "Architectural",
                                               "Cell margin", "Title row"}));
  ScopedInterfaceLanguage german("de");
  EXPECT_EQ(shown(), (std::vector<std::string>{"Millimeter", "US-Vermessungsfuß", "Text und Pfeile",
                                               "Architektonisch", "Zellenrand", "Titelzeile"}));
}

// The {name} fields a text is filled with.
std::set<std::string> placeholders(std::string_view text) {
  std::set<std::string> out;
  for (std::size_t open = text.find('{'); open != std::string_view::npos; open = text.find('{', open + 1)) {
    const std::size_t close = text.find('}', open);
    if (close == std::string_view::npos) break;
    const std::string_view name = text.substr(open + 1, close - open - 1);
    if (!name.empty() && name.find_first_not_of("abcdefghijklmnopqrstuvwxyz_") == std::string_view::npos)
      out.emplace(name);
  }
  return out;
}

TEST(InterfaceLanguages, TranslationsKeepTheFieldsAndOuterSpacesOfTheirSource) {
  // A translation that loses {name} shows the message without the name; one that invents a
  // field shows it raw; one that drops a leading or trailing space runs into the text
  // beside it (" or [" joins a prompt to its options).
  const auto outer_spaces = [](std::string_view s) {
    const std::size_t first = s.find_first_not_of(' ');
    return first == std::string_view::npos ? std::pair{s.size(), s.size()}
                                           : std::pair{first, s.size() - 1 - s.find_last_not_of(' ')};
  };
  for (const LanguageInfo* row : translated_languages()) {
    SCOPED_TRACE(std::string(row->code));
    std::string_view rest = row->catalogue;
    while (!rest.empty()) {
      const std::size_t end = std::min(rest.find('\n'), rest.size());
      std::string_view line = rest.substr(0, end);
      rest.remove_prefix(std::min(end + 1, rest.size()));
      if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
      if (line.empty() || line.front() == '#') continue;
      const std::size_t t1 = line.find('\t'), t2 = line.find('\t', t1 + 1);
      ASSERT_NE(t2, std::string_view::npos) << line;
      const std::string_view context = line.substr(0, t1), source = line.substr(t1 + 1, t2 - t1 - 1);
      const std::string_view translation = line.substr(t2 + 1);
      if (context == "@plural") {
        // A form may leave the count out (Arabic's dual says it in the word), never add a field.
        std::string_view forms = translation;
        const std::set<std::string> allowed = placeholders(source);
        for (std::size_t bar; !forms.empty(); forms.remove_prefix(bar == std::string_view::npos ? forms.size() : bar + 1)) {
          bar = forms.find('|');
          for (const std::string& name : placeholders(forms.substr(0, bar)))
            EXPECT_TRUE(allowed.contains(name)) << source << " -> {" << name << "}";
        }
        continue;
      }
      EXPECT_EQ(placeholders(translation), placeholders(source)) << source << " -> " << translation;
      EXPECT_EQ(outer_spaces(translation), outer_spaces(source)) << '"' << source << "\" -> \"" << translation << '"';
    }
  }
}

TEST(InterfaceLanguages, EveryCharacterOfACatalogueHasAGlyphInItsLanguagesFonts) {
  static ImFontAtlas atlas;  // the stack's bytes stay registered for the atlas
  const FontSources sources = installed_font_sources();
  for (const LanguageInfo& row : LANGUAGES) {
    SCOPED_TRACE(std::string(row.code));
    ASSERT_TRUE(install_font_stack(atlas, build_font_stack(row.code, sources), row.code));
    ImFont* font = atlas.Fonts[0];
    std::string sample(row.native_name);
    sample.append(row.catalogue);
    std::size_t missing = 0;
    for (char32_t c : base::utf8_to_u32(sample)) {
      if (c < 0x20 || c > 0xFFFF) continue;
      if (font->FindGlyphNoFallback(static_cast<ImWchar>(c)) == nullptr && ++missing <= 5)
        ADD_FAILURE() << "no glyph for U+" << std::hex << static_cast<unsigned>(c);
    }
  }
}

TEST(InterfaceLanguages, MenuBarAndRibbonTabsFitTheNarrowestWindowInEveryLanguage) {
  testing::HeadlessFrame frame;
  auto app = new_app_state(engine::new_session());
  engine::new_drawing_document(app->session, true);
  app->flags.show_ribbon = true;
  const FontSources sources = installed_font_sources();
  std::vector<std::string> english_tabs;
  for (const LanguageInfo& row : LANGUAGES) {
    SCOPED_TRACE(std::string(row.code));
    ImGui::Render();  // between frames the atlas takes the language's fonts
    ASSERT_TRUE(install_font_stack(*ImGui::GetIO().Fonts, build_font_stack(row.code, sources), row.code));
    ImGui::GetIO().DisplaySize = ImVec2(kMinWindowWidth, kMinWindowHeight);
    ImGui::NewFrame();
    ScopedInterfaceLanguage language(row.code);
    app->control.observed.clear();
    show_menu_bar(*app);
    show_ribbon_strip(*app, 0, 24, kMinWindowWidth);

    std::size_t menus = 0;
    std::vector<std::string> tabs;
    for (const ObservedElement& e : app->control.observed) {
      if (e.role == "menu") {
        ++menus;
        EXPECT_LE(e.left + e.width, kMinWindowWidth) << e.label;
      }
      if (e.role == "tab") {
        tabs.push_back(e.label);
        EXPECT_LE(e.left + e.width, kMinWindowWidth) << e.label;
      }
    }
    EXPECT_EQ(menus, kMenuBarMenus.size());
    if (row.code == "en") {
      english_tabs = tabs;
      ASSERT_GE(english_tabs.size(), 6u);
      continue;
    }
    // Every tab is drawn (a tab that does not fit is left out) and titled in the language.
    ASSERT_EQ(tabs.size(), english_tabs.size());
    for (std::size_t i = 0; i < tabs.size(); ++i) EXPECT_EQ(tabs[i], tr_menu(row.code, english_tabs[i]));
    EXPECT_NE(tabs, english_tabs);
  }
}

}  // namespace
}  // namespace quodra::ui
