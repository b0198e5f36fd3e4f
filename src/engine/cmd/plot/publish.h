// PUBLISH by structured call: several sheets of the open drawing plotted in one call,
// one PDF a sheet, or all of them, with the sheets of other drawing files, as the pages
// of one PDF.
#pragma once

#include <string>
#include <string_view>

#include "engine/session/catalog.h"

namespace quodra::engine {

HandlerResult publish_api(Session& session, const Json& args);

/// The text with every character other than a letter or digit (any script), a blank,
/// '-', '.' or '_' replaced by '_', so that it can stand in a file name.
std::string file_name_safe(std::string_view text);

/// The PDF of one sheet beside `path`: "{stem}-{sheet}.pdf" in the path's folder, the
/// sheet name made `file_name_safe`.
std::string publish_sheet_path(std::string_view path, std::string_view sheet);

}  // namespace quodra::engine
