// Writing binary plot style tables. The form names only 31 linetypes and holds at most
// 256 lineweights; what does not fit is reported as a warning rather than refused.
#include <fmt/format.h>

#include <charconv>
#include <cmath>
#include <limits>

#include "base/ascii.h"
#include "base/utf8.h"
#include "doc/plot_style_binary.h"
#include "doc/plot_style_container.h"
#include "doc/text_filters.h"

namespace quodra::doc {

namespace {

constexpr std::size_t kMaxLineweights = 256;
// Follows the 31 rows a table can name, indices 0 to 30, and says that the object's own linetype
// is used.
constexpr std::size_t kObjectLinetype = 31;

// The fewest fraction digits that read back as the same real, never with an exponent.
std::string shortest_fixed(double v) {
  // Tries one digit more each time until the text parses back to the same double: 0.125 fails as
  // "0.1" and "0.12" and succeeds as "0.125". A finite double never needs more than 1074 fraction
  // digits, so the loop's bound leaves room for the smallest ones.
  for (int digits = 1; digits < 1100; ++digits) {
    std::string s = fmt::format("{:.{}f}", v, digits);
    double back = 0;
    std::from_chars(s.data(), s.data() + s.size(), back);
    if (back == v) {
      if (digits == 1 || s.back() != '0') return s;
    }
  }
  return fmt::format("{:.1074f}", v);
}

std::string scale_text(double v) {
  // Whole values keep one decimal, so 2 is written "2.0"; others such as 0.001 get as many digits
  // as they need.
  if (v == std::trunc(v)) return fmt::format("{:.1f}", v);
  return shortest_fixed(v);
}

std::string width_text(double w) {
  // Widths that are whole hundredths get two decimals, 0.5 becoming "0.50", while 0.125 gives 12.5
  // and keeps all its digits. The tolerance absorbs binary rounding, such as 0.07 * 100 coming out
  // slightly above 7.
  double h = w * 100.0;
  if (std::fabs(h - std::round(h)) <= 1e-9) return fmt::format("{:.2f}", w);
  return shortest_fixed(w);
}

std::int32_t color_number(const std::optional<Rgb>& c) {
  // The sum is built unsigned, with red, green and blue in the lower three bytes, and then written
  // as the signed 32-bit number with the same bits. Green {0, 255, 0} adds 65280 to the base.
  std::uint32_t bits = c ? kPlotStyleTrueColorBase + (std::uint32_t(c->r) << 16) + (std::uint32_t(c->g) << 8) + c->b
                         : kPlotStyleObjectColor;
  return static_cast<std::int32_t>(bits);
}

// In all three enumerations Object comes first, but its code in the file comes after the others,
// so the remaining values move down by one: Solid (1) gives 64 and VerticalBars (9) gives 72. The
// codes follow the declaration order, so reordering an enumeration changes what is written.
int fill_code(FillStyle f) { return f == FillStyle::Object ? 73 : 64 + int(f) - 1; }
int end_code(EndStyle e) { return e == EndStyle::Object ? 4 : int(e) - 1; }
int join_code(JoinStyle j) { return j == JoinStyle::Object ? 5 : int(j) - 1; }

// Counts the styles saved under a row of another name. Both views point into the linetype table's
// rows, not into the styles.
struct AliasNote {
  std::string_view alias;
  std::string_view row;
  std::size_t count = 0;
};

// Builds the body text for one table and is used once. The width list w_ can grow while styles are
// written, and the warnings collect in out_ along the way.
class Writer {
 public:
  explicit Writer(const PlotStyleTable& table) : t_(normalize_plot_style_table(table)) {
    if (t_.lineweights.empty()) {
      w_.assign(DEFAULT_PLOT_LINEWEIGHTS.begin(), DEFAULT_PLOT_LINEWEIGHTS.end());
    } else {
      w_ = t_.lineweights;
    }
    // Index 0 is what lineweight_index returns for "the object's own", so the list has to start
    // with a zero width. With 256 widths and none of them zero in front, the insertion makes 257
    // and the last one is cut.
    if (w_.front() != 0.0) {
      w_.insert(w_.begin(), 0.0);
      // A reader takes indices 0 to 255 only; a width pushed past them would be lost
      // without a word.
      if (w_.size() > kMaxLineweights) {
        w_.resize(kMaxLineweights);
        lose("the table has too many lineweights; the last one is left out");
      }
    }
  }

  EncodedPlotStyleTable run() {
    const bool ctb = t_.kind == PlotStyleKind::ColorDependent;
    // A text value opens with a quote and ends at the line break, without a closing quote. A line
    // break inside the description would therefore start a new entry, which is why control
    // characters become spaces.
    body_ += fmt::format("description=\"{}\n", control_chars_to_spaces(t_.description));
    body_ += fmt::format("aci_table_available={}\n", ctb ? "TRUE" : "FALSE");
    body_ += fmt::format("scale_factor={}\n", scale_text(t_.scale_factor));
    body_ += fmt::format("apply_factor={}\n", t_.apply_scale_factor ? "TRUE" : "FALSE");
    body_ += fmt::format("custom_lineweight_display_units={}\n", t_.lineweights_in_inches ? 1 : 0);
    if (ctb) {
      body_ += "aci_table{\n";
      // The file counts from 0 and the names from 1, so entry 0 is Color_1 and entry 254 is
      // Color_255.
      for (int i = 0; i < 255; ++i) body_ += fmt::format(" {}=\"Color_{}\n", i, i + 1);
      body_ += "}\n";
    }
    body_ += "plot_style{\n";
    // The styles must be written before the lineweight table, because lineweight_index may append
    // widths to w_ that the table then has to list.
    for (std::size_t i = 0; i < t_.styles.size(); ++i) style_block(i, t_.styles[i]);
    body_ += "}\n";
    body_ += "custom_lineweight_table{\n";
    for (std::size_t i = 0; i < w_.size(); ++i) body_ += fmt::format(" {}={}\n", i, width_text(w_[i]));
    body_ += "}\n";
    // A note only warns and leaves the complete flag alone; lose is what clears it.
    for (const AliasNote& n : notes_) {
      out_.warnings.push_back(fmt::format(
          "linetype {} ({} style{}) is saved as {}, the nearest a binary table names; other programs print their own {} pattern",
          n.alias, n.count, n.count == 1 ? "" : "s", n.row, n.row));
    }
    out_.bytes = frame_plot_style_body(body_, t_.kind);
    return std::move(out_);
  }

