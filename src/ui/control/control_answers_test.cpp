/*
 * Pins the exact text of the error answers, with and without a position.
 */
#include "ui/control/control_answers.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

namespace quodra::ui {
namespace {

TEST(ControlErrorReply, Forms) {
  // The JSON library sorts object keys, so "error" comes before "ok" in the dump.
  EXPECT_EQ(control_error_reply("no drawing").get().dump(), R"({"error":"no drawing","ok":false})");
  EXPECT_EQ(control_error_reply("").get().dump(), R"({"error":"","ok":false})");
  EXPECT_EQ(control_error_reply_json("expected value", 3, 14).get()["error"], "expected value at line 3 column 14");
  EXPECT_EQ(control_error_reply_json("EOF while parsing", 0, 9).get()["error"], "EOF while parsing");
  // The system's wording varies by platform, so the expected text is computed.
  EXPECT_EQ(control_error_reply_io(std::make_error_code(std::errc::permission_denied)).get()["error"],
            std::make_error_code(std::errc::permission_denied).message());
}

}  // namespace
}  // namespace quodra::ui
