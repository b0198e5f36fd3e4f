// The self-update road of the portable copy: preparation and hand-over in the running
// program, then the helper run of a copy of the program that waits for it to end,
// installs the verified archive, records a failure and starts the updated program.
#pragma once

#include <cstdint>
#include <expected>
#include <filesystem>
#include <functional>
#include <optional>
#include <span>
#include <string>
#include <variant>

#include "update/download.h"
#include "update/folders.h"
#include "update/install_kind.h"
#include "update/version.h"

namespace quodra::update {

struct AppDescriptor;
struct Release;
class UpdateHttpClient;

/// The helper's package: the downloaded archive, the unpack folder and the archive's
/// signed SHA-256 digest.
struct HelperPackage {
  std::filesystem::path archive;
  std::filesystem::path unpack_folder;
  std::string checksum;
};

struct HelperRequest {
  std::uint32_t process_id = 0;
  std::filesystem::path install_program_file;
  HelperPackage package;
};

struct NotHelperStart {};
struct HelperSucceeded {};
struct HelperFailed {
  std::string message;
};
using HelperOutcome = std::variant<NotHelperStart, HelperSucceeded, HelperFailed>;

inline constexpr std::string_view kHelperFlag = "--finish-update";

/// Offered the command line (without the program path) before any window opens: not a
/// helper start, or the helper's outcome (the process then ends with 0 or 1).
HelperOutcome run_update_helper(const AppDescriptor& app, std::span<const std::string> args);
/// The same with the helper's own program file given.
HelperOutcome run_update_helper_as(const AppDescriptor& app, std::span<const std::string> args,
                                   const std::filesystem::path& own_program_file);

/// Reads the helper command line: "--finish-update", the process id, the install program
/// file, "portable", the archive, the unpack folder and the signed checksum.
std::expected<std::optional<HelperRequest>, std::string> parse_helper_arguments(std::span<const std::string> args);

/// True when the text is the app's id or another program name, ignoring ASCII case.
bool matches_exe_name(const AppDescriptor& app, std::string_view text);
/// Whether the process has ended within the limit (a process that cannot be watched counts
/// as ended).
bool wait_for_process_exit(std::uint32_t pid, std::chrono::milliseconds limit);
void record_helper_failure(const AppFolders& folders, const std::string& text);

struct UpdateHooks {
  std::function<void(unsigned stage)> progress;
  std::function<std::expected<void, std::string>()> last_chance;
};

struct PrepareContext {
  const UpdateHttpClient* client = nullptr;
  AppFolders folders;
  const DownloadControl* control = nullptr;
  UpdateHooks hooks;
  /// The program file copied as the helper; the running one when empty.
  std::filesystem::path own_program_file;
};

/// From the version gate to the started helper: the asset for the install kind is chosen,
/// checked, downloaded against the signed checksum list and handed to a helper copy.
std::expected<void, std::string> prepare_self_update(const AppDescriptor& app, const InstallKind& kind,
                                                     const Release& release, TargetOs os, TargetArch arch,
                                                     const PrepareContext& context,
                                                     const std::optional<std::string>& running_version);

}  // namespace quodra::update
