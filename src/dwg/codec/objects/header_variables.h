// The header variables section of a DWG file: its bit fields to and from the HEADER
// pairs of DXF, and the handles of the top objects that DWG keeps among them.
#pragma once

#include <cstdint>
#include <span>
#include <optional>
#include <vector>

#include "dwg/codec/object_codec.h"
#include "dxf/pair.h"

namespace quodra::dwg {

/// The handles the header holds that DXF does not write as variables: the table
/// control objects, the root dictionaries, the two space blocks and the three fixed
/// linetypes. Zero when absent.
struct HeaderHandles {
  std::uint64_t block_control = 0;
  std::uint64_t layer_control = 0;
  std::uint64_t style_control = 0;
  std::uint64_t ltype_control = 0;
  std::uint64_t view_control = 0;
  std::uint64_t ucs_control = 0;
  std::uint64_t vport_control = 0;
  std::uint64_t appid_control = 0;
  std::uint64_t dimstyle_control = 0;
  std::uint64_t vx_control = 0;  ///< files before 2004
  std::uint64_t group_dictionary = 0;
  std::uint64_t mlinestyle_dictionary = 0;
  std::uint64_t named_objects = 0;  ///< the root dictionary
  std::uint64_t layout_dictionary = 0;
  std::uint64_t plotsettings_dictionary = 0;
  std::uint64_t plotstylename_dictionary = 0;
  std::uint64_t material_dictionary = 0;     ///< 2004 and later
  std::uint64_t color_dictionary = 0;        ///< 2004 and later
  std::uint64_t visualstyle_dictionary = 0;  ///< 2007 and later
  std::uint64_t paper_space = 0;  ///< BLOCK_RECORD *Paper_Space
  std::uint64_t model_space = 0;  ///< BLOCK_RECORD *Model_Space
  std::uint64_t ltype_bylayer = 0;
  std::uint64_t ltype_byblock = 0;
  std::uint64_t ltype_continuous = 0;
  std::uint64_t handseed = 0;  ///< the next free handle
};

/// A header variable that DXF writes by name ($CLAYER, $DIMTXSTY, $DIMBLK ...): the
/// pair at `pair` holds the handle until resolve_header_names gives it the name.
struct HeaderNameRef {
  std::size_t pair = 0;
  std::uint64_t handle = 0;
  /// Arrow blocks are written without the leading '_' of their block's name.
  bool arrow_block = false;
};

/// What the header section decodes to.
struct DecodedHeader {
  /// The HEADER pairs: each variable's 9 pair ("$NAME") and its value pairs, in the
  /// order DXF files give them.
  std::vector<dxf::DxfPair> pairs;
  HeaderHandles handles;
  std::vector<HeaderNameRef> name_refs;
};

/// Reads the header variables from ctx's streams (one stream before 2007, as for an
/// object record with own handle 0). Texts are decoded with ctx.text(); the
/// document, when given, supplies $ACADVER, $ACADMAINTVER and $DWGCODEPAGE, and the
/// template section's value, when given, $MEASUREMENT. False when a stream ran out (the
/// pairs read so far are kept).
bool decode_header_variables(DecodeContext& ctx, DecodedHeader& out,
                             std::optional<std::int16_t> measurement = std::nullopt);

/// Gives the name references their record names once every object is read; a handle
/// that names no record gives an empty name.
void resolve_header_names(DecodedHeader& header, const DwgDocument& doc);

/// Writes the header variables from HEADER pairs (as decode gives them, or as a DXF
/// file has them: any value code is read by the variable's kind); a variable that is
/// missing gets the value of a new drawing. Names are looked up through ctx.lookup,
/// the structural handles come from `handles` (HANDSEED from the header pairs when
/// `handles.handseed` is 0). False when ctx has no data stream.
bool encode_header_variables(EncodeContext& ctx, std::span<const dxf::DxfPair> header, const HeaderHandles& handles);

}  // namespace quodra::dwg
