// Reading the version pins file and one app's track.
#include "update/pins.h"

#include <spdlog/spdlog.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <sstream>

#include <fmt/format.h>
#include <nlohmann/json.hpp>

#include "base/json_sax.h"
#include "base/json_parse.h"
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
  const auto& [name, value] = *v.items().begin();
  if (name == "Stable" && value.is_null()) return TrackStable{};
  if (name == "Nightly" && value.is_null()) return TrackNightly{};
  if (name == "Pinned" && value.is_string()) return TrackPinned{value.get<std::string>()};
  return std::nullopt;
}

std::string escaped(const std::string& s) {
  std::string out;
  for (char c : s) {
    if (c == '"' || c == '\\') out += {'\\', c};
    else if (static_cast<unsigned char>(c) < 0x20) out += fmt::format("\\u{{{:x}}}", int(c));
    else out += c;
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
  std::ifstream in(path, std::ios::binary);
  std::error_code ec;
  if (!in) {
    const int err = errno;
    if (!std::filesystem::exists(path, ec)) return {};
    if (log) log->warn("couldn't read {} ({}); every app follows stable releases", path.string(), std::strerror(err));
    return {};
  }
  if (std::filesystem::is_directory(path, ec)) {
    if (log) log->warn("couldn't read {} (Is a directory); every app follows stable releases", path.string());
    return {};
  }
  // The file is the launcher's and small; an oversized one is damaged, not read whole.
  constexpr std::size_t kLimit = 1 << 20;
  std::string text(kLimit + 1, '\0');
  in.read(text.data(), std::streamsize(text.size()));
  text.resize(std::size_t(in.gcount()));
  auto damaged = [&](const std::string& why) {
    if (log) log->warn("{} is damaged ({}); every app follows stable releases", path.string(), why);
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