 private:
  void lose(std::string warning) {
    out_.warnings.push_back(std::move(warning));
    out_.complete = false;
  }

  void style_block(std::size_t i, const PlotStyle& s) {
    std::string name = control_chars_to_spaces(s.name);
    std::int32_t color = color_number(s.color);
    body_ += fmt::format(" {}{{\n", i);
    body_ += fmt::format("  name=\"{}\n  localized_name=\"{}\n", name, name);
    body_ += fmt::format("  description=\"{}\n", control_chars_to_spaces(s.description));
    body_ += fmt::format("  color={}\n  mode_color={}\n", color, color);
    // Two flags in one number: 2 for grayscale and 1 for dithering. A default style, which dithers
    // in colour, gives 1.
    body_ += fmt::format("  color_policy={}\n", (s.grayscale ? 2 : 0) + (s.dither ? 1 : 0));
    body_ += fmt::format("  physical_pen_number={}\n  virtual_pen_number={}\n", s.pen, s.virtual_pen);
    body_ += fmt::format("  screen={}\n", s.screening);
    body_ += "  linepattern_size=0.5\n";
    body_ += fmt::format("  linetype={}\n", linetype_index(s));
    body_ += fmt::format("  adaptive_linetype={}\n", s.adaptive ? "TRUE" : "FALSE");
    body_ += fmt::format("  lineweight={}\n", lineweight_index(s));
    body_ += fmt::format("  fill_style={}\n  end_style={}\n  join_style={}\n", fill_code(s.fill), end_code(s.end),
                         join_code(s.join));
    body_ += " }\n";
  }

  std::size_t linetype_index(const PlotStyle& s) {
    if (!s.linetype) return kObjectLinetype;
    std::string k = linetype_match_key(*s.linetype);
    std::optional<std::size_t> index;
    // Rows are tried in order, each by its name and then by its aliases, and the first match
    // decides. The row's position is the number written.
    for (std::size_t r = 0; r < PLOT_STYLE_LINETYPES.size() && !index; ++r) {
      const PlotStyleLinetype& row = PLOT_STYLE_LINETYPES[r];
      if (linetype_match_key(row.name) == k) index = r;
      // An empty alias has an empty key, the same as that of a name without any ASCII letter or
      // digit, so it has to be skipped before comparing.
      for (std::string_view a : row.aliases)
        if (!index && !a.empty() && linetype_match_key(a) == k) index = r;
    }
    if (!index) {
      lose(fmt::format("{}: linetype {} isn't one a binary table can name; it prints with the object's", s.name,
                       *s.linetype));
      return kObjectLinetype;
    }
    note_alias(k);
    return *index;
  }

  // A built-in linetype saved under a row of another name prints with that row's
  // pattern elsewhere; tell the user once per name.
  void note_alias(const std::string& k) {
    for (const PlotStyleLinetype& row : PLOT_STYLE_LINETYPES) {
      for (std::string_view a : row.aliases) {
        if (a.empty() || linetype_match_key(a) != k || !is_standard_linetype_name(a)) continue;
        // Styles sharing an alias are counted in one note, so three of them give one warning that
        // says 3.
        for (AliasNote& n : notes_) {
          if (n.alias == a) {
            if (n.count < std::numeric_limits<std::size_t>::max()) ++n.count;
            return;
          }
        }
        notes_.push_back({a, row.name, 1});
        return;
      }
    }
  }

  std::size_t lineweight_index(const PlotStyle& s) {
    // A missing lineweight and a lineweight of zero both go to index 0.
    if (!s.lineweight || *s.lineweight == 0) return 0;
    // The style counts hundredths and the list holds the width itself, so 70 finds 0.70 after
    // scaling and rounding. The search starts at 1 because index 0 is taken.
    double w = *s.lineweight;
    for (std::size_t f = 1; f < w_.size(); ++f)
      if (std::round(w_[f] * 100.0) == w) return f;
    // A width not in the list is added while there is room: 33 appends 0.33 and gets the new last
    // index. Later styles with the same width then find it there.
    if (w_.size() < kMaxLineweights) {
      w_.push_back(w / 100.0);
      return w_.size() - 1;
    }
    lose(fmt::format("{}: the table has too many lineweights; it prints with the object's", s.name));
    return 0;
  }

  PlotStyleTable t_;
  std::vector<double> w_;
  std::vector<AliasNote> notes_;
  std::string body_;
  EncodedPlotStyleTable out_;
};

}  // namespace

std::string linetype_match_key(std::string_view name) {
  // Drops everything but ASCII letters and digits and lowers the case, so "Dashed_2" and "DASHED
  // 2" both become "dashed2".
  std::string out;
  for (char c : name) {
    char l = base::ascii_lower(c);
    if ((l >= 'a' && l <= 'z') || (l >= '0' && l <= '9')) out.push_back(l);
  }
  return out;
}

EncodedPlotStyleTable write_ctb_stb(const PlotStyleTable& table) { return Writer(table).run(); }

}  // namespace quodra::doc
