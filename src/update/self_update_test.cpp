/*
 * Tests both halves of the self-update on a real folder tree, with shell scripts in place of the
 * programs. The helper run is called in this process with hand-made arguments, so its refusals and
 * file changes can be checked directly. The preparation downloads from a local server and starts a
 * script that writes down its arguments. Those arguments are then fed to the helper run, which
 * ties the two halves together.
 */
#include "update/self_update.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <fstream>
#include <map>
#include <mutex>
#include <sstream>
#include <thread>

#include "update/app_descriptor.h"
#include "update/download.h"
#include "update/http.h"
#include "update/release.h"
#include "update/testing/minisign_keys.h"
#include "update/testing/test_files.h"
#include "update/testing/test_http_server.h"
#include "update/testing/zip_writer.h"

namespace quodra::update {
namespace {
namespace fs = std::filesystem;
using testing::MinisignKeys;

// No process has this id (above the kernel's largest), so it counts as ended.
constexpr const char* kEndedPid = "4194305";

using testing::read_file;

// Makes a file the owner can execute, creating its folder if needed. The stream is a temporary and
// closes at the end of its statement; Linux refuses to execute a file that is still open for
// writing.
void write_script(const fs::path& p, const std::string& body) {
  fs::create_directories(p.parent_path());
  std::ofstream(p) << "#!/bin/sh\n" << body << "\n";
  fs::permissions(p, fs::perms::owner_all | fs::perms::group_read | fs::perms::others_read);
}

// Waits up to 200 times 10 ms, about two seconds, for a file made by a background process. The
// file's existence doesn't mean that its content is complete.
bool wait_for_file(const fs::path& p) {
  for (int i = 0; i < 200 && !fs::exists(p); ++i) std::this_thread::sleep_for(std::chrono::milliseconds(10));
  return fs::exists(p);
}

// A portable copy: app/quodra with portable.txt, its folders in app/QuodraData.
struct PortableCopy : ::testing::Test {
  void SetUp() override {
    // The process id and the test name keep parallel runs and other tests out of each other's
    // folders.
    root = fs::temp_directory_path() / ("quodra_self_" + std::to_string(getpid()) + "_" +
                                        ::testing::UnitTest::GetInstance()->current_test_info()->name());
    fs::remove_all(root);
    // Comes first because it creates the app folder that portable.txt is written into.
    write_script(program, "echo old");
    std::ofstream(root / "app" / "portable.txt") << "";
    folders = *app_folders_for_exe(app, program);
    // The downloads folder and the helper's folder have to exist, because guard_helper resolves
    // both and refuses when it can't. The helper script itself is not run; only its location
    // counts.
    fs::create_directories(downloads_folder(folders));
    write_script(helper, "exit 0");
  }
  void TearDown() override { fs::remove_all(root); }

  // The new release's archive: a program that leaves a mark when it is started.
  std::string new_archive() const {
    // Leaves new.zip in the root, where a test can hash it. The entries sit under Quodra-2.0.0/,
    // yet the tests find share/readme.txt right beside the program, so the install drops that top
    // folder. Mode 0100755 makes the program entry an executable regular file.
    const fs::path zip = root / "new.zip";
    EXPECT_TRUE(testing::write_zip(zip, {{"Quodra-2.0.0/", ""},
                                         {"Quodra-2.0.0/quodra", "#!/bin/sh\necho new > \"$(dirname \"$0\")/started\"\n", 0100755},
                                         {"Quodra-2.0.0/share/readme.txt", "new readme"}}));
    return read_file(zip);
  }
  // The same seven positions that start_update_helper fills, with a process that has ended so the
  // wait returns at once.
  std::vector<std::string> helper_args(const fs::path& archive, const std::string& digest) const {
    return {"--finish-update", kEndedPid, program.string(), "portable", archive.string(),
            (folders.cache / "launcher-update").string(), digest};
  }

