/*
 * Checks version reading, precedence, the rule for development builds, the override variables and
 * the choice of assets, largely through tables whose failures print the text concerned. Versions
 * are built with parse_version_text throughout, so a fault in the reader can show up in the other
 * tests too. The override test changes the environment of the whole process and clears it again
 * step by step, so its statements depend on their order.
 */
#include "update/version.h"

#include <gtest/gtest.h>

#include <cstdlib>

#include "update/app_descriptor.h"
#include "update/release.h"

namespace quodra::update {
namespace {

TEST(VersionText, ReadsAndRefuses) {
  struct Case {
    const char* text;
    const char* expected;  // nullptr: no version
  };
  const std::string long_ok = "1.2.3-" + std::string(58, 'a');  // 64 bytes
  // The refused texts each break one rule; the last number is 2 to the power of 64, one above the
  // largest value a field holds.
  for (const Case& c : {Case{" v1.2.3\t", "1.2.3"}, {"V1.2.3+build.7", "1.2.3+build.7"}, {"1.2", "1.2.0"},
                        {"1.2-rc.1", "1.2.0-rc.1"}, {"1.2+7", "1.2.0+7"}, {"1.2.3~beta.1-2", "1.2.3-beta.1"},
                        {"1.2.3~rc1", "1.2.3-rc1"}, {"1.2.3-1-gabcdef", "1.2.3-1-gabcdef"},
                        {"", nullptr}, {"v", nullptr}, {"1", nullptr}, {"1.2.3.4", nullptr}, {"01.2.3", nullptr},
                        {"1.02", nullptr}, {"1.2.3-01", nullptr}, {"1.2.3-", nullptr}, {"1.2.3+", nullptr},
                        {"vv1.2.3", nullptr}, {"1.2.3 beta", nullptr}, {"18446744073709551616.0.0", nullptr}}) {
    auto v = parse_version_text(c.text);
    if (c.expected) {
      // Must be an ASSERT, since the next line reads through the optional.
      ASSERT_TRUE(v) << c.text;
      EXPECT_EQ(v->text(), c.expected) << c.text;
    } else {
      EXPECT_FALSE(v) << c.text;
    }
  }
  // 65 bytes with the "v", which is dropped before the length is measured; the next line has 65
  // bytes without one and is refused.
  EXPECT_TRUE(parse_version_text("v" + long_ok));
  EXPECT_FALSE(parse_version_text(long_ok + "b"));
}

// Compares neighbours only, nine pairs from ten texts. The step from beta.2 to beta.11 would fail
// if numbers were compared as text.
TEST(VersionText, PrecedenceAscends) {
  const char* ascending[] = {"1.0.0-alpha", "1.0.0-alpha.1", "1.0.0-alpha.beta", "1.0.0-beta", "1.0.0-beta.2",
                             "1.0.0-beta.11", "1.0.0-rc.1", "1.0.0", "1.0.1", "1.2.10"};
  for (std::size_t i = 0; i + 1 < std::size(ascending); ++i)
    EXPECT_LT(compare_precedence(*parse_version_text(ascending[i]), *parse_version_text(ascending[i + 1])), 0)
        << ascending[i];
  EXPECT_EQ(compare_precedence(*parse_version_text("1.2.3+a"), *parse_version_text("1.2.3+b")), 0);
  EXPECT_LT(compare_precedence(*parse_version_text("1.2.3-1"), *parse_version_text("1.2.3-a")), 0);
}

TEST(VersionText, DevelopmentBuildsAreNotOfferedTheirOwnRelease) {
  struct Case { const char* v; bool dev; };
  for (const Case& c : {Case{"1.2.0", false}, {"1.2.0-RC.1", false}, {"1.2.0-Nightly.20240101", false},
                        {"1.2.0-rc1", true}, {"1.2.0-dev.3", true}})
    EXPECT_EQ(is_dev_prerelease(*parse_version_text(c.v)), c.dev) << c.v;
  // By precedence alone 1.2.0 is above 1.2.0-dev.3; the development rule holds it back, while rc.1
  // on the next line is offered the same release.
  EXPECT_FALSE(is_newer_release(*parse_version_text("1.2.0"), *parse_version_text("1.2.0-dev.3")));
  EXPECT_TRUE(is_newer_release(*parse_version_text("1.2.0"), *parse_version_text("1.2.0-rc.1")));
  EXPECT_TRUE(is_newer_release(*parse_version_text("1.2.1"), *parse_version_text("1.2.0-dev.3")));
}

TEST(VersionText, PretendVersionFallsBackToBuiltInNotToTheLauncherVariable) {
  // The steps below need the default descriptor's id to lead to QUODRA_PRETEND_VERSION.
  AppDescriptor app;
  EXPECT_EQ(pretend_version_variable("my-app"), "MY_APP_PRETEND_VERSION");
  setenv("QUODRA_PRETEND_VERSION", "not a version", 1);
  setenv("HOLLIN_LAUNCHER_PRETEND_VERSION", "9.9.9", 1);
  // The app's variable is set but unreadable, so 9.9.9 in the launcher's variable must not be
  // used.
  EXPECT_EQ(current_app_version(app, "1.0.0")->text(), "1.0.0");
  // Only with the app's variable gone does the launcher's one count.
  unsetenv("QUODRA_PRETEND_VERSION");
  EXPECT_EQ(current_app_version(app, "1.0.0")->text(), "9.9.9");
  unsetenv("HOLLIN_LAUNCHER_PRETEND_VERSION");
  EXPECT_EQ(current_app_version(app, "1.0.0")->text(), "1.0.0");
}

TEST(AssetName, ReadsTheNamingScheme) {
  const std::vector<std::string> names{"quodra"};
  struct Case {
    const char* name;
    const char* version;  // nullptr: refused
    const char* platform;
    PackageKind kind;
  };
  // Refused rows leave out platform and kind, which the loop does not read for them.
  // "quodra-1.4.0-windows.msi" fails for want of a second hyphen after the version is begun, and
  // the "v1.4.0" row because a version in a file name must start with a digit.
  for (const Case& c : {Case{"quodra-1.4.0-windows-x64.msi", "1.4.0", "windows-x64", PackageKind::Msi},
                        {"quodra-1.4.0-beta.1-windows-x64-portable.zip", "1.4.0-beta.1", "windows-x64",
                         PackageKind::PortableZip},
                        {"quodra-1.4.0-linux-x86_64.tar.gz", "1.4.0", "linux-x86_64", PackageKind::Tarball},
                        {"quodra-1.4.0-windows-x64.zip", nullptr}, {"quodra-1.4.0-windows-x64.MSI", nullptr},
                        {"quodra-v1.4.0-windows-x64.msi", nullptr}, {"quodra-1.4.0-windows.msi", nullptr},
                        {"quodra.msi", nullptr}, {"other-1.4.0-windows-x64.msi", nullptr},
                        {"quodra-cli-1.4.0-windows-x64.msi", nullptr}}) {
    auto parts = parse_asset_name(c.name, names);
    if (!c.version) {
      EXPECT_FALSE(parts) << c.name;
      continue;
    }
    ASSERT_TRUE(parts) << c.name;
    EXPECT_EQ(parts->version, c.version);
    EXPECT_EQ(parts->platform, c.platform);
    EXPECT_EQ(parts->kind, c.kind);
  }
}

TEST(AssetName, ChoosesKindThenPlatformThenListOrder) {
  const std::vector<std::string> names{"quodra"};
  auto asset = [](const char* n) { return ReleaseAsset{n, std::string("https://h/o/r/releases/download/v1/") + n, {}, 1}; };
  Release r;
  // The x86 package stands before the x64 one, so taking the first match in the list would fail.
  // The two archives share one name to test the tie.
  r.assets = {asset("quodra-1.4.0-windows-x86.msi"), asset("quodra-1.4.0-windows-x64.msi"),
              asset("quodra-1.4.0-linux-x86_64-portable.zip"), asset("quodra-1.4.0-linux-x86_64-portable.zip")};
  const PackageKind msi[] = {PackageKind::Msi};
  auto chosen = choose_release_asset(r, names, TargetOs::Windows, TargetArch::X86_64, msi);
  ASSERT_TRUE(chosen);
  // Compares addresses rather than names, which is what tells the two equally named archives apart
  // further down.
  EXPECT_EQ(chosen->asset, &r.assets[1]);
  const PackageKind zip[] = {PackageKind::PortableZip};
  chosen = choose_release_asset(r, names, TargetOs::Linux, TargetArch::X86_64, zip);
  ASSERT_TRUE(chosen);
  EXPECT_EQ(chosen->asset, &r.assets[2]);
  // Both archives are for Linux, so Windows gets nothing rather than a package for another system.
  EXPECT_FALSE(choose_release_asset(r, names, TargetOs::Windows, TargetArch::X86_64, zip));
  // With the x64 package gone, the second preference for this target, windows-x86, is taken.
  r.assets.erase(r.assets.begin() + 1);
  EXPECT_EQ(choose_release_asset(r, names, TargetOs::Windows, TargetArch::X86_64, msi)->asset, &r.assets[0]);
}

}  // namespace
}  // namespace quodra::update
