// The streamed reply of one step: server-sent-event lines in, display events out as
// they arise, and the finished reply (content blocks, stop reason, token counts) once
// the stream has ended. Pure logic: no I/O, no threads.
#pragma once

#include <cstdint>
#include <expected>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "assistant/texts.h"

namespace quodra::assistant {

struct SseDecoder {
  std::string event_name;
  std::string data;
};

struct SseEvent {
  std::string name;
  std::string data;
};

struct StepReplyEvent {
  enum class Kind : std::uint8_t { Text, Thinking };
  Kind kind = Kind::Text;
  std::string text;
};

enum class StopKind : std::uint8_t { EndTurn, ToolUse, MaxTokens, Refusal, PauseTurn, Other };
struct StopReason {
  StopKind kind = StopKind::EndTurn;
  std::string other;  // the first 1000 characters of an unknown reason
};

struct TokenCounts {
  std::uint64_t input_tokens = 0;
  std::uint64_t output_tokens = 0;
  std::uint64_t cache_read_input_tokens = 0;
  std::uint64_t cache_creation_input_tokens = 0;
};

struct StepReply {
  StepReply();
  ~StepReply();
  StepReply(StepReply&&) noexcept;
  StepReply& operator=(StepReply&&) noexcept;

  std::vector<Json> content;
  StopReason stop_reason;
  std::optional<std::string> stop_category;
  TokenCounts tokens;
};

struct ReplyBlock;

struct StepReplyReader {
  StepReplyReader(bool text_started, int trailing_newlines);
  ~StepReplyReader();
  StepReplyReader(StepReplyReader&&) noexcept;
  StepReplyReader& operator=(StepReplyReader&&) noexcept;

  bool text_started = false;
  int trailing_newlines = 0;  // 0, 1 or 2
  std::vector<ReplyBlock> blocks;
  std::optional<std::string> stop_category;
  std::optional<StopReason> stop_reason;
  std::uint64_t event_count = 0;
  std::uint64_t reply_bytes = 0;
  TokenCounts tokens;
  bool message_stopped = false;
};

/// A reader for one step's reply: whether the turn's text has begun and how many line
/// feeds it ended with so far carry over from the steps before.
StepReplyReader new_step_reply_reader(bool text_started, int trailing_newlines);

using ReplyEventSink = std::function<void(const StepReplyEvent&)>;

inline constexpr std::size_t kSseLineLimit = 1048576;

/// One line of the body (its line feed already gone or still there).
void feed_reply_line(StepReplyReader& reader, SseDecoder& decoder, std::optional<std::string>& error_slot,
                     std::string_view line, const ReplyEventSink& sink);
std::expected<std::optional<SseEvent>, std::string> decode_sse_line(SseDecoder& decoder, std::string_view line);
std::expected<std::vector<StepReplyEvent>, std::string> handle_stream_event(StepReplyReader& reader,
                                                                            std::string_view name,
                                                                            std::string_view data);
std::expected<StepReply, std::string> finish_step_reply(StepReplyReader& reader);

}  // namespace quodra::assistant
