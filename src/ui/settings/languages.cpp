// Interface languages and the readers of setting names.
#include "ui/settings/languages.h"

#include <unicode/uchar.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>

#include "base/ascii.h"
#include "base/utf8.h"

namespace quodra::ui {

namespace {

// The own names of the languages, by value (Auto's is translated at run time).
constexpr std::array<std::string_view, 20> NATIVE_NAMES = {
    "",         "English", "Ελληνικά", "Українська", "Português (Brasil)", "Deutsch", "Español",
    "Čeština",  "Русский", "Français", "简体中文",   "Italiano",           "한국어",  "Svenska",
    "العربية", "Magyar",  "Türkçe",   "Bahasa Malaysia", "Bosanski",     "Tiếng Việt"};

// The part of a locale name before its first "-", "_", "." or "@".
std::string_view primary_subtag(std::string_view locale) { return locale.substr(0, locale.find_first_of("-_.@")); }

std::string lower_code_points(std::string_view text) {
  std::string out;
  for (std::size_t i = 0; i < text.size();) base::append_utf8(out, static_cast<char32_t>(u_tolower(base::next_code_point(text, i))));
  return out;
}

template <std::size_t N>
std::optional<std::size_t> iequal_index(std::string_view text, const std::array<std::string_view, N>& names) {
  std::string_view t = base::trim_unicode(text);
  for (std::size_t i = 0; i < N; ++i)
    if (base::ascii_iequal(t, names[i])) return i;
  return std::nullopt;
}

}  // namespace

std::optional<InterfaceLanguage> language_from_code(std::string_view code) {
  auto at = std::find(LANGUAGE_CODES.begin(), LANGUAGE_CODES.end(), code);
  if (at == LANGUAGE_CODES.end()) return std::nullopt;
  return static_cast<InterfaceLanguage>(at - LANGUAGE_CODES.begin());
}

std::string_view language_code_of(InterfaceLanguage language, std::span<const std::string> system_languages) {
  if (language != InterfaceLanguage::Auto) return language_code(language);
  for (const std::string& locale : system_languages) {
    std::string_view wanted = primary_subtag(locale);
    if (wanted.empty()) continue;
    for (std::size_t i = 1; i < LANGUAGE_CODES.size(); ++i)
      if (base::ascii_iequal(primary_subtag(LANGUAGE_CODES[i]), wanted)) return LANGUAGE_CODES[i];
  }
  return "en";
}

std::vector<std::string> system_languages() {
  std::vector<std::string> out;
  auto add = [&](std::string_view name) {
    if (!name.empty() && name != "C" && name != "POSIX" && !name.starts_with("C.")) out.emplace_back(name);
  };
  if (const char* list = std::getenv("LANGUAGE")) {
    std::string_view rest = list;
    while (!rest.empty()) {
      std::size_t colon = rest.find(':');
      add(rest.substr(0, colon));
      rest = colon == std::string_view::npos ? std::string_view() : rest.substr(colon + 1);
    }
  }
  for (const char* var : {"LC_ALL", "LC_MESSAGES", "LANG"})
    if (const char* v = std::getenv(var)) add(v);
  return out;
}

std::string_view language_native_name(InterfaceLanguage language, const LanguageShowing& showing) {
  switch (language) {
    case InterfaceLanguage::Auto: return showing.auto_text;
    case InterfaceLanguage::Ko:
      if (showing.hangul_covered_by_cjk_fallback || (showing.current_is_korean && showing.korean_interface_font))
        return NATIVE_NAMES[12];
      return "Korean";
    case InterfaceLanguage::Vi: return showing.vietnamese_drawable ? NATIVE_NAMES[19] : "Vietnamese";
    default: return NATIVE_NAMES[static_cast<std::size_t>(language)];
  }
}

std::string language_codes_text() {
  std::string out;
  for (std::size_t i = 0; i + 1 < LANGUAGE_CODES.size(); ++i) out += (i ? ", " : "") + std::string(LANGUAGE_CODES[i]);
  return out + " or " + std::string(LANGUAGE_CODES.back());
}

std::array<InterfaceLanguage, 20> language_menu_order() {
  std::array<InterfaceLanguage, 20> order{};
  for (std::size_t i = 0; i < order.size(); ++i) order[i] = static_cast<InterfaceLanguage>(i);
  std::stable_sort(order.begin() + 2, order.end(), [](InterfaceLanguage a, InterfaceLanguage b) {
    return lower_code_points(NATIVE_NAMES[static_cast<std::size_t>(a)]) <
           lower_code_points(NATIVE_NAMES[static_cast<std::size_t>(b)]);
  });
  return order;
}

std::optional<ThemePref> theme_from_name(std::string_view text) {
  auto i = iequal_index(text, THEME_PREF_NAMES);
  return i ? std::optional(static_cast<ThemePref>(*i)) : std::nullopt;
}

std::optional<AnimationPref> animations_from_name(std::string_view text) {
  auto i = iequal_index(text, ANIMATION_PREF_NAMES);
  return i ? std::optional(static_cast<AnimationPref>(*i)) : std::nullopt;
}

std::optional<SaveFormat> save_format_from_name(std::string_view text) {
  std::string_view t = base::trim_unicode(text);
  while (!t.empty() && t.front() == '.') t.remove_prefix(1);
  if (t.size() != 3) return std::nullopt;
  auto i = iequal_index(t, SAVE_FORMAT_NAMES);
  return i ? std::optional(static_cast<SaveFormat>(*i)) : std::nullopt;
}

std::string suggested_save_name(const std::optional<std::string>& name, bool dwg) {
  const std::string_view ext = dwg ? "dwg" : "dxf";
  const std::string_view trimmed = name ? base::trim_unicode(*name) : std::string_view();
  if (trimmed.empty()) return "Drawing." + std::string(ext);
  const std::string with_ext = std::string(trimmed) + "." + std::string(ext);
  const std::string file = std::filesystem::path(std::string(trimmed)).filename().string();
  if (file.empty() || file == "..") return with_ext;
  const std::size_t dot = file.rfind('.');
  if (dot == std::string::npos || dot == 0) return with_ext;
  const std::string_view old_ext = std::string_view(file).substr(dot + 1);
  for (std::string_view drawing : {"dwg", "dxf", "dwt"})
    if (base::ascii_iequal(old_ext, drawing))
      return std::string(trimmed.substr(0, trimmed.size() - 4)) + "." + std::string(ext);
  return std::string(trimmed);
}

std::optional<WorkspaceKind> workspace_kind_from_name(std::string_view text) {
  std::string kept;
  std::string_view head = base::first_chars(text, 64);
  for (std::size_t i = 0; i < head.size();) {
    const UChar32 c = static_cast<UChar32>(base::next_code_point(head, i));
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
  if (auto kind = workspace_kind_from_name(text)) return kind;
  if (text.empty()) return std::nullopt;
  auto norm = [](std::string_view t) { return lower_code_points(base::first_chars(t, 64)); };
  const std::string typed = norm(text);
  if (typed == norm(ribbon_label)) return WorkspaceKind::Ribbon;
  if (typed == norm(toolsets_label)) return WorkspaceKind::Toolsets;
  return std::nullopt;
}

}  // namespace quodra::ui
