// The printer query line parsers.
#include "engine/files/printer_query.h"

#include "base/ascii.h"
#include "base/utf8.h"

namespace quodra::engine {

namespace {

bool is_space(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n' || c == '\f' || c == '\v'; }

PrinterEntry entry_for(std::string_view name, std::string_view port, bool is_default) {
  PrinterEntry e;
  e.name = std::string(name);
  if (!port.empty()) e.description = "port " + std::string(port);
  e.is_default = is_default;
  // These two ports ask for a file instead of leading to a device; "FILE:" matches too, as ASCII
  // case is ignored.
  e.prints_to_file = base::ascii_iequal(port, "file:") || base::ascii_iequal(port, "portprompt:");
  return e;
}

}  // namespace

// For "    Device    REG_SZ    Office" the rest is cut at 6, which gives the name "Device"; the
// tail becomes "REG_SZ    Office", and the data is what follows its first run of four spaces,
// "Office".
std::optional<RegistryValue> parse_reg_query_line(std::string_view line) {
  if (line.size() < 4 || !line.starts_with("    ")) return std::nullopt;
  const std::string_view rest = line.substr(4);
  // The type marker is searched for, not the first gap, so a value name may contain spaces itself.
  const std::size_t at = rest.find("    REG_");
  if (at == std::string_view::npos) return std::nullopt;
  RegistryValue v{std::string(rest.substr(0, at)), {}};
  std::string_view tail = rest.substr(at);
  while (!tail.empty() && is_space(tail.front())) tail.remove_prefix(1);
  const std::size_t run = tail.find("    ");
  // A line with a type but no data still gives a value, with empty data.
  if (run != std::string_view::npos) v.data = std::string(tail.substr(run + 4));
  return v;
}

// "Office\tFILE:\t1" gives the name "Office", the description "port FILE:", and both flags true.
// Missing fields are allowed: "Office" alone has no port and is not the default. A fourth field
// and what follows it are ignored.
std::optional<PrinterEntry> parse_printer_list_line(std::string_view line) {
  while (!line.empty() && (line.back() == '\r' || line.back() == '\n')) line.remove_suffix(1);
  const std::size_t tab1 = line.find('\t');
  // Without a tab the count is npos, so the whole line is the name.
  const std::string_view name = line.substr(0, tab1);
  std::string_view port;
  bool is_default = false;
  if (tab1 != std::string_view::npos) {
    const std::size_t tab2 = line.find('\t', tab1 + 1);
    port = base::trim_ascii(
        line.substr(tab1 + 1, tab2 == std::string_view::npos ? std::string_view::npos : tab2 - tab1 - 1));
    if (tab2 != std::string_view::npos) {
      const std::size_t tab3 = line.find('\t', tab2 + 1);
      is_default = base::trim_ascii(line.substr(
                       tab2 + 1, tab3 == std::string_view::npos ? std::string_view::npos : tab3 - tab2 - 1)) == "1";
    }
  }
  // The trimmed name is used for this test only; the entry keeps the name as it was written.
  if (base::trim_ascii(name).empty()) return std::nullopt;
  return entry_for(name, port, is_default);
}

std::vector<std::string> printer_list_lines(std::string_view text) {
  std::vector<std::string> out;
  std::size_t at = 0;
  while (at < text.size()) {
    const std::size_t lf = text.find('\n', at);
    std::string_view line = text.substr(at, lf == std::string_view::npos ? std::string_view::npos : lf - at);
    // A last line without a line feed moves `at` to the end, which stops the loop.
    at = lf == std::string_view::npos ? text.size() : lf + 1;
    if (lf != std::string_view::npos && line.ends_with('\r')) line.remove_suffix(1);
    line = base::trim_unicode(line);
    if (line.empty() || line.starts_with("#<") || line.starts_with("<Objs")) continue;
    out.emplace_back(line);
  }
  return out;
}

}  // namespace quodra::engine
