/*
 * Runs the updater against a local HTTP server that plays the release host, with a checksum list
 * signed by a key made for the run. Each test builds an Updater, starts a check or sets its fields
 * directly, and looks at the status, offer and returned action. Checks run on a real worker
 * thread, so finish_check() polls as the interface would until the outcome is in. The server's
 * recorded requests show what was asked, or that nothing was. No test starts an installation
 * worker.
 */
#include "update/updater.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <atomic>
#include <fstream>
#include <thread>

#include "update/app_descriptor.h"
#include "update/http.h"
#include "update/testing/minisign_keys.h"
#include "update/testing/test_http_server.h"

namespace quodra::update {
namespace {
namespace fs = std::filesystem;

// A release list of 1.0.13 (signed), 1.1.0-beta.1 and 1.0.12 on a local release host.
struct UpdaterCheck : ::testing::Test {
  void SetUp() override {
    // Process id and test name keep parallel runs apart. The variable points the launcher's choice
    // at a file in this folder, which is absent unless a test writes it, so a choice made on the
    // developer's machine has no effect.
    dir = fs::temp_directory_path() / ("quodra_updater_" + std::to_string(getpid()) + "_" +
                                       ::testing::UnitTest::GetInstance()->current_test_info()->name());
    fs::remove_all(dir);
    fs::create_directories(dir);
    setenv("VELDER_VERSIONS_FILE", (dir / "versions.json").c_str(), 1);
    app.repository = "quodra/quodra";
    app.api_base = server.url("");
    app.web_base = server.url("");
    app.update_keys = keys.public_key();
    // The signature covers exactly these bytes, so the handler has to serve the list unchanged,
    // line end included.
    list = std::string(64, 'a') + "  quodra-1.0.13-linux-x86_64-portable.zip\n";
    signature = keys.sign(list);
  }
  void TearDown() override {
    unsetenv("VELDER_VERSIONS_FILE");
    fs::remove_all(dir);
  }

  // The newest stable release comes last, so taking the first entry would fail the test. All three
  // name checksum files, but the handler serves them for v1.0.13 only. substr(1) drops the "v":
  // tag v1.0.13 gives quodra-1.0.13-linux-x86_64-portable.zip.
  std::string answer() const {
    const std::string dl = server.url("/quodra/quodra/releases/download/");
    auto release = [&](const std::string& tag, bool with_sums) {
      std::string assets = R"({"name":"quodra-)" + tag.substr(1) + R"(-linux-x86_64-portable.zip","browser_download_url":")" +
                           dl + tag + "/quodra-" + tag.substr(1) + R"(-linux-x86_64-portable.zip","size":10})";
      if (with_sums)
        assets += R"(,{"name":"SHA256SUMS.txt","browser_download_url":")" + dl + tag + R"(/SHA256SUMS.txt"})" +
                  R"(,{"name":"SHA256SUMS.txt.minisig","browser_download_url":")" + dl + tag +
                  R"(/SHA256SUMS.txt.minisig"})";
      return R"({"tag_name":")" + tag + R"(","assets":[)" + assets + "]}";
    };
    return "[" + release("v1.0.12", true) + "," + release("v1.1.0-beta.1", true) + "," + release("v1.0.13", true) + "]";
  }

  // Runs the host's frame loop until the check's outcome arrived.
  void finish_check(Updater& u) {
    // Waits about three seconds at most: 300 rounds of 10 ms. The empty repaint request is
    // allowed, since the updater tests it before calling.
    for (int i = 0; i < 300 && u.check_receiver; ++i) {
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
      u.poll_update_workers({});
    }
    ASSERT_FALSE(u.check_receiver);
  }

  // Members are destroyed in reverse order, so the server joins its thread before the list,
  // signature and status its handler reads go away. Keep the server declared after them.
  const testing::MinisignKeys keys{"updater"};
  std::string list, signature;
  // Atomic because the test thread sets it while the server thread reads it.
  std::atomic<int> status{200};
  testing::TestHttpServer server{[this](const testing::TestRequest& r, testing::TestConnection& c) {
    if (r.path == "/repos/quodra/quodra/releases?per_page=30") c.answer(status, status == 200 ? answer() : "");
    else if (r.path.ends_with("v1.0.13/SHA256SUMS.txt")) c.answer(200, list);
    else if (r.path.ends_with("v1.0.13/SHA256SUMS.txt.minisig")) c.answer(200, signature);
    else c.answer(404, "");
  }};
  AppDescriptor app;
  fs::path dir;
};

