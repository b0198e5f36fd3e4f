// Notices, Quick Select defaults and list filters.
#include "ui/look/interface_helpers.h"

#include <nlohmann/json.hpp>

#include "base/ascii.h"
#include "doc/drawing.h"
#include "ui/look/startup_resources.h"

namespace quodra::ui {

// Copies the text, so the view need not outlive the call; the returned reference is the caller's
// own notice.
const Notice& post_notice(Notice& notice, std::string_view text) {
  notice.text = std::string(text);
  notice.set_at_ms = interface_clock_ms();
  return notice;
}

bool notice_visible(const Notice& notice, double now_ms) {
  // The text is tested because a fresh notice has time 0 and would otherwise count as showing at
  // the start of the clock. The bound is strict: set at 1000, it shows at 5999 and is gone at
  // 6000.
  return notice.text.has_value() && now_ms - notice.set_at_ms < kNoticeMillis;
}

QuickSelectState default_quick_select_state() { return QuickSelectState{}; }

std::optional<std::pair<std::string, std::uint64_t>> read_type_count(const nlohmann::json& v) {
  if (!v.is_object()) return std::nullopt;
  const auto type = v.find("type");
  if (type == v.end() || !type->is_string()) return std::nullopt;
  // Stays 0 for a count of -1, which would wrap to a huge number if read as unsigned, and for 2.5,
  // which is no integer.
  std::uint64_t count = 0;
  // A count built in the program may be a signed integer; a non-negative one counts.
  if (const auto c = v.find("count"); c != v.end() && c->is_number_integer())
    if (c->is_number_unsigned() || c->get<std::int64_t>() >= 0) count = c->get<std::uint64_t>();
  return std::pair{type->get<std::string>(), count};
}

bool is_listable_linetype_name(std::string_view name) {
  return !base::ascii_iequal(name, "bylayer") && !base::ascii_iequal(name, "byblock");
}

std::optional<RibbonLauncher> ribbon_group_launcher(std::string_view group_name) {
  static constexpr std::pair<std::string_view, RibbonLauncher> PANEL_LAUNCHERS[] = {
      {"Properties", {"ui.panel.properties", "Properties", 18}},
      {"Reference", {"xref", "External References", 201}},
      {"Text", {"style", "Text Style...", 210}},
      {"Leaders", {"mleaderstyle", "Multileader Style...", 225}},
      {"Tables", {"tablestyle", "Table Style...", 226}},
      {"Geometric", {"constraintsettings", "Constraint Settings", 105}},
      {"Dimensional", {"constraintsettings", "Constraint Settings", 105}},
  };
  // The match is exact and case-sensitive. The returned copy stays valid, as its views point at
  // string literals.
  for (const auto& [name, launcher] : PANEL_LAUNCHERS)
    if (name == group_name) return launcher;
  return std::nullopt;
}

bool apply_on_param(bool& state, const nlohmann::json& params) {
  const auto on = params.is_object() ? params.find("on") : params.end();
  // Anything but a boolean flips the state: {"on": 1} turns false into true, while {"on": false}
  // leaves false as it is.
  state = params.is_object() && on != params.end() && on->is_boolean() ? on->get<bool>() : !state;
  return state;
}

}  // namespace quodra::ui
