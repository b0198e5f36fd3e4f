// The shown text of a survey error.
#include "survey/survey_error.h"

#include <fmt/format.h>

#include "base/overloads.h"

namespace quodra::survey {

// The visitor has one lambda per alternative, so an alternative added to the variant won't compile
// until it has a text here. TooMany alone is formatted; the others already carry their sentence.
std::string SurveyError::text() const {
  return std::visit(base::Overloads{
                        [](const TooMany& t) { return fmt::format("too many {} (the limit is {})", t.what, t.limit); },
                        [](const NoResult& n) { return n.text; },
                        [](const Message& m) { return m.text; },
                    },
                    value);
}

}  // namespace quodra::survey
