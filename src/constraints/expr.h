// The small language of parameter expressions (d1*2, (width - 2*margin)/3, pi/4) and
// their evaluation against the drawing's named parameters.
#pragma once

#include <expected>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

namespace quodra::constraints {

struct ExprError {
  enum class Kind { Syntax, UnknownParameter, SelfReference, DivisionByZero, TooComplex, NotFinite };
  Kind kind = Kind::Syntax;
  std::string payload;  // the syntax detail, or the parameter's name
  std::string message() const;
  friend bool operator==(const ExprError&, const ExprError&) = default;
};

struct Expr;
using ExprPtr = std::unique_ptr<Expr>;
struct Expr {
  struct Number { double value = 0.0; };
  struct Name { std::string name; };
  struct Negate { ExprPtr child; };
  struct Binary { char op = '+'; ExprPtr left, right; };
  std::variant<Number, Name, Negate, Binary> v;
};

/// The named definitions an expression is evaluated against, with a cache of values
/// that every change of a definition empties.
struct ParamEnv {
  std::map<std::string, std::string> definitions;
  std::map<std::string, double> values;
};

std::expected<ExprPtr, ExprError> parse_expression(std::string_view text);
std::expected<double, ExprError> evaluate_expression(ParamEnv& env, std::string_view text);
std::expected<double, ExprError> parameter_value(ParamEnv& env, const std::string& name);
void set_parameter_expression(ParamEnv& env, const std::string& name, std::string text);
bool is_valid_parameter_name(std::string_view name);
/// The names used, each once, in order of first appearance.
std::vector<std::string> expression_names(const Expr& e);
/// Every token equal to the old name replaced; spacing and layout kept.
std::string rename_in_expression(std::string_view text, std::string_view old_name, std::string_view new_name);
/// Six decimals, trailing zeros and point removed; "-0" becomes "0".
std::string format_expr_number(double v);

}  // namespace quodra::constraints
