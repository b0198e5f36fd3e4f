// PLOT and EXPORTPDF by structured call: one sheet or a list of sheets to a PDF, PNG or
// SVG file, or to Base64 data, with the plot style warnings of the sheets.
#pragma once

#include <string_view>

#include "engine/session/catalog.h"

namespace quodra::engine {

/// `command` is "plot" or "exportpdf"; failures are invalid parameters of it.
HandlerResult plot_api(Session& session, const Json& args, std::string_view command);
/// The catalog handlers: the plot device turned into output options, then plot_api.
HandlerResult plot_entry_api(Session& session, const Json& args);
HandlerResult exportpdf_entry_api(Session& session, const Json& args);

}  // namespace quodra::engine
