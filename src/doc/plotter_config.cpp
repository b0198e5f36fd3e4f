#include "doc/plotter_config.h"

#include <algorithm>
#include <cmath>

#include <fmt/format.h>
#include <nlohmann/json.hpp>
#include <unicode/uchar.h>

#include "base/ascii.h"
#include "base/json_parse.h"
#include "base/utf8.h"
#include "doc/text_filters.h"

namespace quodra::doc {

namespace {

using Json = nlohmann::json;

constexpr std::string_view kFormatKey = "vantelPlotter";
constexpr int kFormatVersion = 1;

std::string trimmed_printable(std::string_view text, std::size_t n) {
  return std::string(base::trim_unicode(printable_prefix(base::trim_unicode(text), n)));
}

std::string paper_key(std::string_view name) { return base::ascii_to_lower(base::trim_unicode(name)); }

bool usable_size(double v) { return std::isfinite(v) && v > 0; }

// A margin out of range would leave no printable area on some paper: clamp what can
// be read, and zero what cannot.
double clamp_margin(double v) { return std::isfinite(v) ? std::clamp(v, 0.0, 1000.0) : 0.0; }

std::string field_error(std::string_view field, std::string_view what) { return fmt::format("`{}` {}", field, what); }

std::expected<std::string, std::string> text_field(const Json& obj, std::string_view key, bool required) {
  auto it = obj.find(key);
  if (it == obj.end()) {
    if (required) return std::unexpected(field_error(key, "is missing"));
    return std::string();
  }
  if (!it->is_string()) return std::unexpected(field_error(key, "must be a string"));
  return it->get<std::string>();
}

std::expected<double, std::string> number_field(const Json& obj, std::string_view key) {
  auto it = obj.find(key);
  if (it == obj.end()) return std::unexpected(field_error(key, "is missing"));
  if (!it->is_number()) return std::unexpected(field_error(key, "must be a number"));
  return it->get<double>();
}

std::expected<DevicePaper, std::string> paper_from_json(const Json& v) {
  if (!v.is_object()) return std::unexpected(std::string("a paper must be an object"));
  DevicePaper p;
  auto name = text_field(v, "name", true);
  if (!name) return std::unexpected(name.error());
  p.name = *name;
  auto w = number_field(v, "width");
  if (!w) return std::unexpected(w.error());
  auto h = number_field(v, "height");
  if (!h) return std::unexpected(h.error());
  p.width = *w;
  p.height = *h;
  if (auto m = v.find("margins"); m != v.end()) {
    if (!m->is_array() || m->size() != 4) return std::unexpected(field_error("margins", "must hold four numbers"));
    for (std::size_t i = 0; i < 4; ++i) {
      if (!(*m)[i].is_number()) return std::unexpected(field_error("margins", "must hold four numbers"));
      p.margins[i] = (*m)[i].get<double>();
    }
  }
  return p;
}

}  // namespace

std::string_view plot_output_name(PlotOutput output) {
  switch (output) {
    case PlotOutput::Pdf: return "pdf";
    case PlotOutput::Png: return "png";
    case PlotOutput::Svg: return "svg";
    case PlotOutput::Printer: return "printer";
  }
  return "pdf";
}

std::optional<PlotOutput> parse_plot_output(std::string_view text) {
  std::string t = base::ascii_to_lower(base::trim_unicode(text));
  if (t == "pdf") return PlotOutput::Pdf;
  if (t == "png") return PlotOutput::Png;
  if (t == "svg") return PlotOutput::Svg;
  return std::nullopt;
}

void normalize_plotter_config(PlotterConfig& config) {
  config.name = trimmed_printable(config.name, 100);
  config.description = printable_prefix(config.description, 1000);
  config.resolution = std::clamp<std::uint32_t>(config.resolution, 50, 2400);
  std::vector<DevicePaper> papers;
  for (DevicePaper& p : config.papers) {
    if (papers.size() >= kMaxPlotterPapers) break;
    p.name = trimmed_printable(p.name, 255);
    if (p.name.empty() || !usable_size(p.width) || !usable_size(p.height)) continue;
    for (double& m : p.margins) m = clamp_margin(m);
    const std::string key = paper_key(p.name);
    if (std::any_of(papers.begin(), papers.end(), [&](const DevicePaper& q) { return paper_key(q.name) == key; }))
      continue;
    papers.push_back(std::move(p));
  }
  config.papers = std::move(papers);
  const DevicePaper* d = find_device_paper(config, config.default_paper);
  if (!d && !config.papers.empty()) d = &config.papers.front();
  config.default_paper = d ? d->name : std::string();
}

std::expected<PlotterConfig, std::string> parse_plotter_config(std::string_view text) {
  if (text.size() > kMaxPlotterConfigBytes) return std::unexpected(std::string("the plotter configuration file is too large"));
  auto bad = [](std::string_view why) {
    return std::unexpected(fmt::format("not a Quodra plotter configuration: {}", why));
  };
  auto parsed = base::parse_json_as<Json>(text);
  if (!parsed) return bad(parsed.error());
  const Json& v = *parsed;
  if (!v.is_object() || !v.contains(kFormatKey))
    return std::unexpected(std::string("not a Quodra plotter configuration (no `vantelPlotter`)"));
  const Json& version = v.at(kFormatKey);
  if (!version.is_number_unsigned()) return bad("`vantelPlotter` must be a format version");
  if (version.get<std::uint64_t>() > static_cast<std::uint64_t>(kFormatVersion))
    return std::unexpected(
        fmt::format("plotter configuration format version {} is newer than this Quodra reads", version.get<std::uint64_t>()));
  PlotterConfig c;
  auto name = text_field(v, "name", true);
  if (!name) return bad(name.error());
  c.name = *name;
  auto description = text_field(v, "description", false);
  if (!description) return bad(description.error());
  c.description = *description;
  auto output = text_field(v, "output", true);
  if (!output) return bad(output.error());
  if (auto o = parse_plot_output(*output))
    c.output = *o;
  else if (base::ascii_iequal(base::trim_unicode(*output), "printer"))
    c.output = PlotOutput::Printer;
  else
    return bad(field_error("output", "must be pdf, png, svg or printer"));
  if (auto r = v.find("resolution"); r != v.end()) {
    if (!r->is_number_unsigned() || r->get<std::uint64_t>() > 0xFFFFFFFFu)
      return bad(field_error("resolution", "must be a whole number of dots per inch"));
    c.resolution = static_cast<std::uint32_t>(r->get<std::uint64_t>());
  }
  auto orientation = text_field(v, "orientation", false);
  if (!orientation) return bad(orientation.error());
  if (!orientation->empty()) {
    if (*orientation == "portrait")
      c.landscape = false;
    else if (*orientation == "landscape")
      c.landscape = true;
    else
      return bad(field_error("orientation", "must be portrait or landscape"));
  }
  auto default_paper = text_field(v, "defaultPaper", false);
  if (!default_paper) return bad(default_paper.error());
  c.default_paper = *default_paper;
  if (auto papers = v.find("papers"); papers != v.end()) {
    if (!papers->is_array()) return bad(field_error("papers", "must be a list"));
    for (const Json& p : *papers) {
      auto paper = paper_from_json(p);
      if (!paper) return bad(paper.error());
      c.papers.push_back(std::move(*paper));
      if (c.papers.size() > 4 * kMaxPlotterPapers) break;  // the rest is dropped by normalising anyway
    }
  }
  normalize_plotter_config(c);
  if (c.name.empty()) return std::unexpected(std::string("the plotter configuration has no name"));
  return c;
}

std::string plotter_config_to_json(const PlotterConfig& config) {
  PlotterConfig c = config;
  normalize_plotter_config(c);
  Json papers = Json::array();
  for (const DevicePaper& p : c.papers)
    papers.push_back({{"name", p.name},
                      {"width", p.width},
                      {"height", p.height},
                      {"margins", {p.margins[0], p.margins[1], p.margins[2], p.margins[3]}}});
  Json v{{std::string(kFormatKey), kFormatVersion},
         {"name", c.name},
         {"description", c.description},
         {"output", std::string(plot_output_name(c.output))},
         {"resolution", c.resolution},
         {"orientation", c.landscape ? "landscape" : "portrait"},
         {"defaultPaper", c.default_paper},
         {"papers", std::move(papers)}};
  return v.dump(2, ' ', false, Json::error_handler_t::replace) + "\n";
}

std::optional<std::string> plotter_file_name(std::string_view name) {
  const std::string cleaned = trimmed_printable(name, 100);
  std::string out;
  for (std::size_t i = 0; i < cleaned.size();) {
    const std::size_t start = i;
    const char32_t c = base::next_code_point(cleaned, i);
    const bool keep = u_isalnum(static_cast<UChar32>(c)) || c == U' ' || c == U'(' || c == U')' || c == U'+' ||
                      c == U',' || c == U'-' || c == U'_';
    if (keep)
      out.append(cleaned, start, i - start);
    else
      out.push_back('_');
  }
  std::string_view trimmed = base::trim_unicode(out);
  if (trimmed.empty()) return std::nullopt;
  return std::string(trimmed) + ".plotter.json";
}

const DevicePaper* find_device_paper(const PlotterConfig& config, std::string_view name) {
  const std::string key = paper_key(name);
  if (key.empty()) return nullptr;
  for (const DevicePaper& p : config.papers)
    if (paper_key(p.name) == key) return &p;
  return nullptr;
}

const DevicePaper* default_device_paper(const PlotterConfig& config) {
  if (const DevicePaper* p = find_device_paper(config, config.default_paper)) return p;
  return config.papers.empty() ? nullptr : &config.papers.front();
}

bool is_valid_printer_name(const PrinterInfo& printer) {
  std::string_view trimmed = base::trim_unicode(printer.name);
  if (trimmed.empty()) return false;
  std::size_t count = 0;
  for (std::size_t i = 0; i < printer.name.size();) {
    if (is_control_char(base::next_code_point(printer.name, i))) return false;
    ++count;
  }
  return count <= 256;
}

}  // namespace quodra::doc
