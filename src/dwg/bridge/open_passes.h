// The passes over the pairs of an opened DWG's DXF form that put right what the
// reader-writer's DXF output would not read back faithfully: multiline texts with tabs,
// breaks or carets, single-line texts, multileaders and table cells holding carets or
// control characters, the entities' plot style references and the header variables DXF
// readers expect. Last, the pairs are made what a DXF text file of them reads back as,
// so that the drawing does not depend on the form they travel in.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "dwg/codec/document.h"
#include "dxf/pair.h"

namespace quodra::dwg {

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

/// A text value in caret notation ("^ ", "^J", "^I", for a single-line text every control
/// character "^@" … "^_").
std::string caret_escaped(std::string_view utf8, bool single_line);

/// The pairs with the text pairs of each MTEXT of `texts` (by handle,
/// `multiline_text_map`) replaced by its whole text as 3 and 1 pairs in caret notation.
std::vector<dxf::DxfPair> rewrite_mtext_values(std::vector<dxf::DxfPair> pairs,
                                               const std::unordered_map<std::uint64_t, std::string>& texts);
/// The pairs with each value of `values` (`caret_map`) in caret notation.
std::vector<dxf::DxfPair> rewrite_caret_values(std::vector<dxf::DxfPair> pairs,
                                               const std::unordered_map<std::uint64_t, std::vector<CaretValue>>& values);
/// The pairs with 380/390 pairs after the AcDbEntity marker of each entity of the BLOCKS
/// and ENTITIES sections that refers to a plot style (`plot_style_map`) and does not say
/// so itself.
std::vector<dxf::DxfPair> insert_plot_style_pairs(std::vector<dxf::DxfPair> pairs,
                                                  const std::unordered_map<std::uint64_t, PlotStyleRef>& styles);
std::vector<dxf::DxfPair> insert_plot_style_pairs(std::vector<dxf::DxfPair> pairs, const DwgDocument& doc);
/// The pairs with the header variables the document has a value for and the HEADER
/// section lacks ($ANGBASE, $ANGDIR, $FILLETRAD, ...) added at the section's end.
std::vector<dxf::DxfPair> complete_header(std::vector<dxf::DxfPair> pairs, const DwgDocument& doc);

/// Makes every pair what reading a DXF text file of the pairs gives: the value typed by
/// its group code, and texts through the file's encoding (the document's code page
/// before 2007) and its escapes. Pairs a text file gives back unchanged, nearly all of
/// them, are left as they are; the others go through such a file together.
void settle_as_dxf_text_reads(std::vector<dxf::DxfPair>& pairs, const DwgDocument& doc);

/// What the passes look up, from the document alone: made side by side, and while the
/// document's pairs are written.
struct OpenPassMaps {
  std::unordered_map<std::uint64_t, std::string> texts;                ///< multiline_text_map
  std::unordered_map<std::uint64_t, std::vector<CaretValue>> values;   ///< caret_map
  std::unordered_map<std::uint64_t, PlotStyleRef> styles;              ///< plot_style_map
};
OpenPassMaps open_pass_maps(const DwgDocument& doc);

/// All passes in order on the reader-writer's DXF form of the document.
std::vector<dxf::DxfPair> apply_open_passes(std::vector<dxf::DxfPair> pairs, const DwgDocument& doc,
                                            const OpenPassMaps& maps);

}  // namespace quodra::dwg
