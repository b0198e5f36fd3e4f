// The application's store of texts by key ("vantel.profile", "vantel.prefs",
// "vantel.autosave"), kept between runs as one JSON object in the settings folder. A
// file that does not read is set aside under another name, never overwritten.
#pragma once

#include <expected>
#include <filesystem>
#include <map>
#include <optional>
#include <string>
#include <string_view>

namespace quodra::ui {

class KeyValueStore {
 public:
  /// The store of the file; a missing file is an empty store. `notice` tells of a file
  /// that was set aside.
  struct Loaded;
  static Loaded load(std::filesystem::path file);

  std::optional<std::string> get(std::string_view key) const;
  void set(std::string key, std::string value);
  /// Writes the file whole (mode 0600) when something changed since the last write.
  std::expected<void, std::string> flush();
  const std::filesystem::path& file() const { return file_; }

 private:
  std::filesystem::path file_;
  std::map<std::string, std::string, std::less<>> values_;
  bool dirty_ = false;
};

struct KeyValueStore::Loaded {
  KeyValueStore store;
  std::optional<std::string> notice;
};

inline constexpr std::string_view kStoreFileName = "quodra-store.json";

}  // namespace quodra::ui
