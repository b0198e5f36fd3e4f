// Describe texts: one line that names a record and prints every field, nested records
// included, so that equal records give equal texts and any changed field changes the
// text. The interface's caches hash them as content fingerprints; they are never shown,
// stored or sent.
#pragma once

#include <optional>
#include <string>

#include "doc/entity/entity.h"

namespace quodra::ui {

/// The box the in-place text editor fits its text into.
struct FitBox {
  double width = 0.0;
  double height = 0.0;
};

/// "(" Common ", " Kind(Record) ")"; the handle is not part of it.
void describe_entity(const doc::Entity& entity, std::string& sink);
std::string describe_entity(const doc::Entity& entity);
/// The kind's variant name and its record: "Line(Line { a: …, b: … })".
void describe_kind(const doc::EntityKind& kind, std::string& sink);
/// The in-place text editor's triple (edited kind, optional box, optional float).
std::string describe_editor_triple(const doc::EntityKind& kind, const std::optional<FitBox>& box,
                                   std::optional<double> value);

/// The pieces, for tests and callers that fingerprint other values.
void describe_real(double v, std::string& sink);
void describe_string(std::string_view text, std::string& sink);

}  // namespace quodra::ui
