// The updater against a real web server (nginx, with byte ranges and entity tags) and
// real tools: releases signed by minisign, the archive checked by unzip and the checksum
// list by sha256sum.
#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <sodium.h>
#include <signal.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <fstream>
#include <sstream>
#include <thread>

#include "update/app_descriptor.h"
#include "update/http.h"
#include "update/self_update.h"
#include "update/signed.h"
#include "update/testing/minisign_keys.h"
#include "update/testing/test_files.h"
#include "update/testing/zip_writer.h"
#include "update/updater.h"

namespace quodra::update {
namespace {
namespace fs = std::filesystem;

int free_port() {
  int fd = ::socket(AF_INET, SOCK_STREAM, 0);
  sockaddr_in a{};
  a.sin_family = AF_INET;
  a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  ::bind(fd, reinterpret_cast<sockaddr*>(&a), sizeof a);
  socklen_t len = sizeof a;
  ::getsockname(fd, reinterpret_cast<sockaddr*>(&a), &len);
  ::close(fd);
  return ntohs(a.sin_port);
}

using testing::read_file;
using testing::write_file;

std::string q(const fs::path& p) { return "'" + p.string() + "'"; }

// nginx in the foreground with a private prefix; stopped (and waited for) on destruction.
class Nginx {
 public:
  explicit Nginx(const fs::path& prefix) : prefix_(prefix), port_(free_port()) {
    fs::create_directories(prefix / "www");
    std::ofstream(prefix / "nginx.conf") << "daemon off;\nmaster_process off;\nworker_processes 1;\n"
                                         << "pid " << (prefix / "nginx.pid").string() << ";\n"
                                         << "error_log " << (prefix / "error.log").string() << ";\n"
                                         << "events { worker_connections 32; }\nhttp {\n"
                                         << "  log_format ranges '$status $http_range';\n"
                                         << "  access_log " << (prefix / "access.log").string() << " ranges;\n"
                                         << "  default_type application/json;\n"
                                         << "  client_body_temp_path " << (prefix / "tmp").string() << ";\n"
                                         << "  proxy_temp_path " << (prefix / "tmp").string() << ";\n"
                                         << "  fastcgi_temp_path " << (prefix / "tmp").string() << ";\n"
                                         << "  uwsgi_temp_path " << (prefix / "tmp").string() << ";\n"
                                         << "  scgi_temp_path " << (prefix / "tmp").string() << ";\n"
                                         << "  server {\n    listen 127.0.0.1:" << port_ << ";\n"
                                         << "    root " << (prefix / "www").string() << ";\n"
                                         << "    location /slow/ { limit_rate 200k; }\n  }\n}\n";
    fs::create_directories(prefix / "tmp");
    pid_ = ::fork();
    if (pid_ == 0) {
      ::execl("/usr/sbin/nginx", "nginx", "-p", prefix.c_str(), "-c", (prefix / "nginx.conf").c_str(), nullptr);
      ::_exit(127);
    }
    for (int i = 0; i < 200 && !accepting(); ++i) std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  ~Nginx() {
    if (pid_ > 0) {
      ::kill(pid_, SIGTERM);
      int status = 0;
      ::waitpid(pid_, &status, 0);
    }
  }
  bool accepting() const {
    int fd = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    a.sin_port = htons(std::uint16_t(port_));
    const bool ok = ::connect(fd, reinterpret_cast<sockaddr*>(&a), sizeof a) == 0;
    ::close(fd);
    return ok;
  }
  std::string base() const { return "http://127.0.0.1:" + std::to_string(port_); }
  fs::path www() const { return prefix_ / "www"; }
  std::string access_log() const { return read_file(prefix_ / "access.log"); }

 private:
  fs::path prefix_;
  int port_;
  pid_t pid_ = -1;
};

struct UpdateInterop : ::testing::Test {
  void SetUp() override {
    if (!std::getenv("QUODRA_INTEROP")) GTEST_SKIP() << "interop tests run with QUODRA_INTEROP=1";
    root = fs::temp_directory_path() / ("quodra_update_interop_" + std::to_string(getpid()));
    fs::remove_all(root);
    nginx = std::make_unique<Nginx>(root / "nginx");
    ASSERT_TRUE(nginx->accepting()) << read_file(root / "nginx" / "error.log");
    keys = std::make_unique<testing::MinisignKeys>("interop");
    app.repository = "quodra/quodra";
    app.api_base = nginx->base();
    app.web_base = nginx->base() + "/slow";  // downloads go through the rate-limited location
    app.update_keys = "# test key\n" + keys->public_key() + "\n";
  }
  void TearDown() override {
    nginx.reset();
    if (!root.empty()) fs::remove_all(root);
  }

