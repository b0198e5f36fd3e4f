/*
 * Turns the lines of a server-sent-event stream into display events and one finished reply.
 * feed_reply_line passes each line to decode_sse_line, which gathers fields until a blank line
 * completes an event; handle_stream_event then applies that event to the StepReplyReader, where
 * blocks open, grow and close by index. Text reaches the sink as it arrives, but thinking waits
 * until its block stops. The first error, or a message_stop event, makes feed_reply_line ignore
 * later lines. finish_step_reply comes last: it checks that the reader reached a complete state
 * and copies the closed blocks out.
 */
#include "assistant/reply_stream.h"

#include <algorithm>
#include <limits>

#include <fmt/format.h>
#include <nlohmann/json.hpp>
#include <unicode/uchar.h>

#include "assistant/saturating.h"
#include "base/ascii.h"
#include "base/json_parse.h"
#include "base/utf8.h"
#include "engine/log/engine_log.h"

namespace quodra::assistant {

// One content block while it is being received. Its position in the reader's list equals its index
// in the stream, because block_start refuses any other index.
struct ReplyBlock {
  std::string type;
  // The block as the server started it, with fragments appended as they come; this object is what
  // ends up in the reply's content.
  Json object;
  // Raw JSON text of a tool's input. The pieces aren't valid JSON by themselves, so nothing is
  // parsed before block_stop.
  std::string input_buffer;
  // Once set it stays set, so that later fragments can't start a fresh buffer in the middle of the
  // JSON.
  bool input_overflowed = false;
  bool open = true;
  // Set by show_text once the block has put out something other than leading white space; until
  // then, leading space is trimmed and a separator is still due.
  bool text_shown = false;
};

// Declaring the move operations leaves this type without copies, so a finished reply can only be
// moved.
StepReply::StepReply() = default;
StepReply::~StepReply() = default;
StepReply::StepReply(StepReply&&) noexcept = default;
StepReply& StepReply::operator=(StepReply&&) noexcept = default;

// The count is held to 0 to 2, since two line feeds already make a full gap between texts: 5
// becomes 2 and -1 becomes 0.
StepReplyReader::StepReplyReader(bool started, int newlines)
    : text_started(started), trailing_newlines(std::clamp(newlines, 0, 2)) {}
// The header only declares ReplyBlock, and destroying or moving a vector of it needs the full
// type, so these members have to be defined below the struct.
StepReplyReader::~StepReplyReader() = default;
StepReplyReader::StepReplyReader(StepReplyReader&&) noexcept = default;
StepReplyReader& StepReplyReader::operator=(StepReplyReader&&) noexcept = default;

namespace {

// One less than 8388608, because a line feed is added after each accepted data line; the buffer
// can therefore reach 8388608 bytes at most.
constexpr std::size_t kEventDataLimit = 8388607;
constexpr std::uint64_t kEventLimit = 1048576;
constexpr std::size_t kBlockLimit = 1024;
// Compared with a running total: the whole event data for a block start, but just the fragment's
// length for a known delta.
constexpr std::uint64_t kReplyByteLimit = 8388608;
constexpr std::size_t kInputLimit = 262144;
constexpr const char* kStreamTarget = "vantel_assistant::stream";

using Result = std::expected<std::vector<StepReplyEvent>, std::string>;


// Signed and unsigned integers are both accepted, as the JSON library stores them apart. Negative
// numbers, fractions such as 1.0, and other types give nullopt.
std::optional<std::uint64_t> non_negative(const Json& v) {
  if (v.is_number_unsigned()) return v.get<std::uint64_t>();
  if (v.is_number_integer() && v.get<std::int64_t>() >= 0) return static_cast<std::uint64_t>(v.get<std::int64_t>());
  return std::nullopt;
}

// The result points into the given JSON value, so it must not outlive it. A value that isn't an
// object, a missing key and a member of another type all give nullptr, which lets callers chain
// lookups.
const Json* object_member(const Json& o, const char* key) {
  if (!o.is_object()) return nullptr;
  auto it = o.find(key);
  return it != o.end() && it->is_object() ? &*it : nullptr;
}

const std::string* string_member(const Json& o, const char* key) {
  if (!o.is_object()) return nullptr;
  auto it = o.find(key);
  return it != o.end() && it->is_string() ? &it->get_ref<const std::string&>() : nullptr;
}

std::string_view trim_leading_space(std::string_view t) {
  std::size_t i = 0;
  while (i < t.size()) {
    // Decoding moves a copy of the position, so that i still marks the start of the first
    // character that isn't a space when the loop ends.
    std::size_t next = i;
    if (!base::is_unicode_space(base::next_code_point(t, next))) break;
    i = next;
  }
  return t.substr(i);
}

// Where the trailing white space starts (t.size() when there is none).
std::size_t trailing_space_start(std::string_view t) {
  std::size_t end = 0;
  for (std::size_t i = 0; i < t.size();) {
    // The position has already moved past the character just read, so end lands after the last one
    // that isn't white space: "ab \n" gives 2, and an all-blank text leaves it at 0.
    if (!base::is_unicode_space(base::next_code_point(t, i))) end = i;
  }
  return end;
}

// Decides what a piece of text adds to the display, or returns nullopt if it adds nothing. It
// keeps the text of separate blocks, and of earlier steps, apart by topping up the line feeds
// already shown to two, while later pieces of the same block pass through unchanged.
std::optional<StepReplyEvent> show_text(StepReplyReader& r, ReplyBlock& b, std::string_view t) {
  std::string prefix;
  if (!b.text_shown) {
    // After "Hello\n" the count is 1, so one line feed is added; after "Hello" it is 0, so two
    // are. With no earlier text there is nothing to separate from.
    if (r.text_started) prefix.assign(static_cast<std::size_t>(2 - std::min(r.trailing_newlines, 2)), '\n');
    t = trim_leading_space(t);
  }
  // Must come before any state changes: a blank first piece leaves the block without shown text,
  // so the next piece is still trimmed and still gets the separator.
  if (t.empty()) return std::nullopt;
  b.text_shown = true;
  std::size_t tail = trailing_space_start(t);
  int c = static_cast<int>(std::count(t.begin() + static_cast<std::ptrdiff_t>(tail), t.end(), '\n'));
  bool all_space = tail == 0;  // t is not empty, so it is white space throughout
  // A piece of pure white space extends the run that was there before, so "Hello\n" followed by
  // "\n" gives 1 + 1 = 2. Any other piece starts the count afresh from its own tail.
  r.trailing_newlines = std::min(all_space && r.text_started ? r.trailing_newlines + c : c, 2);
  r.text_started = true;
  return StepReplyEvent{StepReplyEvent::Kind::Text, prefix + std::string(t)};
}

// Compares whole words, ignoring ASCII case. A word is a run of alphabetic or numeric characters,
// so "sonnet's" matches through "sonnet" but "sonnets" doesn't.
bool names_model(std::string_view text) {
  static constexpr std::string_view kWords[] = {"claude", "anthropic", "opus", "sonnet", "haiku", "fable"};
  std::string word;
  // Also empties the word, which makes it ready for the next run whether or not it matched.
  auto check = [&] {
    bool hit = false;
    for (std::string_view w : kWords) hit = hit || base::ascii_iequal(word, w);
    word.clear();
    return hit;
  };
  for (std::size_t i = 0; i < text.size();) {
    std::size_t start = i;
    char32_t c = base::next_code_point(text, i);
    bool alnum = u_hasBinaryProperty(static_cast<UChar32>(c), UCHAR_ALPHABETIC) ||
                 u_getIntPropertyValue(static_cast<UChar32>(c), UCHAR_NUMERIC_TYPE) != U_NT_NONE;
    if (alnum) word.append(text.substr(start, i - start));
    else if (!word.empty() && check()) return true;
  }
  // A text that ends in a letter or digit has no separator to trigger the check in the loop, so
  // its last word is tested here.
  return !word.empty() && check();
}

std::expected<std::size_t, std::string> block_index(const Json& data) {
  auto idx = data.is_object() && data.contains("index") ? non_negative(data["index"]) : std::nullopt;
  if (!idx) return std::unexpected(std::string("a content block event has no valid index"));
  // Clamping rather than truncating keeps a huge index huge where size_t is narrower than 64 bits;
  // otherwise it could wrap round to an existing block.
  return static_cast<std::size_t>(std::min<std::uint64_t>(*idx, std::numeric_limits<std::size_t>::max()));
}

// The pointer refers to an element of the reader's vector and is valid until another block is
// added.
std::expected<ReplyBlock*, std::string> open_block(StepReplyReader& r, const Json& data) {
  auto idx = block_index(data);
  if (!idx) return std::unexpected(idx.error());
  // Covers a block that never started as well as one that has stopped. Reading data["index"] for
  // the message is allowed because block_index has already found the member.
  if (*idx >= r.blocks.size() || !r.blocks[*idx].open)
    return std::unexpected(fmt::format("content block {} isn't open", data["index"].dump()));
  return &r.blocks[*idx];
}

// All checks of the event's shape come before the first change to the reader. The raw data is
// passed along for its length, which counts the block's other members towards the reply limit too.
Result block_start(StepReplyReader& r, const Json& data, std::string_view raw) {
  if (r.blocks.size() >= kBlockLimit) return std::unexpected(std::string("the reply has more than 1024 content blocks"));
  auto idx = block_index(data);
  if (!idx) return std::unexpected(idx.error());
  // Blocks must start at 0 and go up by one, so with two blocks present only index 2 is accepted;
  // repeats and gaps both fail.
  if (*idx != r.blocks.size()) return std::unexpected(fmt::format("content block {} started out of order", data["index"].dump()));
  const Json* block = object_member(data, "content_block");
  if (!block) return std::unexpected(std::string("a content block started without its block"));
  const std::string* type = string_member(*block, "type");
  if (!type) return std::unexpected(std::string("a content block has no type"));
  if (*type == "tool_use") {
    const std::string* id = string_member(*block, "id");
    const std::string* name = string_member(*block, "name");
    if (!id || id->empty() || !name || name->empty()) return std::unexpected(std::string("a tool call has no id or name"));
  }
  r.reply_bytes = sat_add(r.reply_bytes, raw.size());
  if (r.reply_bytes > kReplyByteLimit) return std::unexpected(std::string("the reply is over 8388608 bytes"));
  r.blocks.push_back(ReplyBlock{*type, *block});
  ReplyBlock& b = r.blocks.back();
  std::vector<StepReplyEvent> out;
  // A text block may arrive with text already in it. That text goes through show_text like any
  // delta, and an empty string produces no event.
  if (*type == "text")
    if (const std::string* text = string_member(b.object, "text"))
      if (auto e = show_text(r, b, *text)) out.push_back(std::move(*e));
  return out;
}

// Creates the member if it is missing, and replaces it if it holds something other than a string.
void append_member(Json& object, const char* key, const std::string& text) {
  auto it = object.find(key);
  if (it != object.end() && it->is_string()) it->get_ref<std::string&>() += text;
  else object[key] = text;
}

// Looks the delta type up in a table that says which member carries the fragment and which block
// type may receive it. Fragments are appended to the block, except tool input, which is buffered
// until the stop event.
Result block_delta(StepReplyReader& r, const Json& data) {
  auto found = open_block(r, data);
  if (!found) return std::unexpected(found.error());
  ReplyBlock& b = **found;
  const Json* delta = object_member(data, "delta");
  std::string dtype;
  if (delta)
    if (const std::string* t = string_member(*delta, "type")) dtype = *t;
  struct Row {
    const char* delta;
    const char* member;
    const char* block;  // nullptr: the block needs an `input` member
  };
  static constexpr Row kRows[] = {{"text_delta", "text", "text"},
                                  {"thinking_delta", "thinking", "thinking"},
                                  {"signature_delta", "signature", "thinking"},
                                  {"input_json_delta", "partial_json", nullptr}};
  const Row* row = nullptr;
  for (const Row& x : kRows)
    if (dtype == x.delta) row = &x;
  std::size_t counted = 0;
  std::vector<StepReplyEvent> out;
  // An unknown or missing delta type isn't an error and adds nothing to the byte count, though the
  // block it names must still be open.
  if (!row) {
    engine::log_record(engine::LogLevel::Debug, kStreamTarget,
                       fmt::format("assistant: skipping a {} delta", first_chars(dtype, 1000)));
  } else {
    const std::string* fragment = delta ? string_member(*delta, row->member) : nullptr;
    if (!fragment) return std::unexpected(fmt::format("a {} has no {}", row->delta, row->member));
    if (row->block && b.type != row->block)
      return std::unexpected(fmt::format("a {} for a {} block", row->delta, first_chars(b.type, 1000)));
    if (!row->block) {
      // Tool input is tied to the presence of this member instead of to a block type, so any block
      // that started with an input can take it.
      if (!b.object.contains("input"))
        return std::unexpected(fmt::format("tool input for a {} block", first_chars(b.type, 1000)));
      // Exactly 262144 bytes still fit. Going over doesn't fail the reply: the text is dropped and
      // block_stop marks the block invalid.
      if (b.input_overflowed || b.input_buffer.size() + fragment->size() > kInputLimit) {
        b.input_overflowed = true;
        b.input_buffer.clear();
      } else {
        b.input_buffer += *fragment;
      }
    } else {
      append_member(b.object, row->member, *fragment);
    }
    // Counted even when the tool input was dropped, so an oversized input still uses up the limit
    // for the whole reply.
    counted = fragment->size();
    if (dtype == "text_delta")
      if (auto e = show_text(r, b, *fragment)) out.push_back(std::move(*e));
  }
  r.reply_bytes = sat_add(r.reply_bytes, counted);
  if (r.reply_bytes > kReplyByteLimit) return std::unexpected(std::string("the reply is over 8388608 bytes"));
  return out;
}

Result block_stop(StepReplyReader& r, const Json& data) {
  auto found = open_block(r, data);
  if (!found) return std::unexpected(found.error());
  ReplyBlock& b = **found;
  b.open = false;
  if (b.object.contains("input")) {
    // Kept aside because an input without any fragments is the one given at the start, while
    // received fragments replace it entirely.
    Json old = std::move(b.object["input"]);
    std::optional<Json> input;
    if (!b.input_overflowed) {
      if (is_blank(b.input_buffer)) input = std::move(old);
      else if (auto parsed = base::parse_json_as<Json>(b.input_buffer)) input = std::move(*parsed);
    }
    b.input_buffer.clear();
    // Valid JSON isn't enough: "[1,2]" parses but isn't an object, so it ends up like broken or
    // oversized input, with a null input and the _invalid mark.
    if (input && input->is_object()) {
      b.object["input"] = std::move(*input);
    } else {
      b.object["input"] = nullptr;
      b.object["_invalid"] = true;
    }
  }
  std::vector<StepReplyEvent> out;
  if (b.type == "thinking")
    if (const std::string* thinking = string_member(b.object, "thinking")) {
      std::string_view trimmed = base::trim_unicode(*thinking);
      // The whole text is tested, not just the 300 characters shown, so a match further on also
      // hides it. The block's own text stays untrimmed and complete either way.
      if (!trimmed.empty() && !names_model(trimmed))
        out.push_back(StepReplyEvent{StepReplyEvent::Kind::Thinking, first_chars(trimmed, 300)});
    }
  return out;
}

StopReason stop_reason_of(const std::string& s) {
  if (s == "end_turn") return {StopKind::EndTurn, {}};
  if (s == "tool_use") return {StopKind::ToolUse, {}};
  if (s == "max_tokens") return {StopKind::MaxTokens, {}};
  if (s == "refusal") return {StopKind::Refusal, {}};
  if (s == "pause_turn") return {StopKind::PauseTurn, {}};
  // An unknown reason is kept as text instead of failing, cut to 1000 characters.
  return {StopKind::Other, first_chars(s, 1000)};
}

}  // namespace

// Returns an event when a blank line completes one, nullopt when more lines are needed or nothing
// is to be delivered, and an error when a limit is passed. Errors reset the decoder, so no
// half-gathered event carries over.
std::expected<std::optional<SseEvent>, std::string> decode_sse_line(SseDecoder& d, std::string_view line) {
  // The line feed goes first, then the carriage return, so "\r\n" counts as a blank line. The size
  // limit below doesn't include these endings.
  if (!line.empty() && line.back() == '\n') line.remove_suffix(1);
  if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
  if (line.size() > kSseLineLimit) {
    d = {};
    return std::unexpected(std::string("server sent a line over 1048576 bytes"));
  }
  if (line.empty()) {
    SseEvent e{std::move(d.event_name), std::move(d.data)};
    d = {};
    // An event without data lines is dropped along with its name. A bare "data:" line is
    // different: it stored a line feed, so an event with empty data is delivered.
    if (e.data.empty()) return std::nullopt;
    // Removes the line feed added after the last data line; those between lines stay, so "a" and
    // "b" become "a\nb".
    e.data.pop_back();
    if (e.name.empty()) e.name = "message";
    return e;
  }
  if (line.front() == ':') return std::nullopt;
  std::size_t colon = line.find(':');
  std::string_view field = line.substr(0, colon);
  // A line without a colon is a field name with an empty value. Just one space after the colon is
  // dropped, so "data:  two" gives " two".
  std::string_view value = colon == std::string_view::npos ? std::string_view() : line.substr(colon + 1);
  if (!value.empty() && value.front() == ' ') value.remove_prefix(1);
  if (field == "data") {
    if (d.data.size() + value.size() > kEventDataLimit) {
      d = {};
      return std::unexpected(std::string("server sent an event over 8388608 bytes"));
    }
    d.data.append(value);
    d.data += '\n';
  } else if (field == "event") {
    d.event_name.assign(value);
  }
  return std::nullopt;
}

Result handle_stream_event(StepReplyReader& r, std::string_view name, std::string_view data) {
  r.event_count = sat_add(r.event_count, 1);
  if (r.event_count > kEventLimit) return std::unexpected(std::string("the reply has more than 1048576 events"));
  auto parsed = base::parse_json_as<Json>(data);
  // A parse failure isn't reported yet, because ping, error and unknown events are handled without
  // valid data. The null value used instead makes the member lookups return nullptr.
  Json value = parsed ? std::move(*parsed) : Json();
  std::string kind(name);
  // "message" is the name decode_sse_line gives to unnamed events, so the type inside the data
  // decides. Any other name takes priority over that type.
  if (kind == "message") {
    const std::string* t = parsed ? string_member(value, "type") : nullptr;
    kind = t ? *t : std::string();
  }
  if (kind == "error") {
    const Json* err = object_member(value, "error");
    const std::string* type = err ? string_member(*err, "type") : nullptr;
    const std::string* message = err ? string_member(*err, "message") : nullptr;
    return std::unexpected(fmt::format("{}: {}", first_chars(type ? *type : "error", 1000),
                                       first_chars(message ? *message : "the server reported an error", 1000)));
  }
  if (kind == "ping") return std::vector<StepReplyEvent>{};
  if (kind == "message_stop") {
    r.message_stopped = true;
    return std::vector<StepReplyEvent>{};
  }
  const bool handled = kind == "message_start" || kind == "message_delta" || kind == "content_block_start" ||
                       kind == "content_block_delta" || kind == "content_block_stop";
  if (!handled) {
    engine::log_record(engine::LogLevel::Debug, kStreamTarget,
                       fmt::format("assistant: skipping the {} stream event", first_chars(kind, 1000)));
    return std::vector<StepReplyEvent>{};
  }
  // From here on the event changes the reply, so unreadable data has to end it.
  if (!parsed) return std::unexpected(fmt::format("the server sent a malformed {} event: {}", kind, parsed.error()));

  if (kind == "message_start") {
    const Json* message = object_member(value, "message");
    const Json* usage = message ? object_member(*message, "usage") : nullptr;
    // A missing, negative or non-integer count becomes 0.
    auto count = [&](const char* key) -> std::uint64_t {
      if (!usage || !usage->contains(key)) return 0;
      return non_negative((*usage)[key]).value_or(0);
    };
    r.tokens = {count("input_tokens"), count("output_tokens"), count("cache_read_input_tokens"),
                count("cache_creation_input_tokens")};
    return std::vector<StepReplyEvent>{};
  }
  if (kind == "message_delta") {
    if (const Json* delta = object_member(value, "delta")) {
      if (const std::string* reason = string_member(*delta, "stop_reason")) r.stop_reason = stop_reason_of(*reason);
      if (const Json* details = object_member(*delta, "stop_details"))
        if (const std::string* category = string_member(*details, "category"))
          r.stop_category = first_chars(*category, 1000);
    }
    // Replaces the output count from message_start instead of adding to it; a missing or invalid
    // number leaves the earlier one in place.
    if (const Json* usage = object_member(value, "usage"))
      if (usage->contains("output_tokens"))
        if (auto n = non_negative((*usage)["output_tokens"])) r.tokens.output_tokens = *n;
    return std::vector<StepReplyEvent>{};
  }
  if (kind == "content_block_start") return block_start(r, value, data);
  if (kind == "content_block_delta") return block_delta(r, value);
  return block_stop(r, value);
}

// The caller keeps the error slot and decoder between calls. An event that fails shows nothing
// itself, but what earlier events sent to the sink stays shown.
void feed_reply_line(StepReplyReader& r, SseDecoder& d, std::optional<std::string>& error_slot,
                     std::string_view line, const ReplyEventSink& sink) {
  if (error_slot || r.message_stopped) return;
  auto decoded = decode_sse_line(d, line);
  if (!decoded) {
    error_slot = decoded.error();
    return;
  }
  if (!*decoded) return;
  auto events = handle_stream_event(r, (*decoded)->name, (*decoded)->data);
  if (!events) {
    error_slot = events.error();
    return;
  }
  if (sink)
    for (const StepReplyEvent& e : *events) sink(e);
}

// An error in the slot isn't looked at here, but it stops feeding before message_stop, so such a
// reply fails the first check.
std::expected<StepReply, std::string> finish_step_reply(StepReplyReader& r) {
  if (!r.message_stopped) return std::unexpected(std::string("the reply ended before it was complete"));
  // Hitting the token limit can end the stream in the middle of a block, so open blocks are
  // tolerated in this case and left out below.
  const bool cut = r.stop_reason && r.stop_reason->kind == StopKind::MaxTokens;
  if (!cut) {
    for (std::size_t i = 0; i < r.blocks.size(); ++i)
      if (r.blocks[i].open) return std::unexpected(fmt::format("the reply ended with content block {} still open", i));
    if (!r.stop_reason) return std::unexpected(std::string("the reply ended without saying why it stopped"));
  }
  StepReply reply;
  for (ReplyBlock& b : r.blocks)
    if (!b.open) reply.content.push_back(b.object);
  // Always set at this point: either the reply was cut, which needs a reason, or the check above
  // has passed.
  reply.stop_reason = *r.stop_reason;
  reply.stop_category = r.stop_category;
  reply.tokens = r.tokens;
  return reply;
}

StepReplyReader new_step_reply_reader(bool text_started, int trailing_newlines) {
  return StepReplyReader(text_started, trailing_newlines);
}

}  // namespace quodra::assistant
