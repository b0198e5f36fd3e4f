// The RazivOduz palette: expressions evaluated by the calculator command, a history of
// answers, named variables, values taken from the drawing, a unit converter and the
// paste of a result to the command line. Every sum and conversion is a `cal` call.
#pragma once

#include <string>
#include <string_view>

#include "dock/screen_rect.h"
#include "ui/palettes/razivoduz/razivoduz_state.h"

namespace quodra::ui {

struct AppState;

/// Evaluates the trimmed expression; the answer joins the history and becomes the
/// expression, a failure is the message. An empty expression runs nothing.
void evaluate_expression(RazivOduzState& state, AppState& app);
/// The unit lists from `cal` the first time, then kept for the run.
const std::array<ConverterCategory, 4>& ensure_unit_catalog(RazivOduzState& state, AppState& app);
/// Converts the Value field (1 when empty) between the chosen units.
void convert_units(RazivOduzState& state, AppState& app);
/// Adds or redefines the variable of the Name field with the value of its expression.
void add_razivoduz_variable(RazivOduzState& state, AppState& app);

/// The text that Paste to Command Line submits: trimmed, leading "[" and trailing "]" off.
std::string razivoduz_paste_text(std::string_view expression);
/// A value taken from the drawing or a history answer in the expression: a point comes
/// bracketed; it completes an expression that ends with an operator or opening bracket
/// and replaces one that ends with an operand.
void razivoduz_take_value(std::string& expression, std::string_view value);
/// The text of a variable's value: a number, or "[x,y]".
std::string razivoduz_value_text(const nlohmann::json& v);

/// The panel's body, once a frame while it shows.
void show_razivoduz_panel(AppState& app, RazivOduzState& state, const dock::ScreenRect& region);

}  // namespace quodra::ui
