/*
 * Checks, loads and saves the palette's lasting state and turns its values into text or JSON for
 * use elsewhere. Loading and saving apply the same shape tests and size limits, so saved data
 * passes the checks when it is read back. Loading also lowers the case of variable names and keeps
 * them unique, which the object built from the variables relies on. Unsuitable elements are
 * dropped one at a time instead of failing the whole load or save.
 */
#include "ui/palettes/razivoduz/razivoduz_state.h"

#include <charconv>
#include <cmath>

#include <nlohmann/json.hpp>

#include "base/ascii.h"

namespace quodra::ui {

namespace {

using nlohmann::json;

bool razivoduz_letter(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }
bool razivoduz_digit(char c) { return c >= '0' && c <= '9'; }

// The type test must come first, as get<double>() throws on a value that is not a number. Integers
// pass too.
bool finite_number(const json& v) { return v.is_number() && std::isfinite(v.get<double>()); }

}  // namespace

// Emptiness is tested before front() is called. The reserved words are compared exactly, so "PI"
// passes here and is refused only once lowered to "pi".
bool is_valid_variable_name(std::string_view name) {
  if (name.empty() || name.size() > kRazivOduzTextBytes) return false;
  if (!razivoduz_letter(name.front())) return false;
  for (char c : name)
    if (!razivoduz_letter(c) && !razivoduz_digit(c) && c != '_') return false;
  return name != "e" && name != "pi" && name != "ans";
}

// A null "point" still hides "value": {"point": null, "value": 5} gives none, not 5. The result
// may be of any other JSON type, so it needs is_storable_value before it is kept as a variable or
// last answer.
std::optional<base::JsonValue> answer_value(const base::JsonValue& answer) {
  const json& a = answer.get();
  if (!a.is_object()) return std::nullopt;
  const auto it = a.contains("point") ? a.find("point") : a.find("value");
  if (it == a.end() || it->is_null()) return std::nullopt;
  return base::JsonValue(*it);
}

bool is_storable_value(const json& v) {
  // The size is known to be 2 before v[0] and v[1] are read, since indexing a const array past its
  // end is undefined.
  return finite_number(v) || (v.is_array() && v.size() == 2 && finite_number(v[0]) && finite_number(v[1]));
}

bool is_storable_variable(std::string_view name, const base::JsonValue& value) {
  return is_valid_variable_name(name) && is_storable_value(value.get());
}

std::optional<std::pair<std::string, std::string>> parse_history_entry(const json& v) {
  // get_ref below throws on a value that is not a string, so both types are settled first.
  if (!v.is_array() || v.size() != 2 || !v[0].is_string() || !v[1].is_string()) return std::nullopt;
  const auto& e = v[0].get_ref<const std::string&>();
  const auto& a = v[1].get_ref<const std::string&>();
  if (e.size() > kRazivOduzTextBytes || a.size() > kRazivOduzTextBytes) return std::nullopt;
  return std::pair{e, a};
}

// The three members are handled independently, and one that is absent leaves its part of the state
// alone. A list that is present replaces the old one, even when none of its elements is usable.
void load_razivoduz_state(RazivOduzState& state, const base::JsonValue& stored) {
  const json& s = stored.get();
  if (!s.is_object()) return;
  if (auto it = s.find("history"); it != s.end() && it->is_array()) {
    state.history.clear();
    // The window is chosen before the entries are checked: of 150 stored, 50 to 149 are looked at,
    // and a bad one among them is not made up for by an older one. The comparison keeps the
    // unsigned subtraction from wrapping on short lists.
    const std::size_t first = it->size() > kRazivOduzHistory ? it->size() - kRazivOduzHistory : 0;
    for (std::size_t i = first; i < it->size(); ++i)
      if (auto entry = parse_history_entry((*it)[i])) state.history.push_back(std::move(*entry));
  }
  if (auto it = s.find("vars"); it != s.end() && it->is_array()) {
    state.vars.clear();
    // Unlike the history, this keeps the front of the list, and a skipped element still uses up
    // one of the fifty places.
    for (std::size_t i = 0; i < it->size() && i < kRazivOduzVariables; ++i) {
      const json& e = (*it)[i];
      if (!e.is_array() || e.size() != 2 || !e[0].is_string() || !is_storable_value(e[1])) continue;
      const auto& raw = e[0].get_ref<const std::string&>();
      if (raw.size() > kRazivOduzTextBytes) continue;
      std::string name = base::ascii_to_lower(raw);
      if (!is_valid_variable_name(name)) continue;
      // A repeated name drops its earlier entry and goes to the end, so the last definition gives
      // both value and position.
      std::erase_if(state.vars, [&](const auto& v) { return v.first == name; });
      state.vars.emplace_back(std::move(name), base::JsonValue(e[1]));
    }
  }
  if (auto it = s.find("ans"); it != s.end()) {
    // A stored null clears the answer, which is how a saved state without one is restored.
    if (is_storable_value(*it))
      state.ans = base::JsonValue(*it);
    else
      state.ans.reset();
  }
}

base::JsonValue save_razivoduz_state(const RazivOduzState& state) {
  json history = json::array();
  const std::size_t first = state.history.size() > kRazivOduzHistory ? state.history.size() - kRazivOduzHistory : 0;
  for (std::size_t i = first; i < state.history.size(); ++i) {
    const auto& [e, a] = state.history[i];
    if (e.size() <= kRazivOduzTextBytes && a.size() <= kRazivOduzTextBytes) history.push_back(json::array({e, a}));
  }
  json vars = json::array();
  // The limit counts positions, not written entries: with 60 variables and one unusable among the
  // first fifty, 49 are saved.
  for (std::size_t i = 0; i < state.vars.size() && i < kRazivOduzVariables; ++i)
    if (is_storable_variable(state.vars[i].first, state.vars[i].second))
      vars.push_back(json::array({state.vars[i].first, state.vars[i].second.get()}));
  json ans = state.ans && is_storable_value(state.ans->get()) ? state.ans->get() : json(nullptr);
  return base::JsonValue(json{{"history", std::move(history)}, {"vars", std::move(vars)}, {"ans", std::move(ans)}});
}

// ordered_json keeps insertion order, where plain json would sort the names.
nlohmann::ordered_json razivoduz_vars_object(const RazivOduzState& state) {
  // Names are unique and never "ans", so appending in order gives one member each.
  nlohmann::ordered_json out = nlohmann::ordered_json::object();
  for (const auto& [name, value] : state.vars) out[name] = value.get();
  if (state.ans) out["ans"] = state.ans->get();
  return out;
}

std::string razivoduz_number_text(double v) {
  if (std::isnan(v)) return "NaN";
  if (std::isinf(v)) return v < 0 ? "-inf" : "inf";
  if (v == 0) v = 0;  // no "-0"
  // Fixed notation is longest for tiny values, about 324 decimals after "0.", while the largest
  // double has 309 digits, so 400 bytes hold either with a sign. to_chars adds no terminator,
  // hence the string is built from the two ends.
  char buf[400];
  const auto end = std::to_chars(buf, buf + sizeof buf, v, std::chars_format::fixed).ptr;
  return std::string(buf, end);
}

}  // namespace quodra::ui
