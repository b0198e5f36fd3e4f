// What the hatch commands share: the objects an input selected, handles as text, the
// members a call gives, the centre of a coordinate range, the degree and the largest
// finite span.
#pragma once

#include <limits>
#include <numbers>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include <nlohmann/json_fwd.hpp>

#include "doc/handle.h"
#include "engine/session/command.h"

// The family's own helpers, apart so that their plain names meet no other family's.
namespace quodra::engine::hatch_detail {

inline constexpr double kDegToRad = std::numbers::pi / 180;
inline constexpr double kMaxFinite = std::numeric_limits<double>::max();

inline std::string hex(doc::Handle h) { return doc::handle_hex(h); }

/// Whether the call gives the member, not as null.
bool present(const nlohmann::json& args, std::string_view key);

inline bool is_enter(const CommandInput& in) { return std::holds_alternative<CommandInput::Enter>(in.v); }

inline bool is_selection(const CommandInput& in) {
  return std::holds_alternative<CommandInput::Handles>(in.v) || std::holds_alternative<CommandInput::Pick>(in.v);
}

/// The objects a selection or a pick gives; none for other input.
inline std::vector<doc::Handle> objects_of(const CommandInput& in) {
  if (const auto* h = std::get_if<CommandInput::Handles>(&in.v)) return h->handles;
  if (const auto* p = std::get_if<CommandInput::Pick>(&in.v)) return {p->pick.handle};
  return {};
}

/// The middle of [lo, hi], without overflow for finite ends.
inline double coord_centre(double lo, double hi) {
  if ((lo < 0) != (hi < 0)) return lo / 2 + hi / 2;
  return lo + (hi - lo) / 2;
}

}  // namespace quodra::engine::hatch_detail
