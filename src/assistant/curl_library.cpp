/*
 * Looks up the libcurl functions the assistant calls in the shared library at run time and hands
 * out one table of them. The first call to curl_library runs load_curl; later calls reuse its
 * result, whether that is a filled table or an error text.
 */
#include "assistant/curl_library.h"

#include "assistant/system_library.h"

namespace quodra::assistant {

namespace {

constexpr const char* kCurlFile = "libcurl.so.4";

std::expected<CurlLibrary, std::string> load_curl() {
  auto library = open_system_library(kCurlFile);
  if (!library) return std::unexpected(library.error());
  CurlLibrary c;
  std::string error;
  auto take = [&](const char* name, auto& out) { take_library_function(*library, kCurlFile, name, out, error); };
  take("curl_global_init", c.global_init);
  take("curl_easy_init", c.easy_init);
  take("curl_easy_setopt", c.easy_setopt);
  take("curl_easy_perform", c.easy_perform);
  take("curl_easy_getinfo", c.easy_getinfo);
  take("curl_easy_cleanup", c.easy_cleanup);
  take("curl_easy_strerror", c.easy_strerror);
  take("curl_slist_append", c.slist_append);
  take("curl_slist_free_all", c.slist_free_all);
  // One error text serves all the lookups above: if any was noted, no table is handed out.
  if (!error.empty()) return std::unexpected(error);
  c.global_init(CURL_GLOBAL_DEFAULT);
  return c;
}

}  // namespace

std::expected<const CurlLibrary*, std::string> curl_library() {
  static const std::expected<CurlLibrary, std::string> loaded = load_curl();
  if (!loaded) return std::unexpected(loaded.error());
  return &*loaded;
}

}  // namespace quodra::assistant
