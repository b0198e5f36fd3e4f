// The audit's entry point, its queued repairs and its JSON result.
#include "engine/audit/audit.h"

#include <limits>

#include <fmt/format.h>
#include <nlohmann/json.hpp>

#include "engine/audit/audit_passes.h"

namespace quodra::engine {

using nlohmann::json;

namespace audit_detail {

// Spaces are returned as indices and copied block names, not pointers, so a pass can go on looping
// over the list while its repairs change the drawing's blocks.
std::vector<AuditSpace> audit_spaces(const doc::Drawing& d) {
  std::vector<AuditSpace> spaces;
  spaces.push_back({AuditSpace::Model{}});
  for (std::size_t i = 0; i < d.layouts.size(); ++i) spaces.push_back({AuditSpace::Layout{i}});
  for (const auto& [name, block] : d.blocks) spaces.push_back({AuditSpace::Block{name}});
  return spaces;
}

// Null stands for a layout index past the list, a block name not in the map, or a map entry
// without a definition; the passes skip such a space. The store is read-only, and repairs go
// through apply_audit_edits.
const doc::EntityStore* space_store(const doc::Drawing& d, const AuditSpace& s) {
  if (std::holds_alternative<AuditSpace::Model>(s.v)) return &d.model;
  if (auto* l = std::get_if<AuditSpace::Layout>(&s.v)) return l->index < d.layouts.size() ? &d.layouts[l->index].entities : nullptr;
  auto it = d.blocks.find(std::get<AuditSpace::Block>(s.v).name);
  return it != d.blocks.end() && it->second ? &it->second->entities : nullptr;
}

void all_entity_handles(const doc::Drawing& d, std::unordered_set<std::uint64_t>& handles) {
  std::size_t n = d.model.count();
  for (const doc::DrawingLayout& l : d.layouts) n += l.entities.count();
  // The sum is an upper bound, since entities sharing a handle take one place in the set.
  handles.reserve(handles.size() + n);
  const auto add = [&](const doc::Entity& e) { handles.insert(e.handle.value); };
  d.model.for_each(add);
  for (const doc::DrawingLayout& l : d.layouts) l.entities.for_each(add);
}

std::unordered_set<std::uint64_t> audit_handles(const doc::Drawing& d) {
  std::unordered_set<std::uint64_t> handles;
  all_entity_handles(d, handles);
  for (const auto& [name, block] : d.blocks)
    if (block) block->entities.for_each([&](const doc::Entity& e) { handles.insert(e.handle.value); });
  return handles;
}

}  // namespace audit_detail

AuditIssue new_issue(std::string kind, std::string location, std::optional<doc::Handle> handle, std::string message,
                     std::string fix) {
  return AuditIssue{std::move(kind), std::move(location), handle, std::move(message), std::move(fix)};
}

AuditIssue new_issue_with_handle(std::string kind, std::string location, doc::Handle handle, std::string message,
                                 std::string fix) {
  return new_issue(std::move(kind), std::move(location), handle, std::move(message), std::move(fix));
}

std::vector<AuditIssue> audit_drawing(doc::Drawing& d) {
  using namespace audit_detail;
  // The order matters. Geometry and handle repairs come before `references`, so an entity removed
  // there no longer counts as existing when associations and clips are checked. Groups and
  // constraints come last because block_cycles can still remove block references that they name.
  std::vector<AuditIssue> issues;
  standard_records(d, issues);
  layer_linetypes(d, issues);
  style_text_styles(d, issues);
  current_records(d, issues);
  handle_seed(d, issues);
  entity_geometry_and_handles(d, issues);
  missing_blocks(d, issues);
  references(d, issues);
  block_cycles(d, issues);
  groups_and_constraints(d, issues);
  return issues;
}

// Works in two steps: it draws one new handle for each rehandle edit, then finds the writable
// store and applies the edits in the order queued.
void apply_audit_edits(doc::Drawing& d, const AuditSpace& space, const std::vector<AuditEdit>& edits) {
  std::vector<doc::Handle> fresh;
  for (const AuditEdit& e : edits)
    if (std::holds_alternative<AuditEdit::Rehandle>(e.v)) {
      fresh.push_back(doc::Handle{d.handle_seed});
      // With the seed at 50, two rehandle edits get 50 and 51 and leave 52. At the largest value
      // the seed stays put, because wrapping would give 0, which the audit reads as no handle.
      if (d.handle_seed != std::numeric_limits<std::uint64_t>::max()) ++d.handle_seed;
    }
  doc::EntityStore* store = nullptr;
  if (std::holds_alternative<AuditSpace::Model>(space.v)) {
    store = &d.model;
  } else if (auto* l = std::get_if<AuditSpace::Layout>(&space.v)) {
    if (l->index < d.layouts.size()) store = &d.layouts[l->index].entities;
  } else {
    auto it = d.blocks.find(std::get<AuditSpace::Block>(space.v).name);
    // Block definitions are held through shared pointers to const, so a writable one has to be
    // obtained before its entities can change.
    if (it != d.blocks.end() && it->second) store = &doc::make_block_unique(it->second).entities;
  }
  if (!store) return;
  std::size_t next = 0;
  for (const AuditEdit& e : edits) {
    if (auto* r = std::get_if<AuditEdit::Remove>(&e.v)) {
      doc::store_remove_entity(*store, r->handle);
    } else if (auto* p = std::get_if<AuditEdit::Replace>(&e.v)) {
      doc::store_replace_entity(*store, p->entity);
    } else {
      doc::Handle handle = std::get<AuditEdit::Rehandle>(e.v).handle;
      // The index advances even if the entity turns out to be absent, which keeps each later edit
      // paired with the handle drawn for it.
      doc::Handle renewed = fresh[next++];
      doc::SharedEntity out = doc::store_remove_entity(*store, handle);
      // The handle isn't in this space, so there is nothing to bring back; the new handle stays
      // used up.
      if (!out) continue;
      // The common properties and the kind are copied from the removed entity, so the handle is
      // all that differs.
      doc::Entity copy{renewed, out->common, out->kind};
      doc::store_upsert_entity(*store, std::move(copy));
    }
  }
}

std::string space_location_text(const AuditSpace& space, const std::vector<doc::DrawingLayout>& layouts) {
  if (std::holds_alternative<AuditSpace::Model>(space.v)) return "Model";
  if (auto* l = std::get_if<AuditSpace::Layout>(&space.v))
    return "layout " + (l->index < layouts.size() ? layouts[l->index].name : std::string("?"));
  return "block " + std::get<AuditSpace::Block>(space.v).name;
}

json audit_issue_json(const AuditIssue& issue) {
  json j = json::object();
  j["kind"] = issue.kind;
  j["location"] = issue.location;
  if (issue.handle) j["handle"] = doc::handle_hex(*issue.handle);
  j["message"] = issue.message;
  j["fix"] = issue.fix;
  return j;
}

std::string audit_issue_line(const AuditIssue& issue, bool fixed) {
  std::string line = issue.handle
                         ? fmt::format("{}: object {}: {}", issue.location, doc::handle_hex(*issue.handle), issue.message)
                         : fmt::format("{}: {}", issue.location, issue.message);
  // The fix texts are worded as things done, such as "removed", so they are shown just when the
  // repairs count as made.
  if (fixed) line += fmt::format(" ({})", issue.fix);
  return line;
}

std::string audit_report_text(const AuditOutcome& outcome) {
  const std::vector<AuditIssue>& issues = outcome.issues;
  const bool fixed = outcome.fixed;
  std::vector<std::string> lines;
  // The list is capped but the counts are not: 250 issues give 100 lines, "… and 150 more" and a
  // final count of 250.
  for (std::size_t i = 0; i < issues.size() && i < 100; ++i) {
    lines.push_back(audit_issue_line(issues[i], fixed));
  }
  if (issues.size() > 100) lines.push_back(fmt::format("… and {} more", issues.size() - 100));
  // Fixing is all or nothing here: the number fixed is either the full issue count or 0.
  lines.push_back(fmt::format("Audit: {} error{} found, {} fixed.", issues.size(), issues.size() == 1 ? "" : "s",
                              fixed ? issues.size() : 0));
  if (!issues.empty() && !fixed) lines.push_back("Run AUDIT and answer Yes to fix them.");
  std::string text;
  for (std::size_t i = 0; i < lines.size(); ++i) {
    // The break goes before each line but the first, so the text doesn't end in a newline.
    if (i) text += '\n';
    text += lines[i];
  }
  return text;
}

json audit_result_json(const AuditOutcome& outcome) {
  const std::vector<AuditIssue>& issues = outcome.issues;
  const bool fixed = outcome.fixed;
  json list = json::array();
  // The list carries every issue, whereas the message built below stops at 100 lines.
  for (const AuditIssue& i : issues) list.push_back(audit_issue_json(i));
  return json{{"errors", issues.size()},
              {"fixed", fixed ? issues.size() : std::size_t{0}},
              {"issues", std::move(list)},
              {"message", audit_report_text(outcome)}};
}

}  // namespace quodra::engine
