#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <fstream>

#include <spdlog/sinks/ringbuffer_sink.h>
#include <spdlog/spdlog.h>

#include "update/app_descriptor.h"
#include "update/asset_checks.h"
#include "update/install_kind.h"
#include "update/log.h"
#include "update/pins.h"
#include "update/release.h"

namespace quodra::update {
namespace {
namespace fs = std::filesystem;

struct TempDir {
  fs::path path;
  explicit TempDir(const std::string& tag)
      : path(fs::temp_directory_path() / ("quodra_ic_" + std::to_string(getpid()) + "_" + tag)) {
    fs::remove_all(path);
    fs::create_directories(path);
  }
  ~TempDir() { fs::remove_all(path); }
  void write(const fs::path& rel, std::string_view text) const {
    fs::create_directories((path / rel).parent_path());
    std::ofstream(path / rel, std::ios::binary) << text;
  }
};

TEST(AssetCheck, DownloadMustBelongToTheOfferedRelease) {
  AppDescriptor app;
  Release r;
  r.tag_name = "1.2.0";
  r.version = parse_version_text("1.2.0");
  const std::string base = "https://github.com/quodra/quodra/releases/download/";
  const std::string version_msg = "Quodra's download does not match the advertised version 1.2.0.";
  struct Case { std::string name, url, error; };
  const std::string zip = "quodra-1.2.0-linux-x86_64-portable.zip";
  for (const Case& c : {Case{zip, "https://elsewhere.example/" + zip, ""},
                        {zip, base + "v1.2.0/" + zip, ""},
                        {zip, base + "v1.2.0", ""},
                        {zip, base + "/" + zip, version_msg},
                        {zip, base + "v1.3.0/" + zip, version_msg},
                        {"quodra-1.1.0-linux-x86_64-portable.zip", base + "1.2.0/quodra-1.1.0-linux-x86_64-portable.zip",
                         version_msg},
                        {zip, base + "1.2.0/Quodra-1.2.0-linux-x86_64-portable.zip",
                         "Quodra's download URL filename does not match selected asset " + zip + "."}}) {
    auto got = check_release_asset(app, r, ReleaseAsset{c.name, c.url, {}, 0});
    EXPECT_EQ(got ? std::string() : got.error(), c.error) << c.url;
  }
  Release tagged;
  tagged.tag_name = "v2.0.0-rc.1+build.5";
  tagged.version = parse_version_text(tagged.tag_name);
  EXPECT_EQ(release_version_label(tagged), "2.0.0-rc.1+build.5");
  tagged.version.reset();
  tagged.tag_name = "nightly";
  EXPECT_EQ(release_version_label(tagged), "nightly");
}

TEST(SafeWrite, ReplacesThroughATemporaryFile) {
  TempDir dir("write");
  const fs::path target = dir.path / "new" / "self-update.txt";
  ASSERT_TRUE(write_file_via_tmp(target, "first"));
  ASSERT_TRUE(write_file_via_tmp(target, "second"));
  std::ifstream in(target);
  std::string text((std::istreambuf_iterator<char>(in)), {});
  EXPECT_EQ(text, "second");
  EXPECT_EQ(std::distance(fs::directory_iterator(target.parent_path()), fs::directory_iterator()), 1);
  EXPECT_EQ(write_file_via_tmp("bare", "x").error(), "no parent folder");
  fs::create_directories(dir.path / "blocked" / "self-update.txt" / "inside");  // a folder in the way
  auto blocked = write_file_via_tmp(dir.path / "blocked" / "self-update.txt", "x");
  ASSERT_FALSE(blocked);
  EXPECT_TRUE(blocked.error().starts_with("couldn't replace ")) << blocked.error();
  EXPECT_EQ(std::distance(fs::directory_iterator(dir.path / "blocked"), fs::directory_iterator()), 1);
}

TEST(VersionPins, EntriesAndDamagedFiles) {
  TempDir dir("pins");
  auto choice = [&](std::string_view text, const std::string& app = "quodra") {
    dir.write("versions.json", text);
    return launcher_choice_text(launcher_choice(load_version_pins(dir.path / "versions.json"), app));
  };
  struct Case { const char* file; const char* choice; };
  for (const Case& c : {Case{"{}", "Stable"}, {R"({"apps":{}})", "Stable"},
                        {R"({"apps":{"quodra":"Nightly"}})", "Managed(Nightly)"},
                        {R"({"apps":{"quodra":{"Pinned":"1.2.3"}}})", "Managed(Pinned(\"1.2.3\"))"},
                        {R"({"apps":{"quodra":{"Pinned":""}}})", "Managed(Pinned(\"\"))"},
                        // quotes, backslashes and C0, DEL and C1 controls escaped; other text kept
                        {R"({"apps":{"quodra":{"Pinned":"a\"b\\c\u0001\u007fd\u0085\u009f\u00a0\u00e9\t"}}})",
                         "Managed(Pinned(\"a\\\"b\\\\c\\u{1}\\u{7f}d\\u{85}\\u{9f}\u00a0\u00e9\\u{9}\"))"},
                        {R"({"apps":{"quodra":"Stable"}})", "Stable"}, {R"({"apps":{"quodra":{"Stable":null}}})", "Stable"},
                        {R"({"apps":{"quodra":"Pinned"}})", "Unknown"}, {R"({"apps":{"quodra":{"Pinned":3}}})", "Unknown"},
                        {R"({"apps":{"quodra":"stable"}})", "Unknown"}, {R"({"apps":{"quodra":{}}})", "Unknown"},
                        {R"({"apps":{"quodra":{"Nightly":null,"Stable":null}}})", "Unknown"},
                        {R"({"apps":{"Quodra":"Nightly"}})", "Stable"},
                        {R"({"apps":{"quodra":"Nightly","quodra":"Stable"}})", "Stable"},
                        {R"({"other":7,"apps":{"quodra":"Nightly"}})", "Managed(Nightly)"},
                        {R"([{"quodra":"Nightly"}])", "Managed(Nightly)"}, {"[]", "Stable"},
                        // damaged: every app stable
                        {"[{},{}]", "Stable"}, {"", "Stable"}, {"\xEF\xBB\xBF{\"apps\":{\"quodra\":\"Nightly\"}}", "Stable"},
                        {R"({"apps":null})", "Stable"}, {R"({"apps":{"quodra":"Nightly"}} x)", "Stable"},
                        {R"({"apps":{"quodra":"Nightly"},"apps":{}})", "Stable"}})
    EXPECT_EQ(choice(c.file), c.choice) << c.file;
  EXPECT_EQ(choice(R"({"apps":{"quodra":"Pinned","other":"Nightly"}})", "other"), "Managed(Nightly)");

  setenv("VELDER_VERSIONS_FILE", "versions.json", 1);
  setenv("XDG_STATE_HOME", dir.path.c_str(), 1);
  EXPECT_EQ(version_pins_path(), dir.path / "Hollin" / "versions" / "versions.json");
  setenv("VELDER_VERSIONS_FILE", (dir.path / "missing.json").c_str(), 1);
  EXPECT_EQ(launcher_choice_text(current_launcher_choice("quodra")), "Stable");
  unsetenv("VELDER_VERSIONS_FILE");
  unsetenv("XDG_STATE_HOME");
}

