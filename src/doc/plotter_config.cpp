/*
 * Reads, cleans and writes plotter configurations as JSON, and looks up their papers. Parsing goes
 * through fixed stages: size, syntax, format version, repeated keys in the raw text, the records,
 * and finally normalisation. Writing normalises a copy first, so both directions keep to the same
 * ranges. Papers are matched by a loose key instead of their exact spelling, both when duplicates
 * are dropped and when one is looked up. The pointers returned by the lookups point into the
 * configuration that was passed in.
 */
#include "doc/plotter_config.h"

#include <algorithm>
#include <cmath>

#include <fmt/format.h>
#include <nlohmann/json.hpp>
#include <unicode/uchar.h>

#include "base/ascii.h"
#include "base/json_sax.h"
#include "base/json_text.h"
#include "base/utf8.h"
#include "doc/json_text.h"
#include "doc/record_read.h"
#include "doc/text_filters.h"

namespace quodra::doc {

namespace {

using Json = nlohmann::json;
namespace rr = record_read;

constexpr std::string_view kFormatKey = "vantelPlotter";
constexpr std::uint64_t kFormatVersion = 1;
// Limits in millimetres, the unit that the generated paper names state.
constexpr double kMinPaperSide = 1, kMaxPaperSide = 5080, kMaxMargin = 1000;

// The order matters: a key's position here is the case number in config_field, and the same holds
// for kPaperKeys and paper_field. A new key needs its case in the matching switch, since the last
// key is handled by the default branch. RepeatedFieldSax also takes its keys from these lists.
constexpr std::array<std::string_view, 7> kConfigKeys = {"name",        "description",  "output", "resolution",
                                                         "orientation", "defaultPaper", "papers"};
constexpr std::array<std::string_view, 4> kPaperKeys = {"name", "width", "height", "margins"};
// In the order of PlotOutput, because plot_output_name uses the enumeration value as the index.
constexpr std::array<std::string_view, 4> kOutputNames = {"pdf", "png", "svg", "printer"};
constexpr std::array<std::string_view, 2> kOrientationNames = {"portrait", "landscape"};

// The key under which two spellings of one paper meet: "ISO A4", "iso_a4" and "ISO-A4"
// name the same sheet.
std::string paper_key(std::string_view name) { return base::ascii_to_lower(compact_text(name)); }

// std::clamp would hand NaN back unchanged, so values that aren't finite are sorted out first;
// even infinity becomes the smallest side, not the largest.
double clamp_side(double v) { return std::isfinite(v) ? std::clamp(v, kMinPaperSide, kMaxPaperSide) : kMinPaperSide; }
double clamp_margin(double v) { return std::isfinite(v) ? std::clamp(v, 0.0, kMaxMargin) : 0.0; }

rr::Read<PlotOutput> plot_output_from_value(const Json& v) { return rr::enum_from_value<PlotOutput>(v, kOutputNames); }
// True for a landscape sheet.
rr::Read<bool> orientation_from_value(const Json& v) {
  rr::Read<std::size_t> o = rr::read_enum(v, kOrientationNames);
  if (!o) return std::unexpected(std::move(o.error()));
  // Position 1 in kOrientationNames is "landscape".
  return *o == 1;
}

rr::Read<void> paper_field(DevicePaper& p, std::size_t i, const Json& v) {
  switch (i) {
    case 0: return rr::assign(p.name, rr::read_string(v));
    case 1: return rr::assign(p.width, rr::real_from_value(v));
    case 2: return rr::assign(p.height, rr::real_from_value(v));
    default: return rr::assign(p.margins, rr::list_from_value(v));
  }
}

rr::Read<void> config_field(PlotterConfig& c, std::size_t i, const Json& v) {
  switch (i) {
    case 0: return rr::assign(c.name, rr::read_string(v));
    case 1: return rr::assign(c.description, rr::read_string(v));
    case 2: return rr::assign(c.output, plot_output_from_value(v));
    case 3: return rr::assign(c.resolution, rr::u32_from_value(v));
    case 4: return rr::assign(c.landscape, orientation_from_value(v));
    case 5: return rr::assign(c.default_paper, rr::read_string(v));
    default: return rr::assign(c.papers, rr::list_from_value<DevicePaper>(v, device_paper_from_value));
  }
}

// The tree keeps one value of a key given twice, so repeats are looked for in the text:
// those of the keys the configuration and its papers read. Keys of no record, and
// whatever their values hold, are ignored as the reader ignores them.
class RepeatedFieldSax : public base::detail::LimitedSax<Json> {
  using Base = base::detail::LimitedSax<Json>;
  // The stack of frames follows the nesting of the text. Config is the outermost object, Papers
  // the array under its "papers" key, and Paper an object directly inside that array. Everything
  // else is Other, where repeats don't matter.
  enum class Kind { Config, Papers, Paper, Other };
  struct Frame {
    Kind kind;
    std::vector<std::string> keys;  // the record's keys met so far
    std::string last;               // the key whose value comes next
  };

