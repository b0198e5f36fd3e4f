// The constraints payload (dictionary entry VANTEL_CONSTRAINTS): the drawing's own
// constraints, its parametric model, and the constraint models of named blocks.
#pragma once

#include <cstdint>
#include <expected>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_set>
#include <vector>

#include <nlohmann/json_fwd.hpp>

#include "doc/drawing.h"

namespace quodra::io {

/// The constraint model of one named block.
struct BlockParametric {
  std::string name;
  std::vector<doc::Constraint> constraints;
  std::vector<doc::Parameter> parameters;
  friend bool operator==(const BlockParametric&, const BlockParametric&) = default;
};

struct ConstraintsPayload {
  std::uint32_t version = 1;
  std::vector<doc::Constraint> constraints;
  doc::ParametricModel parametric;
  std::vector<BlockParametric> blocks;
};

// Member writers: each adds the member `key` to an object being built, in the order of
// the calls.

/// One constraint object per element, in list order.
void write_constraint_list(nlohmann::ordered_json& object, std::string_view key,
                           const std::vector<doc::Constraint>& list);
/// One {"name", "expr", "description"} per parameter, in list order.
void write_parameter_list(nlohmann::ordered_json& object, std::string_view key, const std::vector<doc::Parameter>& list);
/// The handles as decimal integers.
void write_handle_list(nlohmann::ordered_json& object, std::string_view key, const std::vector<doc::Handle>& list);
/// {"parameters": …, "settings": …} with every settings key in its order.
void write_parametric(nlohmann::ordered_json& object, std::string_view key, const std::vector<doc::Parameter>& parameters,
                      const doc::ParametricSettings& settings);

/// A constraint as the payload stores it and structured results show it: "id", "kind"
/// (a name such as "fix", or {"distance": direction}), "refs" ({"handle": number, "sub":
/// {"kind", "index"?}}), "name", "expr", keys in that order.
nlohmann::ordered_json constraint_to_json(const doc::Constraint& c);

/// Reads the payload text (object or positional form); the version is not judged here.
std::expected<ConstraintsPayload, std::string> parse_constraints_payload(std::string_view text);

/// The payload text of a drawing, or none when it has no constraint model to keep: no
/// constraints or parameters, default settings and no named block with a model. Blocks
/// go in byte order of their names, every constraint of a model written; the blocks of
/// `blocks_left_out` are left out.
std::optional<std::string> constraints_payload_text(
    const doc::Drawing& d, const std::unordered_set<const doc::BlockDefinition*>* blocks_left_out = nullptr);
/// That text cut into the chunks an XRECORD stores (payload_text_chunks).
std::optional<std::vector<std::string>> constraints_payload_chunks(
    const doc::Drawing& d, const std::unordered_set<const doc::BlockDefinition*>* blocks_left_out = nullptr);

/// Gives each named block its model from the payload, in place of its own: a block that
/// is missing (names compared ignoring ASCII case), an external reference, anonymous or
/// named with a leading '*' is passed over; a later entry for a block wins.
void apply_block_parametrics(doc::Drawing& d, std::vector<BlockParametric> blocks);

}  // namespace quodra::io
