// One drawing's chat with the assistant service, kept in the exact JSON form the service
// receives, with the notes waiting for the next instruction and the running counters
// that keep a chat inside the service's limits. Lives in memory only.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "assistant/texts.h"

namespace quodra::assistant {

/// One picture of an instruction: its media type ("image/png" or "image/jpeg") and its
/// encoded bytes, shared and read-only.
struct Picture {
  std::string media_type;
  std::shared_ptr<const std::string> data;
};

/// The Base64 length of n bytes: 4 × ⌈n/3⌉, saturating.
std::uint64_t base64_length(std::uint64_t n);

struct Conversation {
  Conversation();
  ~Conversation();
  Conversation(Conversation&&) noexcept;
  Conversation& operator=(Conversation&&) noexcept;

  std::string id;
  std::vector<Json> messages;       // message objects, oldest first
  std::vector<std::string> notes;   // at most 4
  std::uint64_t text_bytes = 0;     // compact JSON of every message, pictures' Base64 left out
  std::uint64_t pictures = 0;
  std::uint64_t picture_bytes = 0;  // Base64 lengths of those pictures
  std::uint32_t turns = 0;          // instructions appended
};

inline constexpr std::size_t kMaxNotes = 4;
inline constexpr std::size_t kChatMessageLimit = 200;
inline constexpr std::uint64_t kChatTextLimit = 4194304;
inline constexpr std::size_t kPicturesPerMessage = 4;
inline constexpr std::uint64_t kPicturesPerChat = 20;
inline constexpr std::uint64_t kChatPictureBytes = 15728640;
inline constexpr std::string_view kChatTooLong = "This chat is long; start a new chat.";
inline constexpr std::string_view kUndoneNote = "(The user undid your last changes.)";

/// An empty conversation with a fresh 32-digit id from the system's random source.
Conversation new_conversation();

void push_message(Conversation& c, std::string_view role, Json blocks);
void push_user_instruction(Conversation& c, std::string_view context, const std::vector<Picture>& pictures,
                           std::string_view text);
void push_assistant_message(Conversation& c, const Json& blocks);
void push_tool_results(Conversation& c, Json blocks);
void push_user_text(Conversation& c, std::string_view text);
void queue_note(Conversation& c, std::string_view note);

Json text_block(std::string_view text);
Json image_block(const Picture& picture);
/// Before the last "fallback" block only text blocks stay; nothing changes without one.
Json drop_blocks_before_fallback(const Json& blocks);
/// The block as it may be stored, or null when it is dropped (a blank text block).
Json sanitize_assistant_block(Json block);

}  // namespace quodra::assistant
