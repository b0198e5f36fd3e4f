// Interface languages and the readers of setting names.
#include "ui/settings/languages.h"

#include <unicode/uchar.h>

#include <algorithm>
#include <filesystem>

#include "base/ascii.h"
#include "base/utf8.h"
#include "ui/look/startup_resources.h"
#include "ui/look/translation.h"
#include "ui/look/ui_fonts.h"

namespace quodra::ui {

namespace {

// The own name of a language other than Auto, from the translation's table.
std::string_view own_name(InterfaceLanguage language) {
  // The table has no row for Auto, which is number 0, so each language sits one place lower. Auto
  // must not be passed: 0 - 1 would wrap round to a huge index.
  return LANGUAGES[static_cast<std::size_t>(language) - 1].native_name;
}

std::string lower_code_points(std::string_view text) {
  std::string out;
  // next_code_point moves `i` forward itself. Going by code points lets letters outside ASCII,
  // such as Č, be lowered as well.
  for (std::size_t i = 0; i < text.size();) base::append_utf8(out, static_cast<char32_t>(u_tolower(base::next_code_point(text, i))));
  return out;
}

// Gives a position that the callers cast to an enum, so the names must stand in the order of the
// enum's values.
template <std::size_t N>
std::optional<std::size_t> iequal_index(std::string_view text, const std::array<std::string_view, N>& names) {
  std::string_view t = base::trim_unicode(text);
  for (std::size_t i = 0; i < N; ++i)
    if (base::ascii_iequal(t, names[i])) return i;
  return std::nullopt;
}

}  // namespace

std::optional<InterfaceLanguage> language_from_code(std::string_view code) {
  const std::span<const std::string_view> codes = language_codes();
  auto at = std::find(codes.begin(), codes.end(), code);
  if (at == codes.end()) return std::nullopt;
  // The list of codes and the enum share one order, so the position found is the language's
  // number.
  return static_cast<InterfaceLanguage>(at - codes.begin());
}

std::string_view language_code_of(InterfaceLanguage language, std::span<const std::string> locale_candidates) {
  // The locale candidates matter for Auto alone; a chosen language ignores them.
  if (language != InterfaceLanguage::Auto) return language_code(language);
  return auto_language_code(locale_candidates);
}

LanguageShowing language_showing() {
  // Vietnamese is named in its own letters only where the font showing the list has them.
  return {hangul_covered_by_cjk_fallback(), current_interface_language() == "ko", korean_interface_font().has_value(),
          vietnamese_ui_font_ready(current_interface_language())};
}

std::string_view language_native_name(InterfaceLanguage language, const LanguageShowing& showing) {
  switch (language) {
    case InterfaceLanguage::Auto: return tr(std::string_view("Auto (system language)"));
    case InterfaceLanguage::Ko:
      // Hangul can be drawn either through the fallback font or, while the interface is Korean,
      // through the Korean font. That font alone is not enough under another interface language.
      if (showing.hangul_covered_by_cjk_fallback || (showing.current_is_korean && showing.korean_interface_font))
        return own_name(language);
      return "Korean";
    case InterfaceLanguage::Vi: return showing.vietnamese_drawable ? own_name(language) : "Vietnamese";
    default: return own_name(language);
  }
}

std::string language_codes_text() {
  const std::span<const std::string_view> codes = language_codes();
  std::string out;
  // Stops before the last code, which the return adds after "or"; the list must therefore hold at
  // least one code.
  for (std::size_t i = 0; i + 1 < codes.size(); ++i) out += (i ? ", " : "") + std::string(codes[i]);
  return out + " or " + std::string(codes.back());
}

std::array<InterfaceLanguage, 20> language_menu_order() {
  std::array<InterfaceLanguage, 20> order{};
  // Relies on the languages being numbered from 0 to 19 without gaps.
  for (std::size_t i = 0; i < order.size(); ++i) order[i] = static_cast<InterfaceLanguage>(i);
  // Sorting starts at the third place, which keeps Auto and English on top and also keeps Auto
  // away from own_name. The names are compared by their code points and not by a locale's rules,
  // so "čeština" comes after "türkçe".
  std::stable_sort(order.begin() + 2, order.end(), [](InterfaceLanguage a, InterfaceLanguage b) {
    return lower_code_points(own_name(a)) < lower_code_points(own_name(b));
  });
  return order;
}

std::optional<AnimationPref> parse_animation_pref(std::string_view text) {
  auto i = iequal_index(text, ANIMATION_PREF_NAMES);
  return i ? std::optional(static_cast<AnimationPref>(*i)) : std::nullopt;
}

std::optional<SaveFormat> save_format_from_name(std::string_view text) {
  std::string_view t = base::trim_unicode(text);
  while (!t.empty() && t.front() == '.') t.remove_prefix(1);
  // iequal_index trims once more, so without this check ". dxf" would be accepted after its dot is
  // dropped.
  if (t.size() != 3) return std::nullopt;
  auto i = iequal_index(t, SAVE_FORMAT_NAMES);
  return i ? std::optional(static_cast<SaveFormat>(*i)) : std::nullopt;
}

std::string suggested_save_name(const std::optional<std::string>& name, bool dwg) {
  const std::string_view ext = dwg ? "dwg" : "dxf";
  const std::string_view trimmed = name ? base::trim_unicode(*name) : std::string_view();
  if (trimmed.empty()) return "Drawing." + std::string(ext);
  const std::string with_ext = std::string(trimmed) + "." + std::string(ext);
  // Only the last part of the path is searched for a dot, so the one in "/a.dwg/plan" is not taken
  // for an extension.
  const std::string file = std::filesystem::path(std::string(trimmed)).filename().string();
  // A path ending in a slash has no file name: "/home/a/" becomes "/home/a/.dwg".
  if (file.empty() || file == "..") return with_ext;
  const std::size_t dot = file.rfind('.');
  // A dot in first place begins a name, not an extension, so ".dxf" becomes ".dxf.dwg".
  if (dot == std::string::npos || dot == 0) return with_ext;
  const std::string_view old_ext = std::string_view(file).substr(dot + 1);
  // Both extensions have three letters, so with the dot four bytes go: "plan.DXF" is cut to "plan"
  // and becomes "plan.dwg". The cut is made on the whole trimmed text, which keeps the folder.
  for (std::string_view drawing : {"dwg", "dxf"})
    if (base::ascii_iequal(old_ext, drawing))
      return std::string(trimmed.substr(0, trimmed.size() - 4)) + "." + std::string(ext);
  return std::string(trimmed);
}

std::optional<WorkspaceKind> workspace_kind_from_name(std::string_view text) {
  std::string kept;
  // The limit is applied before the filtering, so skipped characters use it up too: 64 dashes
  // followed by "ribbon" match nothing.
  std::string_view head = base::first_chars(text, 64);
  for (std::size_t i = 0; i < head.size();) {
    const UChar32 c = static_cast<UChar32>(base::next_code_point(head, i));
    // Blanks and punctuation drop out, which turns "Drafting & Annotation" into
    // "draftingannotation".
    if (u_isalnum(c)) base::append_utf8(kept, static_cast<char32_t>(u_tolower(c)));
  }
  for (std::string_view n : {"ribbon", "windows", "draftingannotation", "draftingandannotation"})
    if (kept == n) return WorkspaceKind::Ribbon;
  for (std::string_view n : {"toolsets", "toolset", "mac"})
    if (kept == n) return WorkspaceKind::Toolsets;
  return std::nullopt;
}

std::optional<WorkspaceKind> workspace_kind_from_label(std::string_view text, std::string_view ribbon_label,
                                                       std::string_view toolsets_label) {
  // The fixed names come first and so win over a label that reads the same.
  if (auto kind = workspace_kind_from_name(text)) return kind;
  // Empty text would otherwise equal an empty label.
  if (text.empty()) return std::nullopt;
  // Unlike the fixed names, labels keep their blanks and punctuation, so those must be typed as
  // shown.
  auto norm = [](std::string_view t) { return lower_code_points(base::first_chars(t, 64)); };
  const std::string typed = norm(text);
  if (typed == norm(ribbon_label)) return WorkspaceKind::Ribbon;
  if (typed == norm(toolsets_label)) return WorkspaceKind::Toolsets;
  return std::nullopt;
}

}  // namespace quodra::ui
