// The shared last step of commands that offer to save a text they produced: a typed
// file name with the command's default extension, a Yes/No question before an
// existing file is replaced, a safe write, and where the text went.
#pragma once

#include <filesystem>
#include <expected>
#include <optional>
#include <string_view>

#include "engine/session/command.h"
#include "engine/session/prompt.h"

namespace quodra::engine {

/// The step's prompt: "Enter file name", or "Replace it?" while `pending_overwrite` is
/// set. The name has no default answer; the interface may offer its save dialog, titled
/// `title`, proposing "{drawing}-{part}.{extension}" beside the drawing
/// ("{part}.{extension}" for a drawing without a file).
Prompt export_file_prompt(const std::optional<std::filesystem::path>& pending_overwrite, const Session& session,
                        std::string_view title, std::string_view part, std::string_view extension);

/// Writes the bytes whole (write_file_atomic); a failure is the message "Can't write
/// {path}: {error}", the path as `shown` (the path itself when none).
std::expected<void, CommandError> write_file_or_message(const std::filesystem::path& path, std::string_view bytes,
                                                        std::optional<std::string_view> shown = std::nullopt);

/// One input step; Enter at the name saves nothing. `pending_overwrite` is the caller's:
/// set while the answer is read as Yes or No for that path.
StepResult save_export_file(std::optional<std::filesystem::path>& pending_overwrite, Session& session,
                            const CommandInput& input, std::string_view default_extension,
                            std::string_view content, std::string_view label);

}  // namespace quodra::engine
