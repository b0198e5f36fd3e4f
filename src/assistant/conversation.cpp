/*
 * Builds the messages of a chat and keeps its counters in step. User instructions, assistant
 * replies and tool results are each shaped by their own function, and all of them end in
 * push_message(), which appends the message and adds its size. Notes wait in a queue until the
 * next instruction takes them. Counters stop at their limits instead of wrapping, so a long chat
 * cannot look short.
 */
#include "assistant/conversation.h"

#include <sys/random.h>
#include <unistd.h>

#include <array>
#include <atomic>
#include <chrono>
#include <limits>

#include <fmt/format.h>
#include <nlohmann/json.hpp>

#include "assistant/saturating.h"
#include "engine/log/engine_log.h"
#include "mcp/base64.h"

namespace quodra::assistant {

namespace {

// Stops at 0 where plain unsigned subtraction would wrap: 3 minus 5 gives 0, not a huge number.
std::uint64_t sat_sub(std::uint64_t a, std::uint64_t b) { return a < b ? 0 : a - b; }

// Keeps time-based ids apart when one process makes two of them at the same clock reading.
std::atomic<std::uint32_t> g_id_counter{0};

// getrandom may deliver fewer bytes than asked, so the loop continues from where it stopped. On
// false the array may be partly filled and must not be used.
bool random_bytes(std::array<unsigned char, 16>& out) {
  std::size_t got = 0;
  while (got < out.size()) {
    ssize_t n = getrandom(out.data() + got, out.size() - got, 0);
    if (n <= 0) return false;
    got += static_cast<std::size_t>(n);
  }
  return true;
}

std::string time_based_id() {
  engine::log_record(engine::LogLevel::Warning, "vantel_assistant::conversation",
                     "assistant: the system's random source failed; the conversation id comes from the time instead");
  auto since = std::chrono::system_clock::now().time_since_epoch();
  // A clock set before 1970 gives a negative count, which would turn into a huge unsigned number;
  // 0 is used instead.
  auto ns = since.count() < 0 ? 0 : std::chrono::duration_cast<std::chrono::nanoseconds>(since).count();
  // The widths 16, 8 and 8 add up to 32 hex digits, the same length as a random id.
  return fmt::format("{:016x}{:08x}{:08x}", static_cast<std::uint64_t>(ns), static_cast<std::uint32_t>(getpid()),
                     g_id_counter.fetch_add(1));
}

}  // namespace

Conversation::Conversation() = default;
Conversation::~Conversation() = default;
Conversation::Conversation(Conversation&&) noexcept = default;
Conversation& Conversation::operator=(Conversation&&) noexcept = default;

std::uint64_t base64_length(std::uint64_t n) {
  // Rounds up without computing n + 2, which could overflow near the top of the range. For n = 4
  // this gives 1 + 1 = 2 groups, so 8 characters.
  std::uint64_t groups = n / 3 + (n % 3 != 0);
  // Compares before multiplying, because groups * 4 could exceed 64 bits.
  return groups > kMax64 / 4 ? kMax64 : groups * 4;
}

Conversation new_conversation() {
  Conversation c;
  std::array<unsigned char, 16> bytes{};
  if (random_bytes(bytes)) {
    for (unsigned char b : bytes) c.id += fmt::format("{:02x}", b);
  } else {
    c.id = time_based_id();
  }
  return c;
}

// Counts the whole message, including any Base64 in it; push_user_instruction() takes the
// pictures' share out again afterwards.
void push_message(Conversation& c, std::string_view role, Json blocks) {
  Json message{{"content", std::move(blocks)}, {"role", role}};
  // The size must be taken before the message is moved into the list.
  c.text_bytes = sat_add(c.text_bytes, compact(message).size());
  c.messages.push_back(std::move(message));
}

Json text_block(std::string_view text) { return Json{{"text", text}, {"type", "text"}}; }

Json image_block(const Picture& p) {
  // Both branches yield a temporary string, which the reference keeps alive to the end of the
  // function. A picture without data is encoded as an empty string.
  const std::string& bytes = p.data ? *p.data : std::string();
  std::string data =
      mcp::base64_encode({reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size()});
  return Json{{"source", Json{{"data", std::move(data)}, {"media_type", p.media_type}, {"type", "base64"}}},
              {"type", "image"}};
}

void push_user_instruction(Conversation& c, std::string_view context, const std::vector<Picture>& pictures,
                           std::string_view text) {
  // The notes are taken out of the queue here, so each one goes with a single instruction. The
  // clear() makes the emptied state certain after the move.
  std::vector<std::string> notes = std::move(c.notes);
  c.notes.clear();
  Json blocks = Json::array();
  for (const std::string& note : notes)
    if (!is_blank(note)) blocks.push_back(text_block(note));
  if (!is_blank(context)) blocks.push_back(text_block(context));
  std::uint64_t picture_sum = 0;
  for (const Picture& p : pictures) {
    blocks.push_back(image_block(p));
    // Uses size 0 for a picture without data, matching the empty string that image_block() writes
    // for it.
    picture_sum = sat_add(picture_sum, base64_length(p.data ? p.data->size() : 0));
  }
  if (!is_blank(text)) blocks.push_back(text_block(text));
  // With no notes, context, pictures or text, a filler block keeps the message from having empty
  // content.
  if (blocks.empty()) blocks.push_back(text_block("(no text)"));
  push_message(c, "user", std::move(blocks));
  if (c.turns != std::numeric_limits<std::uint32_t>::max()) ++c.turns;
  // Must follow push_message(), which has just added the full size. Base64 needs no escaping in
  // JSON, so its length is exactly its share: a 3-byte picture takes 4 bytes off.
  c.text_bytes = sat_sub(c.text_bytes, picture_sum);
  c.pictures = sat_add(c.pictures, pictures.size());
  c.picture_bytes = sat_add(c.picture_bytes, picture_sum);
}

Json drop_blocks_before_fallback(const Json& blocks) {
  if (!blocks.is_array()) return blocks;
  std::optional<std::size_t> fallback;
  // The search does not stop at the first match, so with several fallback blocks the last one
  // counts.
  for (std::size_t i = 0; i < blocks.size(); ++i) {
    const Json& b = blocks[i];
    if (b.is_object() && b.value("type", Json()) == "fallback") fallback = i;
  }
  if (!fallback) return blocks;
  Json out = Json::array();
  for (std::size_t i = 0; i < blocks.size(); ++i) {
    const Json& b = blocks[i];
    // The fallback block itself and everything after it stay, whatever their type.
    if (i < *fallback && !(b.is_object() && b.value("type", Json()) == "text")) continue;
    out.push_back(b);
  }
  return out;
}

Json sanitize_assistant_block(Json block) {
  if (!block.is_object()) return block;
  auto type = block.find("type");
  if (type == block.end() || !type->is_string()) return block;
  if (*type == "tool_use") {
    // The `_invalid` mark is removed so that it does not become part of the stored message.
    block.erase("_invalid");
    auto input = block.find("input");
    // A missing input, or one that is not an object, becomes {}, so that a stored tool call has an
    // object there.
    if (input == block.end() || !input->is_object()) block["input"] = Json::object();
  } else if (*type == "text") {
    auto text = block.find("text");
    if (text == block.end() || !text->is_string() || is_blank(text->get_ref<const std::string&>())) return nullptr;
  }
  return block;
}

void push_assistant_message(Conversation& c, const Json& blocks) {
  Json kept = Json::array();
  for (const Json& b : drop_blocks_before_fallback(blocks)) {
    Json s = sanitize_assistant_block(b);
    if (!s.is_null()) kept.push_back(std::move(s));
  }
  // If nothing is left after cleaning, no message is added at all, rather than one with empty
  // content.
  if (!kept.empty()) push_message(c, "assistant", std::move(kept));
}

// Blank texts are filled in whether a result's content is a plain string or a list of blocks. The
// message has the user role but does not count as a turn.
void push_tool_results(Conversation& c, Json blocks) {
  if (!blocks.is_array() || blocks.empty()) return;
  for (Json& b : blocks) {
    if (!b.is_object()) continue;
    auto content = b.find("content");
    if (content == b.end()) continue;
    if (content->is_array()) {
      for (Json& item : *content) {
        if (!item.is_object() || item.value("type", Json()) != "text") continue;
        auto t = item.find("text");
        if (t == item.end() || !t->is_string() || is_blank(t->get_ref<const std::string&>())) item["text"] = "(no output)";
      }
    } else if (content->is_string() && is_blank(content->get_ref<const std::string&>())) {
      *content = "(no output)";
    }
  }
  push_message(c, "user", std::move(blocks));
}

void push_user_text(Conversation& c, std::string_view text) { push_message(c, "user", Json::array({text_block(text)})); }

// When the queue is full the earlier notes stay and the new one is dropped. Repeats are tested
// only against waiting notes, so the same note can be queued again after an instruction has taken
// it.
void queue_note(Conversation& c, std::string_view note) {
  if (is_blank(note) || c.notes.size() >= kMaxNotes) return;
  for (const std::string& n : c.notes)
    if (n == note) return;
  c.notes.emplace_back(note);
}

}  // namespace quodra::assistant
