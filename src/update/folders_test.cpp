/*
 * Runs the folder functions against a scratch directory and steers them through environment
 * variables. The directory name carries the process id, so parallel runs do not collide. The
 * environment belongs to the whole process, so the steps of a test depend on their written order,
 * and HOME is put back at the end.
 */
#include "update/folders.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>

#include "update/app_descriptor.h"

namespace quodra::update {
namespace {
namespace fs = std::filesystem;

TEST(UpdaterFolders, PortableBesideTheProgramPerUserOtherwise) {
  fs::path dir = fs::temp_directory_path() / ("quodra_folders_" + std::to_string(getpid()));
  fs::remove_all(dir);
  fs::create_directories(dir / "bin");
  setenv("XDG_STATE_HOME", (dir / "state").c_str(), 1);
  AppDescriptor app;
  app.name = "My App";

  auto per_user = app_folders_for_exe(app, dir / "bin" / "quodra");
  ASSERT_TRUE(per_user);
  EXPECT_EQ(per_user->data, dir / "state" / "quodra");
  EXPECT_EQ(downloads_folder(*per_user), dir / "state" / "quodra" / "downloads");

  fs::create_directory(dir / "bin" / "portable.txt");  // a folder of that name does not count
  EXPECT_EQ(app_folders_for_exe(app, dir / "bin" / "quodra")->data, dir / "state" / "quodra");
  fs::remove(dir / "bin" / "portable.txt");
  // A regular file holding a single newline is enough to switch the same program path from
  // per-user to portable folders.
  std::ofstream(dir / "bin" / "portable.txt").put('\n');
  auto portable = app_folders_for_exe(app, dir / "bin" / "quodra");
  // The portable folder name follows app.name without its space: "My App" gives "MyAppData".
  EXPECT_EQ(portable->data, dir / "bin" / "MyAppData" / "data");
  EXPECT_EQ(portable->cache, dir / "bin" / "MyAppData" / "cache");
  EXPECT_EQ(logs_folder(*portable), dir / "bin" / "MyAppData" / "data" / "logs");

  EXPECT_EQ(app_folders_for_exe(app, "quodra")->data, dir / "state" / "quodra");  // a bare file name
  setenv("XDG_STATE_HOME", "relative/state", 1);
  const char* home = std::getenv("HOME");
  // Copied because the pointer from getenv may no longer hold once the variable is changed.
  const std::string saved_home = home ? home : "";
  unsetenv("HOME");
  // A relative XDG_STATE_HOME is not accepted, and without HOME there is nothing to fall back on.
  EXPECT_EQ(per_user_app_folders("quodra").error(), "no per-user data folder on this system");
  if (home) setenv("HOME", saved_home.c_str(), 1);
  unsetenv("XDG_STATE_HOME");
  fs::remove_all(dir);
}

TEST(UpdaterFolders, PinsBaseIsTheHostDataFolderInsideAFlatpakSandbox) {
  fs::path dir = fs::temp_directory_path() / ("quodra_pins_base_" + std::to_string(getpid()));
  fs::remove_all(dir);
  fs::create_directories(dir);
  const char* home = std::getenv("HOME");
  const std::string saved_home = home ? home : "";
  setenv("XDG_STATE_HOME", (dir / "state").c_str(), 1);
  setenv("HOME", (dir / "home").c_str(), 1);
  unsetenv("HOST_XDG_DATA_HOME");

  // No file exists at this marker path, so the ordinary state folder is used.
  EXPECT_EQ(user_data_base_folder(dir / "no-marker"), dir / "state");
  std::ofstream(dir / ".flatpak-info").put('\n');
  // With the marker present XDG_STATE_HOME is passed over, although it is still set.
  EXPECT_EQ(user_data_base_folder(dir / ".flatpak-info"), dir / "home" / ".local" / "share");
  setenv("HOST_XDG_DATA_HOME", (dir / "host-data").c_str(), 1);
  EXPECT_EQ(user_data_base_folder(dir / ".flatpak-info"), dir / "host-data");
  unsetenv("HOST_XDG_DATA_HOME");
  unsetenv("HOME");
  // Both host variables are gone now; the state folder does not step in.
  EXPECT_EQ(user_data_base_folder(dir / ".flatpak-info"), std::nullopt);

  if (home) setenv("HOME", saved_home.c_str(), 1);
  unsetenv("XDG_STATE_HOME");
  fs::remove_all(dir);
}

}  // namespace
}  // namespace quodra::update
