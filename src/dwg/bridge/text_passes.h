// The passes over the DXF text of an opened DWG that put right what the reader-writer's
// DXF output would not read back faithfully: multiline texts with tabs, breaks or
// carets, single-line texts, multileaders and table cells holding carets or control
// characters, and the entities' plot style references.
#pragma once

#include <cstdint>
#include <expected>
#include <functional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <utility>
#include <vector>

#include "dwg/bridge/size_limited_sink.h"
#include "dwg/codec/document.h"
#include "dwg/codec/dwg_codec.h"

namespace quodra::dwg {

/// The only error of the text passes themselves.
inline constexpr std::string_view kIncompletePair = "incomplete DWG bridge DXF pair";

/// Entity handle → the whole text of each MTEXT holding a tab, a line feed or a caret.
std::unordered_map<std::uint64_t, std::string> multiline_text_map(const DwgDocument& doc);
/// A text value the open writes in caret notation: the `ordinal`-th pair of its group
/// code in its record.
struct CaretValue {
  std::int32_t code = 0;
  std::size_t ordinal = 0;
  std::string text;
  bool single_line = true;
};
/// Entity handle → the values holding a caret or a control character: of TEXT, ATTRIB,
/// ATTDEF and DIMENSION (single-line), of multileaders and table cells (multiline).
std::unordered_map<std::uint64_t, std::vector<CaretValue>> caret_map(const DwgDocument& doc);

/// How an entity refers to its plot style.
struct PlotStyleRef {
  bool by_block = false;
  std::uint64_t handle = 0;  ///< the plot style object when not by block
};
/// Entity handle → its plot style reference, for entities by block or by a named object.
std::unordered_map<std::uint64_t, PlotStyleRef> plot_style_map(const DwgDocument& doc);

/// A text value as the reader-writer writes it: group code right-aligned in three
/// columns, caret escapes ("^ ", "^J", "^I", for a single-line text every control
/// character "^@" … "^_"), in the drawing's text encoding with its other escapes.
std::string escaped_text_pair(const DwgDocument& doc, std::int32_t code, std::string_view utf8,
                              bool single_line = false);

/// Writes the text into the sink with the text pairs of each MTEXT of `texts` (by
/// handle, `multiline_text_map`) replaced by its whole text as escaped 3 and 1 pairs.
std::expected<void, std::string> rewrite_mtext_values(std::string_view text, const DwgDocument& doc,
                                                      const std::unordered_map<std::uint64_t, std::string>& texts,
                                                      SizeLimitedSink& sink);
/// Writes the text into the sink with each value of `values` (`caret_map`) replaced by
/// its escaped pair.
std::expected<void, std::string> rewrite_caret_values(
    std::string_view text, const DwgDocument& doc,
    const std::unordered_map<std::uint64_t, std::vector<CaretValue>>& values, SizeLimitedSink& sink);
/// The text with 380/390 pairs after the AcDbEntity marker of each entity that refers
/// to a plot style; never fails (an unreadable code line ends the walk).
std::string insert_plot_style_pairs(std::string_view text, const DwgDocument& doc);

/// The reader-writer's DXF output of a document (write_document_dxf, or a stand-in).
using DxfTextWriter = std::function<std::expected<void, std::string>(const DwgDocument&, const DxfByteSink&)>;

/// Writes the document as DXF text through the sink and runs the two text passes on
/// it when they have something to change. The text is left in the sink.
std::expected<void, std::string> write_dxf_text_with_passes(const DwgDocument& doc, SizeLimitedSink& sink,
                                                            const DxfTextWriter& writer);

}  // namespace quodra::dwg
