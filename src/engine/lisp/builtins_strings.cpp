// Texts: joining, cutting, case, conversion to and from numbers and codes, searching,
// file-name parts and the WCMATCH wildcard patterns. Positions count characters.
#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdlib>
#include <map>
#include <unordered_set>

#include <unicode/uchar.h>

#include "base/utf8.h"
#include "engine/lisp/builtins.h"
#include "engine/lisp/builtins_strings.h"
#include "engine/lisp/printer.h"
#include "engine/lisp/reader.h"
#include "text/unicode.h"

namespace quodra::lisp {

namespace {

// Indexes into the result count characters, while indexes into the argument count bytes.
// byte_offset converts from the first to the second.
std::u32string decode(std::string_view s) { return base::utf8_to_u32(s); }

// The code points of the text's characters, so that a trim goes by whole characters.
std::unordered_set<char32_t> trim_char_set(std::string_view text) {
  const std::u32string cps = decode(text);
  return {cps.begin(), cps.end()};
}

// The surrogates 0xD800 to 0xDFFF are left out because UTF-8 has no form for them. Callers drop a
// number that fails this test instead of reporting it, so 55296 adds nothing to their text.
bool scalar(std::int64_t cp) { return cp >= 0 && cp <= 0x10FFFF && !(cp >= 0xD800 && cp <= 0xDFFF); }

void encode(std::string& out, char32_t cp) { base::append_utf8(out, cp); }

// Encodes the half-open range [from, to). `to` is cut to the length, so the default means up to
// the end.
std::string encode_all(const std::u32string& cps, std::size_t from = 0, std::size_t to = SIZE_MAX) {
  std::string out;
  for (std::size_t i = from; i < std::min(to, cps.size()); ++i) encode(out, cps[i]);
  return out;
}

// Byte offset of the n-th character.
std::size_t byte_offset(std::string_view s, std::size_t chars) {
  // Each round steps over one lead byte and then its continuation bytes (10xxxxxx). In "aéb", two
  // characters give offset 3, as "é" takes two bytes. A count past the end stops at s.size(), so
  // the result can go straight into substr.
  std::size_t i = 0;
  while (i < s.size() && chars > 0) {
    ++i;
    while (i < s.size() && (static_cast<unsigned char>(s[i]) & 0xC0) == 0x80) ++i;
    --chars;
  }
  return i;
}

bool is_blank(char32_t c) { return (c >= 9 && c <= 13) || c == 32 || u_isUWhiteSpace(static_cast<UChar32>(c)); }

// Gives the error for the first argument in [from, to) that is not a string, or nullopt when they
// all are. `to` is cut to the argument count, so the arity has to be checked separately.
std::optional<LispError> need_strings(const Args& a, std::size_t from, std::size_t to) {
  for (std::size_t i = from; i < std::min(to, a.size()); ++i)
    if (a[i].tag() != LispTag::Str) return lisp_bad_argument_error("stringp", a[i]);
  return std::nullopt;
}
// Returns from the function that uses it, so the lines after it may call text() on the arguments
// it covered.
#define NEED_STRINGS(a, from, to) \
  if (auto type_error = need_strings(a, from, to)) return std::unexpected(std::move(*type_error))

// The file name of a path under Windows rules, with separators turned into "/".
std::string file_name(std::string_view path) {
  std::string p(path);
  std::replace(p.begin(), p.end(), '\\', '/');
  // A server prefix (//server/share) is no file name, like a drive or the root.
  if (p.size() > 2 && p.starts_with("//") && p[2] != '/') {
    // In "//server/share/a.dwg" the server ends at 8 and the share at 14, which leaves "/a.dwg".
    // With nothing after the share the name is empty.
    std::size_t server_end = p.find('/', 2);
    // npos is passed on as it is, because npos + 1 would wrap to 0 and search again from the
    // start.
    std::size_t share_end = server_end == std::string::npos ? server_end : p.find('/', server_end + 1);
    p = share_end == std::string::npos ? "" : p.substr(share_end);
  }
  while (!p.empty() && p.back() == '/') p.pop_back();
  std::size_t slash = p.rfind('/');
  std::string name = slash == std::string::npos ? p : p.substr(slash + 1);
  // "C:plan.dwg" has a drive but no separator, so the drive is cut here. After a slash it is
  // already gone.
  if (slash == std::string::npos && name.size() >= 2 && name[1] == ':') name = name.substr(2);
  if (name == ".." || name == ".") return "";
  return name;
}

// --- WCMATCH -------------------------------------------------------------------------
struct Element {
  // Nothing stands for a malformed piece of pattern and matches no character, so an alternative
  // that reaches it fails. `c` has a meaning for Char, `negated` and `ranges` for Class.
  enum Kind : std::uint8_t { Digit, Alpha, NonAlnum, Any, Star, Char, Class, Nothing } kind;
  char32_t c = 0;
  Element(Kind k, char32_t ch = 0) : kind(k), c(ch) {}
  bool negated = false;
  std::vector<std::pair<char32_t, char32_t>> ranges;
};

// Backtracking matcher for one alternative. It holds references to the text, the elements and the
// step counter, so these must outlive it. Remembered failures belong to this one element list and
// cannot be carried over to another.
struct Matcher {
  const std::u32string& text;
  const std::vector<Element>& elems;
  // The caller's counter: what one alternative spends is gone for the next.
  std::uint64_t& steps;
  std::unordered_set<std::uint64_t> failed;
  // Tells "gave up" from "does not match". Once it is set, a false from match or one proves
  // nothing, so it must be read before the result is used.
  bool exhausted = false;