// Only a file that isn't there is passed over in silence; any other failure to open or
// read it is named, and the path is shown as valid UTF-8 whatever its bytes.
TEST(VersionPins, UnreadableFilesAreNamedAndOnlyAMissingOneIsSilent) {
  TempDir dir("pins_unreadable");
  fs::create_directory(dir.path / "folder");
  fs::create_symlink("loop", dir.path / "loop");
  dir.write("bad\xff.json", "");
  auto log = update_log("velder_update::pins");
  struct Case { fs::path path; std::string warning; };
  const std::string d = dir.path.string();
  for (const Case& c : {Case{dir.path / "missing.json", ""},
                        {dir.path / "folder", "couldn't read " + d + "/folder (Is a directory)"},
                        {dir.path / "loop", "couldn't read " + d + "/loop (Too many levels of symbolic links)"},
                        {"/proc/self/mem", "couldn't read /proc/self/mem ("},  // opens, but reading fails
                        {dir.path / "bad\xff.json", d + "/bad\uFFFD.json is damaged ("}}) {
    auto sink = std::make_shared<spdlog::sinks::ringbuffer_sink_mt>(8);
    log->sinks().push_back(sink);
    const VersionPins pins = load_version_pins(c.path);
    log->sinks().pop_back();
    EXPECT_TRUE(pins.empty());
    const std::vector<std::string> lines = sink->last_formatted();
    if (c.warning.empty()) {
      EXPECT_TRUE(lines.empty()) << lines.front();
      continue;
    }
    EXPECT_EQ(lines.size(), 1u) << c.path;
    if (lines.empty()) continue;
    EXPECT_NE(lines[0].find(c.warning), std::string::npos) << lines[0];
    EXPECT_NE(lines[0].find("; every app follows stable releases"), std::string::npos) << lines[0];
  }
}

TEST(InstallKind, PortableStandaloneAndBuildOutput) {
  TempDir dir("kind");
  dir.write("app/quodra", "elf");
  EXPECT_TRUE(std::holds_alternative<KindStandalone>(*program_install_kind(dir.path / "app" / "quodra")));
  fs::create_directory(dir.path / "app" / "portable.txt");
  EXPECT_TRUE(std::holds_alternative<KindStandalone>(*program_install_kind(dir.path / "app" / "quodra")));
  fs::remove(dir.path / "app" / "portable.txt");
  dir.write("app/portable.txt", "");
  EXPECT_TRUE(std::holds_alternative<KindPortable>(*program_install_kind(dir.path / "app" / "quodra")));
  EXPECT_FALSE(program_install_kind("quodra"));
  EXPECT_FALSE(program_install_kind(dir.path / "none" / "quodra"));

  EXPECT_FALSE(is_development_build(dir.path / "app" / "quodra"));
  dir.write("build/CMakeCache.txt", "");
  dir.write("build/apps/quodra/quodra", "elf");
  EXPECT_TRUE(is_development_build(dir.path / "build" / "apps" / "quodra" / "quodra"));
  for (const char* f : {"target/debug/.fingerprint", "target/debug/deps", "target/debug/build"})
    fs::create_directories(dir.path / f);
  dir.write("target/debug/quodra", "elf");
  EXPECT_FALSE(is_development_build(dir.path / "target" / "debug" / "quodra"));
  dir.write("target/CACHEDIR.TAG", "");
  EXPECT_TRUE(is_development_build(dir.path / "target" / "debug" / "quodra"));
}

}  // namespace
}  // namespace quodra::update
