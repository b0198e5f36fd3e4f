/*
 * Checks how messages are put together and counted, working directly on the public fields of a
 * conversation. The cases cover the order of blocks in an instruction, the limits on notes, the
 * cleaning of assistant replies, the filling of blank tool output, and counters that start at
 * their maximum.
 */
#include "assistant/conversation.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

namespace quodra::assistant {
namespace {

Picture png(std::string bytes) { return Picture{"image/png", std::make_shared<const std::string>(std::move(bytes))}; }

TEST(Conversation, IdsAreRandomHexAndDistinct) {
  Conversation a = new_conversation(), b = new_conversation();
  EXPECT_NE(a.id, b.id);
  // 16 bytes at two hex digits each. The assertion stops the test here if the length is wrong.
  ASSERT_EQ(a.id.size(), 32u);
  EXPECT_EQ(a.id.find_first_not_of("0123456789abcdef"), std::string::npos);
}

TEST(Conversation, InstructionTakesNotesContextPicturesAndTextInOrder) {
  Conversation c = new_conversation();
  queue_note(c, "note one");
  queue_note(c, "note two");
  // The picture's three bytes "abc" encode to the four characters "YWJj", which is where the 4 in
  // the counter checks below comes from.
  push_user_instruction(c, "Drawing: a", {png("abc")}, "draw a line");
  ASSERT_EQ(c.messages.size(), 1u);
  const Json& m = c.messages[0];
  EXPECT_EQ(m["role"], "user");
  // Two notes, the context, one picture and the text make five blocks.
  ASSERT_EQ(m["content"].size(), 5u);
  EXPECT_EQ(m["content"][0]["text"], "note one");
  EXPECT_EQ(m["content"][1]["text"], "note two");
  EXPECT_EQ(m["content"][2]["text"], "Drawing: a");
  EXPECT_EQ(m["content"][3]["source"]["data"], "YWJj");
  EXPECT_EQ(m["content"][3]["source"]["media_type"], "image/png");
  EXPECT_EQ(m["content"][4]["text"], "draw a line");
  EXPECT_TRUE(c.notes.empty());
  EXPECT_EQ(c.turns, 1u);
  EXPECT_EQ(c.pictures, 1u);
  EXPECT_EQ(c.picture_bytes, 4u);
  // The pictures' Base64 text is not counted, the structure around it is.
  EXPECT_EQ(c.text_bytes, m.dump().size() - 4);
  // Members in ascending key order, compact.
  EXPECT_EQ(Json(m["content"][4]).dump(), R"({"text":"draw a line","type":"text"})");
}

TEST(Conversation, BlankInstructionIsNoText) {
  Conversation c = new_conversation();
  push_user_instruction(c, "   ", {}, " \t ");
  EXPECT_EQ(c.messages[0]["content"], Json::parse(R"j([{"text":"(no text)","type":"text"}])j"));
}

TEST(Conversation, NotesRefuseBlankRepeatedAndFifth) {
  Conversation c = new_conversation();
  // The blank and the second "a" are refused without taking a place. "d" is then the fourth note,
  // and "e" finds the queue full.
  for (const char* n : {"a", " ", "a", "b", "c", "d", "e"}) queue_note(c, n);
  EXPECT_EQ(c.notes, (std::vector<std::string>{"a", "b", "c", "d"}));
}

TEST(Conversation, AssistantReplyIsCleaned) {
  Conversation c = new_conversation();
  // Tool call A stands before the fallback and must go, while text T from the same side stays.
  // Call B stands after it and must be kept, but cleaned.
  Json reply = Json::parse(R"([
    {"type":"tool_use","id":"A","name":"x","input":{}},
    {"type":"text","text":"T"},
    {"type":"fallback"},
    {"type":"tool_use","id":"B","name":"y","_invalid":true}])");
  push_assistant_message(c, reply);
  ASSERT_EQ(c.messages.size(), 1u);
  const Json& blocks = c.messages[0]["content"];
  ASSERT_EQ(blocks.size(), 3u);
  EXPECT_EQ(blocks[0]["text"], "T");
  EXPECT_EQ(blocks[1]["type"], "fallback");
  // B has lost its `_invalid` mark and gained the empty input it lacked.
  EXPECT_EQ(blocks[2], Json::parse(R"({"type":"tool_use","id":"B","name":"y","input":{}})"));

  // The only block is blank and is dropped, so the message count does not change.
  push_assistant_message(c, Json::parse(R"([{"type":"text","text":"  "}])"));
  EXPECT_EQ(c.messages.size(), 1u);
}

TEST(Conversation, BlankToolOutputIsSentAsNoOutput) {
  Conversation c = new_conversation();
  push_tool_results(c, Json::array());
  EXPECT_TRUE(c.messages.empty());
  // Covers both forms of content: a plain empty string and a list holding a blank text block.
  push_tool_results(c, Json::parse(R"([
    {"type":"tool_result","tool_use_id":"1","content":""},
    {"type":"tool_result","tool_use_id":"2","content":[{"type":"text","text":"  "}]}])"));
  const Json& blocks = c.messages[0]["content"];
  EXPECT_EQ(blocks[0]["content"], "(no output)");
  EXPECT_EQ(blocks[1]["content"][0]["text"], "(no output)");
  // Tool results are stored as user messages but do not count as instructions.
  EXPECT_EQ(c.turns, 0u);
}

TEST(Conversation, CountersSaturate) {
  Conversation c = new_conversation();
  c.turns = std::numeric_limits<std::uint32_t>::max();
  // text_bytes is not compared below: it saturates and then loses the picture's 4 bytes, so it
  // ends 4 under the maximum.
  c.text_bytes = c.pictures = c.picture_bytes = std::numeric_limits<std::uint64_t>::max();
  push_user_instruction(c, "", {png("x")}, "go");
  EXPECT_EQ(c.turns, std::numeric_limits<std::uint32_t>::max());
  EXPECT_EQ(c.pictures, std::numeric_limits<std::uint64_t>::max());
  EXPECT_EQ(c.picture_bytes, std::numeric_limits<std::uint64_t>::max());
}

}  // namespace
}  // namespace quodra::assistant
