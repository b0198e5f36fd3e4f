// The MText code reader and the plain-text reading of MText contents.
#include "text/mtext_codes.h"

#include <algorithm>
#include <cmath>
#include <charconv>
#include <cstdlib>

#include "base/utf8.h"
#include "geom/types.h"
#include "text/font_catalog.h"
#include "text/unicode.h"

namespace quodra::text {
namespace {

// An unsigned integer argument: trimmed, one optional leading '+', ASCII digits only,
// within the given maximum.
std::optional<std::uint64_t> parse_unsigned(std::u32string_view raw, std::uint64_t max) {
  std::u32string t = trim_u32(raw);
  std::u32string_view s = t;
  if (s.empty()) return std::nullopt;
  if (s.front() == '+') s.remove_prefix(1);
  if (s.empty()) return std::nullopt;
  std::uint64_t v = 0;
  for (char32_t c : s) {
    if (c < '0' || c > '9') return std::nullopt;
    v = v * 10 + (c - '0');
    // Checking after each digit keeps v at or below max before the next multiplication, so with
    // the limits used here (at most 0xFFFFFFFF) v * 10 + 9 fits in 64 bits however long the digit
    // string is.
    if (v > max) return std::nullopt;
  }
  return v;
}

// The state of one reading. The open word collects pieces until a blank, a break or the end of the
// contents flushes it into out.entries. current indexes out.styles, which must hold the base style
// before the first character is read; groups can hold bare indices because styles already appended
// are not altered.
struct Reader {
  const MTextStyle& base;
  MTextCodes out;
  std::size_t current = 0;
  std::vector<std::size_t> groups;
  std::vector<MTextPiece> word;

