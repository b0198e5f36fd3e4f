// PDFBOOK: sheet frames drawn in model space plotted as PDF books, one book a row of
// frames, without any layout or page setup.
#pragma once

#include "engine/session/catalog.h"

namespace quodra::engine {

HandlerResult sheet_books_api(Session& session, const Json& args);

}  // namespace quodra::engine
