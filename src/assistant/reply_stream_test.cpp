/*
 * Tests the stream reader from single lines up to finished replies. Most tests go through Feeder,
 * which writes events as SSE lines, feeds them to one reader and decoder, and records the first
 * error and the display events. They then compare the shown text, the error or the result of
 * finish_step_reply with exact values. A Feeder carries its state from call to call, so each
 * scenario uses a new one and has to number its blocks from 0.
 */
#include "assistant/reply_stream.h"

#include <fmt/format.h>
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

namespace quodra::assistant {
namespace {

// Feeds whole SSE events, one `event:`/`data:` pair each, and collects what is shown.
struct Feeder {
  // Starts as the first step of a turn would, with no text shown yet, so the first text block gets
  // no separator.
  StepReplyReader reader = new_step_reply_reader(false, 0);
  SseDecoder decoder;
  std::optional<std::string> error;
  std::vector<StepReplyEvent> events;

  void line(std::string_view l) {
    // The same slot is passed for each line, so an error from one line silences all that follow.
    feed_reply_line(reader, decoder, error, l, [&](const StepReplyEvent& e) { events.push_back(e); });
  }
  void event(std::string_view name, const Json& data) {
    line(fmt::format("event: {}", name));
    // dump() escapes line feeds inside strings, so the data always fits on a single line.
    line("data: " + data.dump());
    // The blank line completes the event; without it nothing would reach the reader.
    line("");
  }
  void start(int index, const Json& block) {
    event("content_block_start", Json{{"type", "content_block_start"}, {"index", index}, {"content_block", block}});
  }
  void delta(int index, const Json& d) {
    event("content_block_delta", Json{{"type", "content_block_delta"}, {"index", index}, {"delta", d}});
  }
  void stop(int index) { event("content_block_stop", Json{{"type", "content_block_stop"}, {"index", index}}); }
  void text_block(int index, std::string_view text) {
    // The empty starting text shows nothing and leaves the block's first text still to come, so
    // the delta gets the separator.
    start(index, Json{{"type", "text"}, {"text", ""}});
    delta(index, Json{{"type", "text_delta"}, {"text", text}});
    stop(index);
  }
  void end(std::string_view reason) {
    // The count of 7 is what tests look for to see that the final usage replaces the one from
    // message_start.
    event("message_delta", Json{{"type", "message_delta"}, {"delta", {{"stop_reason", reason}}}, {"usage", {{"output_tokens", 7}}}});
    event("message_stop", Json{{"type", "message_stop"}});
  }
  // Thinking events are left out, so the result is what the text alone looks like, separators
  // included.
  std::string shown() const {
    std::string s;
    for (const auto& e : events)
      if (e.kind == StepReplyEvent::Kind::Text) s += e.text;
    return s;
  }
};

TEST(SseDecoding, Framing) {
  SseDecoder d;
  ASSERT_TRUE(decode_sse_line(d, "data: a"));
  ASSERT_TRUE(decode_sse_line(d, "data:b"));
  // Both line-ending characters are stripped, which leaves a blank line that completes the event.
  // No name was given, so it becomes "message".
  auto e = decode_sse_line(d, "\r\n");
  ASSERT_TRUE(e && *e);
  EXPECT_EQ((*e)->data, "a\nb");
  EXPECT_EQ((*e)->name, "message");
  decode_sse_line(d, "data:  two");
  EXPECT_EQ((*decode_sse_line(d, ""))->data, " two");
  // An event without data lines is dropped whatever its name.
  decode_sse_line(d, "event: message_stop");
  EXPECT_FALSE(*decode_sse_line(d, ""));
  // A line of exactly the limit is accepted. It has no colon, so it counts as an unknown field and
  // is ignored.
  EXPECT_TRUE(decode_sse_line(d, std::string(kSseLineLimit, 'x')));
  auto over = decode_sse_line(d, std::string(kSseLineLimit + 1, 'x'));
  ASSERT_FALSE(over);
  EXPECT_EQ(over.error(), "server sent a line over 1048576 bytes");
}

TEST(ReplyStream, WholeReplyWithTextToolAndThinking) {
  Feeder f;
  // The negative cache count checks that an invalid number is read as 0 instead of failing the
  // event.
  f.event("message_start", Json::parse(R"({"type":"message_start","message":{"usage":{"input_tokens":10,"output_tokens":1,"cache_read_input_tokens":3,"cache_creation_input_tokens":-1}}})"));
  f.start(0, Json{{"type", "thinking"}, {"thinking", ""}});
  f.delta(0, Json{{"type", "thinking_delta"}, {"thinking", "  Checking the layer list first. "}});
  f.stop(0);
  f.text_block(1, "Hello");
  f.text_block(2, "World");
  f.start(3, Json{{"type", "tool_use"}, {"id", "t1"}, {"name", "command_line"}, {"input", Json::object()}});
  // Neither fragment is valid JSON alone; joined at the stop event they give {"text":"line"}.
  f.delta(3, Json{{"type", "input_json_delta"}, {"partial_json", "{\"text\":"}});
  f.delta(3, Json{{"type", "input_json_delta"}, {"partial_json", "\"line\"}"}});
  f.stop(3);
  f.end("tool_use");
  // message_stop has been seen, so this line isn't even decoded and can't set an error.
  f.line("data: anything after the end is ignored");
  ASSERT_FALSE(f.error) << *f.error;
  // One thinking event and two texts: the tool block, the empty starting texts and the message
  // events show nothing.
  ASSERT_EQ(f.events.size(), 3u);
  EXPECT_EQ(f.events[0].kind, StepReplyEvent::Kind::Thinking);
  EXPECT_EQ(f.events[0].text, "Checking the layer list first.");
  EXPECT_EQ(f.shown(), "Hello\n\nWorld");
  auto reply = finish_step_reply(f.reader);
  ASSERT_TRUE(reply) << reply.error();
  EXPECT_EQ(reply->stop_reason.kind, StopKind::ToolUse);
  EXPECT_EQ(reply->tokens.input_tokens, 10u);
  EXPECT_EQ(reply->tokens.output_tokens, 7u);
  EXPECT_EQ(reply->tokens.cache_read_input_tokens, 3u);
  EXPECT_EQ(reply->tokens.cache_creation_input_tokens, 0u);
  ASSERT_EQ(reply->content.size(), 4u);
  EXPECT_EQ(reply->content[3]["input"], Json({{"text", "line"}}));
  // The thinking text stays whole in the reply.
  EXPECT_EQ(reply->content[0]["thinking"], "  Checking the layer list first. ");
}

TEST(ReplyStream, TextSeparation) {
  struct Case {
    std::string first, second, shown;
  } cases[] = {
      {"Hello", "World", "Hello\n\nWorld"},
      {"Hello\n", "World", "Hello\n\nWorld"},
      {"Hello\n\n\n", "World", "Hello\n\n\nWorld"},
  };
  // The three firsts end in 0, 1 and 3 line feeds. The last count is capped at 2, so the second
  // block adds 2, 1 and 0 of its own.
  for (const Case& c : cases) {
    Feeder f;
    f.text_block(0, c.first);
    f.text_block(1, c.second);
    EXPECT_EQ(f.shown(), c.shown) << c.first;
  }
  // A blank first delta shows nothing and does not count as the block's first text.
  Feeder f;
  f.text_block(0, "A");
  f.start(1, Json{{"type", "text"}, {"text", ""}});
  // Trimming leaves nothing, so the line feed in it isn't counted either, and "B" still gets both
  // line feeds with its own leading spaces removed.
  f.delta(1, Json{{"type", "text_delta"}, {"text", "  \n"}});
  f.delta(1, Json{{"type", "text_delta"}, {"text", "  B"}});
  EXPECT_EQ(f.shown(), "A\n\nB");
}

TEST(ReplyStream, ThinkingThatNamesTheModelIsNotShown) {
  // The first two match despite capitals and an apostrophe; "x" is the control that shows thinking
  // is otherwise displayed.
  for (const char* text : {"I am CLAUDE here", "the sonnet's form", "x"}) {
    Feeder f;
    f.start(0, Json{{"type", "thinking"}, {"thinking", text}});
    f.stop(0);
    EXPECT_EQ(f.events.size(), std::string_view(text) == "x" ? 1u : 0u) << text;
  }
  Feeder plural;
  // "sonnets" is a different word from "sonnet", so this is shown. It is 12 + 400 = 412 characters
  // long, which also checks the cut to 300.
  plural.start(0, Json{{"type", "thinking"}, {"thinking", "two sonnets " + std::string(400, 'y')}});
  plural.stop(0);
  ASSERT_EQ(plural.events.size(), 1u);
  EXPECT_EQ(plural.events[0].text.size(), 300u);
}

TEST(ReplyStream, BadToolInputIsMarkedInvalid) {
  // The first input parses but is an array, the second doesn't parse at all; both must give the
  // same marks without failing the reply.
  for (const char* partial : {"[1,2]", "{\"broken\":"}) {
    Feeder f;
    f.start(0, Json{{"type", "tool_use"}, {"id", "t"}, {"name", "script"}, {"input", Json::object()}});
    f.delta(0, Json{{"type", "input_json_delta"}, {"partial_json", partial}});
    f.stop(0);
    f.end("tool_use");
    auto reply = finish_step_reply(f.reader);
    ASSERT_TRUE(reply);
    EXPECT_TRUE(reply->content[0]["input"].is_null());
    EXPECT_EQ(reply->content[0]["_invalid"], true);
  }
  Feeder none;
  // With no fragments the buffer is blank, so the input from the start event has to survive.
  none.start(0, Json{{"type", "tool_use"}, {"id", "t"}, {"name", "script"}, {"input", {{"text", "kept"}}}});
  none.stop(0);
  none.end("tool_use");
  EXPECT_EQ(finish_step_reply(none.reader)->content[0]["input"]["text"], "kept");
}

TEST(ReplyStream, Failures) {
  struct Case {
    std::function<void(Feeder&)> feed;
    const char* error;
  } cases[] = {
      {[](Feeder& f) { f.start(1, Json{{"type", "text"}}); }, "content block 1 started out of order"},
      {[](Feeder& f) {
         f.start(0, Json{{"type", "text"}});
         // One block exists by now, so the only index accepted would be 1.
         f.start(0, Json{{"type", "text"}});
       },
       "content block 0 started out of order"},
      {[](Feeder& f) { f.delta(0, Json{{"type", "text_delta"}, {"text", "x"}}); }, "content block 0 isn't open"},
      {[](Feeder& f) { f.start(0, Json{{"type", "tool_use"}, {"id", "a"}}); }, "a tool call has no id or name"},
      {[](Feeder& f) {
         f.start(0, Json{{"type", "text"}});
         f.delta(0, Json{{"type", "text_delta"}});
       },
       "a text_delta has no text"},
      {[](Feeder& f) {
         f.start(0, Json{{"type", "text"}});
         f.delta(0, Json{{"type", "thinking_delta"}, {"thinking", "x"}});
       },
       "a thinking_delta for a text block"},
      {[](Feeder& f) { f.event("error", Json::parse(R"({"error":{"type":"overloaded_error","message":"busy"}})")); },
       "overloaded_error: busy"},
      {[](Feeder& f) {
         f.line("event: error");
         // The error event must be reported even when its data can't be read, so fallback words
         // take the place of both type and message.
         f.line("data: {not json");
         f.line("");
       },
       "error: the server reported an error"},
      {[](Feeder& f) {
         f.line("event: message_delta");
         // This event needs its data, so the parse failure is reported. The parser's own wording
         // follows the prefix, hence the null expectation and the prefix check below.
         f.line("data: {not json");
         f.line("");
       },
       nullptr},
      {[](Feeder& f) { f.event("content_block_start", Json{{"index", -1}}); }, "a content block event has no valid index"},
  };
  for (Case& c : cases) {
    Feeder f;
    c.feed(f);
    ASSERT_TRUE(f.error);
    if (c.error) EXPECT_EQ(*f.error, c.error);
    else EXPECT_EQ(f.error->rfind("the server sent a malformed message_delta event: ", 0), 0u) << *f.error;
    // Nothing after the first error has an effect.
    std::string first = *f.error;
    // Without the stop after an error, some cases would replace the message here, for example with
    // an out-of-order start.
    f.text_block(0, "late");
    EXPECT_EQ(*f.error, first);
  }
}

TEST(ReplyStream, Finishing) {
  Feeder incomplete;
  // The block is closed, but no message_stop arrived, and that is checked before anything else.
  incomplete.text_block(0, "x");
  EXPECT_EQ(finish_step_reply(incomplete.reader).error(), "the reply ended before it was complete");

  Feeder open;
  open.start(0, Json{{"type", "text"}});
  // With end_turn an open block is an error, unlike the max_tokens case further down.
  open.end("end_turn");
  EXPECT_EQ(finish_step_reply(open.reader).error(), "the reply ended with content block 0 still open");

  Feeder no_reason;
  no_reason.event("message_stop", Json{{"type", "message_stop"}});
  EXPECT_EQ(finish_step_reply(no_reason.reader).error(), "the reply ended without saying why it stopped");

  // Cut off at the length limit: the open tool block is left out.
  Feeder cut;
  cut.text_block(0, "partial");
  cut.start(1, Json{{"type", "tool_use"}, {"id", "t"}, {"name", "script"}, {"input", Json::object()}});
  // The same kind of ending with max_tokens is accepted: the closed text block is kept and the
  // tool block, which never stopped, is dropped.
  cut.end("max_tokens");
  auto reply = finish_step_reply(cut.reader);
  ASSERT_TRUE(reply);
  EXPECT_EQ(reply->stop_reason.kind, StopKind::MaxTokens);
  EXPECT_EQ(reply->content.size(), 1u);

  // "message" events are typed by their data; named events by their name.
  Feeder typed;
  // Has no event name, so the type in the data makes it a ping, which changes nothing and sets no
  // error.
  typed.line("data: {\"type\":\"ping\"}");
  typed.line("");
  // Here the name wins over the "ping" in the data, so it is handled as a delta and fails because
  // no block has started.
  typed.event("content_block_delta", Json{{"type", "ping"}, {"index", 0}});
  EXPECT_EQ(*typed.error, "content block 0 isn't open");
}

}  // namespace
}  // namespace quodra::assistant
