/*
 * Reopens a closed panel from its recorded location, even when the panel it was anchored to is
 * closed as well. restore_hidden_panel follows the anchors through the hidden list, tries the
 * farthest location first and falls back toward the panel's own. On success it uses
 * inverse_placement to re-anchor the closed panels it passed, so that their entries point back
 * toward the restored one. It leaves the restored panel's own entry in the list.
 */
#include "dock/hidden_restore.h"

#include <algorithm>

#include "dock/dock_reopen.h"

namespace quodra::dock {

namespace {

// The pointer leads into the vector, so adding or erasing entries invalidates it.
HiddenPanel* entry_of(std::vector<HiddenPanel>& hidden, Panel p) {
  auto it = std::find_if(hidden.begin(), hidden.end(), [&](const HiddenPanel& h) { return h.panel == p; });
  return it == hidden.end() ? nullptr : &*it;
}

std::optional<DockZone> opposite(DockZone z) {
  switch (z) {
    case DockZone::Left: return DockZone::Right;
    case DockZone::Right: return DockZone::Left;
    case DockZone::Top: return DockZone::Bottom;
    case DockZone::Bottom: return DockZone::Top;
    default: return std::nullopt;
  }
}

}  // namespace

std::optional<InversePlacement> inverse_placement(const HiddenPanel& beside, const HiddenPanel& anchor) {
  const DockLocation& r = beside.location;
  if (const auto* t = std::get_if<placement::Tab>(&r.placement)) {
    // Here beside stood just before its anchor, so the anchor must not go before it; it keeps the
    // tab position from its own record, if it has one.
    if (t->before && r.anchor && *t->before == *r.anchor) {
      const auto* own = std::get_if<placement::Tab>(&anchor.location.placement);
      return InversePlacement{placement::Tab{own ? own->before : std::nullopt}, std::nullopt};
    }
    return InversePlacement{placement::Tab{beside.panel}, std::nullopt};
  }
  if (const auto* s = std::get_if<placement::Split>(&r.placement)) {
    if (s->zone == DockZone::Center) return InversePlacement{placement::Tab{beside.panel}, std::nullopt};
    // A panel that split off to the left of its anchor puts the anchor on its right, with the same
    // recorded size.
    if (auto z = opposite(s->zone)) return InversePlacement{placement::Split{*z}, r.size};
    return std::nullopt;
  }
  if (const auto* s = std::get_if<placement::SplitSized>(&r.placement)) {
    if (auto z = opposite(s->zone)) return InversePlacement{placement::Split{*z}, r.size};
    return std::nullopt;
  }
  if (const auto* g = std::get_if<placement::Group>(&r.placement))
    return InversePlacement{placement::Group{!g->below, std::nullopt}, std::nullopt};
  if (const auto* c = std::get_if<placement::Column>(&r.placement))
    return InversePlacement{placement::Column{!c->after}, std::nullopt};
  return std::nullopt;
}

DockError restore_hidden_panel(std::vector<HiddenPanel>& hidden, DockModel& model, Panel panel) {
  const HiddenPanel* own = entry_of(hidden, panel);
  if (!own) return DockError::Missing;

  // The chain of closed anchors, each panel once, copied so that the rewrite below does
  // not change what is being walked.
  std::vector<HiddenPanel> chain{*own};
  while (true) {
    const auto& anchor = chain.back().location.anchor;
    if (!anchor) break;
    // Stops at a cycle: if A is anchored to B and B to A, the chain is A, B.
    if (std::any_of(chain.begin(), chain.end(), [&](const HiddenPanel& h) { return h.panel == *anchor; })) break;
    const HiddenPanel* next = entry_of(hidden, *anchor);
    if (!next) break;
    // This may reallocate chain, so the anchor reference must not be read afterwards.
    chain.push_back(*next);
  }

  const std::optional<GroupLocation> own_group = chain.front().location.group;
  for (std::size_t i = chain.size(); i-- > 0;) {
    DockLocation where = chain[i].location;
    if (own_group) where.group = own_group;
    const DockError e = reopen_panel(model, panel, where);
    // Only Missing moves on to a nearer location; another error ends the restore with the hidden
    // entries untouched.
    if (e == DockError::Missing) continue;
    if (e != DockError::None) return e;
    // For a chain A, B, C that reopened at C's location, B is re-anchored to A and C to B. Success
    // at A's own location rewrites nothing.
    for (std::size_t q = 1; q <= i; ++q) {
      auto inverse = inverse_placement(chain[q - 1], chain[q]);
      if (!inverse) break;
      HiddenPanel* live = entry_of(hidden, chain[q].panel);
      if (!live) continue;
      live->location.anchor = chain[q - 1].panel;
      live->location.placement = std::move(inverse->placement);
      live->location.size = inverse->size;
      live->location.floating.reset();
      live->location.sibling.clear();
    }
    return DockError::None;
  }
  return DockError::Missing;
}

}  // namespace quodra::dock
