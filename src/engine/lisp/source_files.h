// LISP source files: reading them leniently, the key under which loaded texts are kept,
// and finding the file LOAD names.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "engine/lisp/interpreter.h"

namespace quodra::lisp {

/// The whole file (at most 64 MiB) as UTF-8 with invalid sequences replaced; none when
/// it cannot be read, also during an assistant turn.
std::optional<std::string> read_lisp_source(const std::string& path);
/// Whether the path's last component ends in ".lsp" (ASCII case ignored).
bool is_lsp_file_name(const std::string& path);
/// The name a loaded file is shown by: the last path component (backslashes count as
/// slashes), or the whole path when it has none.
std::string lisp_displayed_file_name(const std::string& path);
/// Backslashes as slashes, the last path component, lower case, without ".lsp".
std::string lisp_source_key(std::string_view name);
/// A text kept from APPLOAD under the name's key, else the file on disk (with ".lsp"
/// tried first for a name without extension), also inside the LISP folder.
std::optional<std::string> resolve_lisp_file(const LispContext& ctx, const std::string& name);

}  // namespace quodra::lisp
