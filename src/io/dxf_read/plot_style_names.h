// Named plot styles of a DXF file: the ACAD_PLOTSTYLENAME dictionary and the header's
// plot style of new objects.
#pragma once

#include <string>
#include <unordered_map>
#include <utility>
#include <vector>

#include "doc/header_value.h"
#include "io/dxf_read/read_context.h"

namespace quodra::io {

/// (handle key, name) entries of the plot-style-name dictionary of an OBJECTS section.
std::vector<std::pair<std::string, std::string>> read_plot_style_name_dictionary(DxfPairs objects);
/// The drawing's list of named plot styles: special names and "Normal" left out,
/// duplicates (ASCII case ignored) once.
std::vector<std::string> named_plot_style_list(const std::vector<std::pair<std::string, std::string>>& entries);
/// Handle text -> name of the entries; of two with one handle the later counts.
std::unordered_map<std::string, std::string> plot_style_handle_map(
    const std::vector<std::pair<std::string, std::string>>& entries);
/// CEPSNTYPE and CEPSNID into CPLOTSTYLE; both removed from the header.
void apply_plot_style_header(doc::HeaderMap& header, const std::unordered_map<std::string, std::string>& handles);

}  // namespace quodra::io
