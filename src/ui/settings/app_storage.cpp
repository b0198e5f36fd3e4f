// The application's key-value text store.
#include "ui/settings/app_storage.h"

#include <fmt/format.h>
#include <nlohmann/json.hpp>

#include "base/json_parse.h"
#include "ui/settings/settings_folder.h"

namespace quodra::ui {

using nlohmann::json;

namespace {

std::expected<json, std::string> read_store(const std::filesystem::path& path) {
  // A successful read with no bytes in it counts as an empty store rather than a failure, so open
  // then sets no notice and a later flush may write the file.
  auto bytes = read_settings_file(path, kAppStorageLimit);
  if (!bytes) return std::unexpected(bytes.error());
  if (!*bytes) return json::object();
  // Exactly 1048576 bytes still pass; one byte more is refused.
  if ((*bytes)->size() > kAppStorageLimit) return std::unexpected(path.string() + ": the file exceeds 1 MiB");
  auto parsed = base::parse_json_as<json>(**bytes);
  if (!parsed) return std::unexpected(fmt::format("{}: {}", path.string(), parsed.error()));
  if (!parsed->is_object()) return std::unexpected(path.string() + ": not a JSON object");
  // One value that is no text refuses the whole store: {"a": "x", "b": 3} fails with a message
  // naming `b`, and "a" is not taken over either.
  for (const auto& [key, value] : parsed->items())
    if (!value.is_string())
      return std::unexpected(fmt::format("{}: `{}` holds {} where a text was expected", path.string(), key,
                                         value.type_name()));
  return std::move(*parsed);
}

}  // namespace

AppStorage AppStorage::open(const std::optional<std::filesystem::path>& settings_folder) {
  AppStorage s;
  s.entries_ = json::object();
  if (!settings_folder) return s;
  s.path_ = *settings_folder / "ui-storage.json";
  // On failure entries_ stays the empty object set above, so get and set go on working in memory
  // while flush leaves the file alone.
  auto read = read_store(*s.path_);
  if (read)
    s.entries_ = std::move(*read);
  else
    s.keep_file_as_is(read.error());
  return s;
}

void AppStorage::keep_file_as_is(std::string_view problem) {
  // The first problem wins: a later call changes neither the flag nor the notice.
  if (disabled_) return;
  disabled_ = true;
  notice_ = "Preferences could not be read; their file was left unchanged. " + std::string(problem);
}

std::optional<std::string> AppStorage::get(std::string_view key) const {
  const json& e = entries_.get();
  auto it = e.find(key);
  if (it == e.end() || !it->is_string()) return std::nullopt;
  return it->get<std::string>();
}

void AppStorage::set(std::string_view key, std::string_view text) {
  json& e = entries_.get();
  auto it = e.find(key);
  // Setting an equal text leaves changed_ as it was, so repeating a value causes no write.
  if (it != e.end() && it->is_string() && it->get_ref<const std::string&>() == text) return;
  e[std::string(key)] = std::string(text);
  changed_ = true;
}

std::expected<void, std::string> AppStorage::flush() {
  // Having nothing to write is a success too, so a caller cannot tell from the result that the
  // file is being kept as it is.
  if (!path_ || disabled_ || !changed_) return {};
  // By default dump throws on bytes that are not valid UTF-8; with replace they go out as U+FFFD,
  // while the text in memory keeps its own bytes.
  const std::string text = entries_.get().dump(2, ' ', false, json::error_handler_t::replace);
  if (auto written = write_private_file(*path_, text); !written) return written;
  changed_ = false;
  return {};
}

}  // namespace quodra::ui
