// The layer-states payload (dictionary entry VANTEL_LAYERSTATES).
#pragma once

#include <cstdint>
#include <expected>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json_fwd.hpp>

#include "doc/drawing.h"

namespace quodra::io {

struct LayerStatesPayload {
  std::uint32_t version = 1;
  std::vector<doc::LayerState> states;
};

/// Adds the member `key` to an object being built: the array of the states, each
/// {"name", "layers"} with every layer's twelve keys.
void write_layer_states_member(nlohmann::ordered_json& object, std::string_view key,
                               const std::vector<doc::LayerState>& states);
/// The compact payload text: {"version":1,"states":[...]}; none for no states.
std::optional<std::string> write_layer_states_payload(const std::vector<doc::LayerState>& states);
/// That text cut into the chunks an XRECORD stores; none without a saved layer state.
std::optional<std::vector<std::string>> layer_states_payload_chunks(const std::vector<doc::LayerState>& states);
/// Reads the payload text through the capped, depth-limited parser; the version is not
/// checked here.
std::expected<LayerStatesPayload, std::string> decode_layer_states_payload(std::string_view text);
/// A JSON array of layer records in the same form, through the same parser.
std::expected<std::vector<doc::Layer>, std::string> parse_layer_list_json(std::string_view text);

}  // namespace quodra::io
