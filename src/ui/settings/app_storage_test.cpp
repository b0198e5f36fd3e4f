// The application's key-value store in the settings folder.
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <fstream>
#include <sstream>

#include "engine/files/temp_dir_for_tests.h"
#include "ui/settings/app_storage.h"
#include "ui/shell/files_for_tests.h"

namespace quodra::ui {
namespace {

using testing::slurp;

TEST(AppStorageTest, TextsSurviveARestartInAPrivateFile) {
  engine::TempDir tmp;
  // Nothing creates this subfolder beforehand, so the store has to open empty without a notice and
  // flush has to succeed all the same.
  const auto folder = tmp.path / "quodra";
  AppStorage s = AppStorage::open(folder);
  EXPECT_FALSE(s.notice());
  EXPECT_FALSE(s.get("vantel.prefs"));
  s.set("vantel.prefs", R"({"theme":"dark"})");
  s.set("vantel.profile", "{}");
  ASSERT_TRUE(s.flush());
  struct stat st{};
  ASSERT_EQ(::stat(s.path()->c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0600u);

  // The second store is filled from the file, so these texts prove what was written and not what
  // `s` still holds in memory.
  AppStorage again = AppStorage::open(folder);
  EXPECT_EQ(again.get("vantel.prefs"), R"({"theme":"dark"})");
  EXPECT_EQ(again.get("vantel.profile"), "{}");
}

TEST(AppStorageTest, ADamagedFileIsNotOverwritten) {
  engine::TempDir tmp;
  const auto file = tmp.path / "ui-storage.json";
  // The first text breaks off inside an object, the second nests 300 arrays, and the third is
  // sound JSON that fails for not being an object.
  for (std::string bytes : {std::string("{\"vantel.prefs\": "), std::string(300, '[') + std::string(300, ']'),
                            std::string("[1, 2]")}) {
    std::ofstream(file, std::ios::binary) << bytes;
    AppStorage s = AppStorage::open(tmp.path);
    ASSERT_TRUE(s.notice());
    EXPECT_TRUE(s.notice()->starts_with("Preferences could not be read; their file was left unchanged. " + file.string()));
    s.set("vantel.prefs", "{}");
    // The set above marked a change, yet flush returns success before writing because the store is
    // disabled.
    EXPECT_TRUE(s.flush());
    EXPECT_EQ(s.get("vantel.prefs"), "{}");  // the run goes on with it in memory
    EXPECT_EQ(slurp(file), bytes);
  }
}

}  // namespace
}  // namespace quodra::ui
