// Base64 writing, and strict and lenient reading.
#include "engine/files/base64_text.h"

#include <cstdint>

namespace quodra::engine {

// Turns bytes into Base64 text and back. Writing takes three bytes at a time as a 24-bit number
// and emits four digits, with padding for a short last group. Both readers share decode_digits;
// the strict one checks length and padding first and passes on only the digits.
std::string encode_base64(std::string_view bytes) {
  static constexpr char kAlphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
  std::string out;
  out.reserve((bytes.size() + 2) / 3 * 4);
  std::size_t i = 0;
  for (; i + 3 <= bytes.size(); i += 3) {
    const std::uint32_t n = (std::uint32_t(std::uint8_t(bytes[i])) << 16) |
                            (std::uint32_t(std::uint8_t(bytes[i + 1])) << 8) | std::uint8_t(bytes[i + 2]);
    for (int s = 18; s >= 0; s -= 6) out += kAlphabet[(n >> s) & 63];
  }
  const std::size_t rest = bytes.size() - i;
  // One byte left gives two digits and "==", two give three digits and "=": the single byte "M"
  // becomes "TQ==".
  if (rest > 0) {
    std::uint32_t n = std::uint32_t(std::uint8_t(bytes[i])) << 16;
    if (rest == 2) n |= std::uint32_t(std::uint8_t(bytes[i + 1])) << 8;
    out += kAlphabet[(n >> 18) & 63];
    out += kAlphabet[(n >> 12) & 63];
    out += rest == 2 ? kAlphabet[(n >> 6) & 63] : '=';
    out += '=';
  }
  return out;
}

namespace {

// The bytes of Base64 digits; the lenient reading also takes the URL-safe digits and skips
// "=", blanks and line breaks.
std::optional<std::string> decode_digits(std::string_view text, bool lenient) {
  std::string out;
  out.reserve(text.size() / 4 * 3 + 2);
  std::uint32_t acc = 0;
  int bits = 0;
  for (unsigned char c : text) {
    int v;
    if (c >= 'A' && c <= 'Z') v = c - 'A';
    else if (c >= 'a' && c <= 'z') v = c - 'a' + 26;
    else if (c >= '0' && c <= '9') v = c - '0' + 52;
    else if (c == '+' || (lenient && c == '-')) v = 62;
    else if (c == '/' || (lenient && c == '_')) v = 63;
    else if (lenient && (c == '=' || c == ' ' || c == '\r' || c == '\n')) continue;
    else return std::nullopt;
    // Fewer than 8 bits wait between digits, so what shifts out at the top of `acc` has already
    // been written. Bits left at the end are dropped: "TQ" holds 12, giving one byte and 4 unused.
    acc = (acc << 6) | static_cast<std::uint32_t>(v);
    bits += 6;
    if (bits >= 8) {
      bits -= 8;
      out.push_back(static_cast<char>((acc >> bits) & 0xFF));
    }
  }
  return out;
}

}  // namespace

std::optional<std::string> decode_base64(std::string_view text) {
  std::size_t pad = 0;
  while (pad < 2 && pad < text.size() && text[text.size() - 1 - pad] == '=') ++pad;
  if (pad > 0 && text.size() % 4 != 0) return std::nullopt;
  const std::string_view body = text.substr(0, text.size() - pad);
  // A lone last digit has 6 bits, too few for a byte. Leaving the padding out altogether is
  // accepted, so "TQ" reads like "TQ==".
  if (body.size() % 4 == 1) return std::nullopt;
  return decode_digits(body, false);
}

std::optional<std::string> decode_base64_lenient(std::string_view text) { return decode_digits(text, true); }

}  // namespace quodra::engine
