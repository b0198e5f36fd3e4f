// Program payloads from the named-object dictionary: each through the size cap and the
// depth-limited parser; layer states applied to the drawing.
#include "io/dxf_read/program_payloads.h"

#include <nlohmann/json.hpp>

#include "io/payloads/json_payload.h"
#include "io/payloads/layer_states.h"
#include "io/payloads/program_xdata.h"

namespace quodra::io {

std::optional<std::string> payload_record_text(const doc::StoredObject& xrecord, std::size_t cap) {
  std::string out;
  for (const auto& t : xrecord.tags) {
    if (t.code != 1 && t.code != 3) continue;
    if (out.size() + t.value.size() > cap) return std::nullopt;
    out += t.value;
  }
  return out;
}

void apply_program_payloads(doc::Drawing& d) {
  if (!d.objects) return;
  for (const auto& [name, handle] : d.objects->named_dictionary) {
    if (!name.starts_with("VANTEL_") || name == "VANTEL_HANDSEED") continue;
    const doc::StoredObject* rec = nullptr;
    for (const auto& x : d.objects->xrecords)
      if (x.handle == handle) {
        rec = &x;
        break;
      }
    if (!rec) continue;
    auto text = payload_record_text(*rec, kPayloadTextCap);
    if (!text) {
      d.warnings.push_back(payload_warning(name, "its text is over the limit of 64 MiB"));
      continue;
    }
    if (name == "VANTEL_LAYERSTATES") {
      auto p = decode_layer_states_payload(*text);
      if (!p) {
        d.warnings.push_back(payload_warning(name, p.error()));
      } else if (p->version != 1 || p->states.size() > 100'000) {
        d.warnings.push_back(payload_warning(name, "its version or size is not supported"));
      } else {
        d.layer_states = std::move(p->states);
      }
      continue;
    }
    // The other payloads stay with the kept records for the writer; a hostile one is
    // still refused here so that nothing later parses it unchecked.
    auto v = parse_payload_json(*text, kPayloadTextCap);
    if (!v) d.warnings.push_back(payload_warning(name, v.error()));
  }
}

}  // namespace quodra::io
