// Parsing MText contents into the edit document, writing it back, replacing its text and
// splicing an edit into the stored contents.
#include "text/mtext_edit_doc.h"

#include <algorithm>
#include <cmath>

#include "base/utf8.h"
#include "text/mtext_codes.h"

namespace quodra::text {
namespace {

// Turns MText contents into a document of code points, one character format for each, and writes
// that document back. The parser goes through the contents once, holding a current format, a stack
// of formats saved at braces and a current paragraph format; codes it does not model go into a
// list and leave a placeholder in the text. The editing functions work by character index and move
// text, formats and paragraphs together. The splice maps character indexes to bytes through
// mtext_source_ranges, which follows the parser's rules, so a change to one needs the same change
// in the other.
constexpr double kMaxHeight = 1000000.0;

// Tests the range alone, U+E000 to U+E3E7; whether a code stands behind the character is for
// write_run to find out.
bool is_placeholder(char32_t c) { return c >= kCodePlaceholder && c < kCodePlaceholder + kMaxEditCodes; }

// Digits only with an optional leading '+'; none when empty or past 32 bits.
std::optional<std::uint32_t> code_unsigned(std::u32string_view s) {
  // One sign at most is dropped: "+7" gives 7, "++7" gives none, and a lone "+" is caught as empty
  // by the next check.
  if (!s.empty() && s.front() == '+') s.remove_prefix(1);
  if (s.empty()) return std::nullopt;
  std::uint64_t v = 0;
  for (char32_t c : s) {
    if (c < '0' || c > '9') return std::nullopt;
    v = v * 10 + (c - '0');
    // Checked after each digit, so v stays below about 43 thousand million and cannot wrap,
    // however many digits follow.
    if (v > 0xFFFFFFFFull) return std::nullopt;
  }
  return static_cast<std::uint32_t>(v);
}

// Both bounds are exclusive. A NaN or an infinity fails the first test.
bool usable_height(double h) { return std::isfinite(h) && h > 0.0 && h < kMaxHeight; }

void apply_font(CharFormat& f, std::u32string_view arg) {
  const std::size_t bar = arg.find(U'|');
  // Without a bar the position is npos, and substr then takes the whole argument as the name.
  const std::u32string name = trim_u32(arg.substr(0, bar));
  // An argument without a name changes nothing at all, so "\f|b1;" does not turn bold on.
  if (name.empty()) return;
  f.font = base::u32_to_utf8(name);
  // A new font starts upright and regular; bold and italic of the font before it do not carry
  // over.
  f.bold = f.italic = false;
  if (bar == std::u32string_view::npos) return;
  std::u32string_view rest = arg.substr(bar + 1);
  while (true) {
    const std::size_t next = rest.find(U'|');
    const std::string piece = base::u32_to_utf8(rest.substr(0, next));
    // Two-character pieces alone count, so "b1" sets bold, "b0" clears it and "p34" is passed
    // over. Of two bold pieces the later one wins.
    if (piece.size() == 2 && piece[0] == 'b') f.bold = piece[1] == '1';
    if (piece.size() == 2 && piece[0] == 'i') f.italic = piece[1] == '1';
    if (next == std::u32string_view::npos) break;
    rest.remove_prefix(next + 1);
  }
}

void apply_height(CharFormat& f, std::u32string_view arg) {
  // A trailing x makes the argument a factor of the current height: 2.5 followed by "2x" gives 5.
  if (!arg.empty() && (arg.back() == 'x' || arg.back() == 'X')) {
    const CodeNumber factor = parse_code_number(arg.substr(0, arg.size() - 1));
    // A factor needs a height to multiply. With none, with an unreadable number or with a product
    // out of range, the height becomes absent, which means the entity's own.
    const bool ok = f.height && factor.ok && usable_height(*f.height * factor.value);
    f.height = ok ? std::optional<double>(*f.height * factor.value) : std::nullopt;
    return;
  }
  const CodeNumber h = parse_code_number(arg);
  // Unlike a bad factor, a bad absolute height leaves the current one standing.
  if (h.ok && usable_height(h.value)) f.height = h.value;
}

// The end (exclusive) of a preserved code whose letter stands at `letter`.
std::size_t code_end(const std::u32string& s, std::size_t letter) {
  const char32_t d = s[letter];
  std::size_t i = letter + 1;
  // These letters take no argument, so the code ends right after the letter. closed_code tests the
  // same four letters and must agree with this.
  if (d == 'K' || d == 'k' || d == 'N' || d == '~') return i;
  if (d == 'S') {
    while (i < s.size()) {
      if (s[i] == '\\') {
        // The character after a backslash is skipped, so "\;" does not end a stacked fraction. The
        // min keeps a backslash at the very end from moving i past the string.
        i = std::min(i + 2, s.size());
      } else if (s[i++] == ';') {
        break;
      }
    }
    return i;
  }
  const std::size_t semi = s.find(U';', i);
  // An unclosed code runs to the end of the contents and takes the text behind it along.
  return semi == std::u32string::npos ? s.size() : semi + 1;
}

// The argument of a code that takes one, from `from` up to the next ';' (consumed).
std::u32string_view code_argument(const std::u32string& s, std::size_t from, std::size_t& next) {
  const std::size_t semi = s.find(U';', from);
  const std::size_t end = semi == std::u32string::npos ? s.size() : semi;
  // Callers pass the same variable for `from` and `next`. That works because `from` is a copy, so
  // writing `next` here does not disturb the substr below.
  next = semi == std::u32string::npos ? s.size() : semi + 1;
  // The view points into `s` and is valid as long as that string is unchanged.
  return std::u32string_view(s).substr(from, end - from);
}

// Upper-case P is left out because it is a break, not a code with an argument. The parser and
// mtext_source_ranges both rely on this list.
bool takes_argument(char32_t d) { return d == 'C' || d == 'c' || d == 'F' || d == 'f' || d == 'H' || d == 'p'; }
bool is_toggle(char32_t d) { return d == 'L' || d == 'l' || d == 'O' || d == 'o'; }

// Ties character indexes to bytes: character k takes the bytes from offsets[k] up to offsets[k +
// 1], and the extra last entry makes that hold for the final character too.
struct Decoded {
  std::u32string chars;
  std::vector<std::size_t> offsets;  // byte start of every character, then the size
};

Decoded decode(std::string_view bytes) {
  Decoded d;
  std::size_t i = 0;
  while (i < bytes.size()) {
    d.offsets.push_back(i);
    // next_code_point moves i forward, which is why the start is stored first.
    d.chars.push_back(base::next_code_point(bytes, i));
  }
  d.offsets.push_back(bytes.size());
  return d;
}

std::size_t common_start(const std::u32string& a, const std::u32string& b) {
  const std::size_t n = std::min(a.size(), b.size());
  std::size_t p = 0;
  while (p < n && a[p] == b[p]) ++p;
  return p;
}

std::size_t common_end(const std::u32string& a, const std::u32string& b, std::size_t p) {
  // The characters already matched at the start are taken off, so both matches cannot overlap. For
  // "aa" against "aaa", p is 2 and n is 0, which leaves exactly one inserted character.
  const std::size_t n = std::min(a.size(), b.size()) - p;
  std::size_t s = 0;
  while (s < n && a[a.size() - 1 - s] == b[b.size() - 1 - s]) ++s;
  return s;
}

void append_escaped(std::string& out, char32_t c) {
  // These three would be read as a code or a group. A line feed is not turned into a break here,
  // so callers handle it themselves.
  if (c == '\\' || c == '{' || c == '}') out.push_back('\\');
  base::append_utf8(out, c);
}

// The name without the characters that would end or break the code, and trimmed as the
// reader trims it; a name with nothing left takes the default font, so that a bold or
// italic run stays so when read back.
std::string font_name_for_code(std::string_view name, std::string_view fallback) {
  std::string out;
  // Going byte by byte is fine for UTF-8, since the characters dropped are ASCII and do not occur
  // inside a longer sequence.
  for (char c : name)
    if (c != '\\' && c != '{' && c != '|' && c != '}' && c != ';') out.push_back(c);
  out = std::string(base::trim_unicode(out));
  // The inner call gets an empty fallback, so it cannot recurse again; when the default name is
  // also cleaned away, the result is empty.
  return out.empty() && !fallback.empty() ? font_name_for_code(fallback, {}) : out;
}

// A code that ran to the end of the contents it was read from has no closing semicolon;
// written before other text it would swallow that text, so there it is closed (a
// dangling escape of a stacked fraction is dropped first). At the very end it stays as
// it was read.
std::string closed_code(const std::string& code) {
  // A kept literal character of the placeholder range has no backslash and needs no closing.
  if (code.size() < 2 || code[0] != '\\') return code;
  const char d = code[1];
  if (d == 'K' || d == 'k' || d == 'N' || d == '~') return code;
  if (d != 'S') return code.find(';', 2) != std::string::npos ? code : code + ";";
  bool escaped = false;
  for (std::size_t i = 2; i < code.size(); ++i) {
    if (escaped) {
      escaped = false;
    } else if (code[i] == '\\') {
      escaped = true;
    } else if (code[i] == ';') {
      return code;
    }
  }
  // Dropping the dangling backslash matters because "\S1\" plus a semicolon would read as an
  // escaped semicolon, and the code would still be open. It becomes "\S1;" instead.
  return (escaped ? code.substr(0, code.size() - 1) : code) + ";";
}

// An open code written at [start, end) of the output, and its closed form.
struct OpenCode {
  // Byte positions in the output as it was when the code was written; they hold as long as nothing
  // before them changes length.
  std::size_t start = 0, end = 0;
  std::string closed;
};

void write_run(std::string& out, std::vector<OpenCode>& open, const MTextEditDoc& doc, std::u32string_view chars,
               const CharFormat& f) {
  // A plain run gets no braces. Any other run gets its own group, whose closing brace takes the
  // reader back to the plain format, so runs do not depend on each other.
  const bool group = !(f == CharFormat{});
  if (group) {
    out += '{';
    if (f.underline) out += "\\L";
    if (f.overline) out += "\\O";
    // Bold and italic exist in the contents only as parts of a font code, so a run with either of
    // them needs a font name even when the model has none.
    if (f.font || f.bold || f.italic) {
      out += "\\f" + font_name_for_code(f.font ? *f.font : doc.default_font, doc.default_font);
      out += f.bold ? "|b1" : "|b0";
      out += f.italic ? "|i1;" : "|i0;";
    }
    if (f.height) out += "\\H" + format_code_number(*f.height) + ";";
    // A colour of none matches neither branch and writes nothing.
    std::visit([&](const auto& c) {
      using C = std::decay_t<decltype(c)>;
      if constexpr (std::is_same_v<C, CharIndexColor>) out += "\\C" + std::to_string(c.value) + ";";
      if constexpr (std::is_same_v<C, CharRgbColor>) out += "\\c" + std::to_string(c.value) + ";";
    }, f.color);
  }
  for (char32_t c : chars) {
    if (!is_placeholder(c)) {
      append_escaped(out, c);
      continue;
    }
    const std::size_t i = c - kCodePlaceholder;
    // A placeholder with no code behind it, such as one typed or pasted in, is dropped.
    if (i >= doc.codes.size()) continue;
    const std::string& code = doc.codes[i];
    std::string closed = closed_code(code);
    // Whether text follows is not known yet, so the code goes out as it was read and its closed
    // form is noted for the end of mtext_edit_doc_to_contents.
    if (closed != code) open.push_back({out.size(), out.size() + code.size(), std::move(closed)});
    out += code;
  }
  if (group) out += '}';
}

}  // namespace

MTextEditDoc mtext_edit_doc_default() { return MTextEditDoc{}; }

bool same_edit_doc(const MTextEditDoc& a, const MTextEditDoc& b) {
  return a.text == b.text && a.formats == b.formats && a.paragraphs == b.paragraphs && a.codes == b.codes;
}

ParsedEditDoc parse_mtext_edit_doc(std::string_view contents) {
  const std::u32string s = base::utf8_to_u32(contents);
  ParsedEditDoc out;
  MTextEditDoc& doc = out.doc;
  // Collected as code points and encoded at the end, so that limits and formats count characters,
  // not bytes.
  std::u32string text;
  CharFormat cur;
  std::vector<CharFormat> stack;
  // Kept apart from the brace stack: a closing brace restores the character format but not the
  // paragraph format.
  ParagraphFormat para;
  // Characters enter the text only through here, which keeps one format per character.
  auto append = [&](char32_t c) {
    text.push_back(c);
    doc.formats.push_back(cur);
  };
  // The new paragraph starts with the current paragraph format, so a paragraph code lasts over
  // later breaks until another one changes it.
  auto paragraph_break = [&] {
    append('\n');
    doc.paragraphs.push_back(para);
  };
  std::size_t i = 0;
  while (i < s.size()) {
    // A step adds at most one character, so testing before each step is enough to keep the text
    // within the limit.
    if (text.size() >= kMaxEditChars) {
      out.truncated = true;
      break;
    }
    const char32_t c = s[i++];
    if (c == '\n') {
      // At the limit a raw line feed is dropped, while "\P" falls through to the preserved codes
      // further down.
      if (doc.paragraphs.size() >= kMaxEditParagraphs) {
        out.truncated = true;
      } else {
        paragraph_break();
      }
    } else if (c == '\r') {
    } else if (c == '{') {
      // Past the depth limit the format is not saved, but reading goes on and what stands inside
      // still counts.
      if (stack.size() >= kMaxEditGroupDepth) {
        out.truncated = true;
      } else {
        stack.push_back(cur);
      }
    } else if (c == '}') {
      // A closing brace without an opening one is ignored, so "}a{b}" reads as "ab".
      if (!stack.empty()) {
        cur = std::move(stack.back());
        stack.pop_back();
      }
    } else if (is_placeholder(c)) {
      // A literal character of the placeholder range is kept as a code of its own, so
      // that it is neither taken for another code nor lost when written back.
      if (doc.codes.size() < kMaxEditCodes) {
        base::append_utf8(doc.codes.emplace_back(), c);
        // The code was just added, so its index is the size less one; the first code becomes
        // U+E000, the second U+E001.
        append(kCodePlaceholder + static_cast<char32_t>(doc.codes.size() - 1));
      } else {
        out.truncated = true;
      }
    } else if (c != '\\') {
      append(c);
    } else if (i < s.size()) {
      const std::size_t letter = i;
      const char32_t d = s[i++];
      if (takes_argument(d)) {
        std::u32string_view raw = code_argument(s, i, i);
        const std::u32string arg = d == 'p' ? std::u32string(raw) : trim_u32(raw);
        switch (d) {
          case 'C': {
            const auto v = code_unsigned(arg);
            // Zero, numbers above 255 and anything unreadable go back to no colour of its own.
            if (v && *v >= 1 && *v <= 255) {
              cur.color = CharIndexColor{static_cast<std::uint8_t>(*v)};
            } else {
              cur.color = std::monostate{};
            }
            break;
          }
          case 'c':
            // An unreadable number leaves the colour as it was. The mask keeps the low 24 bits, so
            // 16777472 becomes 256.
            if (const auto v = code_unsigned(arg)) cur.color = CharRgbColor{*v & 0xFFFFFFu};
            break;
          case 'F':
          case 'f': apply_font(cur, arg); break;
          case 'H': apply_height(cur, arg); break;
          default:
            apply_paragraph_code(para, arg);
            // The code also applies to the paragraph already begun, even when it stands after some
            // of its text. The list starts with one entry, so back() is valid.
            doc.paragraphs.back() = para;
            break;
        }
      } else if (is_toggle(d)) {
        if (d == 'L' || d == 'l') cur.underline = d == 'L';
        if (d == 'O' || d == 'o') cur.overline = d == 'O';
      } else if (d == 'P' && doc.paragraphs.size() < kMaxEditParagraphs) {
        paragraph_break();
      } else if (d == '\\' || d == '{' || d == '}') {
        append(d);
      } else {
        const std::size_t end = code_end(s, letter);
        if (doc.codes.size() < kMaxEditCodes) {
          // Stored with its backslash and any closing semicolon, so that writing it back needs no
          // knowledge of the code.
          doc.codes.push_back("\\" + base::u32_to_utf8(std::u32string_view(s).substr(letter, end - letter)));
          append(kCodePlaceholder + static_cast<char32_t>(doc.codes.size() - 1));
        } else {
          out.truncated = true;
        }
        // Done even when the code was dropped at the limit; otherwise its argument would be read
        // as text.
        i = end;
      }
    }
  }
  doc.text = base::u32_to_utf8(text);
  return out;
}

std::vector<std::pair<std::size_t, std::size_t>> mtext_source_ranges(std::string_view contents) {
  const Decoded d = decode(contents);
  const std::u32string& s = d.chars;
  std::vector<std::pair<std::size_t, std::size_t>> ranges;
  std::size_t i = 0;
  while (i < s.size()) {
    const std::size_t at = i;
    const char32_t c = s[i++];
    if (c == '\r' || c == '{' || c == '}') continue;
    if (c != '\\') {
      ranges.emplace_back(d.offsets[at], d.offsets[i]);
      continue;
    }
    // A backslash at the very end makes no character, in the parser as well.
    if (i == s.size()) break;
    const char32_t e = s[i++];
    if (takes_argument(e)) {
      // Called for its effect on i alone; the code makes no character and so gets no range.
      code_argument(s, i, i);
    } else if (is_toggle(e)) {
    } else if (e == 'P' || e == '\\' || e == '{' || e == '}') {
      ranges.emplace_back(d.offsets[at], d.offsets[i]);
    } else {
      // A preserved code is one character whose range covers the whole code, from the backslash at
      // `at` to its end.
      i = code_end(s, at + 1);
      ranges.emplace_back(d.offsets[at], d.offsets[i]);
    }
  }
  return ranges;
}

std::size_t mtext_visible_length(std::string_view contents) { return mtext_source_ranges(contents).size(); }

std::pair<std::size_t, std::size_t> mtext_edit_doc_paragraph_range(const MTextEditDoc& doc, std::size_t start,
                                                                   std::size_t end) {
  const std::u32string t = base::utf8_to_u32(doc.text);
  auto breaks_before = [&](std::size_t k) {
    return static_cast<std::size_t>(std::count(t.begin(), t.begin() + std::min(k, t.size()), U'\n'));
  };
  // The number of line feeds before an index is the index of its paragraph. In "ab\ncd", index 4
  // has one before it and lies in paragraph 1.
  const std::size_t n = breaks_before(start);
  // An end before the start counts as the start, so a reversed selection gives the one paragraph
  // that holds `start`.
  const std::size_t m = breaks_before(std::max(start, end));
  // With no paragraphs the result is still {0, 1}, so callers compare it with the real size before
  // indexing.
  const std::size_t last = doc.paragraphs.empty() ? 0 : doc.paragraphs.size() - 1;
  return {std::min(n, last), std::min(m, last) + 1};
}

void mtext_edit_doc_add_tab_stop(MTextEditDoc& doc, std::size_t start, std::size_t end, double position,
                                 TabKind kind) {
  if (!std::isfinite(position) || position < 0.0 || position > kMaxHeight) return;
  const auto [first, past] = mtext_edit_doc_paragraph_range(doc, start, end);
  if (first >= past || past > doc.paragraphs.size()) return;
  for (std::size_t k = first; k < past; ++k) {
    std::vector<TabStop>& stops = doc.paragraphs[k].tab_stops;
    if (stops.size() >= kMaxTabStops) continue;
    // Stops closer than a millionth count as the same one, and the stop already there keeps its
    // kind.
    if (std::any_of(stops.begin(), stops.end(),
                    [&](const TabStop& t) { return std::fabs(t.position - position) < 0.000001; }))
      continue;
    // Inserting before the first stop that is not to the left keeps the list ascending without a
    // sort.
    auto at = std::find_if(stops.begin(), stops.end(), [&](const TabStop& t) { return !(t.position < position); });
    stops.insert(at, TabStop{position, kind});
  }
}

void mtext_edit_doc_apply_list(MTextEditDoc& doc, std::size_t start, std::size_t end, ListKind kind, double indent) {
  const double w = std::isfinite(indent) && indent > 0.0 ? std::min(indent, kMaxHeight) : 3.0;
  const auto [first, past] = mtext_edit_doc_paragraph_range(doc, start, end);
  const std::u32string old = base::utf8_to_u32(doc.text);
  const std::vector<CharFormat>& formats = doc.formats;
  // The marker takes the format of the paragraph's first character, or of its line feed when it is
  // empty. Past the last format it takes that last one, and a document without formats gives the
  // plain one.
  auto record = [&](std::size_t c) -> CharFormat {
    if (c < formats.size()) return formats[c];
    return formats.empty() ? CharFormat{} : formats.back();
  };
  std::u32string text;
  std::vector<CharFormat> out;
  std::size_t c = 0;
  // The <= gives an empty text, or an empty paragraph after a final line feed, its own pass;
  // `from` then becomes one more than the size and ends the loop.
  for (std::size_t j = 0, from = 0; from <= old.size(); ++j) {
    std::size_t line_end = old.find(U'\n', from);
    if (line_end == std::u32string::npos) line_end = old.size();
    if (j > 0) {
      text.push_back('\n');
      out.push_back(c < formats.size() ? formats[c] : CharFormat{});
      ++c;
    }
    if (j >= first && j < past) {
      // Numbering counts from the first selected paragraph, so a list begun in the fifth paragraph
      // still starts with the first marker.
      const std::u32string marker = base::utf8_to_u32(list_marker(kind, j - first)) + U"\t";
      text += marker;
      out.insert(out.end(), marker.size(), record(c));
    }
    const std::size_t n = line_end - from;
    text.append(old, from, n);
    if (c + n <= formats.size()) out.insert(out.end(), formats.begin() + c, formats.begin() + c + n);
    c += n;
    from = line_end + 1;
  }
  // Text and formats were built aside, so returning here leaves the document as it was.
  if (out.size() > kMaxEditChars) return;
  doc.text = base::u32_to_utf8(text);
  doc.formats = std::move(out);
  // Replaces the whole paragraph format: alignment, spacing and earlier tab stops are not kept.
  ParagraphFormat hanging;
  hanging.tab_stops = {TabStop{w, TabKind::Left}};
  // The first line starts w to the left of the rest, and the tab after the marker brings its text
  // to the stop at w, in line with the lines below.
  hanging.first_indent = -w;
  hanging.left_indent = w;
  for (std::size_t k = first; k < past && k < doc.paragraphs.size(); ++k) doc.paragraphs[k] = hanging;
}

std::string mtext_edit_doc_to_contents(const MTextEditDoc& doc) {
  const std::u32string t = base::utf8_to_u32(doc.text);
  const std::size_t lines = static_cast<std::size_t>(std::count(t.begin(), t.end(), U'\n')) + 1;
  // Whichever of the two is larger decides. Missing paragraph entries repeat the last one, and
  // surplus entries become empty paragraphs.
  const std::size_t count = std::max(lines, doc.paragraphs.size());
  static const CharFormat kPlain;
  auto format_at = [&](std::size_t i) -> const CharFormat& {
    return i < doc.formats.size() ? doc.formats[i] : kPlain;
  };
  std::string out;
  std::vector<OpenCode> open;
  // Starts as the default, just as the parser does, so leading default paragraphs need no code.
  ParagraphFormat last;
  std::size_t pos = 0;
  for (std::size_t k = 0; k < count; ++k) {
    // The break must come before the paragraph code, because the reader also applies that code to
    // the paragraph it stands in.
    if (k > 0) out += "\\P";
    if (!doc.paragraphs.empty()) {
      const ParagraphFormat& p = doc.paragraphs[std::min(k, doc.paragraphs.size() - 1)];
      if (!(p == last)) {
        // Written against `last`, since that is the format the reader still holds at this point.
        out += format_paragraph_code(p, last);
        last = p;
      }
    }
    // Once the text is used up, pos is one past its size, and the remaining paragraphs write no
    // characters.
    if (pos > t.size()) continue;
    std::size_t end = t.find(U'\n', pos);
    if (end == std::u32string::npos) end = t.size();
    for (std::size_t i = pos; i < end;) {
      std::size_t j = i + 1;
      while (j < end && format_at(j) == format_at(i)) ++j;
      write_run(out, open, doc, std::u32string_view(t).substr(i, j - i), format_at(i));
      i = j;
    }
    pos = end + 1;
  }
  // Goes backwards because a closed form differs in length; changing a later code leaves the
  // positions of earlier ones right. A code that ends the output stays open.
  for (auto it = open.rbegin(); it != open.rend(); ++it)
    if (it->end < out.size()) out.replace(it->start, it->end - it->start, it->closed);
  return out;
}

bool mtext_edit_doc_set_text(MTextEditDoc& doc, std::string_view new_text, const CharFormat& typing) {
  if (new_text == doc.text) return true;
  const std::u32string nt = base::utf8_to_u32(new_text);
  // Paragraphs number one more than line feeds, hence >= here where the character count uses >.
  if (nt.size() > kMaxEditChars || std::count(nt.begin(), nt.end(), U'\n') >= static_cast<long>(kMaxEditParagraphs))
    return false;
  const std::u32string ot = base::utf8_to_u32(doc.text);
  const std::size_t p = common_start(ot, nt);
  const std::size_t s = common_end(ot, nt, p);
  auto breaks = [](const std::u32string& t, std::size_t from, std::size_t to) {
    return static_cast<std::size_t>(std::count(t.begin() + from, t.begin() + to, U'\n'));
  };
  // c is the paragraph where the change starts, r the breaks removed and a the breaks added.
  // Joining "one\ntwo" into "onetwo" gives 0, 1 and 0, so the second paragraph's entry goes.
  const std::size_t c = breaks(ot, 0, p);
  const std::size_t r = breaks(ot, p, ot.size() - s);
  const std::size_t a = breaks(nt, p, nt.size() - s);

  std::vector<ParagraphFormat>& ps = doc.paragraphs;
  const std::size_t drop_from = std::min(c + 1, ps.size());
  ps.erase(ps.begin() + drop_from, ps.begin() + std::min(c + 1 + r, ps.size()));
  const ParagraphFormat copy = c < ps.size() ? ps[c] : ps.empty() ? ParagraphFormat{} : ps.back();
  ps.insert(ps.begin() + std::min(c + 1, ps.size()), a, copy);

  // Brings a short or long list to one format per old character, so that the erase below stays in
  // range.
  doc.formats.resize(ot.size());
  doc.formats.erase(doc.formats.begin() + p, doc.formats.begin() + (ot.size() - s));
  doc.formats.insert(doc.formats.begin() + p, nt.size() - s - p, typing);
  doc.text = base::u32_to_utf8(nt);
  if (ps.empty()) ps.emplace_back();
  return true;
}

std::string splice_mtext_contents(std::string_view original, const MTextEditDoc& opened, const MTextEditDoc& edited) {
  if (same_edit_doc(opened, edited)) return std::string(original);
  const std::string fallback = mtext_edit_doc_to_contents(edited);
  const auto ranges = mtext_source_ranges(original);
  const std::u32string t0 = base::utf8_to_u32(opened.text);
  const std::u32string t1 = base::utf8_to_u32(edited.text);
  // The counts differ when, for example, a limit cut the parsing short. Characters then cannot be
  // matched to bytes, and the full rewrite is the way out.
  if (ranges.size() != t0.size() || opened.formats.size() != t0.size() || edited.formats.size() != t1.size())
    return fallback;
  const std::size_t n0 = t0.size(), n1 = t1.size();
  const std::size_t p = common_start(t0, t1);
  const std::size_t s = common_end(t0, t1, p);
  // A format changed outside the replaced text would need new codes, which the splice does not
  // write.
  if (!std::equal(opened.formats.begin(), opened.formats.begin() + p, edited.formats.begin())) return fallback;
  if (!std::equal(opened.formats.end() - s, opened.formats.end(), edited.formats.end() - s)) return fallback;
  if (n0 == 0) return fallback;
  // The format in force at the insertion point: that of the character before it, or of the first
  // character when the change is at the start.
  const CharFormat& reference = opened.formats[p > 0 ? p - 1 : 0];
  for (std::size_t i = p; i < n1 - s; ++i)
    if (!(edited.formats[i] == reference) || is_placeholder(t1[i])) return fallback;
  // A gap between two removed characters holds a brace or a code, which would be lost with them,
  // so the removed stretch must be unbroken.
  for (std::size_t i = p; i + 1 < n0 - s; ++i)
    if (ranges[i].second != ranges[i + 1].first) return fallback;
  // Right after the character before, ahead of any code that follows it. In "ab{\C1;cd}ef",
  // replacing c by a plain X gives "abX{\C1;d}ef".
  const std::size_t insert_at = p > 0 ? ranges[p - 1].second : ranges[0].first;

  std::string built(original.substr(0, insert_at));
  for (std::size_t i = p; i < n1 - s; ++i) {
    if (t1[i] == '\n') {
      built += "\\P";
    } else {
      append_escaped(built, t1[i]);
    }
  }
  if (p == n0 - s) {
    built += original.substr(insert_at);
  } else {
    // The codes between the insertion point and the first removed character are kept, and copying
    // resumes behind the last removed one.
    built += original.substr(insert_at, ranges[p].first - insert_at);
    built += original.substr(ranges[n0 - s - 1].second);
  }
  ParsedEditDoc check = parse_mtext_edit_doc(built);
  // The parser sets its own default font. Without this, a bold run with no font name could be
  // written differently on the two sides.
  check.doc.default_font = edited.default_font;
  // The last word lies with this comparison: it also catches changes the tests above do not look
  // at, such as a paragraph format, and open codes that swallow the new text.
  return mtext_edit_doc_to_contents(check.doc) == fallback ? built : fallback;
}

}  // namespace quodra::text
