/*
 * Parses LISP text into values, one datum per call of lisp_read_datum, which leaves the reader's
 * position just behind the datum so that the next call can continue there. Open lists and quotes
 * are kept on an explicit stack of frames instead of the call stack. Each finished datum is handed
 * to the innermost frame; closing a list or completing a quote yields a new datum that is handed
 * outward in turn, until no frame is open and it is returned. lisp_read_all repeats this to the
 * end of the text, lisp_read_one does it once.
 */
#include "engine/lisp/reader.h"

#include <charconv>
#include <cstdlib>

namespace quodra::lisp {

namespace {

// Quotes take a frame just as lists do, so both count towards this limit.
constexpr std::size_t kMaxFrames = 2000;

// The length of the blank at the position (ASCII or a Unicode white-space character in
// UTF-8), 0 when there is none.
std::size_t blank_length(std::string_view t, std::size_t i) {
  unsigned char c = static_cast<unsigned char>(t[i]);
  if ((c >= 9 && c <= 13) || c == 32) return 1;
  if (c < 0x80) return 0;
  // Bytes past the end read as 0, which matches no pattern below, so a sequence cut off by the end
  // of the text is no blank.
  auto at = [&](std::size_t k) { return i + k < t.size() ? static_cast<unsigned char>(t[i + k]) : 0; };
  if (c == 0xC2 && (at(1) == 0x85 || at(1) == 0xA0)) return 2;
  if (c == 0xE1 && at(1) == 0x9A && at(2) == 0x80) return 3;  // U+1680
  if (c == 0xE2 && at(1) == 0x80) {
    unsigned char d = at(2);
    if ((d >= 0x80 && d <= 0x8A) || d == 0xA8 || d == 0xA9 || d == 0xAF) return 3;  // U+2000-200A, 2028, 2029, 202F
  }
  if (c == 0xE2 && at(1) == 0x81 && at(2) == 0x9F) return 3;  // U+205F
  if (c == 0xE3 && at(1) == 0x80 && at(2) == 0x80) return 3;  // U+3000
  return 0;
}

// Two bytes are enough because the caller passes at most octal 777, which is 511. For example \351
// is 0xE9 and becomes the bytes C3 A9.
void append_utf8(std::string& out, unsigned cp) {
  if (cp < 0x80) {
    out += static_cast<char>(cp);
  } else {
    out += static_cast<char>(0xC0 | (cp >> 6));
    out += static_cast<char>(0x80 | (cp & 0x3F));
  }
}

bool is_digit(char c) { return c >= '0' && c <= '9'; }

// A number token too large for a real (1e999, or a hundred thousand digits) reads as the
// nearest real, an infinity, which prints as 1.#INF or -1.#INF.
LispValue token_value(std::string_view tok) {
  // Integer: optional sign and digits only.
  {
    // The token must not be empty. The caller ensures this by coming here only at a character that
    // is neither blank nor delimiter.
    std::size_t i = tok[0] == '+' || tok[0] == '-' ? 1 : 0;
    // A lone sign leaves no digits, so + and - go on to become symbols.
    bool digits = i < tok.size();
    for (std::size_t k = i; k < tok.size(); ++k) digits = digits && is_digit(tok[k]);
    if (digits) {
      std::int64_t v = 0;
      // from_chars accepts no plus sign, so the sign is cut off and applied afterwards. Digits too
      // many for 64 bits make it fail, and the token then falls through to the real branch.
      std::string_view body = tok.substr(i);
      auto [p, ec] = std::from_chars(body.data(), body.data() + body.size(), v);
      if (ec == std::errc() && p == body.data() + body.size()) {
        if (tok[0] == '-') v = -v;
        // The range test comes after the negation, so -2147483648 is still an integer while
        // 2147483648 becomes a real.
        if (v >= INT32_MIN && v <= INT32_MAX) return LispValue::integer(static_cast<std::int32_t>(v));
        return LispValue::real(static_cast<double>(v));
      }
    }
  }
  // Real: the usual decimal grammar over digits, signs, points and exponent letters.
  if (is_digit(tok[0]) || tok[0] == '+' || tok[0] == '-' || tok[0] == '.') {
    std::size_t i = 0, n = tok.size();
    if (tok[i] == '+' || tok[i] == '-') ++i;
    std::size_t mant_digits = 0;
    while (i < n && is_digit(tok[i])) ++i, ++mant_digits;
    if (i < n && tok[i] == '.') {
      ++i;
      while (i < n && is_digit(tok[i])) ++i, ++mant_digits;
    }
    // One digit on either side of the point is enough: "1." and ".5" are reals.
    bool ok = mant_digits > 0;
    if (ok && i < n && (tok[i] == 'e' || tok[i] == 'E')) {
      ++i;
      if (i < n && (tok[i] == '+' || tok[i] == '-')) ++i;
      std::size_t exp_digits = 0;
      while (i < n && is_digit(tok[i])) ++i, ++exp_digits;
      ok = exp_digits > 0;
    }
    // The whole token must match, so 1+ and 0x10 become symbols and strtod never sees the
    // hexadecimal, "inf" or "nan" forms it would accept.
    if (ok && i == n) {
      // strtod needs a terminating null, which a view into the text does not have.
      std::string s(tok);
      return LispValue::real(std::strtod(s.c_str(), nullptr));
    }
  }
  // Setting bit 0x20 folds ASCII case, so NIL and Nil also give the nil value instead of a symbol.
  if (tok.size() == 3 && (tok[0] | 0x20) == 'n' && (tok[1] | 0x20) == 'i' && (tok[2] | 0x20) == 'l') return LispValue();
  return lisp_symbol(tok);
}

// An open list, or a quote waiting for its datum. Once dot is set, the next datum goes to tail
// instead of elements; tail is optional so that an explicit nil, as in (a . nil), differs from a
// tail still to come.
struct Frame {
  bool quote = false;
  std::vector<LispValue> elements;
  bool dot = false;
  std::optional<LispValue> tail;
};

LispError error(const char* m) { return {m, false}; }

}  // namespace

std::variant<LispValue, LispEndOfInput, LispError> lisp_read_datum(LispReader& r) {
  std::string_view t = r.text;
  std::vector<Frame> frames;
  while (true) {
    // Skip blanks and comments.
    while (r.pos < t.size()) {
      if (std::size_t b = blank_length(t, r.pos)) {
        r.pos += b;
      } else if (t[r.pos] == ';') {
        if (r.pos + 1 < t.size() && t[r.pos + 1] == '|') {
          // The search starts behind the opening bar, so ";|;" does not close itself. An unclosed
          // block comment runs to the end of the text.
          std::size_t end = t.find("|;", r.pos + 2);
          r.pos = end == std::string_view::npos ? t.size() : end + 2;
        } else {
          std::size_t end = t.find('\n', r.pos);
          r.pos = end == std::string_view::npos ? t.size() : end + 1;
        }
      } else {
        break;
      }
    }
    if (r.pos >= t.size()) {
      if (frames.empty()) return LispEndOfInput{};
      // An open list anywhere on the stack decides the message: '(a reports the list, a lone ' the
      // quote.
      for (const Frame& f : frames)
        if (!f.quote) return error("malformed list on input");
      return error("malformed quote on input");
    }
    std::optional<LispValue> datum;
    char c = t[r.pos];
    if (c == '"') {
      std::string s;
      std::size_t i = r.pos + 1;
      bool closed = false;
      while (i < t.size()) {
        char d = t[i++];
        if (d == '"') {
          closed = true;
          break;
        }
        if (d != '\\') {
          s += d;
          continue;
        }
        // A backslash as the last character leaves the string unclosed and is reported below.
        if (i >= t.size()) break;
        char e = t[i++];
        switch (e) {
          case 'e': s += '\x1b'; break;
          case 'n': s += '\n'; break;
          case 'r': s += '\r'; break;
          case 't': s += '\t'; break;
          default:
            if (e >= '0' && e <= '7') {
              unsigned v = static_cast<unsigned>(e - '0');
              // Takes up to two more octal digits: \101 gives 65, the letter A, and a fourth digit
              // would be ordinary text.
              for (int k = 0; k < 2 && i < t.size() && t[i] >= '0' && t[i] <= '7'; ++k) v = v * 8 + (t[i++] - '0');
              append_utf8(s, v);
            } else {
              // Other escaped characters stand for themselves, which covers \" and \\.
              s += e;
            }
        }
      }
      if (!closed) return error("malformed string on input");
      r.pos = i;
      datum = lisp_string_value(std::move(s));
    } else if (c == '\'' || c == '(') {
      if (frames.size() >= kMaxFrames) return error("too deeply nested input");
      frames.emplace_back().quote = c == '\'';
      ++r.pos;
      continue;
    } else if (c == ')') {
      ++r.pos;
      // A closing parenthesis with no open list is skipped, and reading goes on.
      if (frames.empty()) continue;
      Frame& f = frames.back();
      // The quote has no datum yet, as in (').
      if (f.quote) return error("malformed quote on input");
      if (f.dot && !f.tail) return error("misplaced dot on input");
      // The elements are moved out before pop_back, since f refers into the stack. The finished
      // list then goes to the enclosing frame like any other datum.
      datum = lisp_list_with_tail(std::move(f.elements), f.tail ? std::move(*f.tail) : LispValue());
      frames.pop_back();
    } else {
      std::size_t start = r.pos;
      while (r.pos < t.size()) {
        char d = t[r.pos];
        if (d == '(' || d == ')' || d == '\'' || d == '"' || d == ';' || blank_length(t, r.pos)) break;
        ++r.pos;
      }
      std::string_view tok = t.substr(start, r.pos - start);
      // Only a point standing alone is the dot of a pair; in 1.5 it is part of a longer token.
      if (tok == "." && !frames.empty() && !frames.back().quote && !frames.back().elements.empty() &&
          !frames.back().dot) {
        frames.back().dot = true;
        continue;
      }
      datum = token_value(tok);
    }
    // Hand the complete datum to the open frames.
    while (true) {
      if (frames.empty()) return std::move(*datum);
      Frame& f = frames.back();
      if (f.quote) {
        // Wrapping gives a new datum, so the loop goes round again for the next frame: ''a becomes
        // (QUOTE (QUOTE a)).
        datum = lisp_list_from_values({lisp_symbol("QUOTE"), std::move(*datum)});
        frames.pop_back();
        continue;
      }
      if (!f.dot) {
        f.elements.push_back(std::move(*datum));
      } else if (!f.tail) {
        f.tail = std::move(*datum);
      } else {
        // A second datum after the dot, as in (a . b c).
        return error("misplaced dot on input");
      }
      break;
    }
  }
}

std::expected<std::vector<LispValue>, LispError> lisp_read_all(std::string_view text) {
  LispReader r{text};
  std::vector<LispValue> out;
  while (true) {
    auto d = lisp_read_datum(r);
    if (auto* v = std::get_if<LispValue>(&d)) {
      out.push_back(std::move(*v));
    } else if (auto* e = std::get_if<LispError>(&d)) {
      // The first error discards the values read so far.
      return std::unexpected(std::move(*e));
    } else {
      return out;
    }
  }
}

LispResult lisp_read_one(std::string_view text) {
  LispReader r{text};
  auto d = lisp_read_datum(r);
  if (auto* v = std::get_if<LispValue>(&d)) return std::move(*v);
  if (auto* e = std::get_if<LispError>(&d)) return std::unexpected(std::move(*e));
  // Text holding only blanks and comments gives nil, the same result as the text nil. Anything
  // after the first datum is not examined.
  return LispValue();
}

}  // namespace quodra::lisp
