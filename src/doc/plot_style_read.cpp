// Reading binary plot style tables: lenient about keys and values (what cannot be read
// keeps its default), strict only about the container and the block structure.
#include <algorithm>
#include <cmath>

#include "base/ascii.h"
#include "doc/plot_style_binary.h"
#include "doc/plot_style_container.h"
#include "base/utf8.h"

namespace quodra::doc {

namespace {

// Whole numbers beyond this are treated as unreadable rather than wrapped.
constexpr double kMaxWholeNumber = 4294967296.0;

// Fractions are cut towards zero, so "3.7" reads as 3 and "-1.9" as -1. A missing key, unreadable
// text and a number beyond the limit all give nullopt, which lets callers keep their default.
std::optional<std::int64_t> whole_number(const PlotStyleSection& s, std::string_view key) {
  const std::string* v = section_value(s, key);
  if (!v) return std::nullopt;
  std::optional<double> d = parse_leading_number(*v);
  if (!d) return std::nullopt;
  double t = std::trunc(*d);
  if (std::fabs(t) > kMaxWholeNumber) return std::nullopt;
  return static_cast<std::int64_t>(t);
}

// Digits with at most one leading '+', within the unsigned 64-bit range.
std::optional<std::uint64_t> decimal_index(std::string_view text) {
  if (!text.empty() && text.front() == '+') text.remove_prefix(1);
  if (text.empty()) return std::nullopt;
  std::uint64_t v = 0;
  for (char c : text) {
    if (c < '0' || c > '9') return std::nullopt;
    unsigned d = unsigned(c - '0');
    // Tests v * 10 + d against the 64-bit limit before computing it, since unsigned arithmetic
    // would wrap silently and turn a huge number into a small, valid-looking index.
    if (v > (UINT64_MAX - d) / 10) return std::nullopt;
    v = v * 10 + d;
  }
  return v;
}

// The second test compares the low 32 bits, so the marker matches whether it was stored as a
// signed or an unsigned number.
bool is_object_color(std::int64_t c) { return c == -1 || static_cast<std::uint32_t>(c) == kPlotStyleObjectColor; }

std::vector<double> read_lineweights(const PlotStyleSection& root) {
  const PlotStyleSection* table = section_child(root, "custom_lineweight_table");
  if (!table) return {};
  std::vector<std::pair<std::size_t, double>> pairs;
  for (const auto& [key, value] : table->entries) {
    std::optional<std::uint64_t> index = decimal_index(base::trim_unicode(key));
    // Capping the index bounds the vector built below to 256 widths, whatever the file claims.
    if (!index || *index > 255) continue;
    std::optional<double> width = parse_leading_number(value);
    if (!width || *width < 0 || *width > 100) continue;
    pairs.emplace_back(std::size_t(*index), *width);
  }
  if (pairs.empty()) return {};
  // Of several entries for one index the first in the file counts.
  std::stable_sort(pairs.begin(), pairs.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
  // Indexes the file skips stay at 0.0, which read_plot_style_section takes as no width.
  std::vector<double> widths(pairs.back().first + 1, 0.0);
  // Walking backwards writes the earliest duplicate last, so it wins: entries 2=0.5, 2=0.7, 0=0.1
  // give {0.1, 0.0, 0.5}.
  for (std::size_t i = pairs.size(); i-- > 0;) widths[pairs[i].first] = pairs[i].second;
  return widths;
}

}  // namespace

// Fails only when the section's name is not an index from 0 to 1023; a bad value inside the
// section leaves that one field at its default. The index is returned beside the style because the
// caller orders and places the styles by it.
std::optional<std::pair<std::size_t, PlotStyle>> read_plot_style_section(const PlotStyleSection& section,
                                                                          std::span<const double> lineweights) {
  std::optional<std::uint64_t> index = decimal_index(section.name);
  if (!index || *index > 1023) return std::nullopt;

  PlotStyle style;
  if (const std::string* v = section_value(section, "name")) style.name = *v;
  if (const std::string* v = section_value(section, "description")) style.description = *v;

  // "color" decides whether the style has a colour of its own, and "mode_color" then replaces the
  // value if it holds a real colour. A missing or object "color" leaves the colour unset, even
  // when "mode_color" is there.
  if (std::optional<std::int64_t> c = whole_number(section, "color"); c && !is_object_color(*c)) {
    std::int64_t value = *c;
    if (std::optional<std::int64_t> m = whole_number(section, "mode_color"); m && !is_object_color(*m)) value = *m;
    auto bits = static_cast<std::uint32_t>(value);
    // The bits above the lowest 24 are dropped: 0xFF8000 gives red 255, green 128, blue 0.
    style.color = Rgb{std::uint8_t(bits >> 16), std::uint8_t(bits >> 8), std::uint8_t(bits)};
  }

  // Without a readable policy the style dithers and is not grayscale; a policy of 3 turns both on.
  std::uint8_t policy = 1;
  if (std::optional<std::int64_t> p = whole_number(section, "color_policy")) policy = std::uint8_t(*p & 0xFF);
  style.dither = (policy & 1) != 0;
  style.grayscale = (policy & 2) != 0;

  // Pen numbers out of range are ignored, whereas the screening below is clamped, so a screen of
  // 150 becomes 100.
  if (std::optional<std::int64_t> p = whole_number(section, "physical_pen_number"); p && *p >= 0 && *p <= 32)
    style.pen = std::uint8_t(*p);
  if (std::optional<std::int64_t> p = whole_number(section, "virtual_pen_number"); p && *p >= 0 && *p <= 255)
    style.virtual_pen = std::uint8_t(*p);
  if (std::optional<std::int64_t> s = whole_number(section, "screen"))
    style.screening = std::uint8_t(std::clamp<std::int64_t>(*s, 0, 100));

  if (std::optional<std::int64_t> n = whole_number(section, "linetype"); n && *n >= 0 && *n <= 30) {
    const PlotStyleLinetype& row = PLOT_STYLE_LINETYPES[std::size_t(*n)];
    std::string_view chosen = row.name;
    // The first alias that is a standard linetype name replaces the row's own name; empty alias
    // slots are passed over.
    for (std::string_view alias : row.aliases) {
      if (!alias.empty() && is_standard_linetype_name(alias)) {
        chosen = alias;
        break;
      }
    }
    style.linetype = std::string(chosen);
  }

  if (std::optional<bool> a = section_bool(section, "adaptive_linetype")) style.adaptive = *a;

  // Number 0 and a width of 0 leave the lineweight unset. A width of 0.25 is stored as 25, and
  // anything above 2.11 as 211.
  if (std::optional<std::int64_t> n = whole_number(section, "lineweight");
      n && *n >= 1 && std::uint64_t(*n) < lineweights.size() && lineweights[std::size_t(*n)] > 0) {
    double hundredths = std::round(lineweights[std::size_t(*n)] * 100.0);
    style.lineweight = std::uint16_t(std::clamp(hundredths, 0.0, 211.0));
  }

  // The file's numbers move up by one because value 0 of these enums means the object's own
  // setting: fill 64 becomes 1 and 72 becomes 9, end and join 0 to 3 become 1 to 4.
  if (std::optional<std::int64_t> f = whole_number(section, "fill_style"); f && *f >= 64 && *f <= 72)
    style.fill = static_cast<FillStyle>(*f - 64 + 1);
  if (std::optional<std::int64_t> e = whole_number(section, "end_style"); e && *e >= 0 && *e <= 3)
    style.end = static_cast<EndStyle>(*e + 1);
  if (std::optional<std::int64_t> j = whole_number(section, "join_style"); j && *j >= 0 && *j <= 3)
    style.join = static_cast<JoinStyle>(*j + 1);

  return std::pair{std::size_t(*index), std::move(style)};
}

std::expected<PlotStyleTable, std::string> read_ctb_stb(std::span<const std::uint8_t> bytes) {
  auto container = read_plot_style_container(bytes);
  if (!container) return std::unexpected(std::move(container.error()));
  auto root = parse_plot_style_body(container->body);
  if (!root) return std::unexpected(std::move(root.error()));

  PlotStyleTable table;
  table.kind = container->kind;
  // The flag in the body outranks the kind given by the container, which stands only when the flag
  // is absent or unreadable.
  if (std::optional<bool> aci = section_bool(*root, "aci_table_available"))
    table.kind = *aci ? PlotStyleKind::ColorDependent : PlotStyleKind::Named;
  if (const std::string* d = section_value(*root, "description")) table.description = *d;
  if (const std::string* f = section_value(*root, "scale_factor"))
    table.scale_factor = parse_leading_number(*f).value_or(1.0);
  table.apply_scale_factor = section_bool(*root, "apply_factor").value_or(false);
  table.lineweights_in_inches = whole_number(*root, "custom_lineweight_display_units") == 1;
  table.lineweights = read_lineweights(*root);

  // Lineweight numbers need some list to index, so the defaults step in for the lookup while
  // table.lineweights itself stays empty. The span views that vector, which must not change until
  // the styles are read.
  std::span<const double> lookup = table.lineweights;
  if (lookup.empty()) lookup = DEFAULT_PLOT_LINEWEIGHTS;

  std::vector<std::pair<std::size_t, PlotStyle>> styles;
  if (const PlotStyleSection* block = section_child(*root, "plot_style")) {
    for (const PlotStyleSection& child : block->children)
      if (auto s = read_plot_style_section(child, lookup)) styles.push_back(std::move(*s));
  }
  // Sections may come in any order. For a repeated index the stable sort keeps file order, so in a
  // colour-dependent table the last one ends up in the slot.
  std::stable_sort(styles.begin(), styles.end(), [](const auto& a, const auto& b) { return a.first < b.first; });

  if (table.kind == PlotStyleKind::ColorDependent) {
    table.styles = default_color_styles();
    for (auto& [index, style] : styles)
      if (index < 255) table.styles[index] = std::move(style);
  } else {
    table.styles.reserve(styles.size());
    // Named styles are packed by rising index: indexes 0, 2 and 7 become positions 0, 1 and 2.
    for (auto& [index, style] : styles) table.styles.push_back(std::move(style));
  }
  return normalize_plot_style_table(std::move(table));
}

}  // namespace quodra::doc
