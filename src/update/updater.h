// The updater service the desktop uses, on its interface thread: release checks on a
// worker thread, the offer, the installation on another worker, and the restart.
#pragma once

#include <chrono>
#include <functional>
#include <optional>
#include <string>
#include <variant>

#include "update/install_kind.h"
#include "base/one_shot.h"
#include "update/pins.h"
#include "update/release.h"

namespace quodra::update {

using base::OneShot;

struct AppDescriptor;
class UpdateHttpClient;

struct StatusIdle {};
struct StatusChecking {};
struct StatusUpToDate {};
struct StatusFailed {
  std::string message;
};
using UpdateStatus = std::variant<StatusIdle, StatusChecking, StatusUpToDate, StatusFailed>;

struct CheckFound {
  Release release;
};
struct CheckNoUpdate {};
struct CheckFailed {
  std::string message;
};
using CheckOutcome = std::variant<CheckFound, CheckNoUpdate, CheckFailed>;

struct InstallSucceeded {};
struct InstallFailed {
  std::string message;
};
using InstallOutcome = std::variant<InstallSucceeded, InstallFailed>;

struct UpdateOffer {
  Release release;
  std::string current_version;
  std::optional<std::string> note;
  bool can_install = false;
  bool prompt_open = true;
  bool installing = false;
};

struct InstallJob {
  OneShot<InstallOutcome>::Receiver receiver;
  Release release;
};

/// What the interface gives the updater: a repaint request (after a delay; zero: now).
/// Called from worker threads too.
using RepaintRequest = std::function<void(std::chrono::milliseconds)>;

/// The release check: one page of at most 30 releases, those newer than the running
/// version, the newest signed one.
CheckOutcome check_for_release(const AppDescriptor& app, const UpdateHttpClient& client,
                               const std::string& version_text);

/// The prompt's answers: download the release from its page, remind later (also the
/// close button and Escape), or update and restart.
enum class PromptAnswer { Download, Later, Install };

struct ActNothing {};
struct ActOpenPage {
  std::string address;
};
struct ActCloseProgram {};
/// What the interface must do after `install_update`.
using InstallAction = std::variant<ActNothing, ActOpenPage, ActCloseProgram>;

/// Owned by the interface state; every member is touched on the interface thread only.
class Updater {
 public:
  Updater(const AppDescriptor& app, std::string_view version_text);

  void start_update_check(const RepaintRequest& repaint, bool user_asked);
  void poll_update_workers(const RepaintRequest& repaint);
  bool refresh_launcher_choice();

  /// Gives the worker's outcome to the updater as a check's result.
  void apply_check_outcome(CheckOutcome outcome);
  UpdateOffer make_offer(Release release) const;

  /// Once a frame while the update windows show: the restart after an installation, and
  /// the prompt's answer (none while unanswered). `idle`: no drawing has unsaved changes
  /// and no command runs; an installation waits for it.
  InstallAction install_update(const RepaintRequest& repaint, std::optional<PromptAnswer> answer, bool idle);

  const AppDescriptor& app;
  std::string current_version;
  UpdateStatus status = StatusIdle{};
  bool user_asked = false;
  bool check_started = false;
  std::optional<OneShot<CheckOutcome>::Receiver> check_receiver;
  std::optional<LauncherChoice> launcher_managed;
  std::optional<UpdateOffer> offer;
  std::optional<InstallJob> install_job;
  std::optional<Release> installed_release;
  std::optional<std::chrono::steady_clock::time_point> restart_deadline;
};

/// The installation worker's body: the release refreshed when it came without files, the
/// folders found, and the preparation and hand-over run.
InstallOutcome install_release(const AppDescriptor& app, const InstallKind& kind, Release release,
                               const std::string& version_text);

}  // namespace quodra::update
