// Payload JSON parsing with the caps that keep hostile files bounded.
#include "io/payloads/json_payload.h"

#include <fmt/format.h>

#include "base/json_parse.h"

namespace quodra::io {

std::expected<nlohmann::ordered_json, std::string> parse_payload_json(std::string_view text, std::size_t cap) {
  if (text.size() > cap) return std::unexpected(fmt::format("its text of {} bytes is over the limit of {} bytes", text.size(), cap));
  auto v = base::parse_json(text);
  if (!v) return std::unexpected(v.error());
  return std::move(*v);
}

std::string payload_warning(std::string_view payload, std::string_view cause) {
  return fmt::format("DXF: the program data \"{}\" could not be read and was left out ({})", payload, cause);
}

}  // namespace quodra::io
