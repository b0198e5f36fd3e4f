// Program payloads from the named-object dictionary: each through the size cap and its
// strict codec, applied to the drawing only when it reads whole.
#include "io/dxf_read/program_payloads.h"

#include <nlohmann/json.hpp>

#include "doc/header_vars.h"
#include "base/utf8.h"
#include "io/payloads/annotation_payload.h"
#include "io/payloads/constraints_payload.h"
#include "io/payloads/json_payload.h"
#include "io/payloads/layer_states.h"
#include "io/payloads/plot_styles_payload.h"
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

namespace {

const doc::StoredObject* payload_record(const doc::Drawing& d, doc::Handle handle) {
  for (const auto& x : d.objects->xrecords)
    if (x.handle == handle) return &x;
  return nullptr;
}

// Cell styles are taken with the TABLESTYLE objects, the seed with the handles.
bool read_elsewhere(std::string_view name) { return name == "VANTEL_HANDSEED" || name == "VANTEL_CELLSTYLES"; }

constexpr const char* kRefused = "its version or size is not supported";

}  // namespace

std::optional<std::string> dictionary_payload_text(const doc::Drawing& d, std::string_view name) {
  if (!d.objects) return std::nullopt;
  auto it = d.objects->named_dictionary.find(std::string(name));
  if (it == d.objects->named_dictionary.end()) return std::nullopt;
  const doc::StoredObject* rec = payload_record(d, it->second);
  return rec ? payload_record_text(*rec, kPayloadTextCap) : std::nullopt;
}

void apply_program_payloads(doc::Drawing& d) {
  if (!d.objects) return;
  // The kept records stay untouched while the drawing changes: read from a copy.
  doc::SharedDrawingObjects kept = d.objects;
  for (const auto& [name, handle] : kept->named_dictionary) {
    if (!name.starts_with("VANTEL_") || read_elsewhere(name)) continue;
    const doc::StoredObject* rec = payload_record(d, handle);
    if (!rec) continue;
    auto text = payload_record_text(*rec, kPayloadTextCap);
    if (!text) {
      d.warnings.push_back(payload_warning(name, "its text is over the limit of 64 MiB"));
      continue;
    }
    auto refuse = [&](std::string_view why) { d.warnings.push_back(payload_warning(name, why)); };
    if (name == "VANTEL_MLEADERSTYLE") {
      // A plain style name, not JSON; kept with its spaces unless it is all blank.
      if (!base::trim_unicode(*text).empty()) doc::set_header_text(d.header, "CMLEADERSTYLE", *text);
    } else if (name == "VANTEL_LAYERSTATES") {
      auto p = decode_layer_states_payload(*text);
      if (!p) refuse(p.error());
      else if (p->version != 1 || p->states.size() > 100'000) refuse(kRefused);
      else d.layer_states = std::move(p->states);
    } else if (name == "VANTEL_CONSTRAINTS") {
      auto p = parse_constraints_payload(*text);
      if (!p) refuse(p.error());
      else if (!apply_constraints_payload(d, std::move(*p))) refuse(kRefused);
    } else if (name == "VANTEL_ANNOTATION") {
      auto p = decode_annotation_payload(*text);
      if (!p) refuse(p.error());
      else if (!apply_annotation_payload(d, *p)) refuse(kRefused);
    } else if (name == "VANTEL_PLOTSTYLES") {
      auto p = decode_plot_styles_payload(*text);
      if (!p) {
        refuse(p.error());
      } else if (p->version != 1 || p->tables.size() > 1000) {
        refuse(kRefused);
      } else {
        d.plot_style_tables.clear();
        for (doc::PlotStyleTable& t : p->tables) d.plot_style_tables.push_back(doc::normalize_plot_style_table(std::move(t)));
      }
    } else {
      // A payload of a later program: kept with the records; a hostile one is still
      // refused here so that nothing later parses it unchecked.
      auto v = parse_payload_json(*text, kPayloadTextCap);
      if (!v) refuse(v.error());
    }
  }
}

}  // namespace quodra::io