  void flush() {
    if (word.empty()) return;
    out.entries.emplace_back(WordEntry{std::move(word)});
    word.clear();
  }
  // Extends the last piece only if it is text in the current style; after a style change or a
  // stack a new piece starts. The mark's entry is out.entries.size(), the index this word gets
  // once it is flushed, so the word must be flushed before any other entry is added.
  void append(char32_t c) {
    if (!word.empty()) {
      if (auto* t = std::get_if<TextPiece>(&word.back()); t && t->style == current) {
        t->text.push_back(c);
        out.marks.emplace_back(CharMark{out.entries.size(), word.size() - 1, t->text.size() - 1});
        return;
      }
    }
    word.emplace_back(TextPiece{std::u32string(1, c), current});
    out.marks.emplace_back(CharMark{out.entries.size(), word.size() - 1, 0});
  }
  // Applies f to a copy of the current style and makes the copy current. A change that alters
  // nothing still adds a style, so "ab\H2;cd" at height 2 gives two pieces. At kMaxMTextStyles the
  // change is dropped and the current style stays.
  template <typename F>
  void change(F&& f) {
    if (out.styles.size() >= kMaxMTextStyles) return;
    MTextStyle s = out.styles[current];
    f(s);
    out.styles.push_back(std::move(s));
    current = out.styles.size() - 1;
  }
  void brk() {
    flush();
    out.marks.emplace_back(BreakMark{out.entries.size()});
    out.entries.emplace_back(BreakEntry{current});
  }
};

// Resolves an argument such as "DejaVu Sans|b1|i0": the first field is the family, and only the
// exact fields b1 and i1 ask for a variant. With b1 the names tried are "DejaVu Sans bold",
// "DejaVu Sans-bold" and "DejaVu Sansbd", and the first hit wins; if none is found, the family
// alone goes to resolve_font.
std::optional<FontFace> font_switch_face(const std::u32string& arg) {
  std::vector<std::u32string> parts;
  std::u32string cur;
  for (char32_t c : arg) {
    if (c == '|') {
      parts.push_back(cur);
      cur.clear();
    } else {
      cur.push_back(c);
    }
  }
  parts.push_back(cur);
  const std::string family = base::u32_to_utf8(trim_u32(parts[0]));
  bool bold = false;
  bool italic = false;
  for (std::size_t i = 1; i < parts.size(); ++i) {
    if (parts[i] == U"b1") bold = true;
    if (parts[i] == U"i1") italic = true;
  }
  if (!bold && !italic) return resolve_font(family);
  const std::string word = bold && italic ? "bold italic" : bold ? "bold" : "italic";
  std::string no_blank_word;
  for (char c : word)
    if (c != ' ') no_blank_word.push_back(c);
  const std::string suffix = bold ? "bd" : "i";
  for (const std::string& name : {family + " " + word, family + "-" + no_blank_word, family + suffix})
    if (auto f = find_font(name)) return f;
  return resolve_font(family);
}

}  // namespace

std::u32string trim_u32(std::u32string_view s) {
  std::size_t a = 0;
  std::size_t b = s.size();
  while (a < b && base::is_unicode_space(s[a])) ++a;
  while (b > a && base::is_unicode_space(s[b - 1])) --b;
  return std::u32string(s.substr(a, b - a));
}

// Without a ';' the argument runs to the end and the second value is the length, so a caller that
// continues there stops. A start at or past the end gives an empty argument and comes back
// unchanged.
std::pair<std::u32string, std::size_t> read_code_argument(const std::u32string& chars, std::size_t start) {
  if (start >= chars.size()) return {std::u32string(), start};
  const std::size_t semi = chars.find(U';', start);
  if (semi == std::u32string::npos) return {chars.substr(start), chars.size()};
  return {chars.substr(start, semi - start), semi + 1};
}

CodeNumber parse_code_number(std::u32string_view text) {
  const std::u32string t = trim_u32(text);
  std::string ascii;
  for (char32_t c : t) {
    if (c >= 0x80) return {false, 0.0};
    ascii.push_back(static_cast<char>(c));
  }
  // from_chars reads the locale-independent decimal form (and the infinity and nan words)
  // but no leading '+', which the codes allow.
  std::string_view v = ascii;
  // The '+' stays when another sign follows, because "+-5" would otherwise be read as -5. A lone
  // "+" also stays and fails in from_chars.
  if (v.size() > 1 && v.front() == '+' && v[1] != '-' && v[1] != '+') v.remove_prefix(1);
  double value = 0.0;
  const auto [end, ec] = std::from_chars(v.data(), v.data() + v.size(), value, std::chars_format::general);
  if (v.empty() || ec != std::errc() || end != v.data() + v.size()) return {false, 0.0};
  if (!std::isfinite(value)) return {false, value};
  return {true, value};
}

MTextCodes read_mtext_codes(std::string_view contents, const MTextStyle& base) {
  const std::u32string s = base::utf8_to_u32(contents);
  Reader r{base, {}, 0, {}, {}};
  r.out.styles.push_back(base);
  std::size_t i = 0;
  const std::size_t n = s.size();
  // About one mark per character: room for them at once, not the array's doublings.
  r.out.marks.reserve(std::min(n, kMaxMTextEntries));
  while (i < n && r.out.entries.size() <= kMaxMTextEntries) {
    const char32_t c = s[i];
    if (c == '\n') {
      r.brk();
      ++i;
    } else if (c == '\r') {
      ++i;
    } else if (c == ' ') {
      r.flush();
      r.out.marks.emplace_back(SpaceMark{r.out.entries.size()});
      r.out.entries.emplace_back(SpaceEntry{r.current});
      ++i;
    } else if (c == '{') {
      // The group saves the style index, not a copy. Beyond kMaxMTextGroups nothing is saved, and
      // a '}' that finds the stack empty leaves the style alone.
      if (r.groups.size() < kMaxMTextGroups) r.groups.push_back(r.current);
      ++i;
    } else if (c == '}') {
      if (!r.groups.empty()) {
        r.current = r.groups.back();
        r.groups.pop_back();
      }
      ++i;
    } else if (c == '\\') {
      if (i + 1 >= n) break;  // a trailing backslash is dropped
      const char32_t code = s[i + 1];
      std::size_t next = i + 2;
      // Reads the argument and moves next past its ';'. A code with an argument has to call this
      // even when it ignores the value, or the argument would be read again as text.
      auto arg = [&]() {
        auto [a, after] = read_code_argument(s, i + 2);
        next = after;
        return a;
      };
      switch (code) {
        case 'P':
        case 'N': r.brk(); break;
        case '~': r.append(0xA0); break;
        case '\\':
        case '{':
        case '}': r.append(code); break;
        case 'L': r.change([](MTextStyle& st) { st.underline = true; }); break;
        case 'l': r.change([](MTextStyle& st) { st.underline = false; }); break;
        case 'O': r.change([](MTextStyle& st) { st.overline = true; }); break;
        case 'o': r.change([](MTextStyle& st) { st.overline = false; }); break;
        case 'K':
        case 'k': r.out.marks.emplace_back(CodeMark{}); break;
        // A trailing x makes the number a factor on the current height: "0.5x" at height 2 gives
        // 1. The range check applies to the number itself, not to the resulting height.
        case 'H': {
          std::u32string a = trim_u32(arg());
          bool factor = false;
          if (!a.empty() && (a.back() == 'x' || a.back() == 'X')) {
            factor = true;
            a.pop_back();
          }
          const CodeNumber num = parse_code_number(a);
          if (num.ok && num.value > 0.0 && num.value < 1000000.0) {
            r.change([&](MTextStyle& st) { st.height = factor ? st.height * num.value : num.value; });
          }
          break;
        }
        // Unlike the height code, a trailing x is just stripped: "0.8x" and "0.8" both set the
        // factor to 0.8. The CodeMark is added whether or not the value is accepted.
        case 'W': {
          r.out.marks.emplace_back(CodeMark{});
          std::u32string a = arg();
          while (!a.empty() && (a.back() == 'x' || a.back() == 'X')) a.pop_back();
          const CodeNumber num = parse_code_number(a);
          if (num.ok && num.value > 0.01 && num.value < 100.0)
            r.change([&](MTextStyle& st) { st.width_factor = num.value; });
          break;
        }
        case 'Q': {
          r.out.marks.emplace_back(CodeMark{});
          const CodeNumber num = parse_code_number(arg());
          if (num.ok && std::fabs(num.value) < 85.0)
            r.change([&](MTextStyle& st) { st.oblique = num.value * geom::kPi / 180.0; });
          break;
        }
        case 'A': {
          r.out.marks.emplace_back(CodeMark{});
          const auto v = parse_unsigned(arg(), 255);
          if (v && *v <= 2) r.change([&](MTextStyle& st) { st.stack_alignment = static_cast<std::uint8_t>(*v); });
          break;
        }
        // 0 and 256 to 65535 clear the colour to none; an argument that parse_unsigned refuses,
        // such as -1 or 70000, keeps the current colour.
        case 'C': {
          const auto v = parse_unsigned(arg(), 65535);
          if (v) {
            r.change([&](MTextStyle& st) {
              if (*v >= 1 && *v <= 255) st.colour = ColourIndex{static_cast<std::uint16_t>(*v)};
              else st.colour = std::monostate{};
            });
          }
          break;
        }
        case 'c': {
          const auto v = parse_unsigned(arg(), 0xFFFFFFFFull);
          if (v) r.change([&](MTextStyle& st) { st.colour = TrueColour{static_cast<std::uint32_t>(*v & 0xFFFFFF)}; });
          break;
        }
        case 'f':
        case 'F': {
          const std::u32string a = arg();
          std::u32string family = a.substr(0, std::min(a.find(U'|'), a.size()));
          if (trim_u32(family).empty()) break;
          const std::optional<FontFace> face = font_switch_face(a);
          r.change([&](MTextStyle& st) { st.font = face; });
          break;
        }
        // The stack has its own scan because a backslash takes the next character literally, even
        // a ';' or a separator, which read_code_argument would not respect. Only the first
        // unescaped '/', '#' or '^' splits: "1\/2/3" gives "1/2" over "3".
        case 'S': {
          std::u32string upper;
          std::u32string lower;
          char32_t sep = 0;
          std::size_t j = i + 2;
          for (; j < n; ++j) {
            char32_t ch = s[j];
            if (ch == ';') {
              ++j;
              break;
            }
            if (ch == '\\') {
              // A backslash as the last character ends the scan on itself; the outer loop then
              // meets it and stops.
              if (j + 1 >= n) break;
              ch = s[++j];
              (sep == 0 ? upper : lower).push_back(ch);
              continue;
            }
            if (sep == 0 && (ch == '/' || ch == '#' || ch == '^')) {
              sep = ch;
              continue;
            }
            (sep == 0 ? upper : lower).push_back(ch);
          }
          next = std::min(j, n);
          // The stack joins the open word without a flush, so "1\S1/2;" is one word of two pieces.
          // If no separator was found, '/' is stored.
          r.word.emplace_back(StackPiece{std::move(upper), std::move(lower), sep == 0 ? U'/' : sep, r.current});
          r.out.marks.emplace_back(StackMark{r.out.entries.size(), r.word.size() - 1});
          break;
        }
        case 'p': arg(); break;
        // An unknown code swallows everything up to the next ';', or the rest of the contents if
        // there is none.
        default:
          if (i + 2 < n) r.out.marks.emplace_back(CodeMark{});
          arg();
          break;
      }
      i = next;
    } else {
      r.append(c);
      ++i;
    }
  }
  r.flush();
  // r.out is a member, so a plain return would copy it; the move hands over its vectors.
  return std::move(r.out);
}

// Scans the contents without the style reader: braces and '\r' vanish, escaped characters lose
// their backslash, and codes without a case of their own are dropped up to their ';'. Without a
// ';' the rest goes too, so "x\fArial" gives "x".
std::string mtext_to_plain_text(std::string_view contents) {
  const std::u32string s = base::utf8_to_u32(contents);
  std::u32string out;
  std::size_t i = 0;
  const std::size_t n = s.size();
  while (i < n) {
    const char32_t c = s[i];
    if (c == '\r' || c == '{' || c == '}') {
      ++i;
      continue;
    }
    if (c != '\\') {
      out.push_back(c);
      ++i;
      continue;
    }
    if (i + 1 >= n) break;
    const char32_t code = s[i + 1];
    switch (code) {
      case 'P':
      case 'N': out.push_back('\n'); i += 2; break;
      case '~': out.push_back(' '); i += 2; break;
      case '\\':
      case '{':
      case '}': out.push_back(code); i += 2; break;
      case 'K': case 'k': case 'L': case 'l': case 'O': case 'o': i += 2; break;
      case 'S': {
        std::size_t j = i + 2;
        std::u32string stack;
        while (j < n && s[j] != ';') {
          stack.push_back(s[j] == '#' || s[j] == '^' ? U'/' : s[j]);
          ++j;
        }
        i = j < n ? j + 1 : n;
        // A digit right before a stack that starts with a digit needs a blank between them:
        // "1\S1/2;" must read "1 1/2", not "11/2".
        if (!out.empty() && out.back() >= '0' && out.back() <= '9' && !stack.empty() && stack.front() >= '0' &&
            stack.front() <= '9')
          out.push_back(' ');
        while (!stack.empty() && stack.back() == '/') stack.pop_back();
        out += stack;
        break;
      }
      default: {
        const std::size_t semi = s.find(U';', i + 2);
        i = semi == std::u32string::npos ? n : semi + 1;
        break;
      }
    }
  }
  return base::u32_to_utf8(out);
}

}  // namespace quodra::text
