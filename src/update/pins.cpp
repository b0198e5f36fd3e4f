// Reading the version pins file and one app's track.
#include "update/pins.h"

#include <fcntl.h>
#include <spdlog/spdlog.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>

#include <fmt/format.h>
#include <nlohmann/json.hpp>

#include "base/json_sax.h"
#include "base/json_parse.h"
#include "base/utf8.h"
#include "update/folders.h"
#include "update/log.h"
#include "base/overloads.h"

namespace quodra::update {
namespace {

using Json = nlohmann::ordered_json;
constexpr const char* kPinsLogTarget = "velder_update::pins";

// Finds a second top-level "apps" member, which the tree parser would quietly merge.
class PinsSax : public base::detail::LimitedSax<Json> {
  using Base = base::detail::LimitedSax<Json>;

 public:
  using Base::Base;
  bool start_object(std::size_t n) {
    ++depth_;
    return Base::start_object(n);
  }
  bool end_object() {
    --depth_;
    return Base::end_object();
  }
  bool start_array(std::size_t n) {
    ++depth_;
    return Base::start_array(n);
  }
  bool end_array() {
    --depth_;
    return Base::end_array();
  }
  bool key(std::string& k) {
    if (depth_ == 1 && k == "apps" && apps_seen_++) duplicate_apps = true;
    return Base::key(k);
  }
  bool duplicate_apps = false;

 private:
  int depth_ = 0;
  int apps_seen_ = 0;
};

std::optional<VersionTrack> read_track(const Json& v) {
  if (v.is_string()) {
    if (v == "Stable") return TrackStable{};
    if (v == "Nightly") return TrackNightly{};
    return std::nullopt;
  }
  if (!v.is_object() || v.size() != 1) return std::nullopt;
  // The object's own iterator, kept in a variable: what *items().begin() gives refers to
  // the iterator itself, a temporary gone by the next line.
  const auto entry = v.begin();
  const std::string& name = entry.key();
  const Json& value = entry.value();
  if (name == "Stable" && value.is_null()) return TrackStable{};
  if (name == "Nightly" && value.is_null()) return TrackNightly{};
  if (name == "Pinned" && value.is_string()) return TrackPinned{value.get<std::string>()};
  return std::nullopt;
}

// Double quotes, backslashes and every control character (C0, DEL and C1) as backslash
// sequences, so a pinned text can't break or fake a log line.
std::string escaped(const std::string& s) {
  std::string out;
  for (std::size_t i = 0; i < s.size();) {
    const std::size_t start = i;
    const char32_t c = base::next_code_point(s, i);
    if (c == U'"' || c == U'\\') out += {'\\', char(c)};
    else if (c < 0x20 || (c >= 0x7F && c <= 0x9F)) out += fmt::format("\\u{{{:x}}}", unsigned(c));
    else out.append(s, start, i - start);
  }
  return out;
}

}  // namespace

std::string launcher_choice_text(const LauncherChoice& choice) {
  return std::visit(base::Overloads{[](const ChoiceStable&) { return std::string("Stable"); },
                              [](const ChoiceUnknown&) { return std::string("Unknown"); },
                              [](const ChoiceManaged& m) {
                                if (auto* p = std::get_if<TrackPinned>(&m.track))
                                  return "Managed(Pinned(\"" + escaped(p->version) + "\"))";
                                return std::string("Managed(Nightly)");
                              }},
                    choice);
}

std::optional<std::filesystem::path> version_pins_path() {
  if (auto p = absolute_path_from_env("VELDER_VERSIONS_FILE")) return p;
  auto base = user_data_base_folder();
  if (!base) return std::nullopt;
  return *base / "Hollin" / "versions" / "versions.json";
}

VersionPins load_version_pins(const std::filesystem::path& path) {
  auto log = update_log(kPinsLogTarget);
  const std::string shown = base::utf8_lossy(path.string());
  auto unreadable = [&](int err) {
    if (log) log->warn("couldn't read {} ({}); every app follows stable releases", shown, std::strerror(err));
    return VersionPins{};
  };
  // Only a missing file is silent. Non-blocking, so that a pipe or a terminal at the path
  // can't hold the check up; regular files read the same either way.
  const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
  if (fd < 0) {
    const int err = errno;
    return err == ENOENT ? VersionPins{} : unreadable(err);
  }
  // The file is the launcher's and small; an oversized one is damaged, not read whole.
  constexpr std::size_t kLimit = 1 << 20;
  std::string text(kLimit + 1, '\0');
  std::size_t got = 0;
  int read_error = 0;
  while (got < text.size()) {
    const ssize_t n = ::read(fd, text.data() + got, text.size() - got);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) read_error = errno;
    if (n <= 0) break;
    got += std::size_t(n);
  }
  ::close(fd);
  if (read_error) return unreadable(read_error);
  text.resize(got);
  auto damaged = [&](const std::string& why) {
    if (log) log->warn("{} is damaged ({}); every app follows stable releases", shown, why);
    return VersionPins{};
  };
  if (text.size() > kLimit) return damaged("the file is larger than 1 MiB");
  if (text.starts_with("\xEF\xBB\xBF")) return damaged("a byte order mark starts the file");
  Json doc;
  PinsSax sax(doc, base::kJsonMaxDepth);
  Json::sax_parse(text.begin(), text.end(), &sax, nlohmann::json::input_format_t::json, true);
  if (!sax.error().empty()) return damaged(sax.error());
  if (sax.duplicate_apps) return damaged("duplicate field `apps`");
  if (doc.is_array()) {
    if (doc.empty()) return {};
    if (doc.size() > 1) return damaged("invalid length " + std::to_string(doc.size()) + ", expected struct File with 1 element");
    doc = Json{{"apps", doc.front()}};
  }
  if (!doc.is_object()) return damaged("invalid type, expected struct File");
  auto apps = doc.find("apps");
  if (apps == doc.end()) return {};
  if (!apps->is_object()) return damaged("invalid type for `apps`, expected a map");
  VersionPins out;
  for (const auto& [name, value] : apps->items()) out[name] = value.dump();
  return out;
}

LauncherChoice launcher_choice(const VersionPins& pins, const std::string& app_id) {
  auto it = pins.find(app_id);
  if (it == pins.end()) return ChoiceStable{};
  auto v = base::parse_json(it->second);
  auto track = v ? read_track(*v) : std::nullopt;
  if (!track) return ChoiceUnknown{};
  if (std::holds_alternative<TrackStable>(*track)) return ChoiceStable{};
  return ChoiceManaged{*track};
}

LauncherChoice current_launcher_choice(const std::string& app_id) {
  auto path = version_pins_path();
  return launcher_choice(path ? load_version_pins(*path) : VersionPins{}, app_id);
}

}  // namespace quodra::update
