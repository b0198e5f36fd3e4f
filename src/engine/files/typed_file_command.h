// The classic form of the file commands whose work is a structured call (OPEN, SAVEAS,
// QSAVE, IMPORT, EXPORT): typed, they ask for the file at the command line and
// answer in the command line's words rather than with the call's argument errors.
#pragma once

#include <expected>
#include <string>
#include <string_view>

#include "engine/session/catalog.h"
#include "engine/session/command.h"

namespace quodra::engine {

struct TypedFileCommand {
  std::string_view name;    ///< "OPEN"
  std::string_view prompt;  ///< the file-name question
  /// Runs the call with the typed file name.
  HandlerResult (*run)(Session& session, const std::string& path) = nullptr;
  /// When it says false the command runs at once with no file name; none: always asked.
  bool (*needs_file)(const Session& session) = nullptr;
};

/// The interactive command. The file name is the whole typed line, blanks included,
/// trimmed and without surrounding double quotes; Enter or Esc at it cancels. A failed
/// call is echoed as refused input (message alone for refused arguments) and ends the
/// command; a result's `message` is echoed.
CommandPtr new_typed_file_command(const TypedFileCommand& form);

/// A drawing name typed to be saved under: without an extension ("plan", or a word such
/// as FILEDIA answered at the prompt) it gets ".dxf", the format it is written in, so
/// the file is named for what it holds; otherwise it stays as typed.
std::string typed_drawing_save_path(std::string path);

}  // namespace quodra::engine
