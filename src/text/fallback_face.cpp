// The face that draws a character its own face lacks: the user's families first, then
// script lists for Arabic and Hebrew, then a general order (CJK families and the built-in
// fonts first) over every font the catalogue knows, with per-character answers cached.
#include <algorithm>
#include <array>
#include <string_view>
#include <tuple>

#include "base/utf8.h"
#include "text/catalog_impl.h"
#include "text/font_catalog.h"
#include "text/font_settings.h"
#include "text/ft_face.h"
#include "text/unicode.h"

namespace quodra::text {
namespace {

// Entries are searched for inside the squashed font key and the first hit gives the rank, so a
// longer name must stand before a shorter one it contains, as vazirmatn does before vazir.
constexpr std::array<std::string_view, 13> ARABIC_FALLBACK_FAMILIES{
    "vazirmatn", "vazir", "notonaskharabic", "notosansarabic", "notokufiarabic", "amiri", "sahel",
    "samim", "geezapro", "segoeui", "tahoma", "arial", "dejavusans"};
constexpr std::array<std::string_view, 6> HEBREW_FALLBACK_FAMILIES{
    "notosanshebrew", "notoserifhebrew", "arial", "tahoma", "segoeui", "dejavusans"};
// The position of notosans, 18, is repeated as a number in general_fallback_priority; inserting or
// removing an entry before it means changing both.
constexpr std::array<std::string_view, 22> CJK_FALLBACK_FAMILIES{
    "notosanscjk", "sourcehansans", "notoserifcjk", "sourcehanserif", "wqyzenhei", "wqymicrohei",
    "droidsansfallback", "pingfang", "hiraginosans", "stheiti", "msjh", "msyh", "yugoth",
    "msgothic", "malgun", "simsun", "mingliu", "arialuni", "notosans", "dejavusans", "segoeui",
    "arial"};

constexpr std::size_t kMaxScriptCandidates = 4;
constexpr std::size_t kMaxFallbackFacesForScript = 256;
constexpr std::size_t kMaxFacesTested = 256;
// The test is "greater than", so a 24th file is still loaded when 23 have been. The byte limit is
// likewise checked before a load, and the last file may overshoot it.
constexpr std::size_t kMaxGeneralFiles = 23;          // loading stops once more were loaded
constexpr std::uint64_t kMaxGeneralBytes = 0x9FFFFFF;  // 160 MiB minus one byte
constexpr std::size_t kMaxCharCache = 50000;

// Spaces, control characters, private-use characters and the two noncharacters that end each plane
// get no substitute face. They are turned away before the user's fonts are tried and take no room
// in the cache.
bool never_falls_back(char32_t c) {
  return base::is_unicode_space(c) || c < 0x20 || (c >= 0x7F && c <= 0x9F) || (c >= 0xE000 && c <= 0xF8FF) ||
         c > 0xEFFFF || (c & 0xFFFF) == 0xFFFE || (c & 0xFFFF) == 0xFFFF;
}

// The first range also spans neighbouring right-to-left scripts such as Syriac and Thaana, which
// therefore try the Arabic families first.
bool is_arabic(char32_t c) {
  return (c >= 0x0600 && c <= 0x08FF) || (c >= 0xFB50 && c <= 0xFDFF) || (c >= 0xFE70 && c <= 0xFEFF);
}

bool is_hebrew(char32_t c) { return (c >= 0x0590 && c <= 0x05FF) || (c >= 0xFB1D && c <= 0xFB4F); }

// Returns the position of the first list entry found anywhere in the key, which callers use as a
// rank where lower is better.
template <std::size_t N>
std::optional<std::size_t> first_family(const std::string& squashed, const std::array<std::string_view, N>& list) {
  for (std::size_t i = 0; i < N; ++i)
    if (squashed.find(list[i]) != std::string::npos) return i;
  return std::nullopt;
}

}  // namespace

// The user's fonts are tried before the lock is taken, because find_font locks the same
// non-recursive mutex. Their answers stay out of char_cache, so a changed font setting counts from
// the next call.
std::optional<FontFace> FontCatalog::fallback_face_for_char(char32_t c) {
  if (never_falls_back(c)) return std::nullopt;
  const FontSettingsSnapshot settings = font_settings_snapshot();
  auto user_names = settings.font_fallback;
  user_names.push_back(settings.font_alt);
  for (const std::string& name : user_names) {
    if (name.empty()) continue;
    if (auto face = find_font(name); face && face_covers_char(*face, c)) return face;
  }
  std::lock_guard lock(impl_->mutex);
  return impl_->fallback_locked(c);
}

// A key that matches no family ranks last, at 22. A built-in font ranks no lower than 18, level
// with Noto Sans, but keeps a better rank if its name earns one.
std::pair<std::size_t, unsigned> general_fallback_priority(std::string_view key) {
  std::size_t priority = first_family(squash_font_key(key), CJK_FALLBACK_FAMILIES).value_or(CJK_FALLBACK_FAMILIES.size());
  if (is_embedded_font_key(key)) priority = std::min<std::size_t>(priority, 18);
  return {priority, style_mismatch_count(key, "")};
}

// Built once and then kept, since fallback_cursor is a position in this list and would point at
// other fonts if the order changed.
void FontCatalog::Impl::ensure_general_order() {
  if (general_order) return;
  // Within one rank and style count the built-in fonts go first: they share their rank with
  // every installed Noto Sans file, and a machine with hundreds of those would otherwise use
  // up the file limit before any built-in font (the symbols among them) is reached.
  struct Ranked { std::size_t priority; unsigned style; bool installed; std::string key; };
  std::vector<Ranked> ranked;
  for (const std::string& key : all_keys()) {
    const auto [priority, style] = general_fallback_priority(key);
    ranked.push_back({priority, style, !is_embedded_font_key(key), key});
  }
  // The key comes last as a tie-breaker; all_keys has no repeats, so the order is the same
  // whatever order the keys came in.
  std::sort(ranked.begin(), ranked.end(), [](const Ranked& a, const Ranked& b) {
    return std::tie(a.priority, a.style, a.installed, a.key) < std::tie(b.priority, b.style, b.installed, b.key);
  });
  general_order.emplace();
  for (Ranked& r : ranked) general_order->push_back(std::move(r.key));
}

// Answers from the cache, then from the script lists, then by walking fallback_faces and loading
// further files as the walk runs out. The answer is an index into fallback_faces, which here just
// grows at its end, so cached indices stay valid. The mutex must be held.
std::optional<FontFace> FontCatalog::Impl::fallback_locked(char32_t c) {
  scan_font_folders();
  if (auto it = char_cache.find(c); it != char_cache.end()) {
    // A cached miss ends here too, without another search.
    if (it->second.first && it->second.second < fallback_faces.size()) return fallback_faces[it->second.second];
    return std::nullopt;
  }

  std::optional<std::size_t> answer;
  const bool arabic = is_arabic(c);
  if (arabic || is_hebrew(c)) {
    struct Candidate { unsigned style; std::size_t position; std::string key; };
    std::vector<Candidate> candidates;
    for (const std::string& key : all_keys()) {
      const std::string squashed = squash_font_key(key);
      const auto pos = arabic ? first_family(squashed, ARABIC_FALLBACK_FAMILIES) : first_family(squashed, HEBREW_FALLBACK_FAMILIES);
      if (pos) candidates.push_back({style_mismatch_count(key, ""), *pos, key});
    }
    // Style outranks family: a plain font from late in the list goes before a bold one from its
    // start.
    std::sort(candidates.begin(), candidates.end(), [](const Candidate& a, const Candidate& b) {
      return std::tie(a.style, a.position, a.key) < std::tie(b.style, b.position, b.key);
    });
    // At most four files are tried for a script; one that fails to load still uses up its place.
    if (candidates.size() > kMaxScriptCandidates) candidates.resize(kMaxScriptCandidates);
    std::optional<FontFace> found;
    for (const Candidate& cand : candidates) {
      auto data = load_font_data(cand.key);
      if (!data) continue;
      for (const FontFace& f : font_file_faces(*data)) {
        if (face_covers_char(f, c)) {
          found = f;
          break;
        }
      }
      if (found) break;
    }
    if (found) {
      // A face already in the list is reused, so it isn't stored twice. If the list is full, the
      // answer stays empty and the general walk below takes over.
      const auto it = std::find(fallback_faces.begin(), fallback_faces.end(), *found);
      if (it != fallback_faces.end()) {
        answer = static_cast<std::size_t>(it - fallback_faces.begin());
      } else if (fallback_faces.size() < kMaxFallbackFacesForScript) {
        fallback_faces.push_back(*found);
        answer = fallback_faces.size() - 1;
      }
    }
  }

  // Faces loaded for earlier characters are tested before any new file is opened. With three faces
  // held, i = 3 loads the next file, and if it has two faces they become 3 and 4.
  for (std::size_t i = 0; !answer && i < kMaxFacesTested; ++i) {
    if (i >= fallback_faces.size()) {
      ensure_general_order();
      bool extended = false;
      // Goes on past files that can't be loaded or have no faces until one adds a face, a limit is
      // passed or the order is used up. The cursor is kept between calls, so no entry of the order
      // is visited twice.
      while (!extended) {
        if (fallback_files_loaded > kMaxGeneralFiles || fallback_bytes_loaded > kMaxGeneralBytes ||
            fallback_cursor >= general_order->size())
          break;
        const std::string key = (*general_order)[fallback_cursor++];
        auto data = load_font_data(key);
        if (!data) continue;
        // Counted before the faces are looked at, so a file without faces also uses up the limits,
        // while one that failed to load doesn't.
        ++fallback_files_loaded;
        const std::uint64_t add = (*data)->size();
        // The sum stops at the largest value rather than wrapping to a small one, which would let
        // loading go on.
        fallback_bytes_loaded = fallback_bytes_loaded > UINT64_MAX - add ? UINT64_MAX : fallback_bytes_loaded + add;
        auto faces = font_file_faces(*data);
        if (faces.empty()) continue;
        fallback_faces.insert(fallback_faces.end(), faces.begin(), faces.end());
        extended = true;
      }
      if (!extended) break;
    }
    detail::FtFace ft = detail::open_ft_face(fallback_faces[i]);
    // Glyph index 0 is the font's missing-glyph box, so it means the character isn't covered.
    if (ft && detail::ft_char_index(ft, c) != 0) answer = i;
  }

  // A full cache is dropped whole; the faces stay loaded, so answers can be found again without
  // reading their files.
  if (char_cache.size() >= kMaxCharCache) char_cache.clear();
  // Misses are stored as well, as {false, 0}, so an uncovered character doesn't repeat the walk.
  char_cache[c] = {answer.has_value(), answer.value_or(0)};
  if (answer) return fallback_faces[*answer];
  return std::nullopt;
}

}  // namespace quodra::text
