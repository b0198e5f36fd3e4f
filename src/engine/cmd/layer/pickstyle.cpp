// PICKSTYLE by structured call and at the command line. Bit 0 is group selection
// (what the pick expansion reads); bit 1, associative hatch selection, is only kept.
#include "engine/cmd/layer/pickstyle.h"

#include <charconv>
#include <cmath>

#include <nlohmann/json.hpp>

#include "base/utf8.h"
#include "engine/session/session.h"
#include "engine/state/settings.h"

namespace quodra::engine {

namespace {

constexpr const char* kRefusal = "`value` must be 0, 1, 2 or 3";

// A whole number from a JSON number or from digits with an optional '+'; none for
// anything else, so that "-1", "1.5" and "" are refused rather than read loosely.
std::optional<std::uint64_t> read_value(const Json& v) {
  // Tested first because the library also counts unsigned numbers as integers, and one above the
  // signed 64-bit range would not survive the signed read below.
  if (v.is_number_unsigned()) return v.get<std::uint64_t>();
  if (v.is_number_integer()) {
    const std::int64_t i = v.get<std::int64_t>();
    return i < 0 ? std::nullopt : std::optional<std::uint64_t>(static_cast<std::uint64_t>(i));
  }
  if (v.is_number_float()) {
    const double d = v.get<double>();
    // Written as a negation so that NaN, which fails every comparison, is refused along with
    // negative numbers.
    if (!(d >= 0) || d != std::floor(d)) return std::nullopt;
    // Any larger whole number becomes 4, which the caller refuses. This keeps a value such as
    // 1e300 out of a cast it would overflow.
    return d > 3 ? 4 : static_cast<std::uint64_t>(d);
  }
  if (!v.is_string()) return std::nullopt;
  std::string_view t = base::trim_unicode(v.get_ref<const std::string&>());
  // from_chars takes no leading '+', so one is removed here. "+2" gives 2, while "++2" fails at
  // the second sign.
  if (!t.empty() && t.front() == '+') t.remove_prefix(1);
  if (t.empty()) return std::nullopt;
  std::uint64_t out = 0;
  const auto [end, ec] = std::from_chars(t.data(), t.data() + t.size(), out);
  // The end test refuses trailing text: "1.5" stops at the dot. The error code covers "-1" and
  // numbers too long for 64 bits.
  if (ec != std::errc() || end != t.data() + t.size()) return std::nullopt;
  return out;
}

class PickstyleCommand final : public InteractiveCommand {
 public:
  explicit PickstyleCommand(std::uint8_t value) : value_(value) {}
  std::string_view name() const override { return "PICKSTYLE"; }
  Prompt prompt(Session&) override {
    return prompt_with_default(new_prompt("Enter new value for PICKSTYLE", false, false, true, false, true),
                               std::to_string(value_));
  }
  // Enter keeps the setting as it is. A refused text returns an error without finishing, so the
  // question stands.
  StepResult input(Session& session, const CommandInput& in) override {
    if (std::holds_alternative<CommandInput::Enter>(in.v)) return Step::Done;
    const auto* t = std::get_if<CommandInput::Text>(&in.v);
    if (!t) return Step::Continue;
    if (pickstyle_api(session, Json{{"value", t->text}})) return Step::Done;
    return std::unexpected(CommandError::message("Requires an integer between 0 and 3."));
  }

 private:
  std::uint8_t value_;
};

}  // namespace

HandlerResult pickstyle_api(Session& session, const Json& args) {
  std::uint8_t& style = session.settings.pickstyle;
  const auto it = args.is_object() ? args.find("value") : Json::const_iterator();
  // The order matters: for a non-object `it` is a default iterator, and the first test keeps it
  // from being compared.
  if (!args.is_object() || it == args.end() || it->is_null()) {
    // Flips bit 0 and leaves bit 1 alone, so 3 becomes 2 and 2 becomes 3.
    style ^= 1;
  } else {
    const auto v = read_value(*it);
    // Nothing has been written yet, so a refused value leaves the setting unchanged.
    if (!v || *v > 3) return std::unexpected(CommandError::invalid_params("pickstyle", kRefusal));
    style = static_cast<std::uint8_t>(*v);
  }
  return Json{{"value", style}, {"message", style & 1 ? "<Group selection on>" : "<Group selection off>"}};
}

std::expected<CommandPtr, CommandError> new_pickstyle_command(Session& session) {
  return std::make_unique<PickstyleCommand>(session.settings.pickstyle);
}

}  // namespace quodra::engine
