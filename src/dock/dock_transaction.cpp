/*
 * Guards changes to a dock model with three layers of checks: soundness of the model, capabilities
 * of the panels involved, and then the change itself. `apply_checked_dock_change` runs them in
 * that order and stops at the first error. `check_dock_model` widens the soundness check to a
 * whole workspace, with its saved layout and remembered panels. The checks take the model as
 * const; only the final step can alter it.
 */
#include "dock/dock_transaction.h"

#include <unordered_set>

#include "base/overloads.h"
#include "dock/dock_check.h"

namespace quodra::dock {

namespace {


// What the panel a change lands against must allow for the placement.
bool anchor_allows(const Capabilities& a, const DockPlacement& placement) {
  // A split in the centre zone counts as joining the tabs, so it asks for `tabbable` instead of
  // `splittable`. Placements with no rule of their own pass.
  return std::visit(base::Overloads{
                        [&](const placement::Tab&) { return a.tabbable; },
                        [&](const placement::Split& s) { return s.zone == DockZone::Center ? a.tabbable : a.splittable; },
                        [&](const placement::SplitSized&) { return a.splittable; },
                        [](const auto&) { return true; },
                    },
                    placement);
}

}  // namespace

// Judges a change by capabilities alone and returns the first refusal, or the lookup's error when
// a container the change needs is not found. Kinds of change without a rule here pass, so `None`
// does not mean that the change can be applied.
DockError check_change_capabilities(const DockModel& model, const DockChange& change, const CapabilityPolicy& policy) {
  const auto caps = [&](Panel p) { return effective_capabilities(policy, p); };
  const auto anchor_rule = [&](Panel anchor, const DockPlacement& pl) {
    return anchor_allows(caps(anchor), pl) ? DockError::None : DockError::NotAllowed;
  };
  // Every panel of the container must pass; an At target's anchor must take the
  // placement unless it travels with the container; a Float target must float them all.
  const auto container_move = [&](Panel panel, ContainerKind kind, const DockTarget& to) -> DockError {
    // The whole container is looked up, so one fixed panel holds back all of it: a group of two in
    // which only one is movable does not move.
    auto panels = container_panels(model, panel, kind);
    if (!panels) return panels.error();
    for (Panel p : *panels)
      if (!caps(p).movable) return DockError::NotAllowed;
    if (const auto* at = std::get_if<target::At>(&to)) {
      if (std::find(panels->begin(), panels->end(), at->anchor) == panels->end())
        return anchor_rule(at->anchor, at->placement);
    } else if (std::holds_alternative<target::Float>(to)) {
      // A new dock as target needs no more than `movable`, so only floating asks for this second
      // capability.
      for (Panel p : *panels)
        if (!caps(p).floatable) return DockError::NotAllowed;
    }
    return DockError::None;
  };
  const auto all_closable = [&](Panel panel, ContainerKind kind, bool except_panel) -> DockError {
    auto panels = container_panels(model, panel, kind);
    if (!panels) return panels.error();
    // With `except_panel` the named panel stays open, so whether it may close does not matter.
    for (Panel p : *panels)
      if (!(except_panel && p == panel) && !caps(p).closable) return DockError::NotAllowed;
    return DockError::None;
  };
  const auto allowed = [](bool ok) { return ok ? DockError::None : DockError::NotAllowed; };

  using namespace change;
  return std::visit(
      base::Overloads{
          [&](const Move& c) {
            // Both sides are asked: the panel must be free to leave and the anchor must accept it.
            if (!caps(c.panel).movable) return DockError::NotAllowed;
            return anchor_rule(c.anchor, c.placement);
          },
          [&](const Float& c) { return allowed(caps(c.panel).floatable && caps(c.panel).movable); },
          [&](const Close& c) { return allowed(caps(c.panel).closable); },
          [&](const Open& c) { return c.anchor ? allowed(caps(*c.anchor).tabbable) : DockError::None; },
          [&](const OpenAt& c) {
            // Opening a panel that is already in the layout relocates it, so it must be movable;
            // one coming from outside needs only the anchor's consent.
            if (dock_contains_panel(model, c.panel) && !caps(c.panel).movable) return DockError::NotAllowed;
            return anchor_rule(c.anchor, c.placement);
          },
          [&](const MoveFloating& c) {
            if (!caps(c.panel).movable) return DockError::NotAllowed;
            const auto loc = locate_panel(model, c.panel);
            // A panel that does not float passes here, leaving `apply_dock_change` to answer for
            // it.
            if (!loc || !std::holds_alternative<location::Floating>(*loc)) return DockError::None;
            auto panels = container_panels(model, c.panel, ContainerKind::Window);
            if (!panels) return panels.error();
            // The whole window moves with the panel, so every panel in it must be movable.
            for (Panel p : *panels)
              if (!caps(p).movable) return DockError::NotAllowed;
            return DockError::None;
          },
          [&](const MoveGroup& c) { return container_move(c.panel, ContainerKind::Group, c.to); },
          [&](const MoveColumn& c) { return container_move(c.panel, ContainerKind::Column, c.to); },
          [&](const MoveWindow& c) { return container_move(c.panel, ContainerKind::Window, c.to); },
          [&](const CloseGroup& c) { return all_closable(c.panel, ContainerKind::Group, false); },
          [&](const CloseWindow& c) { return all_closable(c.panel, ContainerKind::Window, false); },
          [&](const CloseOthers& c) { return all_closable(c.panel, ContainerKind::Group, true); },
          [&](const SetNative& c) {
            // Only a request with a rectangle is tested against `floatable`; without one the
            // capabilities have no say.
            if (!c.rect) return DockError::None;
            auto panels = container_panels(model, c.panel, ContainerKind::Window);
            if (!panels) return panels.error();
            for (Panel p : *panels)
              if (!caps(p).floatable) return DockError::NotAllowed;
            return DockError::None;
          },
          [&](const MovePanel& c) {
            if (!caps(c.panel).movable) return DockError::NotAllowed;
            // The anchor is checked for `At` only. A float needs `floatable` on top of `movable`,
            // and a new dock nothing further.
            if (const auto* at = std::get_if<target::At>(&c.to)) return anchor_rule(at->anchor, at->placement);
            if (std::holds_alternative<target::Float>(c.to)) return allowed(caps(c.panel).floatable);
            return DockError::None;
          },
          [](const auto&) { return DockError::None; },
      },
      change);
}

std::expected<std::vector<Panel>, DockError> apply_checked_dock_change(DockModel& model, DockChange change,
                                                                        const CapabilityPolicy& policy) {
  // An unsound model refuses every change with its own code, before any capability.
  if (auto e = validate_dock_model(model); e != DockError::None) return std::unexpected(e);
  // Takes the change by reference and must come before the next line, which moves it away.
  if (auto e = check_change_capabilities(model, change, policy); e != DockError::None) return std::unexpected(e);
  return apply_dock_change(model, std::move(change), policy);
}

DockError check_dock_model(const Workspace& w) {
  // Tested first, so a workspace from a newer version is reported as that and not as an unsound
  // layout.
  if (w.version > 2) return DockError::NewerVersion;
  if (auto e = validate_dock_model(w.layout); e != DockError::None) return e;
  // The saved layout must be sound as well, but its panels are not counted as shown: the same
  // panel may be in both layouts.
  if (w.saved)
    if (auto e = validate_dock_model(*w.saved); e != DockError::None) return e;
  if (w.hidden.size() > MAX_PANELS) return DockError::LimitExceeded;
  const auto shown = dock_panels(w.layout);
  // Starting from the shown panels lets one insertion catch both faults: a remembered panel that
  // is also shown, and one remembered twice. With canvas shown, remembering Layers twice fails at
  // the second entry.
  std::unordered_set<Panel> seen(shown.begin(), shown.end());
  for (const HiddenPanel& h : w.hidden)
    if (!seen.insert(h.panel).second) return DockError::PanelTwice;
  return DockError::None;
}

// Lists the panels whose group the given panel could join as a tab, in the order of `dock_panels`.
// Panels that already share its container are left out.
std::vector<Panel> join_candidates(const DockModel& model, Panel panel, const CapabilityPolicy& policy) {
  std::vector<Panel> out;
  // The policy is rebuilt with its second field false, so the caller's value for it has no effect
  // on the list.
  for (Panel p : dock_panels(model))
    if (p != panel && effective_capabilities(CapabilityPolicy{policy.source, false}, p).tabbable &&
        !same_container(model, p, panel))
      out.push_back(p);
  return out;
}

}  // namespace quodra::dock
