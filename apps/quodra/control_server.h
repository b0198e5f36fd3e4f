// The local control channel: other programs on this computer drive the running
// program with one JSON request per line over TCP on 127.0.0.1, on a connection that
// has proved it holds the private token written at start (by the handshake, in which
// this program proves it first, or by sending the token). The server runs no method
// itself: it checks each line, hands the request to the UI thread through the request
// queue and writes back the answer.
#pragma once

#include <chrono>
#include <cstdint>
#include <expected>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "base/json_value.h"

namespace quodra::ui {
class UiRequestQueue;
}

namespace quodra::app {

struct ControlLimits {
  std::uint32_t max_connections = 16;
  std::uint64_t max_line_bytes = 268435456;
  std::uint64_t max_line_bytes_before_token = 65536;
  std::uint64_t in_flight_byte_budget = 536870912;
  std::chrono::milliseconds read_timeout{600000};
  /// How long a new connection may take to send its first request with the token.
  std::chrono::milliseconds token_timeout{5000};
  std::chrono::milliseconds write_timeout{30000};
  std::chrono::milliseconds reply_wait{60000};
};

struct ControlServerStarted {
  std::uint16_t port = 0;  ///< the port bound (the one asked for, unless that was 0)
  std::filesystem::path token_path;
};

/// Why the server did not start. A port that could not be bound may be held by another
/// program, which a client would then reach in this program's place; a token file that
/// could not be written leaves only this program without its channel.
struct ControlServerFailure {
  bool bind_failed = false;
  std::string message;
};

/// Binds 127.0.0.1:port, writes the token file and starts the listener thread (never
/// joined). A failure is logged and returned.
std::expected<ControlServerStarted, ControlServerFailure> start_control_server(std::uint16_t port,
                                                                         std::shared_ptr<ui::UiRequestQueue> queue,
                                                                         std::function<void()> wake,
                                                                         ControlLimits limits = {});

/// 64 lowercase hexadecimal digits from 32 bytes of the system's random source.
std::expected<std::string, std::string> new_control_token();

/// What the token pre-check found in a line: a JSON error, a value that is not an
/// object, or the object's small `token`, `id` and `method` (anything larger counts as null).
struct RequestHead {
  std::optional<std::string> json_error;
  bool is_object = false;
  base::JsonValue token;  ///< null when absent or not small
  base::JsonValue id;
  base::JsonValue method;  ///< null when absent or not small
  bool has_id = false;
};
RequestHead read_request_head(std::string_view line);

bool looks_like_http(std::string_view text);
bool tokens_equal(std::string_view a, std::string_view b);
std::string unauthorized_reply(const base::JsonValue& id);

}  // namespace quodra::app