  AppDescriptor app;
  fs::path root;
  // Repeats the expression for root because member initialisers run before SetUp sets it. The two
  // must stay the same, and helper must be declared after program, since it is built from it.
  fs::path program = fs::temp_directory_path() / ("quodra_self_" + std::to_string(getpid()) + "_" +
                                                  ::testing::UnitTest::GetInstance()->current_test_info()->name()) /
                     "app" / "quodra";
  AppFolders folders;
  fs::path helper = program.parent_path() / "QuodraData" / "cache" / "launcher-update-helper" / "quodra";
};

TEST_F(PortableCopy, HelperArgumentsAreReadStrictly) {
  const std::string sum(64, 'a');
  EXPECT_TRUE(std::holds_alternative<NotHelperStart>(run_update_helper(app, std::vector<std::string>{})));
  EXPECT_TRUE(std::holds_alternative<NotHelperStart>(run_update_helper(app, std::vector<std::string>{"--finish"})));
  const std::string incomplete = "the update helper's arguments are incomplete";
  // Each list breaks one thing: too few arguments, a negative, empty or too large process id
  // (4294967296 is one above the 32-bit range), a digest of 63 digits, or a kind other than
  // "portable". They fail while being read, so paths like "p" are never looked up.
  for (const std::vector<std::string>& args :
       {std::vector<std::string>{"--finish-update"}, {"--finish-update", "12", "p", "portable", "a", "u"},
        {"--finish-update", "-1", "p", "portable", "a", "u", sum}, {"--finish-update", "+", "p", "portable", "a", "u", sum},
        {"--finish-update", "4294967296", "p", "portable", "a", "u", sum},
        {"--finish-update", "12", "p", "portable", "a", "u", std::string(63, 'a')},
        {"--finish-update", "12", "p", "msi", "pkg", sum}}) {
    auto r = run_update_helper(app, args);
    ASSERT_TRUE(std::holds_alternative<HelperFailed>(r)) << args.size();
    EXPECT_EQ(std::get<HelperFailed>(r).message, incomplete);
  }
  // A leading plus sign is accepted, so "+12" is process 12.
  auto ok = parse_helper_arguments(std::vector<std::string>{"--finish-update", "+12", "p", "portable", "a", "u", sum});
  ASSERT_TRUE(ok && *ok);
  EXPECT_EQ((*ok)->process_id, 12u);
}

TEST_F(PortableCopy, HelperInstallsTheVerifiedArchiveAndStartsTheNewProgram) {
  const fs::path archive = downloads_folder(folders) / "quodra-2.0.0-linux-x86_64-portable.zip";
  // Has to lie directly in the downloads folder, or guard_helper refuses it before the digest is
  // looked at.
  std::ofstream(archive, std::ios::binary) << new_archive();
  const std::string digest = *file_sha256_hex(archive);
  auto r = run_update_helper_as(app, helper_args(archive, digest), helper);
  ASSERT_TRUE(std::holds_alternative<HelperSucceeded>(r)) << std::get<HelperFailed>(r).message;
  EXPECT_EQ(read_file(program.parent_path() / "share" / "readme.txt"), "new readme");
  EXPECT_FALSE(fs::exists(archive));
  EXPECT_FALSE(fs::exists(folders.cache / "launcher-update"));
  // The program is started in the background, so its mark may appear after the helper run has
  // returned.
  ASSERT_TRUE(wait_for_file(program.parent_path() / "started"));  // the updated program was started
}

TEST_F(PortableCopy, HelperRefusesWhatIsNotItsOwnVerifiedUpdate) {
  const fs::path archive = downloads_folder(folders) / "quodra-2.0.0-linux-x86_64-portable.zip";
  std::ofstream(archive, std::ios::binary) << new_archive();
  const std::string digest = *file_sha256_hex(archive);
  const std::string not_ours = "the update helper only finishes Quodra's own update";

  // Started from anywhere but the copy's helper folder.
  auto r = run_update_helper_as(app, helper_args(archive, digest), root / "elsewhere" / "quodra");
  // The "elsewhere" folder doesn't exist, so it can't be resolved, which is refused just like a
  // wrong folder.
  EXPECT_EQ(std::get<HelperFailed>(r).message, not_ours);
  // An archive outside the downloads folder.
  std::ofstream(root / "stray.zip") << "x";
  // The stray file does exist, so it is its place that is refused. The digest doesn't fit it
  // either, but that check is never reached.
  r = run_update_helper_as(app, helper_args(root / "stray.zip", digest), helper);
  EXPECT_EQ(std::get<HelperFailed>(r).message, not_ours);
  EXPECT_EQ(read_file(logs_folder(folders) / "self-update-error.txt"), not_ours);

  // A tampered archive: refused, recorded, the download removed, the old program kept
  // and started again.
  std::ofstream(archive, std::ios::app) << "tampered";
  // The digest is still that of the untouched archive, which the two refusals above left in place.
  r = run_update_helper_as(app, helper_args(archive, digest), helper);
  const std::string mismatch =
      "the download " + archive.string() + " doesn't match its published checksum, so it wasn't installed";
  EXPECT_EQ(std::get<HelperFailed>(r).message, mismatch);
  EXPECT_EQ(read_file(logs_folder(folders) / "self-update-error.txt"), mismatch);
  EXPECT_EQ(read_file(program), "#!/bin/sh\necho old\n");
  EXPECT_FALSE(fs::exists(archive));
}

// The release host of these tests: a map of paths to bytes.
struct Host {
  // The server's handler may run on another thread, so it locks before it reads the map. The
  // server is declared last and is therefore destroyed first, while the map and mutex its handler
  // uses still exist.
  std::mutex mutex;
  std::map<std::string, std::string> files;
  testing::TestHttpServer server{[this](const testing::TestRequest& r, testing::TestConnection& c) {
    std::lock_guard lock(mutex);
    auto it = files.find(r.path);
    c.answer(it == files.end() ? 404 : 200, it == files.end() ? "" : it->second);
  }};
};

TEST_F(PortableCopy, PreparationHandsAVerifiedDownloadToTheHelper) {
  const MinisignKeys keys("prepare");
  app.update_keys = keys.public_key();
  Host host;
  const std::string base = host.server.url("/quodra/quodra/releases/download/v2.0.0/");
  // Built from the first name preferred for the running platform, so the asset fits whatever
  // machine runs the test.
  const std::string zip_name = "quodra-2.0.0-" + std::string(platform_preferences(running_os(), running_arch())[0]) +
                               "-portable.zip";
  const std::string zip = new_archive();
  // Reads the new.zip that new_archive() has just written, so that call must come first.
  std::string digest = *file_sha256_hex(root / "new.zip");
  const std::string list = digest + "  " + zip_name + "\n";
  host.files["/quodra/quodra/releases/download/v2.0.0/" + zip_name] = zip;
  host.files["/quodra/quodra/releases/download/v2.0.0/SHA256SUMS.txt"] = list;
  // The signature covers the exact bytes of the list; changing the list afterwards would break it.
  host.files["/quodra/quodra/releases/download/v2.0.0/SHA256SUMS.txt.minisig"] = keys.sign(list);
  Release release;
  release.tag_name = "v2.0.0";
  release.version = parse_version_text("2.0.0");
  // No digest is given on the assets, so the expected one has to come from the signed list. Size 0
  // means not announced.
  for (const std::string& n : {zip_name, std::string("SHA256SUMS.txt"), std::string("SHA256SUMS.txt.minisig")})
    release.assets.push_back(ReleaseAsset{n, base + n, {}, n == zip_name ? zip.size() : 0});

  // The helper stand-in records its command line.
  const fs::path fake = root / "bin" / "quodra";
  // $0 is the path of the started copy, so args.txt lands in the helper folder and not beside this
  // original. Each argument gets its own line.
  write_script(fake, "printf '%s\\n' \"$@\" > \"$(dirname \"$0\")/args.txt\"");
  UpdateHttpClient client("");
  client.retry_unit = std::chrono::milliseconds(5);
  DownloadControl run{0};
  // The hooks are empty and are skipped. Naming the script as the own program file keeps the test
  // binary from being copied and started as the helper.
  PrepareContext ctx{&client, folders, &run, {}, fake};
  const InstallKind kind = KindPortable{program};

  // This call and the next are refused before any download: first for an equal version, then
  // because no asset fits the platform.
  auto older = prepare_self_update(app, kind, release, running_os(), running_arch(), ctx, "2.0.0");
  EXPECT_EQ(older.error(), "Quodra 2.0.0 is not newer than currently running version 2.0.0");
  auto no_asset = prepare_self_update(app, kind, release, TargetOs::FreeBsd, TargetArch::Aarch64, ctx, "1.0.0");
  EXPECT_EQ(no_asset.error(), "Quodra 2.0.0 has no Portable (.zip) for FreeBSD ARM64");

  auto ok = prepare_self_update(app, kind, release, running_os(), running_arch(), ctx, "1.0.0");
  ASSERT_TRUE(ok) << ok.error();
  const fs::path args_file = folders.cache / "launcher-update-helper" / "args.txt";
  ASSERT_TRUE(wait_for_file(args_file));
  // The file exists as soon as the shell opens it; the pause gives printf time to fill it.
  std::this_thread::sleep_for(std::chrono::milliseconds(50));
  std::vector<std::string> args;
  std::istringstream lines(read_file(args_file));
  for (std::string l; std::getline(lines, l);) args.push_back(l);
  ASSERT_EQ(args.size(), 7u);
  EXPECT_EQ(args[0], "--finish-update");
  EXPECT_EQ(args[1], std::to_string(getpid()));
  EXPECT_EQ(args[2], program.string());
  EXPECT_EQ(args[4], (downloads_folder(folders) / zip_name).string());
  EXPECT_EQ(args[6], digest);
  EXPECT_TRUE(read_file(folders.data / "self-update.txt").starts_with("v2.0.0\n"));

  // The helper run with those arguments (for a process that has ended) finishes the update.
  args[1] = kEndedPid;
  auto finished = run_update_helper_as(app, args, folders.cache / "launcher-update-helper" / "quodra");
  ASSERT_TRUE(std::holds_alternative<HelperSucceeded>(finished)) << std::get<HelperFailed>(finished).message;
  EXPECT_EQ(read_file(program.parent_path() / "share" / "readme.txt"), "new readme");
}

}  // namespace
}  // namespace quodra::update
