/*
 * Keeps string settings in memory and in one JSON object file. load fills values_ from the file;
 * one it can't read is moved aside if possible and reported in notice. set changes memory only and
 * marks dirty_, and flush then writes the whole map. An empty file_ turns saving off, and flush
 * then reports success without writing.
 */
#include "ui/shell/key_value_store.h"

#include <sys/stat.h>

#include <chrono>
#include <fstream>
#include <sstream>

#include <fmt/format.h>

#include "base/json_parse.h"
#include "engine/files/atomic_write.h"

namespace quodra::ui {

namespace {
constexpr std::uintmax_t kMaxStoreBytes = 64u << 20;
std::string text_of(const engine::FileError& e) { return e.message.empty() ? e.code.message() : e.message; }
}  // namespace

KeyValueStore::Loaded KeyValueStore::load(std::filesystem::path file) {
  Loaded out;
  out.store.file_ = file;
  std::error_code ec;
  if (!std::filesystem::exists(file, ec)) return out;
  std::string problem;
  const std::uintmax_t size = std::filesystem::file_size(file, ec);
  if (ec || size > kMaxStoreBytes) {
    problem = ec ? ec.message() : "the file is larger than 64 MiB";
  } else {
    std::ifstream in(file, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    auto parsed = base::parse_json_as<nlohmann::json>(text.str());
    if (!parsed)
      problem = parsed.error();
    else if (!parsed->is_object())
      problem = "the file does not hold a JSON object";
    else
      for (auto it = parsed->begin(); it != parsed->end(); ++it)
        if (it.value().is_string()) out.store.values_[it.key()] = it.value().get<std::string>();
  }
  if (problem.empty()) return out;
  const auto stamp = std::chrono::duration_cast<std::chrono::seconds>(
                         std::chrono::system_clock::now().time_since_epoch()).count();
  std::filesystem::path aside = file;
  aside += fmt::format(".unreadable-{}", stamp);
  // "settings.json" at stamp 1000 becomes "settings.json.unreadable-1000". file_ keeps the old
  // name, so a later flush makes a new file there.
  std::filesystem::rename(file, aside, ec);
  out.notice = ec ? fmt::format("{} could not be read ({}) and is left as it is; settings are not saved this time",
                                file.string(), problem)
                  : fmt::format("{} could not be read ({}); it was kept as {}", file.string(), problem, aside.string());
  if (ec) out.store.file_.clear();  // never write over a file that did not read
  return out;
}

std::optional<std::string> KeyValueStore::get(std::string_view key) const {
  auto it = values_.find(key);
  return it == values_.end() ? std::nullopt : std::optional(it->second);
}

void KeyValueStore::set(std::string key, std::string value) {
  // try_emplace leaves the value of a known key alone, which allows the comparison below: setting
  // what is already stored doesn't mark the store for writing.
  auto [it, added] = values_.try_emplace(std::move(key), value);
  if (!added && it->second == value) return;
  it->second = std::move(value);
  dirty_ = true;
}

std::expected<void, std::string> KeyValueStore::flush() {
  if (!dirty_ || file_.empty()) return {};
  nlohmann::json o = nlohmann::json::object();
  for (const auto& [k, v] : values_) o[k] = v;
  // With `replace`, bytes that are not valid UTF-8 become replacement characters; the strict
  // handler would throw out of flush.
  const std::string text = o.dump(2, ' ', false, nlohmann::json::error_handler_t::replace) + "\n";
  std::error_code ec;
  std::filesystem::create_directories(file_.parent_path(), ec);
  // The temporary file sits in the target's directory because a rename can't cross file systems.
  auto temp = engine::create_unique_temp_file(file_.parent_path());
  if (!temp) return std::unexpected(fmt::format("{}: {}", file_.string(), text_of(temp.error())));
  ::fchmod(temp->fd.get(), 0600);
  // The text is synced before the rename, so that the real name is not put on contents still
  // waiting to reach the disk.
  if (auto w = engine::write_all_and_sync(temp->fd.get(), text); !w) {
    std::filesystem::remove(temp->path, ec);
    return std::unexpected(fmt::format("{}: {}", file_.string(), text_of(w.error())));
  }
  temp->fd.reset();
  std::filesystem::rename(temp->path, file_, ec);
  if (ec) {
    std::filesystem::remove(temp->path, ec);
    return std::unexpected(fmt::format("{}: {}", file_.string(), ec.message()));
  }
  // Cleared only after the rename: each error return above leaves it set, so a later flush tries
  // again.
  dirty_ = false;
  return {};
}

}  // namespace quodra::ui
