// What a save about to run would encode, so that a program can encode it off the
// interface thread first.
#pragma once

#include <optional>
#include <string>

#include "engine/cmd/file/file_ops.h"
#include "engine/session/catalog.h"
#include "engine/state/drawing_ptr.h"

namespace quodra::engine {

struct SaveRequest {
  std::string path;
  DrawingPtr drawing;  // what the save will write (loaded references without their content)
  FormatOptions options;
  DrawingPtr source;  // the document's drawing it was made from
};

/// For "qsave" and "saveas" with their arguments: the encoding to make ahead, or none
/// when the save would not write a drawing file (the command then reports why).
std::optional<SaveRequest> save_request_for(const Session& session, std::string_view command, const Json& args);

}  // namespace quodra::engine