 public:
  explicit RepeatedFieldSax(Json& root) : Base(root, int(kJsonMaxDepth)) {}
  bool start_object(std::size_t n) {
    Kind kind = Kind::Other;
    if (frames_.empty()) kind = Kind::Config;
    else if (frames_.back().kind == Kind::Papers) kind = Kind::Paper;
    frames_.push_back({kind, {}, {}});
    return Base::start_object(n);
  }
  bool start_array(std::size_t n) {
    // The last key seen in the enclosing frame tells which value is starting. A "papers" array
    // deeper down belongs to an Other frame and isn't taken for the real one.
    const bool papers = !frames_.empty() && frames_.back().kind == Kind::Config && frames_.back().last == "papers";
    frames_.push_back({papers ? Kind::Papers : Kind::Other, {}, {}});
    return Base::start_array(n);
  }
  bool end_object() {
    if (!frames_.empty()) frames_.pop_back();
    return Base::end_object();
  }
  bool end_array() {
    if (!frames_.empty()) frames_.pop_back();
    return Base::end_array();
  }
  bool key(std::string& k) {
    if (!frames_.empty()) {
      Frame& f = frames_.back();
      f.last = k;
      // The format key isn't among the record's keys, but giving it twice is refused too, so it is
      // added here.
      const bool config_field = k == kFormatKey || std::ranges::find(kConfigKeys, k) != kConfigKeys.end();
      const bool paper_field = std::ranges::find(kPaperKeys, k) != kPaperKeys.end();
      const bool read = (f.kind == Kind::Config && config_field) || (f.kind == Kind::Paper && paper_field);
      if (read) {
        // The keys are kept per frame, so the configuration's "name" doesn't clash with a paper's,
        // nor one paper's with the next. Returning false stops the parser at the first repeat, as
        // in {"name":"a","name":"b"}.
        if (std::ranges::find(f.keys, k) != f.keys.end()) {
          repeated_ = rr::duplicate_field(k).error();
          return false;
        }
        f.keys.push_back(k);
      }
    }
    return Base::key(k);
  }
  const std::string& repeated() const { return repeated_; }

