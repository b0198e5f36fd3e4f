// Interface translation: the language table, catalogue parsing, look-ups, placeholders,
// plural forms and the choice of the language in force.
#include "ui/look/translation.h"

#include <algorithm>
#include <array>
#include <cstdlib>
#include <memory>
#include <mutex>
#include <unordered_map>

#include "base/ascii.h"
#include "base/utf8.h"
#include "ui/look/font_faces.h"
#include "ui/look/startup_resources.h"

namespace quodra::ui {
namespace {

// The catalogue files of look/catalogues, as byte arrays made at build time.
#include "ui/look/catalogue_data.inc"

// Row order matters: a language setting is the row number plus one, so 5 means "de", and inserting
// or moving a row changes what existing settings select. English has no catalogue because the
// source texts are English. The last number is how many plural forms the row's rule can choose
// between.
const std::array<LanguageInfo, 19> kLanguages{{
    {"en", "English", {}, plural_one_other, 2},
    {"el", "Ελληνικά", kCatalogue_el, plural_one_other, 2},
    {"uk", "Українська", kCatalogue_uk, plural_east_slavic, 3},
    {"pt-BR", "Português (Brasil)", kCatalogue_pt_BR, plural_one_upto_other, 2},
    {"de", "Deutsch", kCatalogue_de, plural_one_other, 2},
    {"es", "Español", kCatalogue_es, plural_one_other, 2},
    {"cs", "Čeština", kCatalogue_cs, plural_czech, 3},
    {"ru", "Русский", kCatalogue_ru, plural_east_slavic, 3},
    {"fr", "Français", kCatalogue_fr, plural_one_upto_other, 2},
    {"zh", "简体中文", kCatalogue_zh, plural_one_other, 2},
    {"it", "Italiano", kCatalogue_it, plural_one_other, 2},
    {"ko", "한국어", kCatalogue_ko, plural_single, 1},
    {"sv", "Svenska", kCatalogue_sv, plural_one_other, 2},
    {"ar", "العربية", kCatalogue_ar, plural_arabic, 6},
    {"hu", "Magyar", kCatalogue_hu, plural_single, 1},
    {"tr", "Türkçe", kCatalogue_tr, plural_single, 1},
    {"ms", "Bahasa Malaysia", kCatalogue_ms, plural_single, 1},
    {"bs", "Bosanski", kCatalogue_bs, plural_east_slavic, 3},
    {"vi", "Tiếng Việt", kCatalogue_vi, plural_single, 1},
}};

// Both views point into the text given to parse_catalog, which therefore has to outlive the
// catalogue. Look-ups can build a key from the caller's text without copying it.
struct Key {
  std::string_view context;
  std::string_view source;
  friend bool operator==(const Key&, const Key&) = default;
};
struct KeyHash {
  // Mixes the two hashes unevenly: a plain xor would give a swapped pair the same value, and zero
  // whenever context and source are equal.
  std::size_t operator()(const Key& k) const noexcept {
    const std::size_t a = std::hash<std::string_view>{}(k.context);
    return a ^ (std::hash<std::string_view>{}(k.source) + 0x9e3779b97f4a7c15ULL + (a << 6) + (a >> 2));
  }
};

// Setting the language on one thread leaves the others alone; a new thread starts in English.
thread_local std::string t_language = "en";

// The match is exact, including case. An unknown code gives the table size, which callers must
// test before indexing.
std::size_t row_of(std::string_view code) {
  for (std::size_t i = 0; i < kLanguages.size(); ++i)
    if (kLanguages[i].code == code) return i;
  return kLanguages.size();
}

// Tries the given context first, then the entry without a context, and last returns the text
// itself.
std::string_view lookup_or(std::string_view code, std::string_view context, std::string_view text) {
  if (const InterfaceCatalog* cat = language_catalog(code))
    if (const std::string* t = cat->find(context, text)) return *t;
  return translate_text(code, text);
}

// Cuts a locale at its first separator: "pt_BR.UTF-8" gives "pt" and "de@euro" gives "de".
std::string_view primary_subtag(std::string_view s) {
  const std::size_t cut = s.find_first_of("-.@_");
  return cut == std::string_view::npos ? s : s.substr(0, cut);
}

}  // namespace

std::size_t plural_one_other(std::uint64_t n) { return n == 1 ? 0 : 1; }
// Zero shares the first form with one here, unlike in plural_one_other.
std::size_t plural_one_upto_other(std::uint64_t n) { return n <= 1 ? 0 : 1; }
std::size_t plural_czech(std::uint64_t n) { return n == 1 ? 0 : (n >= 2 && n <= 4) ? 1 : 2; }
// The last digit decides, except that 11 to 14 take the last form: 21 gives 0, 22 gives 1, while
// 11, 12 and 112 give 2.
std::size_t plural_east_slavic(std::uint64_t n) {
  const std::uint64_t d = n % 10, h = n % 100;
  if (d == 1 && h != 11) return 0;
  if (d >= 2 && d <= 4 && (h < 12 || h > 14)) return 1;
  return 2;
}
// 0, 1 and 2 have a form each; above that the last two digits decide: 103 gives 3, 11 and 99 give
// 4, 100 and 102 give 5.
std::size_t plural_arabic(std::uint64_t n) {
  if (n <= 2) return static_cast<std::size_t>(n);
  const std::uint64_t h = n % 100;
  if (h >= 3 && h <= 10) return 3;
  if (h >= 11) return 4;
  return 5;
}
std::size_t plural_single(std::uint64_t) { return 0; }

const std::span<const LanguageInfo> LANGUAGES{kLanguages};

const LanguageInfo* language_info(std::string_view code) {
  const std::size_t i = row_of(code);
  return i < kLanguages.size() ? &kLanguages[i] : nullptr;
}

// ---------------------------------------------------------------------------------------

struct InterfaceCatalog::Impl {
  // Nodes of an unordered_map never move, so the strings' buffers stay where they are.
  std::unordered_map<Key, std::string, KeyHash> map;
};

InterfaceCatalog::InterfaceCatalog() : impl_(std::make_unique<Impl>()) {}
// Defined here because unique_ptr can delete Impl only where the type is complete.
InterfaceCatalog::~InterfaceCatalog() = default;
// A move hands over the whole map in place, so pointers from find stay valid. The source is left
// without a map and must be assigned again before any look-up.
InterfaceCatalog::InterfaceCatalog(InterfaceCatalog&&) noexcept = default;
InterfaceCatalog& InterfaceCatalog::operator=(InterfaceCatalog&&) noexcept = default;

const std::string* InterfaceCatalog::find(std::string_view context, std::string_view source) const {
  const auto it = impl_->map.find(Key{context, source});
  return it == impl_->map.end() ? nullptr : &it->second;
}

std::size_t InterfaceCatalog::size() const { return impl_->map.size(); }

// Reads one entry per line as context, source and translation separated by tabs. A malformed line
// adds a message and is skipped, so the remaining entries still load.
CatalogParse parse_catalog(std::string_view text) {
  CatalogParse out;
  auto& map = out.catalog.impl_->map;
  std::size_t line_no = 0;
  std::size_t pos = 0;
  while (pos < text.size()) {
    std::size_t end = text.find('\n', pos);
    if (end == std::string_view::npos) end = text.size();
    std::string_view line = text.substr(pos, end - pos);
    // Steps past the newline; after a last line without one, pos exceeds the size and the loop
    // ends.
    pos = end + 1;
    // Counted before blank and comment lines are skipped, so messages give the real line number.
    ++line_no;
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    if (line.empty() || line.front() == '#') continue;
    const std::size_t t1 = line.find('\t');
    const std::size_t t2 = t1 == std::string_view::npos ? t1 : line.find('\t', t1 + 1);
    const bool three = t2 != std::string_view::npos && line.find('\t', t2 + 1) == std::string_view::npos;
    // Source and translation must not be empty, but the context may be: translate_text looks
    // entries up under the empty one.
    if (!three || t2 == t1 + 1 || t2 + 1 == line.size()) {
      out.messages.push_back("line " + std::to_string(line_no) + ": expected context, source, translation");
      continue;
    }
    const Key key{line.substr(0, t1), line.substr(t1 + 1, t2 - t1 - 1)};
    auto [it, fresh] = map.try_emplace(key, line.substr(t2 + 1));
    if (!fresh) {
      // try_emplace leaves an existing value alone, so the overwrite here makes the last duplicate
      // win.
      it->second = std::string(line.substr(t2 + 1));
      out.messages.push_back("line " + std::to_string(line_no) + ": duplicate key " + std::string(key.source));
    }
  }
  return out;
}

const InterfaceCatalog* language_catalog(std::string_view code) {
  const std::size_t row = row_of(code);
  if (row >= kLanguages.size() || kLanguages[row].catalogue.empty()) return nullptr;
  // One flag per row, so a catalogue is parsed on its first use and threads asking for the same
  // one wait for it. Both array sizes have to match the language table.
  static std::array<std::once_flag, 19> once;
  static std::array<std::unique_ptr<InterfaceCatalog>, 19> built;
  std::call_once(once[row], [row] {
    // Only the catalogue is kept; parse messages are dropped. It then lives until the program
    // ends, so look-ups can hand out views into it.
    built[row] = std::make_unique<InterfaceCatalog>(parse_catalog(kLanguages[row].catalogue).catalog);
  });
  return built[row].get();
}

// The result views either the catalogue or the caller's own text, so it must not be used after
// that text is gone.
std::string_view translate_text(std::string_view code, std::string_view text) {
  if (const InterfaceCatalog* cat = language_catalog(code))
    if (const std::string* t = cat->find({}, text)) return *t;
  return text;
}

const char* translate_text(std::string_view code, const char* text) {
  // Checked first because a string_view cannot be built from a null pointer.
  if (text == nullptr) return text;
  if (const InterfaceCatalog* cat = language_catalog(code))
    if (const std::string* t = cat->find({}, text)) return t->c_str();
  return text;
}

// The view points into the thread's language string and does not survive the next
// set_interface_language there.
std::string_view current_interface_language() { return t_language; }

// Returns the former code so that a caller can restore it. The code is not checked; an unknown one
// has no catalogue and leaves texts untranslated.
std::string set_interface_language(std::string_view code) {
  std::string previous = std::move(t_language);
  t_language.assign(code);
  return previous;
}

const char* tr(const char* text) { return translate_text(t_language, text); }
std::string_view tr(std::string_view text) { return translate_text(t_language, text); }

std::string_view tr_in_context(std::string_view code, std::string_view text) { return lookup_or(code, "request", text); }
std::string_view tr_menu(std::string_view code, std::string_view text) { return lookup_or(code, "menu", text); }
std::string_view tr_tier(std::string_view code, std::string_view text) { return lookup_or(code, "tier", text); }

// Makes a single pass, so braces inside an inserted value are not expanded again. An unknown name
// stays as written: "{n} of {m}" with only n = 3 gives "3 of {m}".
std::string fill_placeholders(std::string_view text, FillValues values) {
  std::string out;
  out.reserve(text.size());
  std::size_t pos = 0;
  while (pos < text.size()) {
    const std::size_t open = text.find('{', pos);
    if (open == std::string_view::npos) break;
    const std::size_t close = text.find('}', open + 1);
    if (close == std::string_view::npos) break;
    out.append(text.substr(pos, open - pos));
    const std::string_view name = text.substr(open + 1, close - open - 1);
    const auto hit = std::find_if(values.begin(), values.end(), [&](const auto& p) { return p.first == name; });
    if (hit != values.end())
      out.append(hit->second);
    else
      out.append(text.substr(open, close - open + 1));
    pos = close + 1;
  }
  // Copies what follows the last placeholder, including an opening brace that is never closed.
  if (pos < text.size()) out.append(text.substr(pos));
  return out;
}

// Translation comes before filling, since the catalogue key is the text with its placeholders
// still in it.
std::string tr_fill(std::string_view text, FillValues values) { return fill_placeholders(tr(text), values); }

std::string tr_fill(std::string_view text,
                    std::initializer_list<std::pair<std::string_view, std::string_view>> values) {
  return tr_fill(text, FillValues(values.begin(), values.size()));
}

// The forms sit in one entry, keyed by the singular under "@plural" and separated by bars. For
// "a|b|c" and rule result 2, the loop strips "a|" and "b|" and leaves "c". A missing entry or too
// few forms falls back to the English pair.
std::string_view choose_plural(const InterfaceCatalog* catalog, PluralRule rule, std::uint64_t count,
                               std::string_view singular, std::string_view plural) {
  const std::string_view english = count == 1 ? singular : plural;
  const std::string* entry = catalog != nullptr ? catalog->find("@plural", singular) : nullptr;
  if (entry == nullptr) return english;
  std::string_view forms = *entry;
  for (std::size_t i = rule(count); i > 0; --i) {
    const std::size_t bar = forms.find('|');
    if (bar == std::string_view::npos) return english;
    forms.remove_prefix(bar + 1);
  }
  return forms.substr(0, forms.find('|'));
}

std::string tr_plural(std::uint64_t count, std::string_view singular, std::string_view plural) {
  const std::string_view code = t_language;
  const LanguageInfo* row = language_info(code);
  const std::string_view chosen =
      choose_plural(language_catalog(code), row != nullptr ? row->plural : plural_one_other, count, singular, plural);
  // Kept in a named string because n only views it until tr_fill returns.
  const std::string digits = std::to_string(count);
  const std::pair<std::string_view, std::string_view> n{"n", digits};
  // tr_fill looks the chosen text up once more without a context, so an English fallback can still
  // be translated by a plain entry.
  return tr_fill(chosen, FillValues(&n, 1));
}

// Only the primary subtags are compared, so "de_AT.UTF-8" finds "de" and "pt_PT" finds "pt-BR".
// The first matching row wins, and the table's own code is returned.
std::optional<std::string_view> match_locale(std::string_view locale) {
  const std::string_view primary = primary_subtag(base::trim_unicode(locale));
  if (primary.empty()) return std::nullopt;
  for (const LanguageInfo& row : kLanguages)
    if (base::ascii_iequal(primary, primary_subtag(row.code))) return row.code;
  return std::nullopt;
}

// Order is preference. A given locale replaces the environment entirely; otherwise the LANGUAGE
// list comes first, followed by at most one of the LC_ALL, LC_MESSAGES and LANG values.
std::vector<std::string> interface_locale_candidates(const std::optional<std::string>& locale,
                                                     const EnvReader& env) {
  std::vector<std::string> out;
  if (locale) {
    out.push_back(*locale);
    return out;
  }
  auto usable = [](std::string_view s) { return !s.empty() && s != "C" && s != "POSIX" && !s.starts_with("C."); };
  if (auto v = env("LANGUAGE")) {
    std::string_view rest = *v;
    while (!rest.empty()) {
      const std::size_t colon = rest.find(':');
      const std::string_view item = rest.substr(0, colon);
      // Empty items are passed over: "de::fr" gives "de" and "fr".
      if (usable(item)) out.emplace_back(item);
      if (colon == std::string_view::npos) break;
      rest.remove_prefix(colon + 1);
    }
  }
  for (const char* name : {"LC_ALL", "LC_MESSAGES", "LANG"}) {
    if (auto v = env(name); v && !v->empty()) {
      if (usable(*v)) out.push_back(*v);
      // The first variable that is not empty ends the search even when unusable, so LC_ALL=C hides
      // a LANG of "de_DE".
      break;
    }
  }
  return out;
}

std::vector<std::string> interface_locale_candidates(const std::optional<std::string>& locale) {
  return interface_locale_candidates(locale, [](const char* name) -> std::optional<std::string> {
    const char* v = std::getenv(name);
    if (v == nullptr) return std::nullopt;
    // Copied at once, because later changes to the environment may overwrite the buffer getenv
    // points to.
    return std::string(v);
  });
}

// Only Korean, Vietnamese, Arabic and Chinese depend on a font being found; other codes, even
// unknown ones, count as displayable.
bool language_displayable(std::string_view code) {
  auto embedded_regular_with = [](std::initializer_list<std::string_view> scripts) {
    for (const text::EmbeddedFont& face : usable_embedded_faces())
      if (face.style == "Regular" && face_has_any_script(face, scripts)) return true;
    return false;
  };
  if (code == "ko") return hangul_covered_by_cjk_fallback() || korean_interface_font().has_value();
  if (code == "vi") return vietnamese_font_file().has_value();
  if (code == "ar") return first_fallback_font_file().has_value() || embedded_regular_with({"Arab"});
  if (code == "zh") return chinese_font_file().has_value() || embedded_regular_with({"Hans", "Hant"});
  return true;
}

std::string_view auto_language_code(std::span<const std::string> locale_candidates) {
  for (const std::string& locale : locale_candidates)
    if (auto code = match_locale(locale)) return *code;
  return "en";
}

// Settings 1 to 19 pick a row directly, without asking displayable. 0 or a larger number follows
// the system; if that language cannot be shown the answer is English, and later candidates are not
// tried.
std::string_view resolve_interface_language(std::uint8_t setting, std::span<const std::string> candidates,
                                            const std::function<bool(std::string_view)>& displayable) {
  if (setting >= 1 && setting <= kLanguages.size()) return kLanguages[setting - 1].code;
  // The system's language, when the interface can show it.
  const std::string_view code = auto_language_code(candidates);
  return displayable(code) ? code : std::string_view("en");
}

std::string_view interface_language_code(std::uint8_t setting, std::span<const std::string> candidates) {
  return resolve_interface_language(setting, candidates, language_displayable);
}

}  // namespace quodra::ui
