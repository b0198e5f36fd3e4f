// LISP source files: which names are LISP files, how they are shown, and finding the
// file LOAD names.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "engine/lisp/interpreter.h"

namespace quodra::lisp {

/// Whether the path's last component ends in ".lsp" (ASCII case ignored).
bool is_lsp_file_name(const std::string& path);
/// The name a loaded file is shown by: the last path component (backslashes count as
/// slashes), or the whole path when it has none.
std::string lisp_displayed_file_name(const std::string& path);
/// A text kept from APPLOAD under the name's key, else the file on disk (with ".lsp"
/// tried first for a name without extension), also inside the LISP folder.
std::optional<std::string> resolve_lisp_file(const LispContext& ctx, const std::string& name);

}  // namespace quodra::lisp
