// The state of one font catalogue, shared by the name look-up and the per-character
// fallback; every member is used with `mutex` held.
#pragma once

#include <map>
#include <mutex>
#include <optional>
#include <string>
#include <unordered_map>
#include <utility>
#include <variant>
#include <vector>

#include "text/font_catalog.h"

namespace quodra::text {

struct FontCatalog::Impl {
  /// A file found by the scan, or a row of `EMBEDDED_FONTS`.
  using FontSource = std::variant<std::string, std::size_t>;

  FontCatalogOptions options;
  std::mutex mutex;

  // Per-character fallback.
  std::vector<FontFace> fallback_faces;
  std::optional<std::vector<std::string>> general_order;
  std::unordered_map<char32_t, std::pair<bool, std::size_t>> char_cache;
  std::size_t fallback_cursor = 0;
  std::size_t fallback_files_loaded = 0;
  std::uint64_t fallback_bytes_loaded = 0;

  // Name look-up.
  std::map<std::string, FontSource> sources;
  std::map<std::string, FontData> loaded;
  std::unordered_map<std::string, std::optional<FontFace>> lookup_cache;
  std::uint64_t loaded_bytes = 0;
  bool scanned = false;
  std::size_t scanned_entries = 0;

  /// Scans the folders the first time the catalogue is used.
  void scan_font_folders();
  /// The data of a key, loading it within the size limits.
  std::optional<FontData> load_font_data(const std::string& key);
  /// Keys of the sources and loaded maps, sorted, without repeats.
  std::vector<std::string> all_keys() const;
  /// Steps of `find_font` that run with the lock held.
  std::optional<FontFace> find_locked(const std::string& lookup);
  /// Builds the general fallback order the first time it is needed.
  void ensure_general_order();
  /// Steps of the per-character fallback that run with the lock held.
  std::optional<FontFace> fallback_locked(char32_t c);
};

}  // namespace quodra::text
