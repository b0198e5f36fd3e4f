// Reading and writing paragraph codes, the paragraph plan, and list contents.
#include "text/mtext_paragraph.h"

#include <fmt/format.h>

#include <algorithm>
#include <cmath>

#include "base/utf8.h"
#include "text/mtext_codes.h"
#include "text/unicode.h"

namespace quodra::text {
namespace {

// Converts between paragraph codes and ParagraphFormat, and uses both directions on whole
// contents. The reader applies a code item by item to an existing format, and an item it can't
// read leaves its field alone. read_paragraph_plan relies on that by applying each code to a copy
// of the format in force, so settings carry over from paragraph to paragraph. The writer has to
// answer it with explicit resets, and list_contents needs just one code for all its items. This
// limit bounds the numbers read from codes as well as the list indent.
constexpr double kMaxMagnitude = 10000.0;

// The number of an item, '*' meaning 0; none when unreadable, not finite or too large.
std::optional<double> item_number(std::u32string_view rest) {
  const std::u32string t = trim_u32(rest);
  if (t == U"*") return 0.0;
  const CodeNumber n = parse_code_number(t);
  if (!n.ok || std::fabs(n.value) > kMaxMagnitude) return std::nullopt;
  return n.value;
}

// Keeps the stops sorted by inserting before the first one that isn't smaller, so a new stop goes
// ahead of an existing one at the same position. A negative position or a full list drops the stop
// silently.
void add_stop(ParagraphFormat& f, double position, TabKind kind) {
  if (position < 0.0 || f.tab_stops.size() >= kMaxTabStops) return;
  auto it = std::find_if(f.tab_stops.begin(), f.tab_stops.end(),
                         [&](const TabStop& s) { return !(s.position < position); });
  f.tab_stops.insert(it, TabStop{position, kind});
}

// Reads one tab-stop item; false when the item is no tab stop (tab mode ends).
bool read_stop(ParagraphFormat& f, const std::u32string& item) {
  // An empty item ends tab mode: in "t1,,5" the 5 is no longer a stop.
  if (item.empty()) return false;
  const char32_t c = item.front();
  TabKind kind = TabKind::Left;
  std::u32string_view rest = item;
  // In tab mode these letters name the stop's kind, so "r5" after a "t" item is a right tab at 5,
  // while before it the same text sets the right indent.
  if (c == 'c' || c == 'r' || c == 'd') {
    kind = c == 'c' ? TabKind::Center : c == 'r' ? TabKind::Right : TabKind::Decimal;
    rest.remove_prefix(1);
  } else if (!(c == '-' || c == '.' || (c >= '0' && c <= '9'))) {
    return false;
  }
  const auto pos = item_number(rest);
  if (!pos) {
    // An unreadable number that started like one ends tab mode; a kind letter, or a
    // number that reads but lies out of range, does not.
    const std::u32string t = trim_u32(rest);
    return !((c == '-' || c == '.') && !parse_code_number(t).ok);
  }
  add_stop(f, *pos, kind);
  return true;
}

}  // namespace

void apply_paragraph_code(ParagraphFormat& f, std::u32string_view code) {
  std::u32string text = trim_u32(code);
  if (!text.empty() && text.front() == 'x') text.erase(0, 1);
  std::vector<std::u32string> items;
  std::u32string cur;
  for (char32_t c : text) {
    if (c == ',') {
      items.push_back(trim_u32(cur));
      cur.clear();
    } else {
      cur.push_back(c);
    }
  }
  // The last item has no comma after it. Empty code yields one empty item, which the loop skips.
  items.push_back(trim_u32(cur));
  bool tabs = false;
  for (const std::u32string& item : items) {
    if (tabs) {
      if (read_stop(f, item)) continue;
      // The item that ended tab mode isn't consumed; it goes on to the switch, so in "t4,i2" the
      // i2 still sets the first indent.
      tabs = false;
    }
    if (item.empty()) continue;
    const char32_t c = item.front();
    const std::u32string_view rest = std::u32string_view(item).substr(1);
    switch (c) {
      case 'i':
        if (auto v = item_number(rest)) f.first_indent = *v;
        break;
      case 'l':
        // Negative values become 0 here and for the right indent and spacing, while an unreadable
        // or too large one keeps the old value. Only the first indent may go negative.
        if (auto v = item_number(rest)) f.left_indent = std::max(*v, 0.0);
        break;
      case 'r':
        if (auto v = item_number(rest)) f.right_indent = std::max(*v, 0.0);
        break;
      case 'b':
        if (auto v = item_number(rest)) f.space_before = std::max(*v, 0.0);
        break;
      case 'a':
        if (auto v = item_number(rest)) f.space_after = std::max(*v, 0.0);
        break;
      case 'q': {
        const std::u32string r = trim_u32(rest);
        // A bare "q" resets the alignment, but an unknown letter after it leaves the alignment as
        // it was.
        if (r.empty()) {
          f.alignment = ParagraphAlignment::None;
          break;
        }
        switch (r.front()) {
          case 'l': f.alignment = ParagraphAlignment::Left; break;
          case 'c': f.alignment = ParagraphAlignment::Center; break;
          case 'r': f.alignment = ParagraphAlignment::Right; break;
          case 'j': f.alignment = ParagraphAlignment::Justify; break;
          case 'd': f.alignment = ParagraphAlignment::Distributed; break;
          case '*': f.alignment = ParagraphAlignment::None; break;
          default: break;
        }
        break;
      }
      case 't': {
        // Clearing first makes a "t" item replace the inherited stops instead of adding to them.
        f.tab_stops.clear();
        tabs = true;
        const std::u32string r = trim_u32(rest);
        // The result is ignored on purpose of the mode: tabs stays true whatever follows the "t",
        // so "t,5" still adds a stop at 5.
        if (!r.empty() && r != U"*" && r != U"z") read_stop(f, r);
        break;
      }
      default: break;
    }
  }
}

std::string format_code_number(double value) {
  // Traced: 3 gives "3.0000", then "3." and "3"; -0.00001 gives "-0.0000", then "-0" and finally
  // "0". Text without a point, such as "inf", isn't trimmed.
  std::string s = fmt::format("{:.4f}", value);
  if (s.find('.') != std::string::npos) {
    while (!s.empty() && s.back() == '0') s.pop_back();
    if (!s.empty() && s.back() == '.') s.pop_back();
  }
  if (s == "-0") s = "0";
  return s;
}

std::string format_paragraph_code(const ParagraphFormat& f) { return format_paragraph_code(f, ParagraphFormat{}); }

std::string format_paragraph_code(const ParagraphFormat& f, const ParagraphFormat& before) {
  std::vector<std::string> items;
  items.push_back("i" + format_code_number(f.first_indent));
  items.push_back("l" + format_code_number(f.left_indent));
  // Written when set, or as "r0" when only `before` had a value, since leaving it out would keep
  // the old one.
  if (f.right_indent > 0 || before.right_indent > 0) items.push_back("r" + format_code_number(f.right_indent));
  if (f.space_before > 0 || before.space_before > 0) items.push_back("b" + format_code_number(f.space_before));
  if (f.space_after > 0 || before.space_after > 0) items.push_back("a" + format_code_number(f.space_after));
  switch (f.alignment) {
    case ParagraphAlignment::None:
      if (before.alignment != ParagraphAlignment::None) items.push_back("q*");
      break;
    case ParagraphAlignment::Center: items.push_back("qc"); break;
    case ParagraphAlignment::Right: items.push_back("qr"); break;
    case ParagraphAlignment::Justify: items.push_back("qj"); break;
    case ParagraphAlignment::Distributed: items.push_back("qd"); break;
    default: items.push_back("ql"); break;
  }
  // Stops follow all other items because tab mode would take a later "r2" for a right tab. Only
  // the first carries the "t": a centre stop at 2 and a right stop at 5 give "tc2,r5".
  for (std::size_t i = 0; i < f.tab_stops.size(); ++i) {
    std::string item = i == 0 ? "t" : "";
    switch (f.tab_stops[i].kind) {
      case TabKind::Center: item += "c"; break;
      case TabKind::Right: item += "r"; break;
      case TabKind::Decimal: item += "d"; break;
      default: break;
    }
    items.push_back(item + format_code_number(f.tab_stops[i].position));
  }
  // A bare "t" clears the stops; it stays last since tab mode reads what follows as stops.
  if (f.tab_stops.empty() && !before.tab_stops.empty()) items.push_back("t");
  std::string out = "\\px";
  for (std::size_t i = 0; i < items.size(); ++i) {
    if (i) out += ',';
    out += items[i];
  }
  return out + ";";
}

ParagraphPlan read_paragraph_plan(std::string_view contents) {
  const std::u32string s = base::utf8_to_u32(contents);
  ParagraphPlan plan;
  plan.formats.emplace_back();
  std::size_t current = 0;
  // Both vectors grow together, one entry per paragraph. The format recorded is the one in force
  // at the paragraph's end, so a code standing after its text still counts for it.
  auto close = [&](bool column) {
    plan.paragraph_format.push_back(current);
    plan.column_break.push_back(column);
  };
  std::size_t i = 0;
  const std::size_t n = s.size();
  while (i < n) {
    const char32_t c = s[i];
    if (c == '\n') {
      close(false);
      ++i;
      continue;
    }
    if (c != '\\' || i + 1 >= n) {
      ++i;
      continue;
    }
    const char32_t code = s[i + 1];
    switch (code) {
      case 'P': close(false); i += 2; break;
      case 'N': close(true); i += 2; break;
      case 'p': {
        auto [arg, next] = read_code_argument(s, i + 2);
        // At the limit the code has no effect and the current format stays, but its argument is
        // still skipped.
        if (plan.formats.size() < kMaxParagraphFormats) {
          ParagraphFormat f = plan.formats[current];
          apply_paragraph_code(f, arg);
          plan.formats.push_back(std::move(f));
          current = plan.formats.size() - 1;
        }
        i = next;
        break;
      }
      case 'S': {
        // An escaped ';' doesn't end the stack, as a backslash skips two characters. That step can
        // pass the end, hence the min below.
        std::size_t j = i + 2;
        while (j < n && s[j] != ';') j += s[j] == '\\' ? 2 : 1;
        i = std::min(j + 1, n);
        break;
      }
      // These take no argument. Skipping both characters of an escaped backslash keeps a 'P' after
      // it from being read as a break.
      case 'K': case 'k': case 'L': case 'l': case 'O': case 'o': case '\\': case '{': case '}': case '~':
        i += 2;
        break;
      default: {
        i = read_code_argument(s, i + 2).second;
        break;
      }
    }
  }
  // The last paragraph has no terminator, so contents ending in \P get one more, empty paragraph.
  close(false);
  return plan;
}

std::string list_letters(std::size_t index, bool upper) {
  std::string letters;
  // Letters count from 1 with no zero digit, hence n - 1 in both steps: index 27 gives n = 28,
  // 'b', then n = 1, 'a', reversed to "ab".
  std::size_t n = index + 1;
  while (n > 0 && letters.size() < 16) {
    letters.push_back(static_cast<char>((upper ? 'A' : 'a') + (n - 1) % 26));
    n = (n - 1) / 26;
  }
  std::reverse(letters.begin(), letters.end());
  return letters;
}

std::string list_marker(ListKind kind, std::size_t index) {
  switch (kind) {
    case ListKind::Number: return std::to_string(index + 1) + ".";
    case ListKind::Lower: return list_letters(index, false) + ".";
    case ListKind::Upper: return list_letters(index, true) + ".";
    default: return "\xe2\x80\xa2";
  }
}

std::string list_contents(const std::vector<std::string>& items, ListKind kind, double indent) {
  const double x = indent > 0.0 && std::isfinite(indent) ? std::min(indent, kMaxMagnitude) : 3.0;
  ParagraphFormat f;
  f.tab_stops.push_back({x, TabKind::Left});
  // The first indent cancels the left indent, putting the marker at 0, and the stop at x brings
  // the text after the tab level with wrapped lines.
  f.first_indent = -x;
  f.left_indent = x;
  std::string out = format_paragraph_code(f);
  for (std::size_t i = 0; i < items.size(); ++i) {
    if (i) out += "\\P";
    out += list_marker(kind, i) + "\t" + items[i];
  }
  return out;
}

}  // namespace quodra::text
