/*
 * Checks the store against real files in a temporary folder. What one store flushes must come back
 * from a second load of the same path, and a file that cannot be used must keep its bytes under
 * another name while the store starts afresh.
 */
#include "ui/shell/key_value_store.h"

#include <sys/stat.h>

#include <fstream>

#include <gtest/gtest.h>

#include "engine/files/temp_dir_for_tests.h"

namespace quodra::ui {
namespace {

TEST(KeyValueStore, KeepsTextsBetweenRunsPrivately) {
  engine::TempDir dir;
  // Nothing here creates the settings folder, so the store has to make it.
  const auto file = dir.path / "settings" / std::string(kStoreFileName);
  auto first = KeyValueStore::load(file);
  EXPECT_FALSE(first.notice);
  EXPECT_FALSE(first.store.get("vantel.prefs"));
  first.store.set("vantel.prefs", R"({"theme":"dark"})");
  first.store.set("vantel.profile", "{}");
  ASSERT_TRUE(first.store.flush());
  struct stat st{};
  ASSERT_EQ(::stat(file.c_str(), &st), 0);
  // st_mode also carries the file type, hence the mask; 0600 is read and write for the owner
  // alone.
  EXPECT_EQ(st.st_mode & 0777, 0600u);
  auto again = KeyValueStore::load(file);
  EXPECT_EQ(again.store.get("vantel.prefs"), R"({"theme":"dark"})");
  EXPECT_EQ(again.store.get("vantel.profile"), "{}");
}

TEST(KeyValueStore, AFileThatDoesNotReadIsSetAside) {
  engine::TempDir dir;
  // Broken syntax, then well-formed JSON nested 300 deep, then a well-formed array where an object
  // is needed.
  for (std::string bad : {std::string("{not json"), std::string(300, '[') + std::string(300, ']'), std::string("[1]")}) {
    const auto file = dir.path / std::string(kStoreFileName);
    // Emptied each round, so the count below covers this round's file alone.
    std::filesystem::remove_all(dir.path);
    std::filesystem::create_directories(dir.path);
    std::ofstream(file) << bad;
    auto loaded = KeyValueStore::load(file);
    ASSERT_TRUE(loaded.notice) << bad.substr(0, 10);
    EXPECT_FALSE(std::filesystem::exists(file));
    std::size_t kept = 0;
    for (auto& e : std::filesystem::directory_iterator(dir.path))
      if (e.path().filename().string().starts_with("quodra-store.json.unreadable-")) {
        std::ifstream in(e.path());
        std::string text((std::istreambuf_iterator<char>(in)), {});
        EXPECT_EQ(text, bad);
        ++kept;
      }
    EXPECT_EQ(kept, 1u);
    loaded.store.set("k", "v");
    ASSERT_TRUE(loaded.store.flush());  // a fresh file beside the one set aside
    EXPECT_EQ(KeyValueStore::load(file).store.get("k"), "v");
  }
}

}  // namespace
}  // namespace quodra::ui
