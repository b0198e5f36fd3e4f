// Audit passes 11 to 13: blocks that contain themselves, group members and constraint
// references that point at nothing.
#include <unordered_map>
#include <unordered_set>

#include <fmt/format.h>

#include "base/ascii.h"
#include "engine/audit/audit_passes.h"

namespace quodra::engine::audit_detail {

namespace {

// A reference that closes a loop: the indices of the block holding it and of the block it names,
// and the handle by which it is removed from the first.
struct CycleEdge {
  std::size_t from, to;
  doc::Handle handle;
};

}  // namespace

std::optional<BlockEdge> block_reference_edge(const BlockIndexMap& exact, const BlockIndexMap& lowered,
                                              const doc::Entity& entity) {
  const doc::Insert* ins = entity.kind.get_if<doc::Insert>();
  if (!ins) return std::nullopt;
  // The exact name goes first so that blocks differing only in case stay distinct. With "DOOR" and
  // "Door" defined, "Door" finds its own block, while "door" falls through to whichever comes
  // first in map order.
  if (auto it = exact.find(ins->block); it != exact.end()) return BlockEdge{it->second, entity.handle};
  if (auto it = lowered.find(base::ascii_to_lower(ins->block)); it != lowered.end())
    return BlockEdge{it->second, entity.handle};
  return std::nullopt;
}

// Treats blocks as nodes and the block references inside them as edges, walks that graph for edges
// leading back to a block still being walked, and removes those references at the end.
void block_cycles(doc::Drawing& d, std::vector<AuditIssue>& out) {
  std::vector<std::string> names;
  std::vector<const doc::BlockDefinition*> nodes;
  for (const auto& [name, block] : d.blocks) {
    names.push_back(name);
    nodes.push_back(block.get());
  }
  // Exact names first, then the first name in map order equal ignoring ASCII case.
  BlockIndexMap exact, folded;
  for (std::size_t i = 0; i < names.size(); ++i) {
    exact.emplace(names[i], i);
    // emplace leaves an existing key alone, which is what makes the first of several names
    // differing in case win.
    folded.emplace(base::ascii_to_lower(names[i]), i);
  }
  std::vector<std::vector<BlockEdge>> edges(nodes.size());
  for (std::size_t i = 0; i < nodes.size(); ++i) {
    // A block without a definition keeps its index and simply has no edges, so `names`, `nodes`
    // and `edges` stay in step.
    if (!nodes[i]) continue;
    nodes[i]->entities.for_each([&](const doc::Entity& e) {
      if (std::optional<BlockEdge> edge = block_reference_edge(exact, folded, e)) edges[i].push_back(*edge);
    });
  }

  // Depth-first walk with an explicit stack, so a deep chain of blocks cannot exhaust
  // the call stack.
  enum class State : std::uint8_t { NotVisited, Open, Done };
  // Open means the block is on the current path, Done that everything below it has been walked.
  // Reaching a Done block is no cycle: if A refers to B and C, and both refer to D, the second
  // arrival at D is ignored.
  std::vector<State> state(nodes.size(), State::NotVisited);
  std::vector<CycleEdge> cycles;
  for (std::size_t root = 0; root < nodes.size(); ++root) {
    if (state[root] != State::NotVisited) continue;
    std::vector<std::pair<std::size_t, std::size_t>> stack{{root, 0}};
    state[root] = State::Open;
    while (!stack.empty()) {
      auto& [node, next] = stack.back();
      if (next == edges[node].size()) {
        state[node] = State::Done;
        stack.pop_back();
        continue;
      }
      // The edge is copied and the position advanced before anything is pushed, because growing
      // the stack can invalidate `node` and `next`.
      const BlockEdge edge = edges[node][next++];
      if (state[edge.to] == State::NotVisited) {
        state[edge.to] = State::Open;
        stack.push_back({edge.to, 0});
      } else if (state[edge.to] == State::Open) {
        // If A refers to B and B back to A, a walk from A finds A still open while in B, so B's
        // reference is the one recorded. Any loop contains at least one such edge, so removing
        // those recorded breaks them all.
        cycles.push_back({node, edge.to, edge.handle});
      }
    }
  }
  // Removal waits for the end of the walk and works from copied names and handles, so changing the
  // blocks can't disturb it.
  for (const CycleEdge& c : cycles) {
    const std::string& from = names[c.from];
    const std::string& to = names[c.to];
    out.push_back(new_issue_with_handle("blockCycle", "block " + from, c.handle,
                                        from == to ? std::string("block contains a reference to itself")
                                                   : fmt::format("reference to block \"{}\" makes the block contain itself", to),
                                        "reference removed"));
    apply_audit_edits(d, {AuditSpace::Block{from}}, {{AuditEdit::Remove{c.handle}}});
  }
}

// The handles are collected afresh, so references just removed by block_cycles no longer count as
// existing.
void groups_and_constraints(doc::Drawing& d, std::vector<AuditIssue>& out) {
  const std::unordered_set<std::uint64_t> handles = audit_handles(d);
  for (doc::DrawingGroup& g : d.groups) {
    std::size_t before = g.members.size();
    std::erase_if(g.members, [&](doc::Handle h) { return !handles.contains(h.value); });
    // A group of five members with two gone reports "2 objects that don't exist" in one issue. A
    // group left without members stays in the drawing.
    std::size_t dropped = before - g.members.size();
    if (dropped > 0)
      out.push_back(new_issue("danglingReference", "groups", std::nullopt,
                              fmt::format("group \"{}\" lists {} object{} exist", g.name, dropped,
                                          dropped == 1 ? " that doesn't" : "s that don't"),
                              "removed from the group"));
  }
  std::vector<doc::Constraint> kept;
  for (doc::Constraint& c : d.constraints) {
    const doc::GeomRef* missing = nullptr;
    // One missing object is enough to drop the whole constraint, so the search stops at the first,
    // whose handle the issue names. A constraint without references is kept.
    for (const doc::GeomRef& r : c.refs)
      if (!handles.contains(r.handle.value)) {
        missing = &r;
        break;
      }
    if (!missing) {
      // Moving out of the old list is fine because it is replaced as a whole below; the issue text
      // reads just constraints that were not moved.
      kept.push_back(std::move(c));
      continue;
    }
    out.push_back(new_issue_with_handle("danglingReference", "constraints", missing->handle,
                                        fmt::format("constraint {} refers to an object that doesn't exist", c.id), "constraint removed"));
  }
  d.constraints = std::move(kept);
}

}  // namespace quodra::engine::audit_detail
