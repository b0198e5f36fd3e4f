// The private control token of a running desktop program: where its file lives, how the
// desktop program writes it and how a client reads it. The file sits in a folder only
// its owner can enter and is itself readable by its owner only; the reader refuses
// anything else, so another local user can neither plant nor read a token.
#pragma once

#include <cstdint>
#include <expected>
#include <filesystem>
#include <string>
#include <string_view>
#include <system_error>

namespace quodra::mcp {

/// The secret a desktop program's control server keeps in its token file: a text
/// without surrounding white space, opaque to its clients.
using ControlToken = std::string;

/// A failure: its kind and its text. The text never holds the token.
struct TokenError {
  std::error_code code;
  std::string message;
};

/// "$XDG_RUNTIME_DIR/quodra/vantel-control-{port}.token". Fails (not found) when
/// XDG_RUNTIME_DIR is unset, empty or not an absolute path.
std::expected<std::filesystem::path, TokenError> control_token_path(std::uint16_t port);

/// The token for the port: at most the file's first 1024 bytes, UTF-8, trimmed of white
/// space. Refuses links, non-regular files, files of another user and files that group or
/// others may read, and a folder that is not the user's own private one.
std::expected<ControlToken, TokenError> read_control_token(std::uint16_t port);

/// The desktop program's side: creates the private folder when missing and writes the
/// token into a new 0600 file (an old file for the port is removed first; the new one is
/// created exclusively and never through a link).
std::expected<void, TokenError> write_control_token(std::uint16_t port, std::string_view token);

}  // namespace quodra::mcp
