/*
 * Reads one justification word by comparing it whole, ignoring ASCII case, against a fixed table
 * of words and their alignment pairs.
 */
#include "engine/args/text_justification.h"

#include <tuple>

#include "base/ascii.h"

namespace quodra::engine {

std::optional<std::pair<doc::TextHAlign, doc::TextVAlign>> parse_text_justification(std::string_view word) {
  using H = doc::TextHAlign;
  using V = doc::TextVAlign;
  // One-word forms sit on the baseline, and the two-letter forms choose top, middle or bottom. "M"
  // is therefore H::Middle on the baseline, while "MC" is H::Center with V::Middle.
  static constexpr std::tuple<std::string_view, H, V> kWords[] = {
      {"L", H::Left, V::Baseline},        {"LEFT", H::Left, V::Baseline},     {"C", H::Center, V::Baseline},
      {"CENTER", H::Center, V::Baseline}, {"R", H::Right, V::Baseline},       {"RIGHT", H::Right, V::Baseline},
      {"A", H::Aligned, V::Baseline},     {"ALIGN", H::Aligned, V::Baseline}, {"M", H::Middle, V::Baseline},
      {"MIDDLE", H::Middle, V::Baseline}, {"F", H::Fit, V::Baseline},         {"FIT", H::Fit, V::Baseline},
      {"TL", H::Left, V::Top},            {"TC", H::Center, V::Top},          {"TR", H::Right, V::Top},
      {"ML", H::Left, V::Middle},         {"MC", H::Center, V::Middle},       {"MR", H::Right, V::Middle},
      {"BL", H::Left, V::Bottom},         {"BC", H::Center, V::Bottom},       {"BR", H::Right, V::Bottom},
  };
  for (const auto& [name, h, v] : kWords)
    if (base::ascii_iequal(word, name)) return std::pair{h, v};
  // There is no prefix matching, so "CEN" ends here although "C" and "CENTER" are both known.
  return std::nullopt;
}

}  // namespace quodra::engine
