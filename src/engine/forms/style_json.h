// JSON forms of the drawing's style records: layers and layer lists (compact text),
// annotation scales, dimension styles, multileader styles, table styles and their cell
// styles (JSON values).
#pragma once

#include <span>
#include <string>

#include "base/json_value.h"
#include "doc/dim_style.h"
#include "doc/layer.h"
#include "doc/mleader_style.h"
#include "doc/table_style.h"

namespace quodra::engine {

/// The layer record in field order, name first and vpFreezeNew last.
void write_layer_json(const doc::Layer& layer, std::string& sink);
/// "[record,record,…]" with no blanks; "[]" for an empty table.
std::string layer_list_json(std::span<const doc::Layer> layers);

void write_anno_scale_json(const doc::AnnoScale& scale, std::string& sink);

/// The 71 fields as a JSON value; non-finite reals null, lineweights as their codes.
base::JsonValue serialize_dim_style(const doc::DimStyle& style);
base::JsonValue mleader_style_to_json_value(const doc::MLeaderStyle& style);
base::JsonValue table_style_to_json_value(const doc::TableStyle& style);

base::JsonValue cell_border_to_json(const doc::CellBorder& border);
base::JsonValue cell_borders_to_json(const doc::CellBorders& borders);
base::JsonValue cell_format_to_json(doc::CellFormat format);
base::JsonValue cell_style_to_json(const doc::CellStyle& style);

}  // namespace quodra::engine
