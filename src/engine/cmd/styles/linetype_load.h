// Loading linetypes into the drawing from the built-in library or from .lin text,
// making one current, and listing them; the linetype call and the -LINETYPE dialogue
// share these steps.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "doc/linetype.h"
#include "engine/session/catalog.h"

namespace quodra::doc {
struct Drawing;
}

namespace quodra::engine {

/// What one load did, each list in the order of events.
struct LinetypeLoadReport {
  std::vector<std::string> added;
  std::vector<std::string> reloaded;        // the drawing's spelling
  std::vector<std::string> already_loaded;  // the drawing's spelling
  std::vector<std::string> warnings;        // the reader's first, then the loader's
};

/// The linetype call: {load?, current?, file?, text?, reload?}.
HandlerResult linetype_api(Session& session, const Json& args);

/// The linetypes of the .lin text whose names match one of the comma-separated
/// patterns, in file order; reserved names (Continuous, ByLayer, ByBlock) are dropped
/// with a warning. The reader's warnings go to the report.
std::vector<doc::Linetype> select_file_linetypes(std::string_view text, std::string_view patterns,
                                                 LinetypeLoadReport& report);

/// Appends the linetype, or with reload replaces the definition of the drawing's record
/// of that name (keeping its place and spelling); warns once when a text element names
/// a text style the drawing lacks.
void apply_linetype(doc::Drawing& drawing, const doc::Linetype& linetype, bool reload, LinetypeLoadReport& report);

/// The index of the drawing's linetype of that name, ASCII case ignored.
std::optional<std::size_t> find_linetype(const doc::Drawing& drawing, std::string_view name);

/// Echoes "Loaded linetypes:" and one line per linetype of the current drawing.
void list_loaded_linetypes(Session& session);

}  // namespace quodra::engine
