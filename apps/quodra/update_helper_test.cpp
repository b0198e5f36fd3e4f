#include "update_helper.h"

#include <gtest/gtest.h>

#include "update/signed.h"

namespace quodra::app {
namespace {

TEST(DesktopUpdate, HelperStartsOnlyOnItsFlagAndRefusesBadLines) {
  EXPECT_FALSE(finish_update_if_asked(std::vector<std::string>{}));
  EXPECT_FALSE(finish_update_if_asked(std::vector<std::string>{"a.dxf", "--finish-update"}));
  ::testing::internal::CaptureStderr();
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

}  // namespace
}  // namespace quodra::app
