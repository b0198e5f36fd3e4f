// What the RazivOduz palette keeps: the expression being typed, the answers so far, the
// user's variables, the last answer and the unit converter's choices. The history, the
// variables and the last answer are kept between runs in the UI preferences.
#pragma once

#include <array>
#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "base/json_value.h"
#include "ui/pickers/choice_lists.h"
#include "ui/menus/entry_lists.h"

namespace quodra::ui {

inline constexpr std::size_t kRazivOduzHistory = 100;
inline constexpr std::size_t kRazivOduzVariables = 50;
inline constexpr std::size_t kRazivOduzTextBytes = 10000;

struct RazivOduzState {
  std::string expression;
  std::vector<std::pair<std::string, std::string>> history;  ///< (expression, answer), oldest first
  std::vector<std::pair<std::string, base::JsonValue>> vars;  ///< in the order they were defined
  std::string new_var_name, new_var_expr;
  std::optional<std::string> message;
  std::optional<base::JsonValue> ans;
  bool pick_pending = false;
  std::size_t pick_mark = 0;
  // The unit converter: its kind and units, the value typed and the unit lists, fetched
  // once a run.
  ConverterState converter;
  std::string convert_value;
  std::optional<std::array<ConverterCategory, 4>> unit_catalog;
};

/// 1 to 10000 bytes, an ASCII letter first, then letters, digits and "_"; not "e", "pi"
/// or "ans" (the caller lowers the case first).
bool is_valid_variable_name(std::string_view name);
/// The answer's "point" when it has that member, else its "value"; none when the chosen
/// member is missing or null, or the answer is not an object.
std::optional<base::JsonValue> answer_value(const base::JsonValue& answer);
/// A finite number or a point of two finite numbers.
bool is_storable_value(const nlohmann::json& v);
bool is_storable_variable(std::string_view name, const base::JsonValue& value);
/// [expression, answer] of two texts of at most 10000 bytes each.
std::optional<std::pair<std::string, std::string>> parse_history_entry(const nlohmann::json& v);

/// Fills the history, variables and last answer from their stored form, element by
/// element; anything of the wrong shape is skipped.
void load_razivoduz_state(RazivOduzState& state, const base::JsonValue& stored);
/// {"history", "vars", "ans"}.
base::JsonValue save_razivoduz_state(const RazivOduzState& state);
/// Name to value for every variable in the order they were defined, then "ans" when
/// there is a last answer.
nlohmann::ordered_json razivoduz_vars_object(const RazivOduzState& state);

/// The shortest decimal text that reads back as the number, never in exponent form.
std::string razivoduz_number_text(double v);

}  // namespace quodra::ui
