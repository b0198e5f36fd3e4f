// Taking apart one line of a printer query's output: registry value lines and the
// tab-separated printer list. (The print spooler's lpstat lines are io/printing's.)
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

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
/// The printer names of the printer-listing command's output: its lines (a CR before a
/// LF belongs to the break), trimmed, without empty ones and the serialisation lines
/// that begin with "#<" or "<Objs", in order.
std::vector<std::string> printer_list_lines(std::string_view text);

}  // namespace quodra::engine
