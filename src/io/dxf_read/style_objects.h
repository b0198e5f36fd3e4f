// Table styles, multileader styles and the style of each table, from the OBJECTS
// section after the entities are placed.
#pragma once

#include <optional>
#include <string_view>
#include <vector>

#include "doc/drawing.h"
#include "io/dxf_read/read_context.h"

namespace quodra::io {

struct PayloadIndex;

/// A table style from a TABLESTYLE object's groups (head, then up to three sections:
/// Data, Header, Title), its own cell styles taken from its "CELLSTYLES" extended data
/// when that reads as version 1, else from the drawing-wide kept list when given.
doc::TableStyle table_style_from_dxf(std::string_view name, DxfPairs pairs,
                                     std::optional<std::vector<doc::CellStyle>> kept);

/// A multileader style from an MLEADERSTYLE object; sizes that are not positive keep
/// their defaults, the text style is found by handle.
doc::MLeaderStyle mleader_style_from_dxf(std::string_view name, DxfPairs pairs, const DxfReadContext& ctx);

/// Reads the named TABLESTYLE and MLEADERSTYLE objects into the drawing's styles and
/// names what multileaders and dimension overrides give by handle, and
/// gives every table of model or paper space the name and text height of the table
/// style its handle names (the "Standard" style's height when it names none).
void apply_style_objects(DxfPairs objects_pairs, doc::Drawing& d, const DxfReadContext& ctx,
                         const PayloadIndex& payloads);

}  // namespace quodra::io
