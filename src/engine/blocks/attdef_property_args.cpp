// Reading the attribute-definition keys of a property change.
#include "engine/blocks/attdef_property_args.h"

#include <algorithm>
#include <cmath>
#include <numbers>

#include <fmt/core.h>
#include <nlohmann/json.hpp>

#include "base/ascii.h"
#include "base/utf8.h"
#include "engine/args/call_args.h"
#include "engine/args/text_justification.h"

namespace quodra::engine {

namespace {

// Turns the JSON arguments of a property change into an AttDefArgs. The keys are read in a fixed
// order and the first refused value ends the call, so the caller gets either a complete result or
// one error. Small readers inside parse_attdef_args return nothing for a missing key or another
// JSON type, which means that the range checks only see values of the right type.
// validate_attribute_tag can also be called alone; the parser wraps its message in the error of
// the command.
constexpr std::size_t kMaxTagChars = 255;
constexpr std::size_t kMaxPromptChars = 256;
// Counted in UTF-8 bytes, while the tag and prompt limits count decoded characters.
constexpr std::size_t kMaxValueBytes = 1000000;

}  // namespace

std::expected<std::string, CommandError> validate_attribute_tag(std::string_view tag) {
  // Trimming comes first, so white space at the ends is accepted and only white space inside the
  // tag is refused: "  PART_NO " passes, "PART NO" doesn't.
  const std::string_view t = base::trim_unicode(tag);
  const std::u32string chars = base::utf8_to_u32(t);
  if (chars.empty() || std::any_of(chars.begin(), chars.end(), base::is_unicode_space))
    return std::unexpected(CommandError::message("An attribute tag can't be empty or contain spaces."));
  // The message spells the number out and has to change together with kMaxTagChars.
  if (chars.size() > kMaxTagChars)
    return std::unexpected(CommandError::message("An attribute tag can't be longer than 255 characters."));
  // `t` is a view into the caller's text, so a copy is returned.
  return std::string(t);
}

std::expected<AttDefArgs, CommandError> parse_attdef_args(std::span<const doc::TextStyle> styles,
                                                          const nlohmann::json& args, std::string_view command) {
  AttDefArgs out;
  // Arguments that are no object, null included, change nothing and are not refused.
  if (!args.is_object()) return out;
  auto bad = [&](std::string m) { return std::unexpected(invalid_params(command, std::move(m))); };
  auto string_of = [&](std::string_view key) -> std::optional<std::string> {
    const auto it = args.find(std::string(key));
    if (it == args.end() || !it->is_string()) return std::nullopt;
    return it->get<std::string>();
  };
  auto number_of = [&](std::string_view key) -> std::optional<double> {
    const auto it = args.find(std::string(key));
    if (it == args.end() || !it->is_number()) return std::nullopt;
    return it->get<double>();
  };
  auto flag_of = [&](std::string_view key) -> std::optional<bool> {
    const auto it = args.find(std::string(key));
    if (it == args.end() || !it->is_boolean()) return std::nullopt;
    return it->get<bool>();
  };
  if (auto tag = string_of("tag")) {
    auto valid = validate_attribute_tag(*tag);
    if (!valid) return bad(valid.error().text());
    out.tag = std::move(*valid);
  }
  if (auto prompt = string_of("prompt")) {
    if (base::utf8_to_u32(*prompt).size() > kMaxPromptChars)
      return bad(fmt::format("an attribute prompt can't be longer than {} characters", kMaxPromptChars));
    out.prompt = std::move(*prompt);
  }
  // The first of these keys that holds a string wins. A "value" of 5 is passed over in favour of
  // "default", but an empty "value" counts and ends the search.
  for (std::string_view key : {"value", "default", "text"})
    if (auto v = string_of(key)) {
      if (v->size() > kMaxValueBytes) return bad("the value is too long");
      out.value = std::move(*v);
      break;
    }
  if (auto style = string_of("style")) {
    const auto it = std::find_if(styles.begin(), styles.end(),
                                 [&](const doc::TextStyle& s) { return base::ascii_iequal(s.name, *style); });
    if (it == styles.end()) return bad(fmt::format("text style `{}` not found", *style));
    out.style = it->name;
  }
  if (auto j = string_of("justify")) {
    auto parsed = parse_text_justification(base::trim_unicode(*j));
    if (!parsed) return bad(fmt::format("unknown justification `{}`", *j));
    // The justification parser knows these two, so they have to be turned away here.
    if (parsed->first == doc::TextHAlign::Aligned || parsed->first == doc::TextHAlign::Fit)
      return bad("Align and Fit need two points; use TEXT for them");
    out.justification = parsed;
  }
  // A size or angle given as another JSON type is passed over, as the other keys are.
  if (auto h = number_of("height")) {
    // Written as a negated range so that NaN, which fails every comparison, is refused too. The
    // upper bound 1e12 is itself refused.
    if (!(*h > 0.0 && *h < 1e12)) return bad("height must be greater than 0");
    out.height = h;
  }
  if (auto w = number_of("widthFactor")) {
    if (!(*w > 0.0 && *w <= 100.0)) return bad("widthFactor must be from 0 to 100");
    out.width_factor = w;
  }
  if (auto o = number_of("oblique")) {
    // The limits are in degrees, so the check comes before the conversion to radians.
    if (!(*o >= -85.0 && *o <= 85.0)) return bad("oblique must be from -85 to 85 degrees");
    out.oblique = *o * std::numbers::pi / 180.0;
  }
  if (auto r = number_of("rotation")) {
    constexpr double full = 2.0 * std::numbers::pi;
    // A rotation is wrapped and not refused: -90 degrees gives -π/2, and adding a full turn makes
    // it 3π/2.
    double a = std::fmod(*r * std::numbers::pi / 180.0, full);
    if (a < 0.0) a += full;
    // fmod of an infinite angle is NaN, which becomes 0. A tiny negative angle plus a full turn
    // can round to exactly 2π, which would fall outside the half-open range.
    if (!std::isfinite(a) || a >= full) a = 0.0;
    out.rotation = a;
  }
  // The optional is stored as it is, so an explicit false stays distinct from an absent key.
  out.invisible = flag_of("invisible");
  out.constant = flag_of("constant");
  out.verify = flag_of("verify");
  out.preset = flag_of("preset");
  out.lock_position = flag_of("lockPosition");
  out.multiple_lines = flag_of("multipleLines");
  return out;
}

}  // namespace quodra::engine
