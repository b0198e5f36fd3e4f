// JSON forms of the drawing's style records: layers and layer lists (compact text),
// annotation scales, dimension styles, multileader styles, table styles and their cell
// styles (JSON values), and the dimension variable of each dimension-style field.
#pragma once

#include <optional>
#include <span>
#include <string>
#include <string_view>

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

/// The canonical field key for a dimension variable name ("DIMTXT" → "textHeight") or
/// a field key, compared ignoring ASCII case; none for any other text.
std::optional<std::string_view> dim_style_field_name(std::string_view name);
/// The dimension variable of a field key ("textHeight" → "DIMTXT"); none for "name",
/// "annotative" and unknown keys.
std::optional<std::string_view> dim_variable_of_field(std::string_view key);

}  // namespace quodra::engine
