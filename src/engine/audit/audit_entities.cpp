// Audit pass 6: entities whose geometry cannot be drawn are removed; entities without
// a handle or with one already met get a new handle.
#include <cmath>
#include <unordered_set>

#include "engine/audit/audit_passes.h"
#include "engine/forms/entity_json.h"
#include "engine/forms/entity_names.h"

namespace quodra::engine::audit_detail {

namespace {

// The problem text of an entity whose geometry is unusable, or null.
const char* geometry_problem(const doc::Entity& e) {
  // This test comes first so that the comparisons below work on finite numbers.
  if (!entity_is_finite(e)) return "has infinite or undefined numbers";
  // The ends are compared exactly, without a tolerance: a very short line is kept, and a line
  // whose ends differ in z alone has length.
  if (const doc::Line* l = e.kind.get_if<doc::Line>())
    if (l->a.x == l->b.x && l->a.y == l->b.y && l->a.z == l->b.z) return "has zero length";
  if (const doc::Circle* c = e.kind.get_if<doc::Circle>())
    if (!(c->radius > 0)) return "has no radius";
  if (const doc::Arc* a = e.kind.get_if<doc::Arc>())
    if (!(a->radius > 0)) return "has no radius";
  // The nested hypot gives the 3D length of the major axis. A ratio of 0 or below is refused as
  // well.
  if (const doc::Ellipse* el = e.kind.get_if<doc::Ellipse>())
    if (!(std::hypot(std::hypot(el->major.x, el->major.y), el->major.z) > 0) || !(el->ratio > 0)) return "has no size";
  return nullptr;
}

}  // namespace

// The set of handles met spans all spaces, so a handle used in model space and again in a block
// counts as a duplicate. The first holder in audit order keeps it and the later one is renewed.
void entity_geometry_and_handles(doc::Drawing& d, std::vector<AuditIssue>& out) {
  std::unordered_set<std::uint64_t> met;
  for (const AuditSpace& space : audit_spaces(d)) {
    const doc::EntityStore* store = space_store(d, space);
    if (!store) continue;
    const std::string location = space_location_text(space, d.layouts);
    std::vector<AuditEdit> edits;
    store->for_each([&](const doc::Entity& e) {
      const std::string name(entity_display_name(e.kind));
      if (const char* problem = geometry_problem(e)) {
        out.push_back(new_issue_with_handle("invalidGeometry", location, e.handle, name + " " + problem, "removed"));
        edits.push_back({AuditEdit::Remove{e.handle}});
        // Leaving here keeps the handle out of `met`, so a sound entity in a later space that
        // carries the same handle isn't taken for a duplicate.
        return;
      }
      const char* problem = nullptr;
      // Zero is tested first and never enters `met`, so entities without a handle are not reported
      // as duplicates of each other.
      if (e.handle.value == 0)
        problem = "has no handle";
      else if (!met.insert(e.handle.value).second)
        problem = "has the same handle as another object";
      if (problem) {
        out.push_back(new_issue_with_handle("duplicateHandle", location, e.handle, name + " " + problem, "given a new handle"));
        edits.push_back({AuditEdit::Rehandle{e.handle}});
      }
    });
    // Repairs wait until the walk of this space has ended, because they change the very store
    // being walked.
    if (!edits.empty()) apply_audit_edits(d, space, edits);
  }
}

}  // namespace quodra::engine::audit_detail
