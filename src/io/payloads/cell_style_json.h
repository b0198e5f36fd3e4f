// The JSON object of one cell style, shared by the cell-style payloads and the table
// extension data. Include only in .cpp files (nlohmann JSON).
#pragma once

#include "doc/table_style.h"
#include "io/payloads/record_json.h"

namespace quodra::io {

/// Reads a cell style over the standard "Data" style: every key optional.
std::expected<doc::CellStyle, std::string> cell_style_from_json(const pj::Json& v);
/// All twelve keys in order; "fill" null when there is none.
pj::Json cell_style_json(const doc::CellStyle& s);
/// The array of the styles' objects, in list order.
pj::Json write_cell_styles_json(const std::vector<doc::CellStyle>& list);
/// Adds the member `key` to an object being built: one [table style name, cell styles]
/// entry per element, in list order.
void write_kept_cell_styles_entries(
    pj::Json& object, std::string_view key,
    const std::vector<std::pair<std::string, std::vector<doc::CellStyle>>>& entries);

}  // namespace quodra::io
