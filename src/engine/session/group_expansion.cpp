// Expanding picked handles to whole selectable groups in the space being worked in.
#include "engine/session/group_expansion.h"

#include <unordered_map>
#include <unordered_set>

#include "doc/drawing.h"
#include "doc/drawing_lookup.h"
#include "engine/session/session.h"
#include "engine/spatial/shown.h"

namespace quodra::engine {

// Indexes selectable groups by member handle, then walks only the handles picked at the start.
// Members added on the way do not bring in their own groups: with groups {1,2} and {2,3}, picking
// 1 yields 1 and 2 but not 3.
std::vector<doc::Handle> expand_selection_to_groups(const Session& session, std::vector<doc::Handle> picked) {
  // Only the lowest bit counts, so 1 and 3 expand while 0 and 2 do not.
  if (!(session.settings.pickstyle & 1) || picked.empty()) return picked;
  // The group editors pick members one by one.
  if (session.running && (session.running->name == "-group" || session.running->name == "groupedit")) return picked;
  const DocumentSlot* doc = session.current_document();
  if (!doc || !doc->drawing) return picked;
  const doc::Drawing& d = *doc->drawing;
  std::unordered_map<std::uint64_t, std::vector<std::size_t>> groups_of;
  for (std::size_t g = 0; g < d.groups.size(); ++g)
    if (d.groups[g].selectable)
      for (doc::Handle h : d.groups[g].members) groups_of[h.value].push_back(g);
  if (groups_of.empty()) return picked;
  // With a viewport active, work is in model space even though a layout is current.
  const bool model = doc->active_viewport_handle || !doc->current_layout;
  const doc::EntityStore* store = doc::space_entities(d, model ? SpaceRef{} : SpaceRef(*doc->current_layout));
  if (!store) return picked;

  std::unordered_set<std::uint64_t> have;
  for (doc::Handle h : picked) have.insert(h.value);
  std::vector<bool> met(d.groups.size(), false);
  // Fixed before the loop because push_back below grows the vector being walked.
  const std::size_t count = picked.size();
  for (std::size_t i = 0; i < count; ++i) {
    auto it = groups_of.find(picked[i].value);
    if (it == groups_of.end()) continue;
    for (std::size_t g : it->second) {
      // Two picked members of one group expand it once.
      if (met[g]) continue;
      met[g] = true;
      for (doc::Handle m : d.groups[g].members) {
        if (have.contains(m.value)) continue;
        // The lookup is in the current space's store, so a member that lives in another space is
        // left out.
        const doc::SharedEntity* e = store->find(m);
        if (!e || !*e || !entity_is_shown(d, **e)) continue;
        picked.push_back(m);
        have.insert(m.value);
      }
    }
  }
  return picked;
}

}  // namespace quodra::engine
