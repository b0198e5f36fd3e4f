// libcurl, loaded on the first HTTP call of the assistant.
#pragma once

#include <curl/curl.h>

#include <expected>
#include <string>

namespace quodra::assistant {

/// The functions of libcurl the assistant calls.
struct CurlLibrary {
  decltype(&curl_global_init) global_init = nullptr;
  decltype(&curl_easy_init) easy_init = nullptr;
  decltype(&curl_easy_setopt) easy_setopt = nullptr;
  decltype(&curl_easy_perform) easy_perform = nullptr;
  decltype(&curl_easy_getinfo) easy_getinfo = nullptr;
  decltype(&curl_easy_cleanup) easy_cleanup = nullptr;
  decltype(&curl_easy_strerror) easy_strerror = nullptr;
  decltype(&curl_slist_append) slist_append = nullptr;
  decltype(&curl_slist_free_all) slist_free_all = nullptr;
};

/// libcurl, loaded and globally initialised once (thread-safe); the error says why it
/// could not be, and is given again on every later call.
std::expected<const CurlLibrary*, std::string> curl_library();

}  // namespace quodra::assistant
