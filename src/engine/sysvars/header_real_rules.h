// The header variables whose commands refuse some values when they are typed (a text
// height of 0 or below, a negative fillet radius): one rule each, asked by the typed
// prompts, by their structured calls and by SETVAR, so that no road stores a value
// another refuses.
#pragma once

#include <array>
#include <string_view>

namespace quodra::engine {

struct HeaderRealRule {
  std::string_view name;
  bool (*accepts)(double);   ///< given finite values only
  std::string_view wants;    ///< what SETVAR's refusal says the variable takes
  std::string_view refusal;  ///< what a typed prompt says for a refused value
};

extern const std::array<HeaderRealRule, 4> HEADER_REAL_RULES;

/// The rule of an upper-case variable name; none for a name without one.
const HeaderRealRule* find_header_real_rule(std::string_view name);
/// The rule of a name the table holds (a command asking for its own variable).
const HeaderRealRule& header_real_rule(std::string_view name);
/// Whether the value is finite and the variable's rule takes it.
bool header_real_accepted(std::string_view name, double value);

}  // namespace quodra::engine
