// The passes over the DXF text of an opened DWG that put right what the reader-writer's
// DXF output would not read back faithfully: multiline texts with tabs, breaks or
// carets, single-line texts holding a caret followed by a space, the entities' plot
// style references, and the header variables the drafting commands use.
#pragma once

#include <cstdint>
#include <expected>
#include <string>
#include <string_view>
#include <unordered_map>
#include <utility>
#include <vector>

#include "dwg/bridge/size_limited_sink.h"
#include "dwg/codec/document.h"

namespace quodra::dwg {

/// The only error of the text passes themselves.
inline constexpr std::string_view kIncompletePair = "incomplete DWG bridge DXF pair";

/// Entity handle → the whole text of each MTEXT holding a tab, a line feed or a caret.
using MultilineTextMap = std::unordered_map<std::uint64_t, std::string>;
MultilineTextMap multiline_text_map(const DwgDocument& doc);

/// Entity handle → (group code, text) of the texts of TEXT (1), ATTRIB (1), ATTDEF (1
/// and its prompt 3) and DIMENSION (1) entities that hold a caret followed by a space.
using CaretMap = std::unordered_map<std::uint64_t, std::vector<std::pair<std::int32_t, std::string>>>;
CaretMap caret_map(const DwgDocument& doc);

/// How an entity refers to its plot style.
struct PlotStyleRef {
  bool by_block = false;
  std::uint64_t handle = 0;  ///< the plot style object when not by block
};
/// Entity handle → its plot style reference, for entities by block or by a named object.
using PlotStyleMap = std::unordered_map<std::uint64_t, PlotStyleRef>;
PlotStyleMap plot_style_map(const DwgDocument& doc);

/// What the passes look up, from the document alone, made side by side while its text is
/// written.
struct OpenPassMaps {
  MultilineTextMap texts;
  CaretMap values;
  PlotStyleMap styles;
};
OpenPassMaps open_pass_maps(const DwgDocument& doc);

/// Writes the text into the sink with the text pairs of each MTEXT of `texts` replaced
/// by its whole text as escaped 3 and 1 pairs of at most 125 characters each.
std::expected<void, std::string> rewrite_mtext_values(std::string_view text, const DwgDocument& doc,
                                                      const MultilineTextMap& texts, SizeLimitedSink& sink);
/// Writes the text into the sink with the 1 and 3 pairs of each record of `values`
/// replaced by its escaped pair of that code.
std::expected<void, std::string> rewrite_caret_values(std::string_view text, const DwgDocument& doc,
                                                      const CaretMap& values, SizeLimitedSink& sink);
/// The text with a 380 (by block) or 390 (by object) pair after the AcDbEntity marker of
/// each entity of the BLOCKS and ENTITIES sections in `styles`; never fails (a code line
/// that does not read ends the walk).
std::string insert_plot_style_pairs(std::string text, const PlotStyleMap& styles);
/// The text with the header variables the document has a value for and the HEADER
/// section lacks ($ANGBASE, $ANGDIR, $FILLETRAD, ...) added at the section's end.
std::string complete_dxf_header(std::string text, const DwgDocument& doc);

/// The reader-writer's DXF text of the document written into the sink; its error, or
/// kDxfSizeLimitReached when the sink refused a run.
std::expected<void, std::string> write_dxf_text(const DwgDocument& doc, SizeLimitedSink& sink);
/// The two text passes over the text in the sink, each only when its map has an entry;
/// the result is left in the sink.
std::expected<void, std::string> run_text_passes(const DwgDocument& doc, const OpenPassMaps& maps,
                                                 SizeLimitedSink& sink);

}  // namespace quodra::dwg
