// FONTALT and FONTFALLBACK behind one mutex: setters build the value first and only swap
// it in under the lock, readers copy under it.
#include "text/font_settings.h"

#include <cstdlib>
#include <mutex>

#include "base/utf8.h"
#include "text/unicode.h"

namespace quodra::text {
namespace {

// Setters pass raw text through normalize_font_setting and exchange the result with the one
// process-wide FontSettings object. Getters hand back copies, so no caller keeps a reference into
// the shared state. Start-up loading goes through the same setters, so environment values meet the
// same trimming and limits.
constexpr std::size_t kMaxNameChars = 255;
constexpr std::size_t kMaxFallbackNames = 16;

struct FontSettings {
  std::mutex mutex;
  std::string font_alt;
  std::vector<std::string> font_fallback;
};

FontSettings& settings() {
  static FontSettings FONT_SETTINGS;
  return FONT_SETTINGS;
}

}  // namespace

std::string normalize_font_setting(std::string_view text) {
  const std::string_view t = base::trim_unicode(text);
  if (t == ".") return {};
  return std::string(base::first_chars(t, kMaxNameChars));
}

void set_font_alt(std::string_view text) {
  std::string value = normalize_font_setting(text);
  // Declared after value, so the lock is released first and the old string, swapped into value, is
  // freed outside it.
  std::lock_guard lock(settings().mutex);
  settings().font_alt.swap(value);
}

void set_font_fallback(std::string_view text) {
  std::vector<std::string> names;
  std::size_t start = 0;
  // Runs one step past the last character so that the end of the text closes the final piece:
  // "a,,b;c" closes pieces at i = 1, 2, 4 and 6.
  for (std::size_t i = 0; i <= text.size(); ++i) {
    if (i == text.size() || text[i] == ',' || text[i] == ';') {
      std::string name = normalize_font_setting(text.substr(start, i - start));
      // The cap counts kept names, so blank pieces use up no place.
      if (!name.empty() && names.size() < kMaxFallbackNames) names.push_back(std::move(name));
      start = i + 1;
    }
  }
  std::lock_guard lock(settings().mutex);
  settings().font_fallback.swap(names);
}

std::string font_alt_setting() {
  std::lock_guard lock(settings().mutex);
  return settings().font_alt;
}

std::string font_fallback_setting() {
  std::vector<std::string> names;
  {
    std::lock_guard lock(settings().mutex);
    names = settings().font_fallback;
  }
  std::string out;
  for (const std::string& n : names) {
    if (!out.empty()) out += ", ";
    out += n;
  }
  return out;
}

FontSettingsSnapshot font_settings_snapshot() {
  std::lock_guard lock(settings().mutex);
  return {settings().font_alt, settings().font_fallback};
}

void apply_font_settings_from_environment() {
  auto usable = [](const char* v) {
    if (v == nullptr) return false;
    const std::string_view s(v);
    // Invalid UTF-8 decodes to U+FFFD; treat a variable holding any as unusable.
    if (base::utf8_to_u32(s).find(char32_t{0xFFFD}) != std::u32string::npos &&
        s.find("\xEF\xBF\xBD") == std::string_view::npos)
      return false;
    // A lone "." passes as usable, so VANTEL_FONTALT="." clears FONTALT instead of choosing Arial.
    return !base::trim_unicode(s).empty();
  };
  const char* alt = std::getenv("VANTEL_FONTALT");
  set_font_alt(usable(alt) ? std::string_view(alt) : std::string_view("Arial"));
  const char* fallback = std::getenv("VANTEL_FONTFALLBACK");
  if (usable(fallback)) set_font_fallback(fallback);
}

}  // namespace quodra::text
