// Layer states payload: states with complete layer records, every layer key optional.
#include "io/payloads/layer_states.h"

#include <array>
#include <string_view>

#include <nlohmann/json.hpp>

#include "base/json_parse.h"
#include "doc/color_names.h"
#include "io/payloads/json_payload.h"
#include "io/payloads/program_xdata.h"

namespace quodra::io {

nlohmann::json lineweight_to_json(const doc::Lineweight& lw) {
  if (std::holds_alternative<doc::Lineweight::ByLayer>(lw.v)) return "byLayer";
  if (std::holds_alternative<doc::Lineweight::ByBlock>(lw.v)) return "byBlock";
  if (std::holds_alternative<doc::Lineweight::Default>(lw.v)) return "default";
  return nlohmann::json{{"mm100", std::get<doc::Lineweight::Mm100>(lw.v).value}};
}

std::expected<doc::Lineweight, std::string> lineweight_from_json(const nlohmann::ordered_json& v) {
  if (v.is_string()) {
    const auto& s = v.get_ref<const std::string&>();
    if (s == "byLayer") return doc::Lineweight::by_layer();
    if (s == "byBlock") return doc::Lineweight::by_block();
    if (s == "default") return doc::Lineweight::default_weight();
    return std::unexpected("line weight must be \"byLayer\", \"byBlock\", \"default\" or {\"mm100\": width}");
  }
  if (v.is_object() && v.size() == 1) {
    // Plain iterator access: a structured binding over items() would keep a reference
    // into a proxy that is gone by the next line.
    auto first = v.begin();
    const std::string& k = first.key();
    const nlohmann::ordered_json& x = first.value();
    if ((k == "byLayer" || k == "byBlock" || k == "default") && x.is_null())
      return k == "byLayer" ? doc::Lineweight::by_layer() : k == "byBlock" ? doc::Lineweight::by_block() : doc::Lineweight::default_weight();
    if (k == "mm100" && x.is_number_integer() && x.get<std::int64_t>() >= 0 && x.get<std::int64_t>() <= 65535)
      return doc::Lineweight::mm100(std::uint16_t(x.get<std::int64_t>()));
  }
  return std::unexpected("invalid line weight");
}

namespace {

nlohmann::ordered_json layer_to_json(const doc::Layer& l) {
  nlohmann::ordered_json j;
  j["name"] = l.name;
  j["color"] = doc::color_to_json(l.color);
  j["linetype"] = l.linetype;
  j["lineweight"] = lineweight_to_json(l.lineweight);
  j["on"] = l.on;
  j["frozen"] = l.frozen;
  j["locked"] = l.locked;
  j["plot"] = l.plot;
  j["transparency"] = l.transparency;
  j["description"] = l.description;
  j["plotStyle"] = l.plot_style;
  j["vpFreezeNew"] = l.vp_freeze_new;
  return j;
}

constexpr std::array<std::string_view, 12> kLayerKeys = {"name",  "color",  "linetype",     "lineweight",
                                                         "on",    "frozen", "locked",       "plot",
                                                         "transparency", "description", "plotStyle", "vpFreezeNew"};

std::expected<doc::Layer, std::string> layer_from_json(const nlohmann::ordered_json& record) {
  // A record may also be the values alone, in key order; missing ones keep the defaults.
  nlohmann::ordered_json keyed;
  if (record.is_array()) {
    if (record.size() > kLayerKeys.size()) return std::unexpected("a layer record has at most 12 values");
    keyed = nlohmann::ordered_json::object();
    for (std::size_t i = 0; i < record.size(); ++i) keyed[std::string(kLayerKeys[i])] = record[i];
  }
  const nlohmann::ordered_json& j = record.is_array() ? keyed : record;
  if (!j.is_object()) return std::unexpected("a layer must be an object");
  doc::Layer l = doc::default_layer_zero();
  for (const auto& [k, v] : j.items()) {
    auto text = [&](std::string& out) -> bool {
      if (!v.is_string()) return false;
      out = v.get<std::string>();
      return true;
    };
    auto flag = [&](bool& out) -> bool {
      if (!v.is_boolean()) return false;
      out = v.get<bool>();
      return true;
    };
    bool ok = true;
    if (k == "name") ok = text(l.name);
    else if (k == "linetype") ok = text(l.linetype);
    else if (k == "description") ok = text(l.description);
    else if (k == "plotStyle") ok = text(l.plot_style);
    else if (k == "on") ok = flag(l.on);
    else if (k == "frozen") ok = flag(l.frozen);
    else if (k == "locked") ok = flag(l.locked);
    else if (k == "plot") ok = flag(l.plot);
    else if (k == "vpFreezeNew") ok = flag(l.vp_freeze_new);
    else if (k == "transparency") {
      ok = v.is_number_integer() && v.get<std::int64_t>() >= 0 && v.get<std::int64_t>() <= 255;
      if (ok) l.transparency = std::uint8_t(v.get<std::int64_t>());
    } else if (k == "color") {
      auto plain = base::parse_json_as<nlohmann::json>(v.dump());
      if (!plain) return std::unexpected(plain.error());
      auto c = doc::color_from_value(*plain);
      if (!c) return std::unexpected(c.error());
      l.color = *c;
    } else if (k == "lineweight") {
      auto w = lineweight_from_json(v);
      if (!w) return std::unexpected(w.error());
      l.lineweight = *w;
    }
    if (!ok) return std::unexpected("layer key \"" + k + "\" has the wrong type");
  }
  return l;
}

}  // namespace

std::string encode_layer_states_payload(const std::vector<doc::LayerState>& states) {
  nlohmann::ordered_json root;
  root["version"] = 1;
  root["states"] = nlohmann::ordered_json::array();
  for (const auto& s : states) {
    nlohmann::ordered_json js;
    js["name"] = s.name;
    js["layers"] = nlohmann::ordered_json::array();
    for (const auto& l : s.layers) js["layers"].push_back(layer_to_json(l));
    root["states"].push_back(std::move(js));
  }
  return root.dump();
}

std::expected<LayerStatesPayload, std::string> decode_layer_states_payload(std::string_view text) {
  auto root = parse_payload_json(text, kPayloadTextCap);
  if (!root) return std::unexpected(root.error());
  if (!root->is_object()) return std::unexpected("the payload must be an object");
  LayerStatesPayload p;
  auto ver = root->find("version");
  if (ver == root->end() || !ver->is_number_integer() || ver->get<std::int64_t>() < 0 ||
      ver->get<std::int64_t>() > 4294967295LL)
    return std::unexpected("missing or invalid \"version\"");
  p.version = std::uint32_t(ver->get<std::int64_t>());
  auto states = root->find("states");
  if (states == root->end()) return p;
  if (!states->is_array()) return std::unexpected("\"states\" must be an array");
  for (const auto& js : *states) {
    if (!js.is_object() || !js.contains("name") || !js["name"].is_string() || !js.contains("layers") ||
        !js["layers"].is_array())
      return std::unexpected("a state needs a \"name\" and a \"layers\" array");
    doc::LayerState s;
    s.name = js["name"].get<std::string>();
    for (const auto& jl : js["layers"]) {
      auto l = layer_from_json(jl);
      if (!l) return std::unexpected(l.error());
      s.layers.push_back(std::move(*l));
    }
    p.states.push_back(std::move(s));
  }
  return p;
}

std::expected<std::vector<doc::Layer>, std::string> decode_layer_list(std::string_view text) {
  auto root = parse_payload_json(text, kPayloadTextCap);
  if (!root) return std::unexpected(root.error());
  if (!root->is_array()) return std::unexpected("a layer table must be an array");
  std::vector<doc::Layer> out;
  for (const auto& jl : *root) {
    auto l = layer_from_json(jl);
    if (!l) return std::unexpected(l.error());
    out.push_back(std::move(*l));
  }
  return out;
}

}  // namespace quodra::io
