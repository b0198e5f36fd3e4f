// The font catalogue: installed font files and the built-in fallback fonts by key, name
// lookup (family or file name, with fuzzy matching on the names inside the fonts), the
// fallback face per character, and the memory limits on loading font files.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "text/font_face.h"

namespace quodra::text {

/// One fallback font of the program; `bytes` is empty when the font's file is not installed
/// on this machine, and such a row is left out of the catalogue. `installed` names the
/// installed family (fontconfig's name) that stands in for a row without bytes, in the same
/// style; `index` is the face's place in a font collection.
struct EmbeddedFont {
  std::string_view family;
  std::string_view style;
  std::string_view scripts;  // ISO 15924 tags, comma separated
  std::span<const std::uint8_t> bytes;
  std::string_view installed;
  std::uint32_t index = 0;
};

/// The built-in fallback fonts, in their fixed order, each with its bytes. The first call
/// takes every row's bytes (tens of megabytes), kept for the rest of the run; the
/// catalogue takes a row only when a face of it is needed.
std::span<const EmbeddedFont> embedded_fonts();
/// compact_font_key(family + "-" + style).
std::string embedded_font_key(std::string_view family, std::string_view style);
/// True when the key is the embedded key of one of the built-in fonts.
bool is_embedded_font_key(std::string_view key);

/// Blanks, '-' and '_' removed, letters lower-cased (full Unicode mapping).
std::string squash_font_key(std::string_view name);
/// Blanks removed, letters lower-cased.
std::string compact_font_key(std::string_view name);
/// How many style words (bold, italic, mono ...) the key has that `wanted` lacks.
unsigned style_mismatch_count(std::string_view key, std::string_view wanted);
/// A key's rank in the general fallback order, smaller first: (priority, style count).
/// Installed CJK families come first in their list's order, the built-in fonts rank
/// with the Noto Sans family, and a key of no listed family ranks last.
std::pair<std::size_t, unsigned> general_fallback_priority(std::string_view key);

/// The faces in a font file's bytes: one for a single font, at most 32 of a collection.
std::vector<FontFace> font_file_faces(const FontData& data);
/// The squashed family, typographic family and full names of a face.
std::vector<std::string> face_names(const FontFace& face);
/// True when the face opens, has a character map and maps the character to a glyph.
bool face_covers_char(const FontFace& face, char32_t c);

/// Font folders of this machine in scan priority (per-user first): the user's font
/// folders, the folders fontconfig knows, /usr/share/fonts and /usr/local/share/fonts.
std::vector<std::string> system_font_folders();

struct FontCatalogOptions {
  /// Folders to scan, the first one winning for a key found in several.
  std::vector<std::string> folders;
  /// Whether the built-in fonts join the catalogue.
  bool include_embedded = true;
};

/// One catalogue. All its work runs under one mutex held for a whole look-up (the first
/// use scans the folders under it). Loaded data is never evicted, so every face handed
/// out stays valid.
class FontCatalog {
 public:
  explicit FontCatalog(FontCatalogOptions options);
  ~FontCatalog();
  FontCatalog(const FontCatalog&) = delete;
  FontCatalog& operator=(const FontCatalog&) = delete;

  /// The catalogue of the process, scanning `system_font_folders()` on first use.
  static FontCatalog& process();

  /// The face for a family or file name, or none; stroke-font and SHX names give none
  /// without touching the catalogue. Answers (misses too) are remembered.
  std::optional<FontFace> find_font(std::string_view name);
  /// The face to draw a character that its own face lacks: FONTFALLBACK and FONTALT first,
  /// then script lists for Arabic and Hebrew, then a general order over all fonts.
  std::optional<FontFace> fallback_face_for_char(char32_t c);

  /// Counters for tests and diagnostics.
  struct Stats {
    std::size_t sources = 0;
    std::size_t scanned_entries = 0;
    std::size_t loaded_files = 0;
    std::uint64_t loaded_bytes = 0;
    std::size_t fallback_files_loaded = 0;
  };
  Stats stats();
  /// The source path (or "embedded:" + key) of a catalogue key, when known.
  std::optional<std::string> source_of(std::string_view key);

  struct Impl;

 private:
  std::unique_ptr<Impl> impl_;
};

/// `FontCatalog::process().find_font(name)`.
std::optional<FontFace> find_font(std::string_view name);
/// find_font of the name, else find_font of FONTALT; none when both give none.
std::optional<FontFace> resolve_font(std::string_view name);
/// `FontCatalog::process().fallback_face_for_char(c)`.
std::optional<FontFace> fallback_face_for_char(char32_t c);

/// Limits of the catalogue.
inline constexpr std::uint64_t kMaxFontFileBytes = 0x6000000;       // 96 MiB per file
inline constexpr std::uint64_t kMaxLoadedFontBytes = 0xFFFFFFF;     // stop loading past 256 MiB
inline constexpr std::size_t kMaxScanEntries = 20000;
inline constexpr std::size_t kMaxCollectionFaces = 32;

}  // namespace quodra::text
