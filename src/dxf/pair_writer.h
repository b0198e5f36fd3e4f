// The DXF pair writers: pair lists out as DXF text (UTF-8, ASCII with escapes or a legacy
// code page) or as binary DXF. None of them fails.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <string_view>

#include "dxf/code_page.h"
#include "dxf/pair.h"

namespace quodra::dxf {

/// What a text file's writer puts for a CR or LF inside a text value: a blank, as in every
/// DXF file for other programs (they would read an escape as its letters), or \U+000D and
/// \U+000A, for the text handed between the DWG codec and the drawing, which reads them
/// back as the line breaks a DWG string holds.
enum class LineBreaks { Blank, Escape };

/// DXF text bytes of the pairs: each pair as two CR LF lines, the code right-aligned in
/// three characters, text values written in the charset.
std::string dxf_pairs_to_bytes(std::span<const DxfPair> pairs, const DxfCharset& charset,
                               LineBreaks breaks = LineBreaks::Blank);

/// Appends one pair as dxf_pairs_to_bytes writes it.
void append_dxf_pair(std::string& out, const DxfPair& pair, const DxfCharset& charset,
                     LineBreaks breaks = LineBreaks::Blank);
/// Appends one text pair as dxf_pairs_to_bytes writes it in UTF-8, without the pair.
void append_dxf_text_pair(std::string& out, std::int32_t code, std::string_view text);
/// Appends one text pair as dxf_pairs_to_bytes writes it in the charset, without the pair.
void append_dxf_text_pair(std::string& out, std::int32_t code, std::string_view text, const DxfCharset& charset,
                          LineBreaks breaks = LineBreaks::Blank);
/// Appends one real pair as dxf_pairs_to_bytes writes it, without the pair.
void append_dxf_real_pair(std::string& out, std::int32_t code, double x);
/// Appends one integer pair as dxf_pairs_to_bytes writes it, without the pair.
void append_dxf_int_pair(std::string& out, std::int32_t code, std::int64_t i);

/// Appends one text value of a text file: CR and LF as `breaks` says (a line cannot hold
/// them), a backslash that would start \U+ or \M+ is escaped, and characters the charset
/// lacks become \U+XXXX escapes.
void encode_dxf_text_value(std::string_view text, const DxfCharset& charset, std::string& out,
                           LineBreaks breaks = LineBreaks::Blank);

/// DXF text in UTF-8 (utf8 true, for versions 2007 and later) or in ASCII with escapes.
std::string dxf_pairs_to_text(std::span<const DxfPair> pairs, bool utf8, LineBreaks breaks = LineBreaks::Blank);

/// DXF text in the code page of a name (versions 2000 and 2004); written in ASCII with
/// escapes when the name is not a legacy code page, or when the bytes would read back as
/// UTF-8.
std::string dxf_pairs_to_code_page_text(std::span<const DxfPair> pairs, std::string_view code_page_name);

/// Binary DXF bytes; values are converted to their code's kind, pairs whose code does not
/// fit 16 bits are left out, binary chunks are cut into pairs of 255 bytes at most, and
/// text values keep their line breaks (only zero bytes are dropped).
std::string dxf_pairs_to_binary(std::span<const DxfPair> pairs, const DxfCharset& charset);

}  // namespace quodra::dxf
