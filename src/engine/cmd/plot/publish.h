// PUBLISH by structured call: several sheets of the open drawing plotted in one call,
// one PDF a sheet, or all of them, with the sheets of other drawing files, as the pages
// of one PDF.
#pragma once

#include <string>
#include <string_view>

#include "engine/session/catalog.h"

namespace quodra::engine {

HandlerResult publish_api(Session& session, const Json& args);

/// The PDF of one sheet beside `path`: "{stem}-{sheet}.pdf" in the path's folder, the
/// sheet name with characters other than letters, digits, blanks, '-', '.' and '_'
/// replaced by '_'.
std::string publish_sheet_path(std::string_view path, std::string_view sheet);

}  // namespace quodra::engine
