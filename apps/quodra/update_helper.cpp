// The desktop program's side of the self-update: its descriptor and the helper start.
#include "update_helper.h"

#include <cstdio>
#include <cstdlib>
#include <fstream>

#include <fmt/format.h>

#include "logging.h"
#include "ui/look/startup_resources.h"
#include "update/http.h"
#include "update/self_update.h"
#include "update/signed.h"
#include "window_icon.h"

namespace quodra::app {
namespace {

constexpr std::string_view kUpdateLogTarget = "quodra::update";
// Longer text is refused outright; host_address measures it after the trailing slashes are gone.
constexpr std::size_t kAddressLimit = 2048;
constexpr std::streamsize kKeysFileLimit = 64 * 1024;

// An https origin, or a loopback http one; without a trailing slash. None when the text
// is no such address.
std::optional<std::string> host_address(std::string text) {
  while (!text.empty() && text.back() == '/') text.pop_back();
  // Text made up only of slashes is empty by now and is refused like an empty value.
  if (text.empty() || text.size() > kAddressLimit) return std::nullopt;
  // What gets through is printable ASCII without a query, fragment or backslash, so a path can be
  // appended to it directly. The unsigned type makes bytes from 0x80 up compare as large values.
  for (unsigned char c : text)
    if (c <= ' ' || c >= 0x7f || c == '?' || c == '#' || c == '\\') return std::nullopt;
  const bool https = text.starts_with("https://") && text.size() > 8 && text[8] != '/';
  if (!https && !update::is_loopback_test_url(text)) return std::nullopt;
  return text;
}

std::optional<std::string> read_keys_file(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return std::nullopt;
  // The buffer is one byte larger than the limit, so an oversized file can be told from one that
  // just fits: 65536 bytes are accepted, while a longer file yields a count of 65537 and is
  // refused.
  std::string text(static_cast<std::size_t>(kKeysFileLimit) + 1, '\0');
  in.read(text.data(), kKeysFileLimit + 1);
  // A file shorter than the buffer ends the read with the eof and fail bits set, which is the
  // normal case; so bad() is tested here and not the stream itself.
  if (in.bad() || in.gcount() > kKeysFileLimit) return std::nullopt;
  text.resize(static_cast<std::size_t>(in.gcount()));
  return text;
}

}  // namespace

update::AppDescriptor apply_update_host_settings(update::AppDescriptor app, const EnvReader& env,
                                                 std::vector<std::string>& warnings) {
  // The pairs point into the by-value `app`, so an accepted address changes the copy that is
  // returned. A variable that is set but empty still counts as given and earns a warning.
  for (auto [name, field] : {std::pair{"VANTEL_UPDATE_API", &app.api_base}, std::pair{"VANTEL_UPDATE_WEB", &app.web_base}}) {
    std::optional<std::string> given = env(name);
    if (!given) continue;
    if (auto address = host_address(*given))
      *field = *address;
    else
      warnings.push_back(fmt::format("{} ignored: it needs an https address, or an http address on this computer with "
                                     "its port",
                                     name));
  }
  std::optional<std::string> keys_path = env("VANTEL_UPDATE_KEYS");
  if (!keys_path) return app;
  // This runs after the loop and so judges the addresses in force: if one loopback address was
  // refused above, its built-in value remains and the keys are ignored too.
  if (!update::is_loopback_test_url(app.api_base) || !update::is_loopback_test_url(app.web_base)) {
    warnings.push_back("VANTEL_UPDATE_KEYS ignored: further keys are trusted only for a release host on this computer");
    return app;
  }
  std::optional<std::string> text = read_keys_file(*keys_path);
  if (!text) {
    warnings.push_back(fmt::format("VANTEL_UPDATE_KEYS ignored: couldn't read {} (at most {} bytes)", *keys_path,
                                   kKeysFileLimit));
    return app;
  }
  // An unreadable key text and one without keys both leave the descriptor's keys as they were;
  // only the reason in the warning differs.
  auto keys = update::parse_update_keys(*text);
  if (!keys || keys->empty()) {
    warnings.push_back(fmt::format("VANTEL_UPDATE_KEYS ignored: {} holds no minisign public key ({})", *keys_path,
                                   keys ? std::string("none found") : keys.error()));
    return app;
  }
  // The line break keeps the first added line from running into the last built-in one.
  if (!app.update_keys.empty() && app.update_keys.back() != '\n') app.update_keys += '\n';
  app.update_keys += *text;
  return app;
}

const update::AppDescriptor& desktop_update_app() {
  // Initialized once, on the first call, so later changes to the environment have no effect and
  // the returned reference stays valid until the program exits.
  static const update::AppDescriptor app = [] {
    const ui::UpdateDescriptor& d = ui::update_descriptor();
    update::AppDescriptor a;
    a.id = d.program_id;
    a.name = d.display_name;
    a.description = d.description;
    a.repository = d.repository;
    a.other_exe_names = d.extra_assets;
    a.publisher = d.publisher;
    a.update_keys = d.trusted_keys;
    a.icon = update_icon_png();
    a.accent = d.accent;
    std::vector<std::string> warnings;
    a = apply_update_host_settings(std::move(a),
                                   [](const char* name) -> std::optional<std::string> {
                                     const char* v = std::getenv(name);
                                     return v ? std::optional<std::string>(v) : std::nullopt;
                                   },
                                   warnings);
    for (const std::string& w : warnings) log(Level::Warn, kUpdateLogTarget, w);
    if (a.api_base != update::AppDescriptor{}.api_base)
      log(Level::Info, kUpdateLogTarget, fmt::format("update check asks {}", a.api_base));
    return a;
  }();
  return app;
}

std::optional<int> finish_update_if_asked(std::span<const std::string> args) {
  // The flag counts only as the first argument. An ordinary start leaves here before the
  // descriptor is built or the environment read.
  if (args.empty() || args.front() != update::kHelperFlag) return std::nullopt;
  const update::HelperOutcome outcome = update::run_update_helper(desktop_update_app(), args);
  if (std::holds_alternative<update::NotHelperStart>(outcome)) return std::nullopt;
  if (const auto* failed = std::get_if<update::HelperFailed>(&outcome)) {
    std::fputs(fmt::format("{} update helper failed: {}\n", desktop_update_app().name, failed->message).c_str(), stderr);
    return 1;
  }
  return 0;
}

}  // namespace quodra::app
