// Loading a drawing's external references right after it was opened, so that they
// show at once, without counting as an unsaved change, with one line per reference.
#pragma once

#include <cstddef>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "doc/drawing.h"

namespace quodra::engine {

struct Session;

/// One reference loaded or attempted: its name, the path it came from or the reason
/// it did not load, and whether it loaded.
struct XrefLoadResult {
  std::string name;
  std::string detail;
  bool loaded = false;
};

/// Loads the named references into the drawing, relative paths found from the host
/// file's folder; one result per name.
using XrefLoader = std::function<std::vector<XrefLoadResult>(doc::Drawing&, const std::vector<std::string>& names,
                                                             const std::optional<std::string>& host_path, bool flag)>;
/// Replaces the loader (tests); without one, the engine's own xref loader runs.
void install_xref_loader(XrefLoader loader);

/// Never fails: what went wrong is in the echoed lines.
void reload_xrefs_after_open(Session& session, std::size_t document_index);

}  // namespace quodra::engine
