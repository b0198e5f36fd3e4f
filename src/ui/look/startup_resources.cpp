// The start-up values: each a function-local static, computed by its first caller under
// the initialisation lock the language gives every static.
#include "ui/look/startup_resources.h"

#include <fmt/format.h>
#include <spdlog/spdlog.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <bit>
#include <chrono>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <set>

#include "base/utf8.h"
#include "ui/look/font_faces.h"
#include "update/signed.h"
#include "ui/look/translation.h"

namespace quodra::ui {
namespace fs = std::filesystem;
namespace {

constexpr std::string_view kDefaultRepository = "quodra/quodra";
constexpr std::string_view kPublisher = "Quodra";
#ifndef QUODRA_UPDATE_KEYS
#define QUODRA_UPDATE_KEYS ""
#endif
// The key lines are the build's setting QUODRA_UPDATE_KEYS, empty unless a release build
// sets them: without a key the updater takes no release, and the repository override
// stays off.
constexpr std::string_view kTrustedKeys =
    "# Quodra release signing keys: minisign public keys, one a line.\n"
    "# First the release key, which signs every release; then the spare key, which\n"
    "# signs only when the release key is lost or replaced.\n" QUODRA_UPDATE_KEYS;

// Gives the first match for the language, or none when the search finds nothing.
std::optional<text::SystemFontFile> best_for_language(std::string_view lang) {
  auto found = text::system_font_files("sans-serif", lang, 1);
  if (found.empty()) return std::nullopt;
  return found.front();
}

// Covers the Unicode blocks of Hangul letters (Jamo, compatibility Jamo, extended A) and, in the
// last range, the syllables with extended B. U+D55C, the first character of the language's own
// name, falls in the last one.
bool is_hangul(char32_t c) {
  return (c >= 0x1100 && c <= 0x11FF) || (c >= 0x3130 && c <= 0x318F) || (c >= 0xA960 && c <= 0xA97F) ||
         (c >= 0xAC00 && c <= 0xD7FF);
}

// Clones the default logger under its own name, so that its messages share the default sinks.
// Looking up and registering are two steps, so two threads can both find nothing; the one that
// registers second gets the exception and takes the other's logger.
std::shared_ptr<spdlog::logger> update_logger() {
  static constexpr const char* kTarget = "vantel_ui::update";
  auto logger = spdlog::get(kTarget);
  if (!logger) {
    try {
      logger = spdlog::default_logger()->clone(kTarget);
      spdlog::register_logger(logger);
    } catch (const spdlog::spdlog_ex&) {
      logger = spdlog::get(kTarget);  // another thread registered it first
    }
  }
  return logger;
}

}  // namespace

// The search runs once and the reference stays valid until the program's statics are destroyed.
// Fonts installed later are not noticed until the next start, which holds for the other font
// getters here as well.
const std::vector<std::string>& interface_font_files() {
  static const std::vector<std::string> files = [] {
    std::vector<std::string> out;
    for (const text::SystemFontFile& f : text::system_font_files("sans-serif", {}, 2)) out.push_back(f.path);
    return out;
  }();
  return files;
}

// Picks from interface_font_files, which is computed at this point if nobody has asked for it yet.
const std::optional<std::string>& vietnamese_font_file() {
  static const std::optional<std::string> file = find_font_file(interface_font_files(), true);
  return file;
}

const std::optional<text::SystemFontFile>& japanese_font_file() {
  static const auto file = best_for_language("ja");
  return file;
}

const std::optional<text::SystemFontFile>& chinese_font_file() {
  static const auto file = best_for_language("zh-cn");
  return file;
}

const std::optional<text::SystemFontFile>& first_fallback_font_file() {
  static const auto file = best_for_language("ar");
  return file;
}

const std::optional<text::SystemFontFile>& symbol_font_file() {
  static const std::optional<text::SystemFontFile> file = []() -> std::optional<text::SystemFontFile> {
    auto found = text::system_font_files("sans-serif", {}, 1, kInterfaceSymbols);
    if (found.empty()) return std::nullopt;
    return found.front();
  }();
  return file;
}

// Tries the built-in faces first and then the system's font for Korean. The result is kept, so a
// failed search is not repeated either.
const std::optional<text::FontFace>& korean_interface_font() {
  static const std::optional<text::FontFace> font = []() -> std::optional<text::FontFace> {
    for (const text::EmbeddedFont& f : usable_embedded_faces()) {
      if (!face_has_any_script(f, {"Hang", "Kore"})) continue;
      // A face that cannot be opened does not end the search; the next built-in one is tried.
      if (auto face = embedded_face(f)) return face;
    }
    if (const auto sys = best_for_language("ko")) {
      if (auto data = read_file_limited(sys->path, kFontReadLimit)) {
        const std::vector<text::FontFace> faces = text::font_file_faces(*data);
        // One font file may hold several faces, so the one whose index the system search named is
        // picked. If none has that index, there is no Korean font.
        for (const text::FontFace& f : faces)
          if (f.index == sys->index) return f;
      }
    }
    return std::nullopt;
  }();
  return font;
}

// Collects the Hangul that the Korean interface text uses. The set drops duplicates and sorts by
// code point, and the literal guarantees a few characters even when there is no Korean catalogue.
const std::vector<char32_t>& hangul_characters() {
  static const std::vector<char32_t> chars = [] {
    std::set<char32_t> seen;
    std::string text = "한국어";
    if (const LanguageInfo* ko = language_info("ko")) text += ko->catalogue;
    for (char32_t c : base::utf8_to_u32(text))
      if (is_hangul(c)) seen.insert(c);
    return std::vector<char32_t>(seen.begin(), seen.end());
  }();
  return chars;
}

// Tells whether a fallback font already draws all of hangul_characters. The installed Chinese font
// is asked first; if it is absent, unreadable or lacks a character, the first regular built-in
// face for Japanese or Chinese decides.
bool hangul_covered_by_cjk_fallback() {
  static const bool covered = [] {
    const auto covers = [](std::optional<text::FontFace> face) {
      std::vector<text::FontFace> one;
      if (face) one.push_back(std::move(*face));
      return first_covering_face(std::move(one), hangul_characters()).has_value();
    };
    if (const auto& zh = chinese_font_file())
      if (auto data = read_file_limited(zh->path, kFontReadLimit); data && covers(font_first_face(*data))) return true;
    // The built-in face, several megabytes, is read only when the installed one falls short.
    for (const text::EmbeddedFont& f : usable_embedded_faces())
      if (f.style == "Regular" && face_has_any_script(f, {"Jpan", "Hans", "Hant"}))
        return covers(embedded_face(f));  // only the first such face is tried
    return false;
  }();
  return covered;
}

// ---------------------------------------------------------------------------------------

UpdateDescriptor default_update_descriptor() {
  UpdateDescriptor d;
  d.program_id = "quodra";
  d.display_name = "Quodra";
  d.description = "Computer-aided design and drafting";
  d.repository = kDefaultRepository;
  d.publisher = kPublisher;
  d.trusted_keys = kTrustedKeys;
  d.accent = std::array<std::uint8_t, 3>{36, 107, 71};
  return d;
}

std::size_t trusted_key_count(std::string_view keys) {
  // Read as the updater reads them: a text with one line that is not a key has none.
  auto read = update::parse_update_keys(keys);
  return read ? read->size() : 0;
}

// Accepts exactly one slash with a non-empty part on each side, made of ASCII letters, digits,
// '-', '.' and '_', at most 100 bytes in all. "owner/name" passes; "a/b/c" fails on its second
// slash, "owner/.." on its second part, and a web address on its colon or extra slashes.
bool is_repository_name(std::string_view text) {
  if (text.size() > 100) return false;
  const std::size_t slash = text.find('/');
  if (slash == std::string_view::npos || text.find('/', slash + 1) != std::string_view::npos) return false;
  for (std::string_view part : {text.substr(0, slash), text.substr(slash + 1)}) {
    if (part.empty() || part == "." || part == "..") return false;
    for (char c : part) {
      const bool ok = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '-' ||
                      c == '.' || c == '_';
      if (!ok) return false;
    }
  }
  return true;
}

// Replaces only the repository, and only when there is a value, at least one readable key and a
// well-formed name. Otherwise the base comes back unchanged without a word; update_descriptor does
// the logging.
UpdateDescriptor apply_repository_override(const UpdateDescriptor& base,
                                           const std::optional<std::string>& override_text) {
  UpdateDescriptor d = base;
  if (override_text && trusted_key_count(d.trusted_keys) > 0 && is_repository_name(*override_text))
    d.repository = *override_text;
  return d;
}

const std::optional<std::string>& update_repository_override() {
  static const std::optional<std::string> value = []() -> std::optional<std::string> {
    // A value that is not UTF-8 is still a value: it can never be a repository name, so it
    // is refused and logged like any other, never dropped unseen.
    const char* v = std::getenv("QUODRA_UPDATE_REPO");
    // An unset variable means no override. One set to an empty text is a value, which
    // is_repository_name refuses because it has no slash.
    if (v == nullptr) return std::nullopt;
    return std::string(v);
  }();
  return value;
}

// Built once, so the log line about the override appears at most once in a run, and only when the
// variable is set.
const UpdateDescriptor& update_descriptor() {
  static const UpdateDescriptor d = [] {
    const auto& over = update_repository_override();
    const UpdateDescriptor base = default_update_descriptor();
    UpdateDescriptor out = apply_repository_override(base, over);
    // Taken or not is told by the rule, not by the outcome: a value naming the built-in
    // repository is still taken.
    const bool taken = over && trusted_key_count(base.trusted_keys) > 0 && is_repository_name(*over);
    if (auto log = update_logger(); log && over) {
      if (!taken) log->warn("QUODRA_UPDATE_REPO ignored: it needs an update key and the form owner/name");
      else log->info("update check reads {} (QUODRA_UPDATE_REPO)", out.repository);
    }
    return out;
  }();
  return d;
}

// ---------------------------------------------------------------------------------------

std::atomic<std::uint64_t>& screenshot_counter() {
  // One counter for the whole process; being atomic, it gives each fetch_add a different number
  // even across threads.
  static std::atomic<std::uint64_t> counter{0};
  return counter;
}

// Writes the bits of the double in hexadecimal, not its value, so no precision is lost and no
// point or sign gets into a file name: 0.0 gives "0" and 1.0 gives "3ff0000000000000".
std::string screenshot_stamp_text(double ms) {
  return fmt::format("{:x}", std::bit_cast<std::uint64_t>(ms));
}

std::expected<std::string, std::string> create_screenshot_folder() {
  std::error_code ec;
  std::string root = fs::temp_directory_path(ec).string();
  // The call reports failure through `ec` instead of throwing, and an unusable answer falls back
  // to the usual directory.
  if (ec || root.empty()) root = "/tmp";
  // Wall-clock milliseconds, so that names of different runs of one process id differ.
  static const double stamp = [] {
    const auto since = std::chrono::system_clock::now().time_since_epoch();
    // A clock set before 1970 gives 0 instead of a negative stamp.
    if (since.count() < 0) return 0.0;
    const auto secs = std::chrono::duration_cast<std::chrono::seconds>(since);
    const auto nanos = std::chrono::duration_cast<std::chrono::nanoseconds>(since - secs);
    // Whole seconds and the rest are joined as doubles: 12 s and 345500000 ns give 12345.5 ms.
    return (double(secs.count()) + double(nanos.count()) / 1e9) * 1000.0;
  }();
  // The stamp is fixed for the run, so it is the counter that gives each attempt a new name. Only
  // a name already taken leads to another attempt; any other error ends the loop at once with the
  // system's message.
  for (int attempt = 0; attempt < 32; ++attempt) {
    const std::string path = root + "/vantel-shots-" + std::to_string(::getpid()) + "-" +
                             screenshot_stamp_text(stamp) + "-" + std::to_string(screenshot_counter().fetch_add(1));
    // mkdir refuses a name that exists (a link included), so the folder is ours alone.
    if (::mkdir(path.c_str(), 0700) == 0) return path;
    if (errno != EEXIST) return std::unexpected(std::string(std::strerror(errno)));
  }
  return std::unexpected(std::string("could not create a private screenshot directory"));
}

// Keeps the first outcome, a failure included, so a folder that could not be made is not tried
// again in this run. Each direct call of create_screenshot_folder makes a new folder instead.
const std::expected<std::string, std::string>& screenshot_folder() {
  static const std::expected<std::string, std::string> folder = create_screenshot_folder();
  return folder;
}

// The origin is the moment of the first call, not the start of the process, so the clock counts
// from whoever asks first.
std::chrono::steady_clock::time_point interface_clock_origin() {
  static const std::chrono::steady_clock::time_point origin = std::chrono::steady_clock::now();
  return origin;
}

double interface_clock_ms() {
  // Fetched before `now`, so that a first call that sets the origin gives a time near 0.
  const auto origin = interface_clock_origin();
  const auto now = std::chrono::steady_clock::now();
  if (now < origin) return 0.0;
  const auto ns = std::chrono::duration_cast<std::chrono::nanoseconds>(now - origin).count();
  // Whole seconds and the remainder are converted apart: 2500000000 ns gives 2 times 1000 plus
  // 500, which is 2500 ms.
  return static_cast<double>(ns / 1000000000) * 1000.0 + static_cast<double>(ns % 1000000000) / 1e6;
}

// True only when `a` has "Gothic" or "Sans" in its name and `b` has neither. Two names of the same
// sort give false both ways, which is what a sort's comparison needs. The search minds upper and
// lower case.
bool prefers_sans_family(std::string_view a, std::string_view b) {
  auto sans = [](std::string_view n) {
    return n.find("Gothic") != std::string_view::npos || n.find("Sans") != std::string_view::npos;
  };
  return sans(a) && !sans(b);
}

}  // namespace quodra::ui
