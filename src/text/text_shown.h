// How much of one text is laid out and drawn.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>

namespace quodra::text {

/// The most characters of one text (a TEXT's value, an MTEXT's contents with their
/// codes) that are laid out, drawn and boxed: a small file may hold a text of millions,
/// and each character costs its glyph in every picture.
inline constexpr std::size_t kMaxTextCharacters = 100'000;

/// The front of a text that is laid out, and the characters after it that are not.
struct TextShown {
  std::string_view text;
  std::uint64_t left_out = 0;
};

/// The first kMaxTextCharacters characters (UTF-8 sequences; a stray byte counts as one)
/// of the text, never cut inside a sequence.
inline TextShown text_shown(std::string_view text, std::size_t limit = kMaxTextCharacters) {
  // A character starts at every byte that does not continue a sequence.
  auto starts = [](char c) { return (static_cast<unsigned char>(c) & 0xC0) != 0x80; };
  if (text.size() <= limit) return {text, 0};
  std::size_t chars = 0, cut = text.size();
  for (std::size_t i = 0; i < text.size(); ++i)
    if (starts(text[i]) && chars++ == limit) {
      cut = i;
      break;
    }
  if (cut == text.size()) return {text, 0};
  std::uint64_t rest = 0;
  for (std::size_t i = cut; i < text.size(); ++i) rest += starts(text[i]);
  return {text.substr(0, cut), rest};
}

}  // namespace quodra::text