  fs::path release_folder(const std::string& tag) const {
    return nginx->www() / "slow" / "quodra" / "quodra" / "releases" / "download" / tag;
  }
  std::string zip_name(const std::string& version) const {
    return "quodra-" + version + "-" + std::string(platform_preferences(running_os(), running_arch())[0]) +
           "-portable.zip";
  }
  // Publishes a release: its archive, a checksum list written by sha256sum, minisign's
  // signature of it; `tamper` spoils the archive or the list after signing.
  std::string publish(const std::string& version, const std::string& tamper = "") {
    const fs::path folder = release_folder("v" + version);
    fs::create_directories(folder);
    std::string padding(600 * 1024, '\0');  // random, so that it stays large in the archive
    randombytes_buf(padding.data(), padding.size());
    EXPECT_TRUE(testing::write_zip(folder / zip_name(version),
                                   {{"Quodra-" + version + "/", ""},
                                    {"Quodra-" + version + "/quodra", "#!/bin/sh\necho " + version + "\n", 0100755},
                                    {"Quodra-" + version + "/share/payload.bin", padding}}));
    EXPECT_EQ(std::system(("cd " + q(folder) + " && sha256sum " + zip_name(version) + " > SHA256SUMS.txt").c_str()), 0);
    write_file(folder / "SHA256SUMS.txt.minisig", keys->sign(read_file(folder / "SHA256SUMS.txt")));
    if (tamper == "asset") std::ofstream(folder / zip_name(version), std::ios::app) << "x";
    if (tamper == "list") std::ofstream(folder / "SHA256SUMS.txt", std::ios::app) << std::string(64, 'f') << "  more.zip\n";
    const std::string dl = app.web_base + "/quodra/quodra/releases/download/v" + version + "/";
    std::string assets;
    for (const std::string& n : {zip_name(version), std::string("SHA256SUMS.txt"), std::string("SHA256SUMS.txt.minisig")})
      assets += std::string(assets.empty() ? "" : ",") + R"({"name":")" + n + R"(","browser_download_url":")" + dl + n +
                R"(","size":)" + std::to_string(fs::file_size(folder / n)) + "}";
    return R"({"tag_name":"v)" + version + R"(","prerelease":false,"assets":[)" + assets + "]}";
  }

  fs::path root;
  std::unique_ptr<Nginx> nginx;
  std::unique_ptr<testing::MinisignKeys> keys;
  AppDescriptor app;
};

