// Opening drawings: the "open" handler and the two steps a desktop program runs apart
// (reading off the interface thread, adding on it).
#pragma once

#include <expected>
#include <functional>
#include <string>

#include "engine/cmd/file/file_formats.h"

namespace quodra::engine {

HandlerResult open_api(Session& session, const Json& args);

/// Runs an open; a fault inside it takes back the documents it added and gives the
/// internal error of "open" with "panic".
HandlerResult open_document_guarded(Session& session, const std::function<HandlerResult()>& open);

/// Adds a read drawing as the current document, echoing its reading warnings.
std::expected<std::size_t, CommandError> add_opened_document(Session& session, LoadedDrawing loaded);
/// {index, entities?, warnings}; entities counts model space and every layout's paper
/// space, not block contents.
Json open_result(const Session& session, std::size_t index, bool with_entities);

/// Reads and parses a file without touching a session; a failure is the text form of the
/// open's invalid-parameters error ("{path}: {error}" for a file it could not read, the
/// reader's own text for bytes the reader refused).
std::expected<LoadedDrawing, std::string> read_drawing_for_interface(const std::string& path);
HandlerResult apply_loaded_drawing(Session& session, LoadedDrawing loaded);

}  // namespace quodra::engine
