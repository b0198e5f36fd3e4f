/*
 * Checks the update repository override, the screenshot folders, the interface clock and the font
 * orders. Values computed once per process shape the tests: the uncached functions are called
 * directly with chosen input, while the override taken from the environment is tried in child
 * processes. The folder test creates real directories and removes the two it made by direct call.
 */
#include "ui/look/startup_resources.h"

#include <gtest/gtest.h>
#include <spdlog/sinks/stdout_sinks.h>
#include <spdlog/spdlog.h>
#include <sys/stat.h>

#include <bit>
#include <cstdlib>
#include <chrono>
#include <filesystem>

#include "update/signed.h"

namespace quodra::ui {
namespace {

TEST(StartupResources, RepositoryOverrideNeedsAKeyAndTheOwnerNameForm) {
  // The last two rows sit on either side of the length limit: 50 + 1 + 49 = 100 characters pass,
  // 50 + 1 + 50 = 101 do not.
  const std::pair<std::string, bool> names[] = {
      {"owner/name", true},       {"a-b.c_d/x.y", true}, {"noslash", false}, {"a/b/c", false}, {"/name", false},
      {"owner/", false},          {"./name", false},     {"owner/..", false}, {"ow ner/name", false},
      {"owner/näme", false},      {std::string(50, 'a') + "/" + std::string(49, 'b'), true},
      {std::string(50, 'a') + "/" + std::string(50, 'b'), false},
  };
  for (const auto& [name, ok] : names) EXPECT_EQ(is_repository_name(name), ok) << name;

  UpdateDescriptor with_key = default_update_descriptor();
  with_key.trusted_keys = "# comment\nRWQBAgMEBQYHCAkKCwwNDg8QERITFBUWFxgZGhscHR4fICEiIyQlJico\n\n";
  EXPECT_EQ(trusted_key_count(with_key.trusted_keys), 1u);
  // A line that is no key spoils the whole text: nothing could verify a release, so the
  // override is refused.
  UpdateDescriptor bad_key = with_key;
  bad_key.trusted_keys += "RWQkeyline\n";
  EXPECT_EQ(trusted_key_count(bad_key.trusted_keys), 0u);
  EXPECT_EQ(apply_repository_override(bad_key, "me/fork").repository, bad_key.repository);
  EXPECT_EQ(apply_repository_override(with_key, "me/fork").repository, "me/fork");
  EXPECT_EQ(apply_repository_override(with_key, "me/fork/x").repository, with_key.repository);
  EXPECT_EQ(apply_repository_override(with_key, std::nullopt).repository, with_key.repository);
  // Without a trusted key nothing may redirect the update check.
  UpdateDescriptor keyless = with_key;
  keyless.trusted_keys = "# Quodra release signing keys\n";
  EXPECT_EQ(trusted_key_count(keyless.trusted_keys), 0u);
  EXPECT_EQ(apply_repository_override(keyless, "me/fork").repository, keyless.repository);
  // The built-in keys read, whichever the build configured.
  const UpdateDescriptor built = default_update_descriptor();
  EXPECT_TRUE(built.trusted_keys.starts_with("# Quodra release signing keys"));
  // The key count is 0 both for a text of comments alone and for one that does not read, so the
  // parser itself is asked here.
  EXPECT_TRUE(update::parse_update_keys(built.trusted_keys)) << "the built-in keys must read";
  EXPECT_EQ(built.program_id, "quodra");
}

// The override is read once per process, so each value is tried in a child of its own.
TEST(StartupResourcesDeathTest, EveryRefusedRepositoryOverrideIsLogged) {
  // Both values fail on the form of the name, one by its second slash and the other by a byte
  // outside ASCII, so the message is due whether or not the build has a key.
  for (const char* value : {"x/y/z", "\xff/y"}) {
    // In the child, the variable and the logger must be set before the first call of
    // update_descriptor, which reads the one and logs through the other. The logger writes to
    // stderr because that is the stream a death test matches.
    EXPECT_EXIT(
        {
          ::setenv("QUODRA_UPDATE_REPO", value, 1);
          spdlog::set_default_logger(spdlog::stderr_logger_st("startup-resources-test"));
          (void)update_descriptor();
          std::exit(0);
        },
        ::testing::ExitedWithCode(0), "QUODRA_UPDATE_REPO ignored: it needs an update key and the form owner/name")
        << value;
  }
}

TEST(StartupResources, ScreenshotFoldersArePrivateAndNew) {
  // Both calls share the process id and may fall in the same millisecond; the counter at the end
  // of the name still keeps them apart.
  const auto a = create_screenshot_folder();
  const auto b = create_screenshot_folder();
  ASSERT_TRUE(a.has_value()) << a.error();
  ASSERT_TRUE(b.has_value()) << b.error();
  EXPECT_NE(*a, *b);
  // vantel-shots-<pid>-<stamp>-<n>: the stamp is the wall clock's milliseconds as the
  // bits of a double, so that it differs between runs that share a process id.
  const std::string prefix = "vantel-shots-" + std::to_string(::getpid()) + "-";
  const std::string name = std::filesystem::path(*a).filename().string();
  ASSERT_TRUE(name.starts_with(prefix)) << name;
  // Hex digits hold no '-', so the last one in the name ends the stamp.
  const std::string stamp = name.substr(prefix.size(), name.rfind('-') - prefix.size());
  const double ms = std::bit_cast<double>(std::stoull(stamp, nullptr, 16));
  const double now = double(std::chrono::duration_cast<std::chrono::milliseconds>(
                                std::chrono::system_clock::now().time_since_epoch()).count());
  EXPECT_LE(ms, now + 1000.0);
  EXPECT_GT(ms, now - 86400000.0) << stamp;
  // 1.0 has sign 0, biased exponent 1023 (0x3ff) and a zero mantissa, hence 3ff and thirteen
  // zeros.
  EXPECT_EQ(screenshot_stamp_text(1.0), "3ff0000000000000");
  struct stat st {};
  ASSERT_EQ(::stat(a->c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0700u);
  EXPECT_EQ(screenshot_folder(), screenshot_folder());
  std::filesystem::remove(*a);
  std::filesystem::remove(*b);
}

TEST(StartupResources, InterfaceClockCountsFromItsFirstUse) {
  const double first = interface_clock_ms();
  EXPECT_GE(first, 0.0);
  // Equal readings are allowed: a monotonic clock need not advance between two calls.
  EXPECT_GE(interface_clock_ms(), first);
  EXPECT_EQ(interface_clock_origin(), interface_clock_origin());
}

TEST(StartupResources, FontOrdersAreStable) {
  std::vector<std::string> fonts{"Shippori Mincho", "BIZ UDPGothic", "BIZ UDMincho", "Noto Sans", "sans lower"};
  order_fonts_gothic_sans_first(fonts, [](const std::string& f) { return std::string_view(f); });
  EXPECT_EQ(fonts, (std::vector<std::string>{"BIZ UDPGothic", "Noto Sans", "Shippori Mincho", "BIZ UDMincho",
                                             "sans lower"}));
  // The prefix matches just "BIZ UDMincho", fourth after the first ordering; moving it to the
  // front shifts the three before it by one place and keeps their order.
  order_fonts_hans_first(fonts, [](const std::string& f) { return f.starts_with("BIZ UDM"); });
  EXPECT_EQ(fonts.front(), "BIZ UDMincho");
  EXPECT_EQ(fonts[1], "BIZ UDPGothic");
}

}  // namespace
}  // namespace quodra::ui
