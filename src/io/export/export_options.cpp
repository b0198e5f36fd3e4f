// The lenient reader of export options and the two strict request checks.
#include "io/export/export_options.h"

#include <charconv>
#include <cmath>

#include <fmt/format.h>
#include <nlohmann/json.hpp>

#include "base/ascii.h"
#include "doc/handle.h"
#include "doc/json_text.h"
#include "base/utf8.h"

namespace quodra::io {

using nlohmann::json;

namespace {

// Plot style table names are file names, so a longer text is cut rather than refused.
constexpr std::size_t kMaxTableNameChars = 260;
// Compared with the largest magnitude among the four coordinates in validate_export_window. The
// lenient parse_export_window asks for finite corners and does not apply this bound.
constexpr double kMaxWindowCoordinate = 1e12;

// The kind is tested before the value is read, because get<bool> throws on another kind.
// `{"fit":1}` therefore gives none, which callers can tell apart from an explicit false.
std::optional<bool> bool_member(const json& args, const char* key) {
  const json* v = json_member(args, key);
  if (v && v->is_boolean()) return v->get<bool>();
  return std::nullopt;
}

// Takes the result of json_member directly, so a missing member needs no test at the call.
// Integers and reals both count; a number written as text does not.
std::optional<double> number_of(const json* v) {
  if (v && v->is_number()) return v->get<double>();
  return std::nullopt;
}

std::optional<std::string> string_member(const json& args, const char* key) {
  const json* v = json_member(args, key);
  if (v && v->is_string()) return v->get<std::string>();
  return std::nullopt;
}

// Exactly two entries, so [1,2,3] gives none. The size of the values is left to the caller, which
// follows up with offset_is_valid.
std::optional<std::array<double, 2>> two_numbers(const json* v) {
  if (!v || !v->is_array() || v->size() != 2) return std::nullopt;
  auto a = number_of(&(*v)[0]), b = number_of(&(*v)[1]);
  if (!a || !b) return std::nullopt;
  return std::array<double, 2>{*a, *b};
}

// Text is read as hexadecimal and a JSON number by its value, so "31" means 0x31 (49) while 31
// means 31.
std::optional<std::uint64_t> link_handle(const json& v) {
  if (v.is_string()) {
    std::string_view s = base::trim_unicode(v.get_ref<const std::string&>());
    // One plus sign is taken off before the hexadecimal reading. The text is already trimmed, so a
    // blank still found at this point stood between the sign and the digits, and "+ a0" is
    // refused.
    if (!s.empty() && s.front() == '+') {
      s.remove_prefix(1);
      if (s.empty() || base::trim_unicode(s).size() != s.size()) return std::nullopt;
    }
    if (auto h = doc::parse_hex_handle(s)) return h->value;
    return std::nullopt;
  }
  // Tested before the signed case, since a value above the signed 64-bit maximum would not survive
  // being read as int64. The signed branch serves JSON built in code from an int, which is stored
  // as signed even when it is positive.
  if (v.is_number_unsigned()) return v.get<std::uint64_t>();
  if (v.is_number_integer()) {
    auto i = v.get<std::int64_t>();
    if (i >= 0) return static_cast<std::uint64_t>(i);
  }
  return std::nullopt;  // negative or fractional numbers, other kinds
}

}  // namespace

// The pointer leads into `args` and lives no longer than it. A member set to null gives a pointer
// to a null value, not a null pointer; parse_plot_offset relies on that difference.
const json* json_member(const json& args, const char* key) {
  if (!args.is_object()) return nullptr;
  auto it = args.find(key);
  return it == args.end() ? nullptr : &*it;
}

// Fixed notation of a double needs at most about 330 characters, reached by values near the
// smallest ones, so the buffer holds any finite value. 100000.0 comes out as "100000".
std::string message_number(double v) {
  char buf[400];
  auto r = std::to_chars(buf, buf + sizeof buf, v, std::chars_format::fixed);
  if (r.ec != std::errc{}) return std::isnan(v) ? "NaN" : (v < 0 ? "-inf" : "inf");
  return std::string(buf, r.ptr);
}

// Shared by the lenient reader and the strict check, so both draw the line at the same place. The
// bounds are inclusive: 100000 passes and 100001 does not.
bool offset_is_valid(const std::array<double, 2>& o) {
  return std::isfinite(o[0]) && std::isfinite(o[1]) && std::abs(o[0]) <= kMaxPlotOffsetMm &&
         std::abs(o[1]) <= kMaxPlotOffsetMm;
}

// Reads the first two corners and the first two numbers of each and ignores what follows:
// [[30,2,9],[-1,40]] becomes x -1 to 30 and y 2 to 40.
std::optional<ExportWindow> parse_export_window(const json* value) {
  if (!value || !value->is_array() || value->size() < 2) return std::nullopt;
  double c[4];
  for (int i = 0; i < 2; ++i) {
    const json& corner = (*value)[static_cast<std::size_t>(i)];
    if (!corner.is_array() || corner.size() < 2) return std::nullopt;
    auto x = number_of(&corner[0]), y = number_of(&corner[1]);
    if (!x || !y || !std::isfinite(*x) || !std::isfinite(*y)) return std::nullopt;
    c[2 * i] = *x;
    c[2 * i + 1] = *y;
  }
  ExportWindow w{std::min(c[0], c[2]), std::min(c[1], c[3]), std::max(c[0], c[2]), std::max(c[1], c[3])};
  if (!(w.x1 - w.x0 > 0) || !(w.y1 - w.y0 > 0)) return std::nullopt;
  return w;
}

std::optional<ExportMargins> parse_export_margins(const json* value) {
  if (!value || !value->is_array()) return std::nullopt;
  std::vector<double> numbers;
  // Entries that are not numbers are skipped, so [5,5,5,5,"x"] still has four margins, while a
  // fifth number makes the list invalid. A sixth entry is not looked at.
  for (std::size_t i = 0; i < value->size() && i < 5; ++i)
    if (auto n = number_of(&(*value)[i])) numbers.push_back(*n);
  if (numbers.size() != 4) return std::nullopt;
  for (double& n : numbers) {
    if (!std::isfinite(n) || n < 0 || n > 1000) return std::nullopt;
    if (n == 0) n = 0;  // negative zero counts as 0
  }
  return ExportMargins{numbers[0], numbers[1], numbers[2], numbers[3]};
}

std::optional<PdfLink> parse_pdf_link(const json& value) {
  if (!value.is_object()) return std::nullopt;
  const json* h = json_member(value, "handle");
  const json* u = json_member(value, "url");
  if (!h || !u || !u->is_string()) return std::nullopt;
  auto handle = link_handle(*h);
  if (!handle) return std::nullopt;
  std::string_view url = base::trim_unicode(u->get_ref<const std::string&>());
  if (url.empty()) return std::nullopt;
  return PdfLink{*handle, std::string(url)};
}

// Plain fields are assigned when a valid member is found and otherwise keep their default.
// Optional fields take the reader's result as it is, so none there means "not given" and later
// steps can fall back to the drawing's page setup.
ExportOptions parse_export_options(const json& args) {
  ExportOptions o;
  if (!args.is_object()) return o;
  auto w = number_of(json_member(args, "width")), h = number_of(json_member(args, "height"));
  // One side alone says nothing about a sheet, so the size is set when both are positive.
  if (w && h && std::isfinite(*w) && std::isfinite(*h) && *w > 0 && *h > 0) o.size_mm = std::array<double, 2>{*w, *h};
  if (auto t = string_member(args, "text")) o.text_as_geometry = t->size() == 8 && base::ascii_iequal(*t, "geometry");
  if (auto b = bool_member(args, "layers")) o.layers = *b;
  if (auto b = bool_member(args, "offLayers")) o.off_layers = *b;
  if (const json* links = json_member(args, "links"); links && links->is_array()) {
    // The limit counts entries looked at, not links accepted: an invalid entry uses up one of the
    // 10000 places.
    for (std::size_t i = 0; i < links->size() && i < kMaxPdfLinks; ++i)
      if (auto l = parse_pdf_link((*links)[i])) o.links.push_back(std::move(*l));
  }
  if (auto t = string_member(args, "plotStyleTable")) o.plot_style_table = std::string(base::first_chars(*t, kMaxTableNameChars));
  o.paper = string_member(args, "paper");
  o.landscape = bool_member(args, "landscape");
  o.fit = bool_member(args, "fit");
  if (auto s = number_of(json_member(args, "scale")); s && std::isfinite(*s) && *s > 0) o.scale = *s;
  o.center = bool_member(args, "center");
  // A bad offset is dropped silently here; parse_plot_offset is the check that turns the same
  // condition into a message.
  if (auto off = two_numbers(json_member(args, "offset")); off && offset_is_valid(*off)) o.offset_mm = *off;
  if (auto b = bool_member(args, "offsetFromPaper")) o.offset_from_paper = *b;
  o.lineweights = bool_member(args, "lineweights");
  o.plot_with_plot_styles = bool_member(args, "plotWithPlotStyles");
  o.scale_lineweights = bool_member(args, "scaleLineweights");
  if (auto b = bool_member(args, "compress")) o.compress = *b;
  if (auto t = string_member(args, "title")) o.title = std::move(*t);
  o.window = parse_export_window(json_member(args, "window"));
  o.margins = parse_export_margins(json_member(args, "margins"));
  if (auto b = bool_member(args, "hyperlinks")) o.hyperlinks = *b;
  o.plot_transparency = bool_member(args, "plotTransparency");
  return o;
}

// A missing offset passes, but `"offset":null` is present and not a pair, so it fails.
std::expected<void, std::string> parse_plot_offset(const json& args) {
  const json* v = json_member(args, "offset");
  if (!v) return {};
  if (auto off = two_numbers(v); off && offset_is_valid(*off)) return {};
  return std::unexpected(fmt::format("plot offset must contain exactly two finite values from -{} to {} mm",
                                     message_number(kMaxPlotOffsetMm), message_number(kMaxPlotOffsetMm)));
}

std::expected<void, std::string> validate_export_window(double x0, double y0, double x1, double y1) {
  // Comes first because the maximum and the differences below mean nothing with a NaN among them.
  if (!std::isfinite(x0) || !std::isfinite(y0) || !std::isfinite(x1) || !std::isfinite(y1))
    return std::unexpected(std::string("export window: coordinates must be finite numbers"));
  double m = std::max({std::abs(x0), std::abs(y0), std::abs(x1), std::abs(y1)});
  // Written in exponent form: thirteen digits are hard to read at a glance.
  if (m > kMaxWindowCoordinate) return std::unexpected(std::string("export window: coordinates must lie within ±1e12"));
  // The least side grows with the coordinates, as a double resolves less far from the origin: 1e-9
  // near zero, 0.001 at a million. Corners are not reordered, so a swapped pair gives a negative
  // width and is refused.
  double w = x1 - x0, h = y1 - y0, tol = std::max(m, 1.0) * 1e-9;
  if (w >= tol && h >= tol) return {};
  return std::unexpected(fmt::format("export window: width and height must be positive (got {} x {})",
                                     message_number(w), message_number(h)));
}

std::expected<ExportOptions, std::string> export_options_from_json(std::string_view json_text) {
  auto v = doc::parse_json_text(json_text);
  if (!v) return std::unexpected(v.error());
  return parse_export_options(*v);
}

// A ready message is passed on unchanged. Otherwise the kind is put between backquotes, so that an
// empty one still shows as a pair of them.
std::string fmt_unsupported_file_type(const OutputError& e) {
  if (const auto* m = std::get_if<OutputMessage>(&e.error)) return m->text;
  return fmt::format("unsupported file type `{}`", std::get<UnsupportedFileType>(e.error).kind);
}

std::string OutputError::message() const { return fmt_unsupported_file_type(*this); }

}  // namespace quodra::io