TEST_F(UpdateInterop, SignedReleaseIsFoundResumedVerifiedAndInstalled) {
  write_file(nginx->www() / "repos" / "quodra" / "quodra" / "releases", "[" + publish("2.0.0") + "]");
  UpdateHttpClient client("Quodra/Update");
  client.retry_unit = std::chrono::milliseconds(10);
  // Each slice of the body ends after 0.8 s, so the 200 KiB/s download is cut and resumed.
  client.loopback_download.body = std::chrono::milliseconds(800);

  CheckOutcome outcome = check_for_release(app, client, "1.0.0");
  ASSERT_TRUE(std::holds_alternative<CheckFound>(outcome))
      << (std::holds_alternative<CheckFailed>(outcome) ? std::get<CheckFailed>(outcome).message : "no update");
  const Release release = std::get<CheckFound>(outcome).release;

  // A portable copy whose helper stand-in records its command line.
  const fs::path program = root / "app" / "quodra";
  write_file(program, "#!/bin/sh\necho old\n");
  write_file(root / "app" / "portable.txt", "");
  const AppFolders folders = *app_folders_for_exe(app, program);
  const fs::path fake_helper = root / "bin" / "quodra";
  write_file(fake_helper, "#!/bin/sh\nprintf '%s\\n' \"$@\" > \"$(dirname \"$0\")/args.txt\"\n");
  fs::permissions(fake_helper, fs::perms::owner_all);
  DownloadControl run{0};
  PrepareContext ctx{&client, folders, &run, {}, fake_helper};
  auto prepared = prepare_self_update(app, KindPortable{program}, release, running_os(), running_arch(), ctx, "1.0.0");
  ASSERT_TRUE(prepared) << prepared.error();
  EXPECT_NE(nginx->access_log().find("206 bytes="), std::string::npos) << nginx->access_log();

  // The downloaded archive against the signed list, by the independent tools.
  const fs::path downloads = downloads_folder(folders);
  fs::copy_file(release_folder("v2.0.0") / "SHA256SUMS.txt", downloads / "SHA256SUMS.txt");
  EXPECT_EQ(std::system(("cd " + q(downloads) + " && sha256sum -c --status SHA256SUMS.txt").c_str()), 0);
  EXPECT_EQ(std::system(("unzip -tq " + q(downloads / zip_name("2.0.0")) + " >/dev/null").c_str()), 0);

  // The helper's run with the recorded command line, for a process that has ended.
  const fs::path args_file = folders.cache / "launcher-update-helper" / "args.txt";
  for (int i = 0; i < 200 && !fs::exists(args_file); ++i) std::this_thread::sleep_for(std::chrono::milliseconds(10));
  std::this_thread::sleep_for(std::chrono::milliseconds(50));
  std::vector<std::string> args;
  std::istringstream lines(read_file(args_file));
  for (std::string l; std::getline(lines, l);) args.push_back(l);
  ASSERT_EQ(args.size(), 7u);
  args[1] = "4194305";
  auto done = run_update_helper_as(app, args, folders.cache / "launcher-update-helper" / "quodra");
  ASSERT_TRUE(std::holds_alternative<HelperSucceeded>(done)) << std::get<HelperFailed>(done).message;
  EXPECT_EQ(read_file(program), "#!/bin/sh\necho 2.0.0\n");
  EXPECT_EQ(fs::file_size(root / "app" / "share" / "payload.bin"), 600u * 1024);
}

TEST_F(UpdateInterop, TamperedAssetAndTamperedListAreRefused) {
  UpdateHttpClient client("Quodra/Update");
  client.retry_unit = std::chrono::milliseconds(10);
  const AppFolders folders{root / "data", root / "cache"};
  for (const auto& [version, tamper, message] :
       {std::tuple<std::string, std::string, std::string>{
            "2.0.1", "asset", "the download doesn't match its published checksum, so it wasn't installed"},
        {"2.0.2", "list", std::string(kNoValidSignature)}}) {
    write_file(nginx->www() / "repos" / "quodra" / "quodra" / "releases", "[" + publish(version, tamper) + "]");
    CheckOutcome outcome = check_for_release(app, client, "1.0.0");
    if (tamper == "list") {  // the check already passes it over
      EXPECT_TRUE(std::holds_alternative<CheckNoUpdate>(outcome));
      outcome = CheckFound{*parse_release_list(read_file(nginx->www() / "repos" / "quodra" / "quodra" / "releases"),
                                               ReleaseSite{app.web_base, app.repository})->begin()};
    }
    ASSERT_TRUE(std::holds_alternative<CheckFound>(outcome)) << version;
    const Release& r = std::get<CheckFound>(outcome).release;
    auto got = verify_release_checksums(app, r, r.assets[0], DownloadTransfer{&client, folders, nullptr, {}});
    ASSERT_FALSE(got) << version;
    EXPECT_EQ(got.error(), message);
    EXPECT_FALSE(fs::exists(downloads_folder(folders) / r.assets[0].name));
  }
}

}  // namespace
}  // namespace quodra::update
