// The application's key-value text store (the stored profile, preferences and autosave
// settings under their keys), kept as "ui-storage.json" in the settings folder. A file
// that cannot be read is never overwritten in that run: the user keeps it, the program
// runs with defaults and says so.
#pragma once

#include <expected>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

#include "base/json_value.h"

namespace quodra::ui {

inline constexpr std::size_t kAppStorageLimit = 1 << 20;

class AppStorage {
 public:
  /// Reads the store of the settings folder; without a folder the values live in
  /// memory only.
  static AppStorage open(const std::optional<std::filesystem::path>& settings_folder);

  /// The text stored under the key; other kinds of values are not texts.
  std::optional<std::string> get(std::string_view key) const;
  void set(std::string_view key, std::string_view text);

  /// Writes the file (atomically, 0600) when a value changed since the last write.
  /// Fails with the text to show; the values stay in memory and the next flush tries
  /// again.
  std::expected<void, std::string> flush();

  /// Keeps the file as it is for this run (nothing is written over it), for a value in
  /// it that the program cannot take; the problem becomes the notice.
  void keep_file_as_is(std::string_view problem);

  /// Set when the file could not be read: the text to show the user.
  const std::optional<std::string>& notice() const { return notice_; }
  const std::optional<std::filesystem::path>& path() const { return path_; }

 private:
  std::optional<std::filesystem::path> path_;
  base::JsonValue entries_;
  bool changed_ = false;
  bool disabled_ = false;
  std::optional<std::string> notice_;
};

}  // namespace quodra::ui
