// The launcher's version pins file: whether the launcher keeps this app on a track of its
// own, in which case the app does not update itself.
#pragma once

#include <filesystem>
#include <map>
#include <optional>
#include <string>
#include <variant>

namespace quodra::update {

struct TrackStable {};
struct TrackNightly {};
struct TrackPinned {
  std::string version;
};
using VersionTrack = std::variant<TrackStable, TrackNightly, TrackPinned>;

struct ChoiceStable {};
struct ChoiceManaged {
  VersionTrack track;  // Nightly or Pinned
};
struct ChoiceUnknown {};
using LauncherChoice = std::variant<ChoiceStable, ChoiceManaged, ChoiceUnknown>;

/// Debug forms for log lines: Stable, Unknown, Managed(Nightly), Managed(Pinned("1.2")).
std::string launcher_choice_text(const LauncherChoice& choice);

/// App id to the entry's JSON text, kept raw so that a bad entry spoils only its own app.
using VersionPins = std::map<std::string, std::string>;

/// VELDER_VERSIONS_FILE when absolute, else the state folder's Hollin/versions/versions.json.
std::optional<std::filesystem::path> version_pins_path();
/// The file's apps; a missing file gives none silently, a damaged one none with a warning.
VersionPins load_version_pins(const std::filesystem::path& path);
LauncherChoice launcher_choice(const VersionPins& pins, const std::string& app_id);

/// The choice for one app, read anew from the file.
LauncherChoice current_launcher_choice(const std::string& app_id);

}  // namespace quodra::update
