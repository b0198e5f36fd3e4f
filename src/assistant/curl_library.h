// libcurl, loaded on the first HTTP call of the assistant (the loader and the table of
// its functions live with the HTTP client, the one place that calls them).
#pragma once

#include <expected>
#include <string>

namespace quodra::assistant {

/// The functions of libcurl the assistant calls.
struct CurlLibrary;

/// libcurl, loaded and globally initialised once (thread-safe); the error says why it
/// could not be, and is given again on every later call.
std::expected<const CurlLibrary*, std::string> curl_library();

}  // namespace quodra::assistant
