// The header variables added to an opened DWG's DXF text.
#include "dwg/bridge/dxf_header_completion.h"

#include <cmath>
#include <cstdlib>
#include <optional>

#include <fmt/format.h>

namespace quodra::dwg {

namespace {

struct Variable {
  std::string_view name;
  int code;
  bool integer;
};

constexpr Variable kVariables[] = {
    {"$ANGBASE", 50, false},   {"$ANGDIR", 70, true},    {"$FILLETRAD", 40, false}, {"$CHAMFERA", 40, false},
    {"$CHAMFERB", 40, false},  {"$ELEVATION", 40, false}, {"$THICKNESS", 40, false}, {"$CEPSNTYPE", 380, true},
    {"$CMLJUST", 70, true},    {"$CMLSCALE", 40, false},
};

/// A real in plain decimal, shortest digits, a whole number without a point.
std::string plain_real(double x) {
  std::string t = dxf::format_dxf_real(x);
  if (t.size() > 2 && t.ends_with(".0")) t.resize(t.size() - 2);
  return t;
}

/// The value of a variable as the text adds it; none when the document has no finite
/// value for it. The document holds header values as DXF gives them (the base angle in
/// degrees), so they are written as they stand.
std::optional<std::string> formatted(const DwgDocument& doc, const Variable& v) {
  const dxf::DxfPair* p = header_value(doc, v.name);
  if (!p) return std::nullopt;
  if (v.integer) {
    if (const auto* s = std::get_if<dxf::DxfString>(&p->value)) {
      // A text that does not read as a number is not a value.
      const std::string t(s->view());
      char* end = nullptr;
      const long long n = std::strtoll(t.c_str(), &end, 10);
      if (end == t.c_str()) return std::nullopt;
      return fmt::format("{}", static_cast<std::int16_t>(n));
    }
    if (const double* d = std::get_if<double>(&p->value); d && !std::isfinite(*d)) return std::nullopt;
    return fmt::format("{}", static_cast<std::int16_t>(dxf::pair_value_as_int(*p)));
  }
  double x;
  if (const double* d = std::get_if<double>(&p->value)) x = *d;
  else if (const auto* s = std::get_if<dxf::DxfString>(&p->value)) {
    const std::string t(s->view());
    char* end = nullptr;
    x = std::strtod(t.c_str(), &end);
    if (end == t.c_str()) return std::nullopt;
  } else x = static_cast<double>(dxf::pair_value_as_int(*p));
  if (!std::isfinite(x)) return std::nullopt;
  return plain_real(x);
}

}  // namespace

std::string complete_dxf_header(std::string_view text, const DwgDocument& doc) {
  constexpr std::string_view kOpening = "  0\r\nSECTION\r\n  2\r\nHEADER\r\n";
  if (text.size() < 27 || !text.starts_with(kOpening)) return std::string(text);
  const std::size_t end = text.find("\r\n  0\r\nENDSEC\r\n");
  if (end == std::string_view::npos) return std::string(text);
  const std::size_t insert_at = end + 2;
  const std::string_view header_part = text.substr(0, insert_at);
  std::string added;
  for (const auto& v : kVariables) {
    if (header_part.find(std::string(v.name) + "\r\n") != std::string_view::npos) continue;
    auto value = formatted(doc, v);
    if (!value) continue;
    added += fmt::format("  9\r\n{}\r\n{:>3}\r\n{}\r\n", v.name, v.code, *value);
  }
  std::string out;
  out.reserve(text.size() + added.size());
  out.append(text.substr(0, insert_at));
  out += added;
  out.append(text.substr(insert_at));
  return out;
}

}  // namespace quodra::dwg
