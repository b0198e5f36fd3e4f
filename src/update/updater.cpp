// The updater service: checks and their outcomes, offers, installation outcomes.
#include "update/updater.h"

#include <pthread.h>
#include <spdlog/spdlog.h>

#include <system_error>
#include <thread>

#include "base/overloads.h"
#include "update/app_descriptor.h"
#include "update/http.h"
#include "update/install_kind.h"
#include "update/log.h"
#include "update/self_update.h"
#include "update/signed.h"
#include "update/version.h"

namespace quodra::update {
namespace {

constexpr const char* kUpdaterLogTarget = "velder_update::updater";

// Falls back to the text as given when no version comes out of it, so the callers have something
// to show and compare.
std::string running_version_text(const AppDescriptor& app, std::string_view version_text) {
  auto v = current_app_version(app, version_text);
  return v ? v->text() : std::string(version_text);
}

// Body of the detached check thread. It holds the descriptor by reference, so the descriptor must
// outlive the check; the version is its own copy.
void run_update_check(OneShot<CheckOutcome>::Sender sender, std::string version, const AppDescriptor& app,
                      RepaintRequest repaint) {
  ::pthread_setname_np(::pthread_self(), "update-check");
  CheckOutcome outcome;
  // An exception that left a thread function would end the program, so each one becomes a failed
  // check.
  try {
    const UpdateHttpClient client = new_update_http_client(app.name + "/Update");
    outcome = check_for_release(app, client, version);
  } catch (...) {
    outcome = CheckFailed{"the update check failed unexpectedly"};
  }
  // Sent before the repaint request, so that the frame it causes already finds the outcome in
  // poll_update_workers().
  sender.send(std::move(outcome));
  if (repaint) repaint(std::chrono::milliseconds(0));
}

}  // namespace

CheckOutcome check_for_release(const AppDescriptor& app, const UpdateHttpClient& client,
                               const std::string& version_text) {
  const std::string running = running_version_text(app, version_text);
  auto answer = query_releases(client, app.api_base + "/repos/" + app.repository + "/releases?per_page=30");
  if (!answer) return CheckFailed{answer.error()};
  // A repository without a release list counts as having no update, not as a failure the user must
  // read about.
  if (std::holds_alternative<ReleasesNotFound>(*answer)) return CheckNoUpdate{};
  if (std::holds_alternative<ReleasesRateLimited>(*answer)) return CheckFailed{"GitHub's request limit was reached"};
  auto releases = parse_release_list(std::get<ReleasesFresh>(*answer).body, ReleaseSite{app.web_base, app.repository});
  if (!releases) return CheckFailed{releases.error()};
  std::vector<Release> newer;
  // A running version that can't be parsed compares with nothing: the list stays empty and no
  // release is offered.
  if (auto current = parse_version_text(running))
    for (Release& r : *releases)
      if (r.version && is_newer_release(*r.version, *current)) newer.push_back(std::move(r));
  // Only newer releases get here, so no signature is looked up for the running version or older
  // ones. An error becomes a failed check, while an empty result means there is nothing to offer.
  auto picked = pick_signed_release(app, std::move(newer), client);
  if (!picked) return CheckFailed{picked.error()};
  if (!*picked) return CheckNoUpdate{};
  return CheckFound{std::move(**picked)};
}

// The descriptor is kept by reference and must outlive the updater and its workers. The version is
// resolved once here and then copied into each worker.
Updater::Updater(const AppDescriptor& a, std::string_view version_text)
    : app(a), current_version(running_version_text(a, version_text)) {}

UpdateOffer Updater::make_offer(Release release) const {
  UpdateOffer o;
  o.release = std::move(release);
  o.current_version = current_version;
  // Tells whether this installation can be replaced in place; install_update() detects the kind
  // again before it starts.
  o.can_install = detect_install_kind(app).has_value();
  return o;
}

// Returns true when the launcher decides the version, in which case callers must not check or
// install. The choice is read anew on each call, so a change made while the program runs takes
// effect at the next check or install.
bool Updater::refresh_launcher_choice() {
  LauncherChoice choice = current_launcher_choice(app.id);
  if (std::holds_alternative<ChoiceStable>(choice)) {
    launcher_managed.reset();
    return false;
  }
  if (auto log = update_log(kUpdaterLogTarget))
    log->info("{} follows the launcher's choice ({}); no update offered here", app.name, launcher_choice_text(choice));
  launcher_managed = std::move(choice);
  // An open offer is withdrawn, but not during or after an installation, whose progress and result
  // are shown through it.
  if (!install_job && !installed_release) offer.reset();
  return true;
}

void Updater::start_update_check(const RepaintRequest& repaint, bool asked) {
  if (!install_job && !installed_release) {
    // Done before the test for a running check, so a user who asks during a background check gets
    // its result shown: user_asked turns that check into an asked one. A background start never
    // clears the flag.
    if (asked) {
      user_asked = true;
      status = StatusChecking{};
    }
    if (check_receiver) return;
    if (refresh_launcher_choice()) {
      // Goes through the common path, so a user who asked sees "up to date" and a background start
      // ends idle, without any network request.
      apply_check_outcome(CheckNoUpdate{});
      return;
    }
    auto [sender, receiver] = OneShot<CheckOutcome>::make();
    try {
      std::thread(run_update_check, std::move(sender), current_version, std::cref(app), repaint).detach();
      // Stored only after the thread has started. If the start throws, no receiver is left behind
      // to block later checks.
      check_receiver = std::move(receiver);
    } catch (const std::system_error& e) {
      apply_check_outcome(CheckFailed{std::string("couldn't start the update check (") + e.what() + ")"});
    }
    return;
  }
  // Reached only while an installation runs or after one succeeded. A user who dismissed the
  // prompt and asks again gets it back for that same release, without a new check.
  if (asked && !offer) {
    const bool installed = !install_job;
    offer = make_offer(installed ? *installed_release : install_job->release);
    if (installed)
      offer->note = restart_deadline && std::chrono::steady_clock::now() < *restart_deadline
                        ? "The update is installed. Close " + app.name + " to finish; it restarts by itself."
                        : "If " + app.name + " stays open, the update is offered again the next time it starts.";
  }
}

void Updater::apply_check_outcome(CheckOutcome outcome) {
  // Taken and cleared together, so the next background check doesn't report as if the user had
  // asked.
  const bool asked = user_asked;
  user_asked = false;
  auto log = update_log(kUpdaterLogTarget);
  // Asked again because the launcher's choice may have changed while the worker ran; an outcome
  // that arrives after that, even a found release, is dropped.
  if (refresh_launcher_choice()) {
    if (auto* f = std::get_if<CheckFailed>(&outcome); f && log)
      log->info("{} update check failed ({}), but the launcher manages its version", app.name, f->message);
    status = asked ? UpdateStatus(StatusUpToDate{}) : UpdateStatus(StatusIdle{});
    return;
  }
  std::visit(base::Overloads{[&](CheckFailed& f) {
                               if (log) log->warn("{} update check failed: {}", app.name, f.message);
                               // A background failure is only logged; the interface shows it just
                               // to a user who asked.
                               status = asked ? UpdateStatus(StatusFailed{f.message}) : UpdateStatus(StatusIdle{});
                             },
                             [&](CheckNoUpdate&) {
                               status = asked ? UpdateStatus(StatusUpToDate{}) : UpdateStatus(StatusIdle{});
                             },
                             [&](CheckFound& found) {
                               status = StatusIdle{};
                               // An offer already open stays as it is, with its note, and a
                               // running or finished installation is not overlaid by a new one.
                               if (!offer && !install_job && !installed_release)
                                 offer = make_offer(std::move(found.release));
                             }},
             outcome);
}

// Takes in worker results without blocking. While a worker is busy it asks for another frame in
// 100 ms, so polling goes on even when nothing else causes a repaint.
void Updater::poll_update_workers(const RepaintRequest& repaint) {
  using namespace std::chrono_literals;
  if (check_receiver) {
    auto got = check_receiver->try_receive();
    if (std::holds_alternative<OneShot<CheckOutcome>::Empty>(got)) {
      if (repaint) repaint(100ms);
    } else {
      // Cleared before the outcome is applied, so a new check can start from then on. A result
      // that is neither empty nor an outcome means the worker went away without sending one.
      check_receiver.reset();
      if (auto* o = std::get_if<CheckOutcome>(&got)) apply_check_outcome(std::move(*o));
      else apply_check_outcome(CheckFailed{"the update check stopped unexpectedly"});
    }
  }
  if (!install_job) return;
  auto got = install_job->receiver.try_receive();
  if (std::holds_alternative<OneShot<InstallOutcome>::Empty>(got)) {
    if (repaint) repaint(100ms);
    return;
  }
  InstallOutcome outcome = InstallFailed{"the update stopped unexpectedly"};
  if (auto* o = std::get_if<InstallOutcome>(&got)) outcome = std::move(*o);
  // Moved out first, because the reset destroys the job that holds it.
  Release release = std::move(install_job->release);
  install_job.reset();
  if (std::holds_alternative<InstallSucceeded>(outcome)) {
    installed_release = std::move(release);
    // Opens the window in which install_update() may ask for the close. If its next call comes
    // after 1 second, the program is told to close; if it comes after 50, the offer says that the
    // program stayed open.
    restart_deadline = std::chrono::steady_clock::now() + 45s;
    if (offer) {
      offer->installing = false;
      offer->note = "The update is installed. Close " + app.name + " to finish; it restarts by itself.";
    }
    return;
  }
  const std::string& message = std::get<InstallFailed>(outcome).message;
  if (auto log = update_log(kUpdaterLogTarget)) log->warn("{} self-update failed: {}", app.name, message);
  // The user may have dismissed the prompt meanwhile; the failure brings it back with the release,
  // so the message has a place to appear.
  if (!offer) offer = make_offer(std::move(release));
  offer->installing = false;
  offer->note = message;
}

InstallOutcome install_release(const AppDescriptor& app, const InstallKind& kind, Release release,
                               const std::string& version_text) {
  const UpdateHttpClient client = new_update_http_client(app.name + "/Update");
  // A release without files is looked up again. A newer signed one replaces it; when the check
  // finds no update, the release goes on as it came.
  if (release.assets.empty()) {
    CheckOutcome again = check_for_release(app, client, version_text);
    if (auto* f = std::get_if<CheckFailed>(&again)) return InstallFailed{"could not fetch release assets: " + f->message};
    if (auto* found = std::get_if<CheckFound>(&again)) release = std::move(found->release);
  }
  auto folders = app_folders(app);
  if (!folders) return InstallFailed{"could not find paths: " + folders.error()};
  // Static, so the pointer in the context stays valid; nothing here asks the download to stop.
  static const DownloadControl kNeverStop{0};
  PrepareContext ctx{&client, *folders, &kNeverStop, {}, {}};
  auto done = prepare_self_update(app, kind, release, running_os(), running_arch(), ctx, version_text);
  if (!done) return InstallFailed{done.error()};
  return InstallSucceeded{};
}

InstallAction Updater::install_update(const RepaintRequest& repaint, std::optional<PromptAnswer> answer,
                                      bool idle) {
  // The exchange clears the deadline, so each finished installation leads to at most one close
  // request; later calls go on to the prompt's answer.
  if (auto deadline = std::exchange(restart_deadline, std::nullopt)) {
    if (std::chrono::steady_clock::now() < *deadline) {
      if (offer)
        offer->note = "Closing " + app.name + " to finish the update. If " + app.name +
                      " stays open, the update is offered again the next time it starts.";
      return ActCloseProgram{};
    }
    if (offer)
      offer->note = "The update wasn't installed because " + app.name + " stayed open. It is offered again the next time " +
                    app.name + " starts.";
  }
  if (!offer || !answer) return ActNothing{};
  if (*answer == PromptAnswer::Download) {
    // Copied out before the reset destroys the offer that owns it.
    std::string page = offer->release.html_url;
    offer.reset();
    return ActOpenPage{std::move(page)};
  }
  if (*answer == PromptAnswer::Later) {
    offer.reset();
    return ActNothing{};
  }
  // Comes before anything is started or detected. The offer stays open with the note, so the user
  // can answer again after saving.
  if (!idle) {
    offer->note = "Save or close your open work first; the update restarts the app.";
    return ActNothing{};
  }
  // The launcher's choice may have changed since the check. When it now decides, this call has
  // also withdrawn the offer, so offer must not be used after a true result.
  if (!installed_release && !install_job && refresh_launcher_choice()) return ActNothing{};
  if (installed_release) {
    offer->note = "If " + app.name + " stays open, the update is offered again the next time it starts.";
    return ActNothing{};
  }
  if (!offer) return ActNothing{};
  auto kind = detect_install_kind(app);
  if (!kind) {
    offer->note = "Cannot auto-update this installation type. Please download manually.";
    offer->installing = false;
    return ActNothing{};
  }
  offer->installing = true;
  offer->note.reset();
  auto [sender, receiver] = OneShot<InstallOutcome>::make();
  try {
    // The worker owns copies of the release, kind and version, because the offer can be dismissed
    // while it runs. Only the descriptor is shared.
    std::thread([sender = std::move(sender), &a = app, kind = *kind, release = offer->release,
                 version = current_version, repaint]() mutable {
      ::pthread_setname_np(::pthread_self(), "self-update");
      // An exception must not end the program from a detached thread; the interface
      // reports it as an update that stopped.
      InstallOutcome outcome = InstallFailed{"the update stopped unexpectedly"};
      try {
        outcome = install_release(a, kind, std::move(release), version);
      } catch (...) {
      }
      sender.send(std::move(outcome));
      if (repaint) repaint(std::chrono::milliseconds(0));
    }).detach();
  } catch (const std::system_error& e) {
    offer->installing = false;
    offer->note = std::string("couldn't start the update (") + e.what() + ")";
    return ActNothing{};
  }
  // The job exists only once the thread runs. From here poll_update_workers() waits for the
  // outcome, and start_update_check() starts no new check.
  install_job.emplace(InstallJob{std::move(receiver), offer->release});
  return ActNothing{};
}

}  // namespace quodra::update
