// The interface language settings (codes, the names they are shown by, the order of
// the language menu, the language "auto" stands for) and the lenient readers of other
// setting names people type or store: animations, save format, workspace kind,
// and the file name Save As proposes.
#pragma once

#include <array>
#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "ui/settings/ui_state.h"

namespace quodra::ui {

/// Exactly one of the twenty codes ("auto", "en", …, "pt-BR", …), letter case included.
std::optional<InterfaceLanguage> language_from_code(std::string_view code);

/// The code of a language; for Auto the first of the locale candidates (names such as
/// "fr_CA.UTF-8" or "de-DE", as `interface_locale_candidates` gives them) that
/// `match_locale` accepts, else "en".
std::string_view language_code_of(InterfaceLanguage language, std::span<const std::string> locale_candidates);

/// What decides how a language is shown; the interface's fonts know.
struct LanguageShowing {
  bool hangul_covered_by_cjk_fallback = false;
  bool current_is_korean = false;
  bool korean_interface_font = false;
  bool vietnamese_drawable = false;
};
/// The showing the installed fonts and this thread's interface language give.
LanguageShowing language_showing();

/// The language's own name ("Deutsch", "한국어"), Auto's in the thread's interface
/// language; Korean and Vietnamese fall back to their English names when the interface
/// cannot draw them.
std::string_view language_native_name(InterfaceLanguage language, const LanguageShowing& showing);

/// "auto, en, el, …, ms, bs or vi".
std::string language_codes_text();

/// Auto, English, then the other languages by their lower-cased own names.
std::array<InterfaceLanguage, 20> language_menu_order();

/// Trimmed, ASCII case ignored: "system", "on", "off".
std::optional<AnimationPref> parse_animation_pref(std::string_view text);
/// Trimmed, leading dots dropped, then "dxf" or "dwg" ignoring ASCII case.
std::optional<SaveFormat> save_format_from_name(std::string_view text);

/// The file name Save As proposes: the drawing extension replaced by the proposed one,
/// "Drawing.dwg" / "Drawing.dxf" for no name; a name with another extension is kept.
std::string suggested_save_name(const std::optional<std::string>& name, bool dwg);

/// Letters and digits of the first 64 characters, lower-cased: "ribbon", "windows",
/// "draftingannotation", "draftingandannotation" / "toolsets", "toolset", "mac".
std::optional<WorkspaceKind> workspace_kind_from_name(std::string_view text);
/// As workspace_kind_from_name, else the translated labels of the two kinds.
std::optional<WorkspaceKind> workspace_kind_from_label(std::string_view text, std::string_view ribbon_label,
                                                       std::string_view toolsets_label);

}  // namespace quodra::ui
