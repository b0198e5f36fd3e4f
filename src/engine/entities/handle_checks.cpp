// Listed handles checked against the current drawing.
#include "engine/entities/handle_checks.h"

#include <algorithm>

#include "doc/drawing_lookup.h"
#include "engine/session/session.h"

namespace quodra::engine {

// Two checks that look up each listed handle in a drawing and change nothing. The first takes the
// session's current drawing and gives an empty list when there is none, so an empty result alone
// does not prove that the handles exist.
std::vector<doc::Handle> handles_in_no_space(const Session& session, std::span<const doc::Handle> handles) {
  std::vector<doc::Handle> out;
  const DocumentSlot* doc = session.current_document();
  if (!doc || !doc->drawing) return out;
  for (doc::Handle h : handles)
    if (!doc::entity_by_handle(*doc->drawing, h)) out.push_back(h);
  return out;
}

bool all_hatches_with_pattern(const doc::Drawing& drawing, std::span<const doc::Handle> handles,
                              std::string_view pattern) {
  return std::all_of(handles.begin(), handles.end(), [&](doc::Handle h) {
    const doc::SharedEntity* e = doc::entity_by_handle(drawing, h);
    // A missing handle, an empty entity pointer and an entity of another kind all end as a null
    // hatch, which fails the check.
    const doc::Hatch* hatch = e && *e ? (*e)->kind.get_if<doc::Hatch>() : nullptr;
    return hatch && hatch->pattern == pattern;
  });
}

}  // namespace quodra::engine
