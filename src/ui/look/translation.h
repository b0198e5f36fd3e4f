// Interface translation: every text the interface shows is written in English and passed
// through `tr`, `tr_fill` or `tr_plural`; a built-in catalogue per language supplies the
// translation. The language in force is a per-thread value (English until set), which the
// UI thread sets around each frame's interface build and each command it starts.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace quodra::ui {

/// A plural rule: the index of the form (from 0) for a count.
using PluralRule = std::size_t (*)(std::uint64_t n);

std::size_t plural_one_other(std::uint64_t n);
std::size_t plural_one_upto_other(std::uint64_t n);
std::size_t plural_czech(std::uint64_t n);
std::size_t plural_east_slavic(std::uint64_t n);
std::size_t plural_arabic(std::uint64_t n);
std::size_t plural_single(std::uint64_t n);

struct LanguageInfo {
  std::string_view code;         // "pt-BR"
  std::string_view native_name;  // in the language's own script
  std::string_view catalogue;    // the embedded catalogue text; empty for English
  PluralRule plural;
  std::size_t plural_forms;
};

/// The nineteen interface languages, English first, in their fixed order; the stored
/// interface-language setting is 0 for "auto" and the row number plus one otherwise.
extern const std::span<const LanguageInfo> LANGUAGES;

/// The row of a code, compared exactly; none for codes not in the table.
const LanguageInfo* language_info(std::string_view code);

struct CatalogParse;

/// A parsed catalogue: (context, source) to translation. Translations are NUL-terminated
/// and live as long as the catalogue.
class InterfaceCatalog {
 public:
  InterfaceCatalog();
  ~InterfaceCatalog();
  InterfaceCatalog(InterfaceCatalog&&) noexcept;
  InterfaceCatalog& operator=(InterfaceCatalog&&) noexcept;

  /// The translation, or null when there is no entry.
  const std::string* find(std::string_view context, std::string_view source) const;
  std::size_t size() const;

  struct Impl;

 private:
  friend CatalogParse parse_catalog(std::string_view text);
  std::unique_ptr<Impl> impl_;
};

struct CatalogParse {
  InterfaceCatalog catalog;
  std::vector<std::string> messages;  // lines left out and keys given twice
};

/// Reads catalogue text: LF (or CR LF) lines, '#' lines and empty lines skipped, every
/// other line "context TAB source TAB translation". The keys refer to `text`, which must
/// outlive the catalogue.
CatalogParse parse_catalog(std::string_view text);

/// The catalogue of a language, built once per process on first use; none for "en", for
/// codes not in the table and for languages without catalogue text.
const InterfaceCatalog* language_catalog(std::string_view code);

/// The translation of (empty context, text) into the language, else the text itself.
std::string_view translate_text(std::string_view code, std::string_view text);
/// The same for C strings, so the result can go straight to the toolkit.
const char* translate_text(std::string_view code, const char* text);

/// The language in force on this thread ("en" on a thread that set none).
std::string_view current_interface_language();
/// Sets this thread's language, giving back the previous one. Codes not in the table are
/// taken as they are (they translate as English).
std::string set_interface_language(std::string_view code);

/// Sets the thread's language for a scope and puts the previous one back.
class ScopedInterfaceLanguage {
 public:
  explicit ScopedInterfaceLanguage(std::string_view code) : previous_(set_interface_language(code)) {}
  ~ScopedInterfaceLanguage() { set_interface_language(previous_); }
  ScopedInterfaceLanguage(const ScopedInterfaceLanguage&) = delete;
  ScopedInterfaceLanguage& operator=(const ScopedInterfaceLanguage&) = delete;

 private:
  std::string previous_;
};

/// `translate_text` in the thread's language. The result refers to the catalogue or to
/// the argument.
const char* tr(const char* text);
std::string_view tr(std::string_view text);
/// The same, as a string of its own.
inline std::string tr_string(std::string_view text) { return std::string(tr(text)); }
/// Look-ups in the contexts "request", "menu" and "tier", falling back to `translate_text`.
std::string_view tr_in_context(std::string_view code, std::string_view text);
std::string_view tr_menu(std::string_view code, std::string_view text);
std::string_view tr_tier(std::string_view code, std::string_view text);

using FillValues = std::span<const std::pair<std::string_view, std::string_view>>;
/// Replaces {name} placeholders in a text: the first pair of that name gives the value; an
/// unknown name, or a '{' without '}', stays as written.
std::string fill_placeholders(std::string_view text, FillValues values);
/// `tr`, then `fill_placeholders`.
std::string tr_fill(std::string_view text, FillValues values);
std::string tr_fill(std::string_view text, std::initializer_list<std::pair<std::string_view, std::string_view>> values);
/// The form for the count from a catalogue's "@plural" entry of the singular (its forms
/// split at '|', picked by the rule); the English singular (count 1) or plural when the
/// catalogue, the entry or that form is missing.
std::string_view choose_plural(const InterfaceCatalog* catalog, PluralRule rule, std::uint64_t count,
                               std::string_view singular, std::string_view plural);
/// The plural form of the thread's language for the count, {n} filled with it; English
/// singular or plural when the catalogue has no usable form.
std::string tr_plural(std::uint64_t count, std::string_view singular, std::string_view plural);

/// The supported language for a locale name ("pt_BR.UTF-8" → "pt-BR"), by its primary
/// subtag; none when no row has it.
std::optional<std::string_view> match_locale(std::string_view locale);
/// The language "auto" stands for: the first of the locale candidates `match_locale`
/// accepts, else "en".
std::string_view auto_language_code(std::span<const std::string> locale_candidates);

/// The locale names "auto" looks at: the program's own locale setting alone when there is
/// one (`EnvSettings::locale`, read once at start); otherwise the system's: LANGUAGE's
/// colon-separated list, then the first set of LC_ALL, LC_MESSAGES and LANG ("C" and
/// "POSIX" left out). `system_env` reads one of those variables.
using EnvReader = std::function<std::optional<std::string>(const char* name)>;
std::vector<std::string> interface_locale_candidates(const std::optional<std::string>& locale,
                                                     const EnvReader& system_env);
/// The same with the system's variables from the process environment.
std::vector<std::string> interface_locale_candidates(const std::optional<std::string>& locale);

/// Whether the fonts to show a language are present ("ko", "vi", "ar" and "zh" depend on
/// the installed fonts; any other code is displayable).
bool language_displayable(std::string_view code);

/// The language in force for a stored setting (0 "auto", 1-19 a row of LANGUAGES): a
/// fixed setting gives its code; "auto" the first candidate `match_locale` accepts,
/// provided `displayable` says yes for it, else "en". Settings past 19 count as "auto".
std::string_view resolve_interface_language(std::uint8_t setting, std::span<const std::string> candidates,
                                            const std::function<bool(std::string_view)>& displayable);
/// `resolve_interface_language` with `language_displayable`.
std::string_view interface_language_code(std::uint8_t setting, std::span<const std::string> candidates);

}  // namespace quodra::ui
