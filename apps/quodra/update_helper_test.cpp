/*
 * Checks the helper start, the built-in descriptor and the environment settings of the updater.
 * The settings tests go through with_env, which replaces the real environment with a map, so they
 * neither read nor change the process's variables. The first two tests use the descriptor the
 * process builds once, and so do see the real environment. The keys test also writes a temporary
 * file that it rewrites between its cases.
 */
#include "update_helper.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <map>

#include "update/signed.h"

namespace quodra::app {
namespace {

TEST(DesktopUpdate, HelperStartsOnlyOnItsFlagAndRefusesBadLines) {
  EXPECT_FALSE(finish_update_if_asked(std::vector<std::string>{}));
  // The flag in second place is an ordinary argument, so the program would start normally.
  EXPECT_FALSE(finish_update_if_asked(std::vector<std::string>{"a.dxf", "--finish-update"}));
  ::testing::internal::CaptureStderr();
  // The flag alone is taken as a helper start that lacks its arguments, which gives exit status 1
  // and not an empty result.
  EXPECT_EQ(finish_update_if_asked(std::vector<std::string>{"--finish-update"}), 1);
  EXPECT_EQ(::testing::internal::GetCapturedStderr(),
            "Quodra update helper failed: the update helper's arguments are incomplete\n");
}

TEST(DesktopUpdate, DescriptorOfThisProgram) {
  const update::AppDescriptor& app = desktop_update_app();
  EXPECT_EQ(app.id, "quodra");
  EXPECT_EQ(app.name, "Quodra");
  // The built-in keys text must always read, or every check would fail.
  EXPECT_TRUE(update::parse_update_keys(app.update_keys));
}

// Runs the host settings over the built-in descriptor with the given variables.
update::AppDescriptor with_env(const std::map<std::string, std::string>& vars, std::vector<std::string>& warnings) {
  // Starts from a default-constructed descriptor and not from desktop_update_app, so expected
  // values are the struct's defaults. A name missing from the map reads as unset; one mapped to an
  // empty string reads as set.
  return apply_update_host_settings(update::AppDescriptor{}, [&](const char* name) -> std::optional<std::string> {
    auto it = vars.find(name);
    return it == vars.end() ? std::nullopt : std::optional<std::string>(it->second);
  }, warnings);
}

TEST(DesktopUpdate, ReleaseHostAddressesFromTheEnvironment) {
  struct Case {
    std::string given;
    std::string taken;  // empty: refused, the built-in address stays
  };
  const Case cases[] = {
      {"https://releases.example.org", "https://releases.example.org"},
      {"https://releases.example.org/", "https://releases.example.org"},
      {"http://127.0.0.1:8080", "http://127.0.0.1:8080"},
      {"http://localhost:9/", "http://localhost:9"},
      {"http://releases.example.org", ""},  // plain http only on this computer
      {"http://127.0.0.1", ""},             // a loopback address names its port
      {"ftp://example.org", ""},
      {"https://", ""},
      {"https://a.org/x y", ""},
      {"https://a.org?q=1", ""},
      {"", ""},
  };
  for (const Case& c : cases) {
    std::vector<std::string> warnings;
    const update::AppDescriptor app = with_env({{"VANTEL_UPDATE_API", c.given}, {"VANTEL_UPDATE_WEB", c.given}}, warnings);
    EXPECT_EQ(app.api_base, c.taken.empty() ? "https://api.github.com" : c.taken) << c.given;
    EXPECT_EQ(app.web_base, c.taken.empty() ? "https://github.com" : c.taken) << c.given;
    // Both variables carry the same text, so a refusal warns twice, once for each name.
    EXPECT_EQ(warnings.size(), c.taken.empty() ? 2u : 0u) << c.given;
  }
}

TEST(DesktopUpdate, FurtherKeysOnlyForAReleaseHostOnThisComputer) {
  // The process id in the name keeps test processes running at the same time off each other's
  // file.
  const std::filesystem::path file =
      std::filesystem::temp_directory_path() / ("quodra_update_keys_" + std::to_string(::getpid()));
  const std::string key = "RWQBAgMEBQYHCAkKCwwNDg8QERITFBUWFxgZGhscHR4fICEiIyQlJico";
  // The temporary stream closes at the end of this statement, so the text is on disk before the
  // settings read it.
  std::ofstream(file) << "# a key of one's own\n" << key << "\n";
  const std::string local = "http://127.0.0.1:8080";
  std::vector<std::string> warnings;

  update::AppDescriptor app = with_env({{"VANTEL_UPDATE_API", local}, {"VANTEL_UPDATE_WEB", local},
                                        {"VANTEL_UPDATE_KEYS", file.string()}}, warnings);
  EXPECT_TRUE(warnings.empty());
  ASSERT_TRUE(update::parse_update_keys(app.update_keys));
  // Exactly one key shows that the default descriptor brings none of its own, which the empty
  // lists expected below rely on.
  EXPECT_EQ(update::parse_update_keys(app.update_keys)->size(), 1u);

  // A remote host, or only one address on this computer: the keys are not trusted.
  for (const auto& web : {std::string("https://github.com"), local}) {
    warnings.clear();
    // The first pass has a local API address with a remote web address, the second the reverse;
    // either mix must refuse the keys.
    app = with_env({{"VANTEL_UPDATE_API", web == local ? "https://api.example.org" : local}, {"VANTEL_UPDATE_WEB", web},
                    {"VANTEL_UPDATE_KEYS", file.string()}}, warnings);
    EXPECT_TRUE(update::parse_update_keys(app.update_keys)->empty()) << web;
    ASSERT_EQ(warnings.size(), 1u);
    EXPECT_EQ(warnings[0], "VANTEL_UPDATE_KEYS ignored: further keys are trusted only for a release host on this computer");
  }
  // A file that holds no key, and one that isn't there.
  std::ofstream(file) << "# nothing\n";
  // The two paths fail at different steps, parsing and reading, yet each must give one warning and
  // add no key.
  for (const auto& path : {file.string(), file.string() + ".missing"}) {
    warnings.clear();
    app = with_env({{"VANTEL_UPDATE_API", local}, {"VANTEL_UPDATE_WEB", local}, {"VANTEL_UPDATE_KEYS", path}}, warnings);
    EXPECT_TRUE(update::parse_update_keys(app.update_keys)->empty());
    EXPECT_EQ(warnings.size(), 1u) << path;
  }
  std::filesystem::remove(file);
}

}  // namespace
}  // namespace quodra::app
