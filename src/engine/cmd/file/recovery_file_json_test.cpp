/*
 * Builds two autosave records and checks the JSON the recovery conversions give for one file, for
 * a list and for an empty list.
 */
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "engine/files/autosave_files.h"
#include "engine/files/recovery_file_json.h"

namespace quodra::engine {
namespace {

TEST(RecoveryFileJson, KeysInByteOrderWithEveryField) {
  const std::vector<RecoverableAutosave> files{
      {"/state/autosave/Plan_1-a_2.sv$", "Plan \"A\"", 1704067200, 0},
      {"/state/autosave/B_1-a_3.sv$", "B", 0, 18446744073709551615u}};
  EXPECT_EQ(recovery_file_to_json_value(files[0]).dump(),
            R"({"bytes":0,"drawing":"Plan \"A\"","modified":1704067200,"path":"/state/autosave/Plan_1-a_2.sv$"})");
  const nlohmann::json list = recovery_files_to_json_value(files);
  ASSERT_EQ(list.size(), 2u);
  EXPECT_EQ(list[1]["drawing"], "B");
  // This is the largest unsigned 64-bit value; a signed integer or a double could not hold it
  // exactly.
  EXPECT_EQ(list[1]["bytes"].get<std::uint64_t>(), 18446744073709551615u);
  EXPECT_EQ(recovery_files_to_json_value({}).dump(), "[]");
}

}  // namespace
}  // namespace quodra::engine
