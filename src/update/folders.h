// Where the updater keeps its files for one copy of the app: beside the program file for
// a portable copy, in the user's state folder otherwise. Nothing here creates a folder.
#pragma once

#include <expected>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

namespace quodra::update {

struct AppDescriptor;

/// `data` holds "self-update.txt" and "logs"; `cache` holds "downloads",
/// "launcher-update-helper" and "launcher-update". Per user, both are one folder.
struct AppFolders {
  std::filesystem::path data;
  std::filesystem::path cache;
};

/// The folders of the running copy (its program file found through /proc/self/exe).
std::expected<AppFolders, std::string> app_folders(const AppDescriptor& app);
/// The folders of the copy whose program file is given: portable when a regular file
/// "portable.txt" lies beside it (program folder/{name without spaces}Data/data and
/// …/cache), per user otherwise.
std::expected<AppFolders, std::string> app_folders_for_exe(const AppDescriptor& app,
                                                           const std::filesystem::path& program_file);
/// The user's state folder joined with the app's id.
std::expected<AppFolders, std::string> per_user_app_folders(std::string_view folder_name);

std::filesystem::path downloads_folder(const AppFolders& f);
std::filesystem::path logs_folder(const AppFolders& f);

/// The user's state folder: $XDG_STATE_HOME when absolute, else ~/.local/state.
std::optional<std::filesystem::path> local_app_data_folder();
/// The variable's value when it is set and an absolute path.
std::optional<std::filesystem::path> absolute_path_from_env(const char* name);

/// The base folder of the version pins file: the state folder, except inside a Flatpak
/// sandbox (where "/.flatpak-info" exists), where it is $HOST_XDG_DATA_HOME when absolute,
/// else ~/.local/share, else none. `flatpak_info` is the sandbox's marker file.
std::optional<std::filesystem::path> user_data_base_folder(
    const std::filesystem::path& flatpak_info = "/.flatpak-info");

/// The running program file, or the system's reason for not telling it.
std::expected<std::filesystem::path, std::string> running_program_file();

}  // namespace quodra::update
