// Font files and faces for the interface's fonts: reads capped in size, the first face of
// a file, the first candidate that covers a set of characters, the Vietnamese coverage
// test and the toolkit names of the built-in fallback faces.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "text/font_catalog.h"
#include "text/font_face.h"

namespace quodra::ui {

/// The cap on every fallback font read (96 MiB).
inline constexpr std::uint64_t kFontReadLimit = text::kMaxFontFileBytes;

/// The whole file when it opens and holds 1 byte to `limit` bytes; none otherwise.
std::optional<text::FontData> read_file_limited(const std::string& path, std::uint64_t limit);

/// The first face of the bytes; none when they hold no font.
std::optional<text::FontFace> font_first_face(const text::FontData& data);

/// The first candidate whose character map has every character of `required`; faces of
/// bytes that are no font, indexes past a collection's faces and a single font's index
/// other than 0 are passed over.
std::optional<text::FontFace> first_covering_face(std::vector<text::FontFace> candidates,
                                                  std::span<const char32_t> required);

/// The letters a font must have to show Vietnamese: U+1EA0-U+1EF9, then ơ Ơ ư Ư đ Đ.
std::span<const char32_t> vietnamese_check_set();
/// Whether a face maps every character of `vietnamese_check_set`.
bool covers_vietnamese(const text::FontFace& face);

/// The first candidate that exists as an ordinary file (links followed) and, when
/// `check_vietnamese`, reads within the cap and whose first face covers Vietnamese.
std::optional<std::string> find_font_file(std::span<const std::string> candidates, bool check_vietnamese);

/// The fallback faces there is data for, in table order: the built-in ones, and for a row
/// without bytes its installed stand-in (bytes and face index of the installed file).
std::vector<text::EmbeddedFont> usable_embedded_faces();
/// A fallback face's own face, from a copy of its bytes.
std::optional<text::FontFace> embedded_face(const text::EmbeddedFont& face);
/// Whether the face's script list holds one of the tags.
bool face_has_any_script(const text::EmbeddedFont& face, std::initializer_list<std::string_view> scripts);
/// A fallback face for Japanese and Chinese text: style exactly "Regular" with one of the
/// scripts Jpan, Hans or Hant.
bool is_regular_cjk_face(const text::EmbeddedFont& face);

/// One named font of the interface's font stack.
struct FontEntry {
  std::string name;
  std::span<const std::uint8_t> bytes;  // empty for the toolkit's own face
  text::FontData owner;                 // holds `bytes` when they were read from a file
  std::uint32_t index = 0;
};

/// "velder-" + family + "-" + style, blanks removed, lower-cased.
std::string embedded_face_font_name(std::string_view family, std::string_view style);
/// Appends one entry per embedded face, in order, referring to its bytes.
void register_embedded_faces(std::span<const text::EmbeddedFont> faces, std::vector<FontEntry>& out);

}  // namespace quodra::ui
