// The self-update preparation, hand-over and helper run.
#include "update/self_update.h"

#include <poll.h>
#include <signal.h>
#include <spdlog/spdlog.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "base/ascii.h"
#include "base/utf8.h"
#include "update/app_descriptor.h"
#include "update/asset_checks.h"
#include "update/http.h"
#include "update/log.h"
#include "update/portable.h"
#include "update/process.h"
#include "update/release.h"
#include "update/signed.h"

namespace quodra::update {
namespace fs = std::filesystem;
namespace {

constexpr const char* kSelfUpdateLogTarget = "velder_update::self_update";

// The real location of a path, with links and ".." removed, so two results can be compared as
// places. A path that doesn't exist gives nothing, which the callers treat as a refusal.
std::optional<fs::path> resolved(const fs::path& p) {
  std::error_code ec;
  fs::path c = fs::canonical(p, ec);
  if (ec) return std::nullopt;
  return c;
}

// Either letter case passes, which fits check_download_checksum, where the digests are compared
// without regard to case.
bool is_sha256_hex(std::string_view s) {
  return s.size() == 64 && std::all_of(s.begin(), s.end(), [](char c) {
           return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F');
         });
}

// The number is read as 64 bits first, so 4294967296 is seen as too large and refused instead of
// wrapping to process 0.
std::optional<std::uint32_t> read_pid(std::string_view s) {
  if (!base::is_valid_utf8(s)) return std::nullopt;
  auto v = read_decimal_u64(s);
  if (!v || *v > 0xFFFFFFFFull) return std::nullopt;
  return std::uint32_t(*v);
}

std::string os_name(TargetOs os) {
  switch (os) {
    case TargetOs::Windows: return "Windows";
    case TargetOs::MacOs: return "macOS";
    case TargetOs::Linux: return "Linux";
    case TargetOs::FreeBsd: return "FreeBSD";
  }
  return "";
}

std::string arch_name(TargetArch arch) {
  switch (arch) {
    case TargetArch::X86_64: return "x64";
    case TargetArch::X86: return "x86";
    case TargetArch::Aarch64: return "ARM64";
    case TargetArch::Riscv64: return "RISC-V";
  }
  return "";
}

// Hashes the file as it lies on disk now, so a change made after the download is noticed. An
// unreadable file is an error too, never a pass.
std::expected<void, std::string> check_download_checksum(const fs::path& file, const std::string& expected) {
  auto got = file_sha256_hex(file);
  if (!got) return std::unexpected(got.error());
  if (!base::ascii_iequal(*got, expected))
    return std::unexpected("the download " + file.string() + " doesn't match its published checksum, so it wasn't installed");
  return {};
}

// The file is resolved before its parent is compared, so a link in the folder that points
// elsewhere is refused, as are a missing file and one in a subfolder. The folder must already be
// resolved, or equal places could compare as different.
bool is_directly_in_folder(const fs::path& file, const fs::path& canonical_folder) {
  auto c = resolved(file);
  return c && c->parent_path() == canonical_folder;
}

// The copy's own update only: the helper runs from the copy's cache folder, works on a
// program file of this app, and takes the archive and unpack folder from that cache.
std::expected<AppFolders, std::string> guard_helper(const AppDescriptor& app, const HelperRequest& req,
                                                    const fs::path& own_program_file) {
  // The folders follow from the program path in the arguments. If that fails there is no log
  // folder to write to, so this error is only returned, while the refusals below are also
  // recorded.
  auto folders = app_folders_for_exe(app, req.install_program_file);
  if (!folders) return std::unexpected(folders.error());
  const std::string not_ours = "the update helper only finishes " + app.name + "'s own update";
  auto fail = [&] {
    record_helper_failure(*folders, not_ours);
    return std::unexpected(not_ours);
  };
  // start_update_helper puts the copy in this very folder. Arguments that name the program of
  // another copy lead to another cache, so the helper's own location no longer fits and it
  // refuses.
  auto cache = resolved(folders->cache);
  auto own_folder = resolved(own_program_file.parent_path());
  if (!cache || !own_folder || *own_folder != *cache / "launcher-update-helper") return fail();
  // The name is taken from the resolved path, so for a link the name of its target counts.
  auto install = resolved(req.install_program_file);
  if (!install || !base::is_valid_utf8(install->stem().string()) || !matches_exe_name(app, install->stem().string()))
    return fail();
  auto downloads = resolved(downloads_folder(*folders));
  if (!downloads) return fail();
  auto kind = program_install_kind(*install);
  if (!kind || !is_directly_in_folder(req.package.archive, *downloads)) return fail();
  // The unpack folder may not exist yet and then couldn't be resolved itself. Its parent is
  // resolved instead and its last part compared as text.
  auto unpack_parent = resolved(req.package.unpack_folder.parent_path());
  if (req.package.unpack_folder.filename() != "launcher-update" || !unpack_parent || *unpack_parent != *cache)
    return fail();
  return *folders;
}

std::expected<void, std::string> start_update_helper(const AppDescriptor& app, const fs::path& cache,
                                                     const fs::path& own_program_file, std::uint32_t pid,
                                                     const fs::path& install_program_file,
                                                     const HelperPackage& package) {
  // Clears what an earlier update left. The check below judges only create_directories, which sets
  // ec anew; a program file that stayed behind is overwritten by the copy.
  const fs::path helper_folder = cache / "launcher-update-helper";
  std::error_code ec;
  fs::remove_all(helper_folder, ec);
  fs::create_directories(helper_folder, ec);
  if (ec) return std::unexpected("couldn't schedule the update (" + ec.message() + ")");
  if (!own_program_file.has_filename()) return std::unexpected(std::string("this program has no file name"));
  // Running from a copy in the cache leaves the installed program file free to be replaced.
  const fs::path helper = helper_folder / own_program_file.filename();
  fs::copy_file(own_program_file, helper, fs::copy_options::overwrite_existing, ec);
  if (ec) return std::unexpected("couldn't schedule the update (" + ec.message() + ")");
  ProcessCommand command;
  command.program = helper;
  // The order is a contract with parse_helper_arguments, which reads these by position: process id
  // at 1, program at 2, "portable" at 3, archive at 4, unpack folder at 5 and digest at 6.
  command.arguments = {std::string(kHelperFlag), std::to_string(pid), install_program_file.string(), "portable",
                       package.archive.string(), package.unpack_folder.string(), package.checksum};
  // The helper works with the true versions, never with a pretended one.
  command.environment = environment_without({"HOLLIN_LAUNCHER_PRETEND_VERSION", pretend_version_variable(app.id)});
  // Success means only that the helper was started. Its result comes later, when this process has
  // ended, through the error file it writes.
  if (auto started = start_in_background(command); !started)
    return std::unexpected("couldn't schedule the update (" + started.error() + ")");
  return {};
}

}  // namespace

// The whole text has to match, so the callers pass the file's stem: "quodra" for quodra.exe.
bool matches_exe_name(const AppDescriptor& app, std::string_view text) {
  if (base::ascii_iequal(text, app.id)) return true;
  for (const std::string& n : app.other_exe_names)
    if (base::ascii_iequal(text, n)) return true;
  return false;
}

bool wait_for_process_exit(std::uint32_t pid, std::chrono::milliseconds limit) {
  // A process descriptor can be waited on without being the process's parent.
  const int fd = int(::syscall(SYS_pidfd_open, pid_t(pid), 0));
  if (fd < 0) return true;  // gone already, or not ours to watch
  // The descriptor becomes readable when the process ends. With a limit of 0, poll returns at
  // once, which makes the call a plain question whether the process has ended.
  pollfd p{fd, POLLIN, 0};
  int rc;
  // A signal that interrupts poll says nothing about the process, so the wait is taken up again.
  do rc = ::poll(&p, 1, int(std::min<long long>(limit.count(), 4294967294ll)));
  while (rc < 0 && errno == EINTR);
  ::close(fd);
  // A timeout (0) and a poll error (-1) both count as still running, so no file is replaced on a
  // doubtful answer.
  return rc > 0;
}

// Drops the note that prepare_self_update left about the started update and puts the reason in the
// logs. Errors here are ignored because the helper run also returns the message.
void record_helper_failure(const AppFolders& folders, const std::string& text) {
  std::error_code ec;
  fs::remove(folders.data / "self-update.txt", ec);
  fs::create_directories(logs_folder(folders), ec);
  (void)write_file_via_tmp(logs_folder(folders) / "self-update-error.txt", text);
}

// The result has three cases: an empty optional for an ordinary start, an error when the flag is
// there but the rest is unusable, and otherwise a request.
std::expected<std::optional<HelperRequest>, std::string> parse_helper_arguments(std::span<const std::string> args) {
  if (args.empty() || args[0] != kHelperFlag) return std::optional<HelperRequest>();
  const std::string incomplete = "the update helper's arguments are incomplete";
  // Must come before args[1] is read; the exact count is checked further down.
  if (args.size() < 3) return std::unexpected(incomplete);
  auto pid = read_pid(args[1]);
  if (!pid) return std::unexpected(incomplete);
  // Only the portable road exists here, and only with the archive's signed digest: the
  // helper never installs an archive it cannot check.
  if (args.size() != 7 || args[3] != "portable" || !is_sha256_hex(args[6])) return std::unexpected(incomplete);
  return std::optional<HelperRequest>(HelperRequest{*pid, args[2], HelperPackage{args[4], args[5], args[6]}});
}

HelperOutcome run_update_helper(const AppDescriptor& app, std::span<const std::string> args) {
  // Tested before the program looks for its own file, so an ordinary start can't fail on that
  // search.
  if (args.empty() || args[0] != kHelperFlag) return NotHelperStart{};
  auto own = running_program_file();
  if (!own) return HelperFailed{"the update helper couldn't find itself"};
  return run_update_helper_as(app, args, *own);
}

// Runs in a fixed order: read the arguments, check that they belong to this copy, wait, verify,
// install, clean up, start the program. Up to the guard nothing is deleted or started, because the
// paths are still unchecked.
HelperOutcome run_update_helper_as(const AppDescriptor& app, std::span<const std::string> args,
                                   const fs::path& own_program_file) {
  auto parsed = parse_helper_arguments(args);
  if (!parsed) return HelperFailed{parsed.error()};
  if (!*parsed) return NotHelperStart{};
  const HelperRequest& req = **parsed;
  auto folders = guard_helper(app, req, own_program_file);
  if (!folders) return HelperFailed{folders.error()};

  // The first failure decides the outcome and skips the later steps. Waiting comes first because
  // the old program must be gone before its files are replaced, and the digest is taken right
  // before the archive is unpacked.
  std::expected<void, std::string> outcome;
  if (!wait_for_process_exit(req.process_id, std::chrono::seconds(60))) {
    outcome = std::unexpected(app.name + " was still running after a minute, so the update wasn't installed");
  } else if (!req.install_program_file.has_parent_path() || !req.install_program_file.has_filename()) {
    outcome = std::unexpected(app.name + " isn't in a folder");
  } else if (auto sum = check_download_checksum(req.package.archive, req.package.checksum); !sum) {
    outcome = std::unexpected(sum.error());
  } else {
    // The archive's signed digest was checked just above; there is no per-file code
    // signature on this platform, so every unpacked file passes.
    outcome = apply_portable_update(req.package.archive, req.package.unpack_folder,
                                    req.install_program_file.parent_path(),
                                    req.install_program_file.filename().string(), {});
  }
  std::error_code ec;
  // The archive goes after a failure as well, even after a timeout, so a new attempt has to
  // download again. Only guard_helper's check of its folder makes this removal acceptable.
  fs::remove(req.package.archive, ec);
  if (!outcome) record_helper_failure(*folders, outcome.error());

  std::optional<std::string> relaunch_failure;
  const fs::path target = req.install_program_file;
  // Asks once more without waiting: after a timeout the old program may still run, and a second
  // one mustn't be started beside it. After a failed install the old program is started again,
  // provided its file is still there.
  if (wait_for_process_exit(req.process_id, std::chrono::milliseconds(0)) &&
      (outcome || fs::is_regular_file(target, ec))) {
    if (auto started = start_in_background(ProcessCommand{target, {}, std::nullopt}); !started) {
      relaunch_failure = "couldn't start " + target.string() + " (" + started.error() + ")";
      record_helper_failure(*folders, *relaunch_failure);
    }
  }
  // When both the install and the start failed, the install error is the one returned.
  if (!outcome) return HelperFailed{outcome.error()};
  if (relaunch_failure) return HelperFailed{*relaunch_failure};
  return HelperSucceeded{};
}

// Success means the helper is running, not that the update is installed. The caller must then end
// this process, since the helper gives up after 60 seconds.
std::expected<void, std::string> prepare_self_update(const AppDescriptor& app, const InstallKind& kind,
                                                     const Release& release, TargetOs os, TargetArch arch,
                                                     const PrepareContext& ctx,
                                                     const std::optional<std::string>& running_version) {
  // The gate applies only when both versions are known; otherwise the update goes on. An equal
  // version is refused as well: 2.0.0 over 2.0.0 is not newer.
  if (running_version)
    if (auto current = current_app_version(app, *running_version); current && release.version)
      if (!is_newer_release(*release.version, *current))
        return std::unexpected(app.name + " " + release_version_label(release) +
                               " is not newer than currently running version " + current->text());
  const PackageKind package = install_kind_package(kind);
  const std::string names[] = {app.id};
  const PackageKind kinds[] = {package};
  auto chosen = choose_release_asset(release, names, os, arch, kinds);
  if (!chosen)
    return std::unexpected(app.name + " " + release_version_label(release) + " has no Portable (.zip) for " +
                           (os == TargetOs::MacOs ? os_name(os) : os_name(os) + " " + arch_name(arch)));
  const ReleaseAsset asset = *chosen->asset;
  if (auto ok = check_release_asset(app, release, asset); !ok) return std::unexpected(ok.error());
  // The callback refers to ctx, which is fine because the transfer doesn't outlive this function.
  DownloadTransfer transfer{ctx.client, ctx.folders, ctx.control,
                            [&](const DownloadProgress& p) {
                              if (ctx.hooks.progress) ctx.hooks.progress(unsigned(p.phase));
                            }};
  auto downloaded = verify_release_checksums(app, release, asset, transfer);
  if (!downloaded) return std::unexpected(downloaded.error());

  fs::path own = ctx.own_program_file;
  if (own.empty()) {
    auto running = running_program_file();
    if (!running) return std::unexpected("couldn't find this program (" + running.error() + ")");
    own = *running;
  }
  const fs::path& install_program = install_kind_program_file(kind);
  const std::string stem = install_program.stem().string();
  // guard_helper makes the same demand, but by then this program has ended; here the user can
  // still be told.
  if (stem.empty() || !base::is_valid_utf8(stem) || !matches_exe_name(app, stem))
    return std::unexpected("the update helper only finishes " + app.name + "'s own update");
  // The helper takes its folders from the copy it updates; they must be the ones the
  // download went into.
  auto install_folders = app_folders_for_exe(app, install_program);
  // Both sides are resolved, so two spellings of one folder are equal. A folder that can't be
  // resolved counts as different.
  auto a = install_folders ? resolved(install_folders->cache) : std::nullopt;
  auto b = resolved(ctx.folders.cache);
  if (!a || !b || *a != *b)
    return std::unexpected(app.name + " can't update itself while it keeps its files in " + ctx.folders.cache.string() +
                           "; download the new version instead");
  // The last point where the caller can stop: no note has been written and no helper started.
  if (ctx.hooks.last_chance)
    if (auto ok = ctx.hooks.last_chance(); !ok) return std::unexpected(ok.error());
  if (ctx.hooks.progress) ctx.hooks.progress(4);

  const fs::path record = ctx.folders.data / "self-update.txt";
  const auto secs = std::chrono::duration_cast<std::chrono::seconds>(std::chrono::system_clock::now().time_since_epoch()).count();
  // Two lines, the tag and the Unix seconds, with a clock before 1970 written as 0. Written before
  // the helper starts, so a failing helper finds the note to remove. A failed write is only logged
  // and doesn't stop the update.
  if (auto w = write_file_via_tmp(record, release.tag_name + "\n" + std::to_string(secs < 0 ? 0 : secs) + "\n"); !w)
    if (auto log = update_log(kSelfUpdateLogTarget)) log->warn("couldn't record the self-update: {}", w.error());
  // From here on each failure removes the note again, so it never speaks of an update that wasn't
  // handed over. A bare "quodra" has no parent path and ends here.
  if (!install_program.has_parent_path()) {
    std::error_code ec;
    fs::remove(record, ec);
    return std::unexpected(app.name + " isn't in a folder");
  }
  // The unpack folder must be exactly this one, as guard_helper accepts no other name or parent.
  HelperPackage helper{downloaded->path, ctx.folders.cache / "launcher-update", downloaded->signed_digest};
  auto started = start_update_helper(app, ctx.folders.cache, own, std::uint32_t(::getpid()), install_program, helper);
  if (!started) {
    std::error_code ec;
    fs::remove(record, ec);
  }
  return started;
}

}  // namespace quodra::update