// From 1.0.12, the list's 1.0.13 is newer and its checksum file is signed with the key in the
// descriptor.
TEST_F(UpdaterCheck, OffersTheNewestSignedRelease) {
  Updater u(app, "1.0.12");
  u.start_update_check({}, true);
  EXPECT_TRUE(std::holds_alternative<StatusChecking>(u.status));
  u.start_update_check({}, false);  // a second start while one runs starts no second thread
  finish_check(u);
  ASSERT_TRUE(u.offer);
  EXPECT_EQ(u.offer->release.tag_name, "v1.0.13");
  EXPECT_TRUE(u.offer->prompt_open);
  // A found release is shown through the offer, so the status goes back from checking to idle.
  EXPECT_TRUE(std::holds_alternative<StatusIdle>(u.status));
  EXPECT_EQ(server.requests().front().headers.at("user-agent"), "Quodra/Update");

  // The user's answers: download opens the release page; later drops the offer.
  auto action = u.install_update({}, PromptAnswer::Download, true);
  ASSERT_TRUE(std::holds_alternative<ActOpenPage>(action));
  // The served list has no page address for the release, so the expected address is the
  // repository's general releases page.
  EXPECT_EQ(std::get<ActOpenPage>(action).address, app.web_base + "/quodra/quodra/releases");
  EXPECT_FALSE(u.offer);
}

TEST_F(UpdaterCheck, UpToDateNotFoundAndFailures) {
  // Each row gives the running version, the host's HTTP status, whether the user asked, and the
  // text expected. "1.0.13-dev" is not offered 1.0.13, and an unreadable version is offered
  // nothing. The last two rows differ only in who asked: the same HTTP 500 is a message for the
  // user but leaves a background check idle.
  struct Case { const char* running; int status; bool asked; const char* outcome; };
  for (const Case& c : {Case{"1.0.13", 200, true, "up to date"}, {"1.0.13-dev", 200, true, "up to date"},
                        {"not a version", 200, true, "up to date"}, {"1.0.12", 404, true, "up to date"},
                        {"1.0.12", 304, true, "GitHub answered HTTP 304"},
                        {"1.0.12", 429, true, "GitHub's request limit was reached"},
                        {"1.0.12", 500, true, "GitHub answered HTTP 500"}, {"1.0.12", 500, false, "idle"}}) {
    status = c.status;
    // A new updater for each row, so no status or offer carries over from the row before.
    Updater u(app, c.running);
    u.start_update_check({}, c.asked);
    finish_check(u);
    std::string got = std::holds_alternative<StatusUpToDate>(u.status) ? "up to date"
                      : std::holds_alternative<StatusIdle>(u.status)   ? "idle"
                      : std::holds_alternative<StatusFailed>(u.status) ? std::get<StatusFailed>(u.status).message
                                                                       : "checking";
    EXPECT_EQ(got, c.outcome) << c.running << " " << c.status;
    EXPECT_FALSE(u.offer);
  }
}

TEST_F(UpdaterCheck, LauncherManagedAppAsksNothing) {
  // The temporary stream closes at the end of the statement, so the pin is on disk before the
  // updater looks for it.
  std::ofstream(dir / "versions.json") << R"({"apps":{"quodra":{"Pinned":"1.0.0"}}})";
  Updater u(app, "1.0.12");
  u.start_update_check({}, true);
  // The outcome is applied within the call, with no worker, so there is nothing to wait for.
  EXPECT_FALSE(u.check_receiver);
  EXPECT_TRUE(std::holds_alternative<StatusUpToDate>(u.status));
  EXPECT_TRUE(server.requests().empty());
}

TEST_F(UpdaterCheck, InstallAnswersThatStartNothing) {
  Updater u(app, "1.0.12");
  // The offer is put in place directly, so no check or server answer is needed.
  u.offer = u.make_offer(Release{});
  u.install_update({}, PromptAnswer::Install, false);
  EXPECT_EQ(u.offer->note, "Save or close your open work first; the update restarts the app.");
  // With a release already installed, the answer changes only the note; neither the launcher's
  // choice nor the installation kind is looked at.
  u.installed_release = Release{};
  u.install_update({}, PromptAnswer::Install, true);
  EXPECT_EQ(u.offer->note, "If Quodra stays open, the update is offered again the next time it starts.");
  EXPECT_FALSE(u.install_job);

  // After a success, the next frame closes the program; past the deadline it stays open.
  u.restart_deadline = std::chrono::steady_clock::now() + std::chrono::seconds(45);
  // The close is requested even without an answer from the prompt. This call also uses up the
  // deadline, which is why the next step sets a new one.
  EXPECT_TRUE(std::holds_alternative<ActCloseProgram>(u.install_update({}, std::nullopt, true)));
  u.restart_deadline = std::chrono::steady_clock::now() - std::chrono::seconds(1);
  EXPECT_TRUE(std::holds_alternative<ActNothing>(u.install_update({}, std::nullopt, true)));
  EXPECT_EQ(u.offer->note, "The update wasn't installed because Quodra stayed open. It is offered again the next time "
                           "Quodra starts.");
}

}  // namespace
}  // namespace quodra::update