 private:
  std::vector<Frame> frames_;
  std::string repeated_;
};

std::string repeated_field_in(std::string_view text) {
  // The tree built here is thrown away and the parser's result isn't looked at: the caller has
  // already parsed the same text, and only the message about a repeat counts. An empty result
  // means there was none.
  Json root;
  RepeatedFieldSax sax(root);
  Json::sax_parse(text.begin(), text.end(), &sax, nlohmann::json::input_format_t::json, true);
  return sax.repeated();
}

}  // namespace

std::string_view plot_output_name(PlotOutput output) {
  const auto i = static_cast<std::size_t>(output);
  // A value outside the enumeration gives "pdf" instead of reading past the array.
  return i < kOutputNames.size() ? kOutputNames[i] : kOutputNames[0];
}

std::optional<PlotOutput> plot_output_from_name(std::string_view text) {
  // Blanks around the name and ASCII case don't matter, so " PDF " is accepted. "printer" gives no
  // value here, although it is a valid output name in the JSON form.
  std::string t = base::ascii_to_lower(base::trim_unicode(text));
  if (t == "pdf") return PlotOutput::Pdf;
  if (t == "png") return PlotOutput::Png;
  if (t == "svg") return PlotOutput::Svg;
  return std::nullopt;
}

std::string clean_style_name(std::string_view text) {
  // Trimming first keeps leading blanks from using up the 100 allowed; trimming again removes a
  // blank on which the cut may have ended.
  return std::string(base::trim_unicode(printable_prefix(base::trim_unicode(text), 100)));
}

std::expected<DevicePaper, std::string> device_paper_from_value(const nlohmann::json& v) {
  return rr::read_record(v, kPaperKeys, "struct DevicePaper", DevicePaper{}, paper_field);
}

std::expected<PlotterConfig, std::string> plotter_config_from_value(const nlohmann::json& v) {
  return rr::read_record(v, kConfigKeys, "struct PlotterConfig", PlotterConfig{}, config_field);
}

void normalize_device_paper(DevicePaper& p) {
  // A sheet given as 297 by 210 becomes 210 by 297. The sides are clamped before they are
  // compared, so a width or height that isn't finite counts as 1.
  const double a = clamp_side(p.width), b = clamp_side(p.height);
  // Every paper is kept upright; the margins stay as given.
  p.width = std::min(a, b);
  p.height = std::max(a, b);
  for (double& m : p.margins) m = clamp_margin(m);
  // This is the order of the margins: left, bottom, right, top.
  const auto& [left, bottom, right, top] = p.margins;
  // Margins that leave no area to print on are all set to zero, even when only one direction is at
  // fault. On a sheet 210 wide, left 100 and right 110 add up to the full width and are cleared.
  if (left + right >= p.width || bottom + top >= p.height) p.margins = {};
  p.name = clean_style_name(p.name);
  // The name is made after the sides are settled, because it states them: "User (210.00 x 297.00
  // MM)".
  if (p.name.empty()) p.name = fmt::format("User ({:.2f} x {:.2f} MM)", p.width, p.height);
}

void normalize_plotter_config(PlotterConfig& config) {
  config.name = clean_style_name(config.name);
  config.description = printable_text_with_newlines(config.description, 1000);
  config.resolution = std::clamp<std::uint32_t>(config.resolution, 50, 2400);
  // The list is cut before duplicates are dropped, so duplicates count towards the limit.
  if (config.papers.size() > kMaxPlotterPapers) config.papers.resize(kMaxPlotterPapers);
  std::vector<DevicePaper> papers;
  std::vector<std::string> keys;
  for (DevicePaper& p : config.papers) {
    // Has to come before the key is taken, since an unnamed paper gets its name here.
    normalize_device_paper(p);
    std::string key = paper_key(p.name);
    if (std::find(keys.begin(), keys.end(), key) != keys.end()) continue;  // the first spelling wins
    keys.push_back(std::move(key));
    papers.push_back(std::move(p));
  }
  config.papers = std::move(papers);
  // Looked up only after the cleaned list is in place, because the result points into
  // config.papers. The default then takes the found paper's own spelling, falls back to the first
  // paper, or is empty when there are none.
  const DevicePaper* d = find_device_paper(config, config.default_paper);
  if (!d && !config.papers.empty()) d = &config.papers.front();
  config.default_paper = d ? d->name : std::string();
}

std::expected<PlotterConfig, std::string> parse_plotter_config(std::string_view text) {
  // Checked before parsing, so an oversized text costs no work.
  if (text.size() > kMaxPlotterConfigBytes) return std::unexpected(std::string("the plotter configuration file is too large"));
  auto parsed = parse_json_text(text);
  if (!parsed) return std::unexpected(fmt::format("not a Quodra plotter configuration: {}", parsed.error()));
  const Json& v = *parsed;
  // The object test comes first in the condition below, so the iterator is used only when it
  // belongs to an object. A version written as "1", 1.0 or -1 isn't an unsigned integer and counts
  // as missing.
  const auto version = v.is_object() ? v.find(kFormatKey) : v.end();
  if (!v.is_object() || version == v.end() || !version->is_number_unsigned())
    return std::unexpected(std::string("not a Quodra plotter configuration (no `vantelPlotter`)"));
  const std::uint64_t n = version->get<std::uint64_t>();
  if (n > kFormatVersion)
    return std::unexpected(fmt::format("plotter configuration format version {} is newer than this Quodra reads", n));
  if (n == 0) return std::unexpected(std::string("plotter configuration format version 0 is not a version this Quodra knows"));
  // Comes after the version checks, so a file of a newer format is reported as newer rather than
  // for its keys.
  if (std::string repeated = repeated_field_in(text); !repeated.empty())
    return std::unexpected(fmt::format("bad plotter configuration: {}", repeated));
  auto read = plotter_config_from_value(v);
  if (!read) return std::unexpected(fmt::format("bad plotter configuration: {}", read.error()));
  PlotterConfig c = std::move(*read);
  // A printer is one of the system's; a file can only describe a device that writes one.
  if (c.output == PlotOutput::Printer) c.output = PlotOutput::Pdf;
  normalize_plotter_config(c);
  // Checked after normalisation, because a name made only of blanks becomes empty there.
  if (c.name.empty()) return std::unexpected(std::string("the plotter configuration has no name"));
  return c;
}

std::string plotter_config_to_json(const PlotterConfig& config) {
  // The copy leaves the caller's configuration untouched while the text holds the values in range.
  PlotterConfig c = config;
  normalize_plotter_config(c);
  Json papers = Json::array();
  for (const DevicePaper& p : c.papers)
    papers.push_back({{"name", p.name},
                      {"width", p.width},
                      {"height", p.height},
                      {"margins", {p.margins[0], p.margins[1], p.margins[2], p.margins[3]}}});
  // nlohmann objects keep their keys in byte order, the order the file form asks.
  Json v{{std::string(kFormatKey), kFormatVersion},
         {"name", c.name},
         {"description", c.description},
         {"output", std::string(plot_output_name(c.output))},
         {"resolution", c.resolution},
         {"orientation", c.landscape ? "landscape" : "portrait"},
         {"defaultPaper", c.default_paper},
         {"papers", std::move(papers)}};
  return base::json_pretty_text(v, 2);
}

std::optional<std::string> plotter_file_name(std::string_view name) {
  const std::string cleaned = clean_style_name(name);
  std::string out;
  for (std::size_t i = 0; i < cleaned.size();) {
    // Remembers where the character begins, since next_code_point moves i past it; all its bytes
    // are then copied together or replaced by a single underscore. "A/B: 1" becomes "A_B_
    // 1.plotter.json".
    const std::size_t start = i;
    const char32_t c = base::next_code_point(cleaned, i);
    // Letters and digits of every script stay, marks that spell a letter (as in Devanagari)
    // and numerals such as the superscript two or the Roman numerals among them.
    const auto u = static_cast<UChar32>(c);
    const bool keep = u_hasBinaryProperty(u, UCHAR_ALPHABETIC) ||
                      u_getIntPropertyValue(u, UCHAR_NUMERIC_TYPE) != U_NT_NONE || c == U' ' || c == U'(' ||
                      c == U')' || c == U'+' || c == U',' || c == U'-' || c == U'_';
    if (keep)
      out.append(cleaned, start, i - start);
    else
      out.push_back('_');
  }
  // A name of which nothing is left gives no file name, so the ending never stands alone.
  std::string_view trimmed = base::trim_unicode(out);
  if (trimmed.empty()) return std::nullopt;
  return std::string(trimmed) + ".plotter.json";
}

const DevicePaper* find_device_paper(const PlotterConfig& config, std::string_view name) {
  const std::string key = paper_key(name);
  // An empty key would match any paper whose own key is empty, so it finds nothing. The pointer
  // returned below is valid only as long as the configuration's paper list isn't changed.
  if (key.empty()) return nullptr;
  for (const DevicePaper& p : config.papers)
    if (paper_key(p.name) == key) return &p;
  return nullptr;
}

const DevicePaper* default_device_paper(const PlotterConfig& config) {
  // Also works on a configuration that hasn't been normalised, where the default may name no paper
  // in the list. Null means that the list is empty.
  if (const DevicePaper* p = find_device_paper(config, config.default_paper)) return p;
  return config.papers.empty() ? nullptr : &config.papers.front();
}

bool is_usable_printer_name(std::string_view name) {
  std::string_view trimmed = base::trim_unicode(name);
  if (trimmed.empty()) return false;
  // Counts characters, not bytes, and does so over the name as given: blanks at its ends count
  // towards the 256 although they were ignored in the test for emptiness.
  std::size_t count = 0;
  for (std::size_t i = 0; i < name.size();) {
    if (is_control_char(base::next_code_point(name, i))) return false;
    ++count;
  }
  return count <= 256;
}

std::string_view print_file_extension(std::string_view printer_name) {
  const std::string lower = base::ascii_to_lower(printer_name);
  // Looks for the letters anywhere in the name, whatever their case. "pdf" is tried first, so a
  // name such as "XPS or PDF" gives "pdf".
  if (lower.find("pdf") != std::string::npos) return "pdf";
  if (lower.find("xps") != std::string::npos) return "oxps";
  return "prn";
}

}  // namespace quodra::doc
