// Text values as DXF records want them: caret notation for control characters, long
// texts cut into 250-character pieces, and names cut to 255 bytes on a character edge.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace quodra::io {

/// Tab "^I", line feed "^J", caret "^ "; other control characters (C0, DEL, C1) dropped.
std::string dxf_caret_escape(std::string_view text);

/// Single-line text values: a caret written "^ ", a control character U+0000..U+001F in
/// caret notation ("^@" … "^_"), everything else as it is; the reader undoes exactly this.
std::string escape_caret(std::string_view text);

/// Every "^ " becomes "^": a single-line text as a caller sees it, without the file's
/// escape of its carets.
std::string unescape_caret_space(std::string_view text);

/// Pieces of at most 250 Unicode scalar values, in order; an empty text gives one empty
/// piece. Malformed UTF-8 bytes count as one character each.
std::vector<std::string_view> split_text_chunks(std::string_view text, std::size_t max_chars = 250);

/// The byte length of the longest prefix of whole characters of at most 255 bytes, the
/// most one extended-data string holds.
std::size_t xdata_text_prefix(std::string_view text);
/// The text cut to that prefix.
std::string_view truncate_to_255_bytes(std::string_view text);

}  // namespace quodra::io
