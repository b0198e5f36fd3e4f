// Taking apart one line of a printer query's output: registry value lines, the
// tab-separated printer list, and CUPS's lpstat lines, which give the list on Linux.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace quodra::engine {

struct RegistryValue {
  std::string name;
  std::string data;
  friend bool operator==(const RegistryValue&, const RegistryValue&) = default;
};

struct PrinterEntry {
  std::string name;
  std::string description;  // "port {port}", empty without a port
  bool is_default = false;
  bool prints_to_file = false;
  friend bool operator==(const PrinterEntry&, const PrinterEntry&) = default;
};

/// "    {name}    REG_{type}    {data}".
std::optional<RegistryValue> parse_reg_query_line(std::string_view line);
/// "{name}\t{port}\t{1|0}".
std::optional<PrinterEntry> parse_printer_list_line(std::string_view line);
/// lpstat -v: "device for {name}: {uri}"; the URI stands for the port, "file:" URIs
/// print to a file.
std::optional<PrinterEntry> parse_lpstat_device_line(std::string_view line);
/// lpstat -d: "system default destination: {name}".
std::optional<std::string> parse_lpstat_default_line(std::string_view line);

}  // namespace quodra::engine
