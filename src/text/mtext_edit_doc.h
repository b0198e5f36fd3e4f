// The editable model of MText contents: plain characters with one format each, the
// paragraph formats, and the inline codes the model does not understand kept verbatim
// behind placeholder characters, so that they travel through an edit unchanged. The
// writer turns a model back into contents; the splice writes a small edit straight into
// the contents the model was opened from, leaving the user's own codes byte for byte.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <variant>
#include <vector>

#include "text/mtext_paragraph.h"

namespace quodra::text {

/// A colour-table entry, 1 to 255.
struct CharIndexColor {
  std::uint8_t value = 0;
  friend bool operator==(const CharIndexColor&, const CharIndexColor&) = default;
};
/// The number of a true-colour code exactly as it was read.
struct CharRgbColor {
  std::uint32_t value = 0;
  friend bool operator==(const CharRgbColor&, const CharRgbColor&) = default;
};
/// None: the entity's own colour applies.
using CharColor = std::variant<std::monostate, CharIndexColor, CharRgbColor>;

struct CharFormat {
  std::optional<double> height;  // when present: 0 < height < 1000000
  std::optional<std::string> font;
  CharColor color;
  bool bold = false;
  bool italic = false;
  bool underline = false;
  bool overline = false;
  friend bool operator==(const CharFormat&, const CharFormat&) = default;
};

/// `text` is UTF-8; paragraphs are separated by '\n' and each preserved code stands as
/// the placeholder U+E000 + its index in `codes`. `formats` holds one entry per character
/// (code point) of `text`; `paragraphs` one more entry than `text` has line feeds.
struct MTextEditDoc {
  std::string text;
  std::vector<CharFormat> formats;
  std::vector<ParagraphFormat> paragraphs{ParagraphFormat{}};
  std::vector<std::string> codes;
  std::string default_font = "Arial";  // written for bold or italic runs without a font
};

inline constexpr std::size_t kMaxEditChars = 100000;
inline constexpr std::size_t kMaxEditParagraphs = 20000;
inline constexpr std::size_t kMaxEditCodes = 1000;
inline constexpr std::size_t kMaxEditGroupDepth = 64;
inline constexpr char32_t kCodePlaceholder = 0xE000;

struct ParsedEditDoc {
  MTextEditDoc doc;
  bool truncated = false;  // a limit made the parser drop or stop something
};

MTextEditDoc mtext_edit_doc_default();
/// Never fails; ill-formed UTF-8 reads as U+FFFD.
ParsedEditDoc parse_mtext_edit_doc(std::string_view contents);
/// Text, formats, paragraphs and codes equal (the default font takes no part).
bool same_edit_doc(const MTextEditDoc& a, const MTextEditDoc& b);

/// The half-open range of paragraph indexes a character selection touches; the first is
/// always the paragraph holding `start`.
std::pair<std::size_t, std::size_t> mtext_edit_doc_paragraph_range(const MTextEditDoc& doc, std::size_t start,
                                                                   std::size_t end);
/// Adds the stop to every paragraph of the selection, keeping each list ascending; bad
/// positions, full lists and stops already there are skipped.
void mtext_edit_doc_add_tab_stop(MTextEditDoc& doc, std::size_t start, std::size_t end, double position,
                                 TabKind kind);

/// Puts a list marker and a tab before every paragraph of the selection and gives those
/// paragraphs a hanging indent of `indent` (3 when not a positive number, at most
/// 1000000) with one tab stop; nothing changes when the text would pass 100000 characters.
void mtext_edit_doc_apply_list(MTextEditDoc& doc, std::size_t start, std::size_t end, ListKind kind, double indent);

/// The document as contents, equal neighbouring formats merged into one brace group.
std::string mtext_edit_doc_to_contents(const MTextEditDoc& doc);
/// Replaces the plain text, keeping the formats of the unchanged start and end and the
/// paragraph format where the change starts; inserted characters take `typing`. False,
/// with the document unchanged, for more than 100000 characters or 20000 line feeds or more.
bool mtext_edit_doc_set_text(MTextEditDoc& doc, std::string_view new_text, const CharFormat& typing);
/// The contents to store after an edit: `original` itself when nothing changed, the
/// edit written into `original` when that reads back the same, else the full rewrite.
std::string splice_mtext_contents(std::string_view original, const MTextEditDoc& opened, const MTextEditDoc& edited);

/// The byte range in `contents` of every character the parser makes, in order (the
/// parser's rules without its limits).
std::vector<std::pair<std::size_t, std::size_t>> mtext_source_ranges(std::string_view contents);
/// How many characters the edit document of the contents holds (without the limits).
std::size_t mtext_visible_length(std::string_view contents);

}  // namespace quodra::text
