// The updater's data, cache, downloads and logs folders.
#include "update/folders.h"

#include <cstdlib>
#include <system_error>

#include "update/app_descriptor.h"

namespace quodra::update {
namespace fs = std::filesystem;

std::optional<fs::path> absolute_path_from_env(const char* name) {
  const char* v = std::getenv(name);
  if (!v || !*v) return std::nullopt;
  fs::path p(v);
  if (!p.is_absolute()) return std::nullopt;
  return p;
}

std::optional<fs::path> local_app_data_folder() {
  if (auto state = absolute_path_from_env("XDG_STATE_HOME")) return state;
  if (auto home = absolute_path_from_env("HOME")) return *home / ".local" / "state";
  return std::nullopt;
}

std::optional<fs::path> user_data_base_folder(const fs::path& flatpak_info) {
  std::error_code ec;
  const bool sandboxed = fs::exists(fs::status(flatpak_info, ec));
  auto host_data = absolute_path_from_env("HOST_XDG_DATA_HOME");
  const char* home = std::getenv("HOME");
  auto local = local_app_data_folder();
  if (!sandboxed) return local;
  if (host_data) return host_data;
  if (home && *home) return fs::path(home) / ".local" / "share";
  return std::nullopt;
}

std::expected<fs::path, std::string> running_program_file() {
  std::error_code ec;
  fs::path p = fs::read_symlink("/proc/self/exe", ec);
  if (!ec && p.empty()) ec = std::make_error_code(std::errc::no_such_file_or_directory);
  if (ec) return std::unexpected(ec.message());
  return p;
}

std::expected<AppFolders, std::string> per_user_app_folders(std::string_view folder_name) {
  auto base = local_app_data_folder();
  if (!base) return std::unexpected(std::string("no per-user data folder on this system"));
  fs::path folder = *base / fs::path(std::string(folder_name));
  return AppFolders{folder, folder};
}

std::expected<AppFolders, std::string> app_folders_for_exe(const AppDescriptor& app, const fs::path& program_file) {
  fs::path parent = program_file.parent_path();
  std::error_code ec;
  if (parent.empty() || !fs::is_regular_file(parent / "portable.txt", ec)) return per_user_app_folders(app.id);
  std::string stem;
  for (char c : app.name)
    if (c != ' ') stem += c;
  fs::path base = parent / (stem + "Data");
  return AppFolders{base / "data", base / "cache"};
}

std::expected<AppFolders, std::string> app_folders(const AppDescriptor& app) {
  if (auto exe = running_program_file()) return app_folders_for_exe(app, *exe);
  return per_user_app_folders(app.id);
}

fs::path downloads_folder(const AppFolders& f) { return f.cache / "downloads"; }
fs::path logs_folder(const AppFolders& f) { return f.data / "logs"; }

}  // namespace quodra::update