  // Takes n steps from the budget. When too few are left it zeroes the counter, so the caller sees
  // the whole budget as spent.
  bool charge(std::uint64_t n) {
    if (steps < n) {
      exhausted = true;
      steps = 0;
      return false;
    }
    steps -= n;
    return true;
  }
  // std::isalpha is defined for values in the range of unsigned char, hence the test for ASCII
  // before it.
  bool alpha(char32_t c) { return (c < 128 && std::isalpha(static_cast<int>(c))) || u_hasBinaryProperty(c, UCHAR_ALPHABETIC); }
  // Wider than "#", which takes 0 to 9: "½" counts as numeric here, so neither "#" nor "." matches
  // it.
  bool numeric(char32_t c) {
    if (c >= '0' && c <= '9') return true;
    auto t = u_charType(static_cast<UChar32>(c));
    return t == U_DECIMAL_DIGIT_NUMBER || t == U_LETTER_NUMBER || t == U_OTHER_NUMBER;
  }
  bool one(const Element& e, char32_t c) {
    switch (e.kind) {
      case Element::Digit: return c >= '0' && c <= '9';
      case Element::Alpha: return alpha(c);
      case Element::NonAlnum: return !alpha(c) && !numeric(c);
      case Element::Any: return true;
      case Element::Char: return c == e.c;
      case Element::Class: {
        bool in = false;
        for (auto [lo, hi] : e.ranges) {
          // A step for each range makes a long class pay for its length. The false returned here
          // is no answer about the character, as `exhausted` is then set.
          if (!charge(1)) return false;
          if (c >= lo && c <= hi) in = true;
        }
        // For "[~0-9]" and "a", `in` is false and `negated` true, so the character matches.
        return in != e.negated;
      }
      default: return false;
    }
  }
  // Whether the elements from ei on match the whole rest of the text from ti on. Only a star
  // recurses, so depth counts the stars passed so far, and the 257th one ends the match as too
  // complex.
  bool match(std::size_t ti, std::size_t ei, int depth) {
    if (exhausted) return false;
    if (depth > 256) {
      exhausted = true;
      return false;
    }
    // Packs the state into one number: depth in the low 9 bits, which hold up to 511, the elements
    // left from bit 9 and the characters left from bit 32. The fields stay apart while fewer than
    // 2^23 elements are left. It has to be built before the lambda below, which moves ti and ei.
    std::uint64_t key = (static_cast<std::uint64_t>(text.size() - ti) << 32) ^ (static_cast<std::uint64_t>(elems.size() - ei) << 9) ^ depth;
    if (failed.contains(key)) {
      // A known failure still costs a step, so that repeated visits use up the budget too. The
      // answer is false whether or not the step could be paid.
      charge(1);
      return false;
    }
    if (!charge(2)) return false;
    bool ok = [&] {
      while (ei < elems.size()) {
        if (!charge(1)) return false;
        const Element& e = elems[ei];
        if (e.kind == Element::Star) {
          // Tries the shortest stretch first. `skip` may equal the text's length, which lets a
          // star at the end match nothing.
          for (std::size_t skip = ti; skip <= text.size(); ++skip)
            if (match(skip, ei + 1, depth + 1)) return true;
          return false;
        }
        if (ti >= text.size() || !one(e, text[ti])) return false;
        ++ti;
        ++ei;
      }
      // The pattern must cover the whole text: "ab" does not match "abc".
      return ti == text.size();
    }();
    // A false caused by running out is not remembered, as it proves nothing about the state. The
    // cap bounds the memory; beyond it results stay the same and repeated states are worked out
    // again.
    if (!ok && !exhausted && failed.size() < 100000) failed.insert(key);
    return ok;
  }
};

// Turns one alternative, already split at the commas and without its leading "~", into elements.
// Apart from the star, an element stands for exactly one character of the text.
std::vector<Element> parse_alternative(const std::u32string& p) {
  std::vector<Element> out;
  for (std::size_t i = 0; i < p.size(); ++i) {
    char32_t c = p[i];
    if (c == '#') out.push_back({Element::Digit});
    else if (c == '@') out.push_back({Element::Alpha});
    else if (c == '.') out.push_back({Element::NonAlnum});
    else if (c == '?') out.push_back({Element::Any});
    else if (c == '*') out.push_back({Element::Star});
    else if (c == '`') {
      // The character after a backquote is taken literally. A backquote with nothing after it
      // makes the alternative unmatchable.
      if (i + 1 < p.size()) out.push_back({Element::Char, p[++i]});
      else out.push_back({Element::Nothing});
    } else if (c == '[') {
      std::size_t close = i + 1;
      while (close < p.size() && p[close] != ']') ++close;
      // A "[" without "]" makes the alternative unmatchable, and the rest of it is not read.
      if (close >= p.size()) {
        out.push_back({Element::Nothing});
        break;
      }
      Element e{Element::Class};
      std::size_t k = i + 1;
      // "~" negates only when something follows it: "[~a]" is any character but "a", "[~]" is the
      // character "~" itself.
      if (close - k >= 2 && p[k] == '~') {
        e.negated = true;
        ++k;
      }
      for (; k < close; ++k) {
        // "-" makes a range only between two characters of the class. "[a-c]" gives a to c, while
        // "[a-]" gives "a" and "-" as single characters.
        if (k + 2 < close && p[k + 1] == '-') {
          e.ranges.push_back({p[k], p[k + 2]});
          k += 2;
        } else {
          e.ranges.push_back({p[k], p[k]});
        }
      }
      if (close == i + 1) e = {Element::Nothing};
      out.push_back(std::move(e));
      // Stops on the "]", which the loop's own increment then passes.
      i = close;
    } else {
      out.push_back({Element::Char, c});
    }
  }
  return out;
}

}  // namespace

std::expected<bool, LispError> lisp_wcmatch(std::string_view text_s, std::string_view pattern_s, std::uint64_t& steps) {
  std::u32string text = decode(text_s), pattern = decode(pattern_s);
  // Starts with one empty alternative, so an empty pattern matches the empty text.
  std::vector<std::u32string> alts(1);
  bool in_class = false;
  for (std::size_t i = 0; i < pattern.size(); ++i) {
    if (steps == 0) return std::unexpected(LispError{"wcmatch: pattern too complex", false});
    --steps;
    char32_t c = pattern[i];
    // The backquote is copied along with its character, because parse_alternative needs it to see
    // the escape. "a`,b,c" splits into "a`,b" and "c".
    if (c == '`' && i + 1 < pattern.size()) {
      alts.back().push_back(c);
      alts.back().push_back(pattern[++i]);
      continue;
    }
    if (c == '[') in_class = true;
    else if (c == ']') in_class = false;
    // A comma within brackets is a member of the class, not a separator.
    if (c == ',' && !in_class) {
      alts.emplace_back();
      continue;
    }
    alts.back().push_back(c);
  }
  for (std::u32string& alt : alts) {
    // A leading "~" negates the whole alternative. Alone it is an ordinary character.
    bool negate = alt.size() >= 2 && alt[0] == '~';
    if (negate) alt.erase(alt.begin());
    std::vector<Element> elems = parse_alternative(alt);
    Matcher m{text, elems, steps};
    bool r = m.match(0, 0, 0);
    // Must come before r is used: on a negated alternative the false of a match that gave up would
    // turn into true.
    if (m.exhausted) return std::unexpected(LispError{"wcmatch: pattern too complex", false});
    // The first alternative that holds decides. For "AB" and "~A*,AB" the first one fails by its
    // negation and the second gives true.
    if (r != negate) return true;
  }
  return false;
}

bool lisp_wcmatch_text(std::string_view text, std::string_view pattern) {
  std::uint64_t steps = 200000000;
  auto r = lisp_wcmatch(text, pattern, steps);
  return r && *r;
}

LispBuiltinResult bi_strcat(LispContext&, Args& a) {
  NEED_STRINGS(a, 0, a.size());
  std::size_t total = 0;
  for (const LispValue& v : a) total += v.text().size();
  // Checked on the summed sizes, so that an oversized result is refused before memory is reserved
  // for it.
  if (total > kLispMaxText) return std::unexpected(LispError{"out of memory: string longer than 8388608 bytes", true});
  std::string out;
  out.reserve(total);
  for (const LispValue& v : a) out += v.text();
  return lisp_string_value(std::move(out));
}
LispBuiltinResult bi_strlen(LispContext&, Args& a) {
  NEED_STRINGS(a, 0, a.size());
  std::size_t n = 0;
  // Counts the bytes that start a character. The lengths of several arguments add up, and no
  // argument gives 0.
  for (const LispValue& v : a)
    for (char c : v.text()) n += (static_cast<unsigned char>(c) & 0xC0) != 0x80;
  return LispValue::integer(static_cast<std::int32_t>(std::min<std::size_t>(n, 2147483647)));
}
LispBuiltinResult bi_substr(LispContext&, Args& a) {
  LISP_ARITY(a, 2, 3);
  NEED_STRINGS(a, 0, 1);
  if (a[1].tag() != LispTag::Int) return bad_type("fixnump", a[1]);
  if (a[1].as_int() < 1) return fail("bad argument value: positive " + std::to_string(a[1].as_int()));
  std::optional<std::size_t> len;
  if (a.size() == 3) {
    if (a[2].tag() != LispTag::Int) return bad_type("fixnump", a[2]);
    if (a[2].as_int() < 0) return fail("bad argument value: non-negative " + std::to_string(a[2].as_int()));
    len = static_cast<std::size_t>(a[2].as_int());
  }
  std::string_view s = a[0].text();
  // Positions start at 1. For "abcdef", 3 and 2, `from` is 2 and `to` is 4, which gives "cd". A
  // start or length past the end is cut to the text, so the result may be empty but is no error.
  std::size_t from = byte_offset(s, static_cast<std::size_t>(a[1].as_int() - 1));
  std::size_t to = len ? from + byte_offset(s.substr(from), *len) : s.size();
  return lisp_string_value(std::string(s.substr(from, to - from)));
}
LispBuiltinResult bi_strcase(LispContext&, Args& a) {
  LISP_ARITY(a, 1, 2);
  NEED_STRINGS(a, 0, 1);
  // The plain Unicode mapping, whatever the user's locale: a routine gives the same text everywhere.
  const std::string_view s = a[0].text();
  return lisp_string_value(a.size() == 2 && !a[1].is_nil() ? text::unicode_lower(s) : text::unicode_upper(s));
}
LispBuiltinResult bi_itoa(LispContext&, Args& a) {
  LISP_ARITY(a, 1, 1);
  if (a[0].tag() != LispTag::Int) return bad_type("fixnump", a[0]);
  return lisp_string_value(std::to_string(a[0].as_int()));
}
// Blanks are recognised as characters and the count is then turned into bytes. The result is a
// view into the argument's text and lives no longer than it.
static std::string_view skip_blanks(std::string_view s) {
  std::u32string cps = decode(s);
  std::size_t n = 0;
  while (n < cps.size() && is_blank(cps[n])) ++n;
  return s.substr(byte_offset(s, n));
}
LispBuiltinResult bi_atoi(LispContext&, Args& a) {
  LISP_ARITY(a, 1, 1);
  NEED_STRINGS(a, 0, 1);
  std::string_view s = skip_blanks(a[0].text());
  // The sign is stepped over by hand because from_chars does not accept "+".
  std::size_t i = s.size() && (s[0] == '+' || s[0] == '-') ? 1 : 0;
  std::size_t j = i;
  while (j < s.size() && s[j] >= '0' && s[j] <= '9') ++j;
  std::int64_t v = 0;
  if (j == i) return LispValue::integer(0);
  auto [p, ec] = std::from_chars(s.data() + i, s.data() + j, v);
  // A number too long for 64 bits gives 0, as a text without digits does.
  if (ec != std::errc()) return LispValue::integer(0);
  if (s[0] == '-') v = -v;
  // Keeps the low 32 bits: "4294967297" gives 1.
  return LispValue::integer(static_cast<std::int32_t>(static_cast<std::uint32_t>(v)));
}
// Finds the longest leading part that is a decimal number and passes just that to strtod, which by
// itself would also take hexadecimal, "inf" and "nan".
LispBuiltinResult bi_atof(LispContext&, Args& a) {
  LISP_ARITY(a, 1, 1);
  NEED_STRINGS(a, 0, 1);
  std::string_view s = skip_blanks(a[0].text());
  std::size_t i = 0, n = s.size();
  auto digit = [&](std::size_t k) { return k < n && s[k] >= '0' && s[k] <= '9'; };
  if (i < n && (s[i] == '+' || s[i] == '-')) ++i;
  std::size_t digits = 0;
  while (digit(i)) ++i, ++digits;
  // The point belongs to the number with a digit on either side, so "5." and ".5" are read and "."
  // alone gives 0.0.
  if (i < n && s[i] == '.' && (digits > 0 || digit(i + 1))) {
    ++i;
    while (digit(i)) ++i, ++digits;
  }
  if (digits == 0) return LispValue::real(0.0);
  if (i < n && (s[i] == 'e' || s[i] == 'E')) {
    std::size_t k = i + 1;
    if (k < n && (s[k] == '+' || s[k] == '-')) ++k;
    // An "e" without digits after it is not part of the number: "2e+" gives 2.0.
    if (digit(k)) {
      while (digit(k)) ++k;
      i = k;
    }
  }
  double v = std::strtod(std::string(s.substr(0, i)).c_str(), nullptr);
  // Too large a number becomes the largest finite double with its sign, so that no infinity
  // reaches the routine.
  if (std::isinf(v)) v = std::copysign(1.7976931348623157e308, v);
  return LispValue::real(v);
}
LispBuiltinResult bi_chr(LispContext&, Args& a) {
  LISP_ARITY(a, 1, 1);
  if (a[0].tag() != LispTag::Int) return bad_type("fixnump", a[0]);
  std::string out;
  if (scalar(a[0].as_int())) encode(out, static_cast<char32_t>(a[0].as_int()));
  return lisp_string_value(std::move(out));
}
LispBuiltinResult bi_ascii(LispContext&, Args& a) {
  LISP_ARITY(a, 1, 1);
  NEED_STRINGS(a, 0, 1);
  // A character takes at most four bytes in UTF-8, so the first one can be had without decoding a
  // long text. A later character cut in two does no harm.
  std::u32string cps = decode(a[0].text().substr(0, 4));
  return LispValue::integer(cps.empty() ? 0 : static_cast<std::int32_t>(cps[0]));
}
LispBuiltinResult bi_read(LispContext&, Args& a) {
  LISP_ARITY(a, 0, 1);
  if (a.empty() || a[0].is_nil()) return LispValue();
  NEED_STRINGS(a, 0, 1);
  LispResult r = lisp_read_one(a[0].text());
  if (!r) return std::unexpected(r.error());
  return std::move(*r);
}
LispBuiltinResult bi_wcmatch(LispContext&, Args& a) {
  LISP_ARITY(a, 2, 2);
  NEED_STRINGS(a, 0, 2);
  std::uint64_t steps = 200000000;
  auto r = lisp_wcmatch(a[0].text(), a[1].text(), steps);
  // Charged before the error is looked at, so that a match that gave up is paid for as well. The
  // number must equal the starting budget above.
  lisp_charge_work(200000000 - steps);
  if (!r) return std::unexpected(r.error());
  return lisp_bool(*r);
}
LispBuiltinResult bi_prin1_to_string(LispContext&, Args& a) {
  LISP_ARITY(a, 1, 1);
  return lisp_string_value(lisp_value_to_text(a[0], true));
}
LispBuiltinResult bi_princ_to_string(LispContext&, Args& a) {
  LISP_ARITY(a, 1, 1);
  return lisp_string_value(lisp_value_to_text(a[0], false));
}
LispBuiltinResult bi_string_search(LispContext&, Args& a) {
  LISP_ARITY(a, 2, 3);
  NEED_STRINGS(a, 0, 2);
  std::int32_t start = 0;
  if (a.size() == 3) {
    if (a[2].tag() != LispTag::Int) return bad_type("fixnump", a[2]);
    start = std::max(0, a[2].as_int());
  }
  std::string_view s = a[1].text(), pat = a[0].text();
  // An empty pattern is found at the start position, even when that lies past the end of the text.
  if (pat.empty()) return LispValue::integer(start);
  std::size_t from = byte_offset(s, static_cast<std::size_t>(start));
  std::size_t at = s.find(pat, from);
  if (at == std::string_view::npos) return LispValue();
  std::size_t chars = 0;
  // The search runs on bytes, the answer counts characters from 0. For "c" in "éabc" from 1,
  // `from` is byte 2 and `at` byte 4; the two characters between them plus the start give 3.
  for (std::size_t i = from; i < at; ++i) chars += (static_cast<unsigned char>(s[i]) & 0xC0) != 0x80;
  return LispValue::integer(start + static_cast<std::int32_t>(chars));
}
LispBuiltinResult bi_string_subst(LispContext&, Args& a) {
  LISP_ARITY(a, 3, 4);
  NEED_STRINGS(a, 0, 3);
  std::int32_t start = 0;
  if (a.size() == 4) {
    if (a[3].tag() != LispTag::Int) return bad_type("fixnump", a[3]);
    start = std::max(0, a[3].as_int());
  }
  std::string_view s = a[2].text(), pat = a[1].text();
  std::size_t from = byte_offset(s, static_cast<std::size_t>(start));
  // Replaces the first occurrence at or after the start. An empty pattern counts as not found,
  // which gives the text back unchanged.
  std::size_t at = pat.empty() ? std::string_view::npos : s.find(pat, from);
  if (at == std::string_view::npos) return a[2];
  std::string out(s.substr(0, at));
  out += a[0].text();
  out += s.substr(at + pat.size());
  return lisp_string_value(std::move(out));
}
// The first argument is the set of characters to cut, the second the text. Both loops keep from <=
// to, so a text made up of such characters becomes empty.
static LispBuiltinResult trim(Args& a, bool left, bool right) {
  LISP_ARITY(a, 2, 2);
  NEED_STRINGS(a, 0, 2);
  const std::unordered_set<char32_t> set = trim_char_set(a[0].text());
  const std::u32string text = decode(a[1].text());
  auto in = [&](char32_t c) { return set.contains(c); };
  std::size_t from = 0, to = text.size();
  if (left)
    while (from < to && in(text[from])) ++from;
  if (right)
    while (to > from && in(text[to - 1])) --to;
  return lisp_string_value(encode_all(text, from, to));
}
LispBuiltinResult bi_string_trim(LispContext&, Args& a) { return trim(a, true, true); }
LispBuiltinResult bi_string_left_trim(LispContext&, Args& a) { return trim(a, true, false); }
LispBuiltinResult bi_string_right_trim(LispContext&, Args& a) { return trim(a, false, true); }
LispBuiltinResult bi_string_translate(LispContext&, Args& a) {
  LISP_ARITY(a, 3, 3);
  NEED_STRINGS(a, 0, 3);
  std::u32string src = decode(a[0].text()), dst = decode(a[1].text()), text = decode(a[2].text());
  std::map<char32_t, char32_t> map;
  // Without this test dst.size() - 1 would wrap. When dst is shorter, its last character serves
  // for the rest: "abc" to "xy" turns "c" into "y". emplace keeps the first pair when src repeats
  // a character.
  if (!dst.empty())
    for (std::size_t i = 0; i < src.size(); ++i) map.emplace(src[i], dst[std::min(i, dst.size() - 1)]);
  // Each character is looked up once, so "ab" to "ba" swaps the two.
  for (char32_t& c : text)
    if (auto it = map.find(c); it != map.end()) c = it->second;
  return lisp_string_value(encode_all(text));
}
LispBuiltinResult bi_string_to_list(LispContext&, Args& a) {
  LISP_ARITY(a, 1, 1);
  NEED_STRINGS(a, 0, 1);
  std::vector<LispValue> out;
  for (char32_t c : decode(a[0].text())) out.push_back(LispValue::integer(static_cast<std::int32_t>(c)));
  return lisp_list_from_values(std::move(out));
}
LispBuiltinResult bi_list_to_string(LispContext&, Args& a) {
  LISP_ARITY(a, 1, 1);
  if (!lisp_is_proper_list(a[0])) return bad_type("listp", a[0]);
  std::string out;
  LispValue cursor = a[0];
  while (auto e = lisp_pop_car(cursor)) {
    if (e->tag() != LispTag::Int) return bad_type("fixnump", *e);
    if (scalar(e->as_int())) encode(out, static_cast<char32_t>(e->as_int()));
    // Tested after each code, so the text under construction passes the limit by one character at
    // most.
    if (out.size() > kLispMaxText) return std::unexpected(LispError{"out of memory: string longer than 8388608 bytes", true});
  }
  return lisp_string_value(std::move(out));
}
LispBuiltinResult bi_filename_base(LispContext&, Args& a) {
  LISP_ARITY(a, 1, 1);
  NEED_STRINGS(a, 0, 1);
  std::string name = file_name(a[0].text());
  std::size_t dot = name.rfind('.');
  // A dot in first place is part of the name: ".profile" stays whole, while "a.tar.gz" gives
  // "a.tar".
  if (dot != std::string::npos && dot > 0) name.resize(dot);
  return lisp_string_value(std::move(name));
}
LispBuiltinResult bi_filename_extension(LispContext&, Args& a) {
  LISP_ARITY(a, 1, 1);
  NEED_STRINGS(a, 0, 1);
  std::string name = file_name(a[0].text());
  std::size_t dot = name.rfind('.');
  if (dot == std::string::npos || dot == 0) return LispValue();
  // The dot is kept, so base and extension joined give the file name again.
  return lisp_string_value(name.substr(dot));
}
LispBuiltinResult bi_filename_directory(LispContext&, Args& a) {
  LISP_ARITY(a, 1, 1);
  NEED_STRINGS(a, 0, 1);
  std::string_view p = a[0].text();
  // Searches the path as written, so its separators are kept. The last one is cut off: "C:\a.dwg"
  // gives "C:", and "/a.dwg" gives an empty text.
  std::size_t sep = p.find_last_of("/\\");
  if (sep == std::string_view::npos || sep == 0) return lisp_string_value("");
  return lisp_string_value(std::string(p.substr(0, sep)));
}

#undef NEED_STRINGS

}  // namespace quodra::lisp
