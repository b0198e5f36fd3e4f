// The structured `mtext` call's argument readers.
#include "engine/cmd/text/mtext_args.h"

#include <algorithm>
#include <cmath>
#include <compare>

#include <nlohmann/json.hpp>

#include "base/ascii.h"
#include "base/utf8.h"
#include "engine/args/call_args.h"
#include "engine/cmd/text/text_internal.h"

namespace quodra::engine {

namespace {

using text_detail::mtext_invalid;

// Turns JSON arguments of the `mtext` call into settings values and into the contents string
// itself. Keys are looked up through one helper that gives null for a missing key or a non-object,
// so each reader decides what absence means. A wrong value is either refused through
// `std::expected` or replaced by a default, depending on the argument. The caller must settle the
// text height and the final width first, because list indents and columns depend on them, and must
// write line feeds as \P before the paragraph settings are applied.
const Json* member(const Json& args, std::string_view key) {
  if (!args.is_object()) return nullptr;
  auto it = args.find(key);
  return it == args.end() ? nullptr : &*it;
}

// Takes null, so a `member` result can be passed straight in. The type test has to come before
// `get<double>()`, which throws on a string or an object.
bool finite_number(const Json* v) { return v && v->is_number() && std::isfinite(v->get<double>()); }

// Gives one piece more than there are \P marks: "a\Pb\P" becomes "a", "b" and an empty string, and
// empty contents become one empty paragraph.
std::vector<std::string> split_paragraphs(const std::string& contents) {
  std::vector<std::string> out;
  std::size_t from = 0;
  while (true) {
    const std::size_t at = contents.find("\\P", from);
    out.push_back(contents.substr(from, at == std::string::npos ? std::string::npos : at - from));
    if (at == std::string::npos) return out;
    from = at + 2;
  }
}

}  // namespace

// The table order is the numbering: " mr " is found at index 5 and gives 6. `build_mtext_geometry`
// takes the column from (n - 1) % 3 and the row from (n - 1) / 3, so the words must stay in rows
// of left, center, right.
std::optional<std::uint8_t> parse_attach_keyword(std::string_view word) {
  static constexpr std::string_view kWords[] = {"TL", "TC", "TR", "ML", "MC", "MR", "BL", "BC", "BR"};
  const std::string_view t = base::trim_unicode(word);
  for (std::uint8_t i = 0; i < 9; ++i)
    if (base::ascii_iequal(t, kWords[i])) return static_cast<std::uint8_t>(i + 1);
  return std::nullopt;
}

// The result has two layers: the outer one fails for a bad value, the inner one is empty for an
// absent key. A JSON null is present and not a number, so it is refused.
std::expected<std::optional<double>, CommandError> optional_number_arg(const Json& args, std::string_view key) {
  const Json* v = member(args, key);
  if (!v) return std::nullopt;
  if (finite_number(v) && std::fabs(v->get<double>()) <= 1000.0) return v->get<double>();
  return mtext_invalid("`" + std::string(key) + "` must be a number");
}

// The limit counts elements looked at, not elements kept: [0, 2, "x", 5] with a limit of 3 gives
// only 2.
std::vector<double> positive_numbers_of_array(const Json& array, std::size_t limit) {
  std::vector<double> out;
  if (!array.is_array()) return out;
  const std::size_t n = std::min(array.size(), limit);
  out.reserve(n);
  for (std::size_t i = 0; i < n; ++i)
    if (finite_number(&array[i]) && array[i].get<double>() > 0.0) out.push_back(array[i].get<double>());
  return out;
}

std::expected<std::optional<doc::MTextColumns>, CommandError> mtext_columns_arg(const Json& args,
                                                                               double default_gutter,
                                                                               double width) {
  const Json* c = member(args, "columns");
  if (!c || c->is_null()) return std::nullopt;
  const Json* type = member(*c, "type");
  // A `columns` value that is not an object has no members to find, so it reads as static and is
  // then refused for want of a width or a height.
  const std::string kind = type && type->is_string() ? base::ascii_to_lower(type->get<std::string>()) : "static";
  doc::MTextColumns out;
  std::uint16_t default_count = 2;
  if (kind == "d" || kind == "dynamic") {
    out.kind = doc::MTextColumnKind::Dynamic;
    default_count = 1;
  } else if (kind == "s" || kind == "static") {
    out.kind = doc::MTextColumnKind::Static;
  } else if (kind == "no" || kind == "none") {
    // Returns ahead of the width and height checks, so a call that turns columns off needs
    // neither.
    return std::nullopt;
  } else {
    return mtext_invalid("`columns.type` must be static or dynamic");
  }
  // Written as a negated comparison so that NaN is refused along with 0 and negative widths.
  if (!(width > 0.0)) return mtext_invalid("columns need a `width` (the width of one column)");
  std::vector<double> heights;
  if (const Json* hs = member(*c, "heights"); hs && hs->is_array()) heights = positive_numbers_of_array(*hs, 1000);
  std::optional<double> height;
  // A height of 0 is taken here and refused below, even when `heights` has usable entries. A
  // negative or non-numeric height is passed over instead: -1 with heights [5, 8] gives 8.
  if (const Json* h = member(*c, "height"); finite_number(h) && h->get<double>() >= 0.0) {
    height = h->get<double>();
  } else if (!heights.empty()) {
    height = *std::max_element(heights.begin(), heights.end());
  }
  if (!height || !(*height > 0.0)) return mtext_invalid("columns need a positive `height`");
  out.height = *height;
  std::uint64_t count = default_count;
  // A negative or fractional count leaves the default of 2 for static and 1 for dynamic.
  if (const Json* n = member(*c, "count"); n && (n->is_number_unsigned() || (n->is_number_integer() && n->get<std::int64_t>() >= 0)))
    count = n->get<std::uint64_t>();
  // Clamped while still 64 bits wide, since narrowing first would turn 65537 into 1. Here it gives
  // 100, and 0 gives 1.
  out.count = static_cast<std::uint16_t>(std::clamp<std::uint64_t>(count, 1, 100));
  const Json* g = member(*c, "gutter");
  out.gutter = finite_number(g) && !(g->get<double>() < 0.0) ? g->get<double>() : default_gutter;
  const Json* r = member(*c, "reversed");
  out.flow_reversed = r && r->is_boolean() && r->get<bool>();
  // Static columns use `heights` only as a fallback for the single height. For dynamic ones the
  // emptiness has to be read before the vector is moved away.
  if (out.kind == doc::MTextColumnKind::Dynamic) {
    out.auto_height = heights.empty();
    out.heights = std::move(heights);
  }
  return out;
}

std::expected<std::string, CommandError> mtext_paragraph_args(const Json& args, const std::string& contents,
                                                              double text_height) {
  // A list takes over the whole call: `firstIndent`, `rightIndent`, `align` and `tabs` are not
  // read once `list` is present.
  if (const Json* list = member(args, "list")) {
    const std::string word = list->is_string() ? base::ascii_to_lower(list->get<std::string>()) : "";
    std::optional<text::ListKind> kind;
    if (word == "bullet" || word == "bullets") kind = text::ListKind::Bullet;
    if (word == "number" || word == "numbers" || word == "numbered") kind = text::ListKind::Number;
    if (word == "lower" || word == "letter" || word == "letters") kind = text::ListKind::Lower;
    if (word == "upper") kind = text::ListKind::Upper;
    if (!kind) return mtext_invalid("`list` must be bullet, number, lower or upper");
    auto indent = optional_number_arg(args, "indent");
    if (!indent) return std::unexpected(indent.error());
    // Without an `indent` the list is set in by three text heights, so a height of 2.5 gives 7.5.
    return text::list_contents(split_paragraphs(contents), *kind, indent->value_or(3.0 * text_height));
  }
  text::ParagraphFormat f;
  auto indent = optional_number_arg(args, "indent");
  if (!indent) return std::unexpected(indent.error());
  auto first = optional_number_arg(args, "firstIndent");
  if (!first) return std::unexpected(first.error());
  auto right = optional_number_arg(args, "rightIndent");
  if (!right) return std::unexpected(right.error());
  f.first_indent = first->value_or(0.0);
  // Left and right indents below 0 become 0, while the first-line indent keeps its sign. The
  // double dereference goes through the expected and then the optional, which must hold a value if
  // it compared above 0.
  f.left_indent = indent->value_or(0.0) > 0.0 ? **indent : 0.0;
  f.right_indent = right->value_or(0.0) > 0.0 ? **right : 0.0;
  if (const Json* align = member(args, "align")) {
    const std::string word = align->is_string() ? base::ascii_to_lower(align->get<std::string>()) : "";
    using A = text::ParagraphAlignment;
    if (word == "l" || word == "left") {
      f.alignment = A::Left;
    } else if (word == "c" || word == "center" || word == "centre") {
      f.alignment = A::Center;
    } else if (word == "r" || word == "right") {
      f.alignment = A::Right;
    } else if (word == "j" || word == "justify") {
      f.alignment = A::Justify;
    } else if (word == "d" || word == "distributed") {
      f.alignment = A::Distributed;
    } else {
      return mtext_invalid("`align` must be left, center, right, justify or distributed");
    }
  }
  if (const Json* tabs = member(args, "tabs")) {
    if (!tabs->is_array()) return mtext_invalid("`tabs` must be an array of numbers");
    // Entries past the limit are dropped without being checked.
    const std::size_t n = std::min<std::size_t>(tabs->size(), text::kMaxTabStops);
    for (std::size_t i = 0; i < n; ++i) {
      const Json& t = (*tabs)[i];
      // One bad entry refuses the call, unlike `positive_numbers_of_array`, which skips it.
      if (!finite_number(&t) || t.get<double>() < 0.0 || t.get<double>() > 1000.0)
        return mtext_invalid("`tabs` must be an array of numbers");
      f.tab_stops.push_back({t.get<double>(), text::TabKind::Left});
    }
    sort_tab_stops(f.tab_stops);
  }
  // Settings that come out equal to the defaults add no code, so the contents are returned
  // unchanged.
  if (f == text::ParagraphFormat{}) return contents;
  return text::format_paragraph_code(f) + contents;
}

// `strong_order` ranks every double, NaN included, and puts -0.0 before 0.0. With a plain `<`, a
// NaN would break the ordering that `stable_sort` requires.
void sort_tab_stops(std::vector<text::TabStop>& stops) {
  std::stable_sort(stops.begin(), stops.end(), [](const text::TabStop& a, const text::TabStop& b) {
    return std::strong_order(a.position, b.position) < 0;
  });
}

}  // namespace quodra::engine
