// The one error type of the survey computations: a count limit passed, nothing to build,
// or an unusable argument, each with the sentence the user is shown.
#pragma once
#include <cstdint>
#include <string>
#include <variant>

namespace quodra::survey {

struct SurveyError {
  /// A count limit was passed; shown "too many {what} (the limit is {limit})".
  struct TooMany {
    const char* what;
    std::uint64_t limit;
  };
  /// The data give nothing to build, draw or measure.
  struct NoResult {
    std::string text;
  };
  /// An argument or input value is unusable.
  struct Message {
    std::string text;
  };
  std::variant<TooMany, NoResult, Message> value;

  static SurveyError too_many(const char* what, std::uint64_t limit) { return {TooMany{what, limit}}; }
  static SurveyError no_result(std::string text) { return {NoResult{std::move(text)}}; }
  static SurveyError message(std::string text) { return {Message{std::move(text)}}; }

  bool is_no_result() const { return std::holds_alternative<NoResult>(value); }
  /// The sentence shown to the user.
  std::string text() const;
};

/// A coordinate or level the survey tools work with: finite and at most 1e9 in magnitude.
inline bool survey_usable(double v) { return v >= -1e9 && v <= 1e9; }

}  // namespace quodra::survey
