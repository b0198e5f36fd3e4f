// MLEADEREDIT, MLEADERALIGN and MLEADERCOLLECT at the command line: they gather picks
// and points and run the same operations as the structured calls.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <vector>

#include "doc/handle.h"
#include "engine/cmd/mleader/mleader_align.h"
#include "engine/cmd/mleader/mleader_collect.h"
#include "engine/selection/object_selection.h"
#include "engine/session/command.h"

namespace quodra::engine {

/// Adds a leader line at every point picked, or removes the one nearest to it, on one
/// multileader; Enter ends. A fixed mode cannot be switched by keyword.
class MleaderEditCommand : public InteractiveCommand {
 public:
  MleaderEditCommand(bool remove, bool fixed) : remove_(remove), fixed_(fixed) {}
  std::string_view name() const override { return "MLEADEREDIT"; }
  Prompt prompt(Session& session) override;
  StepResult input(Session& session, const CommandInput& input) override;

 private:
  StepResult edit_at(Session& session, geom::Vec2 p);

  std::optional<doc::Handle> handle_;  // set once the multileader is picked
  ObjectSelection selection_ = new_single_object_selection();
  std::size_t count_ = 0;
  bool remove_ = false;
  bool fixed_ = false;
};

/// The multileaders MLEADERALIGN and MLEADERCOLLECT work on: the pre-selection, else
/// the objects picked until Enter.
struct MleaderSelection {
  ObjectSelection selection;
  std::vector<doc::Handle> handles;
  bool selected = false;
  void start(Session& session);
  /// Done ends the command: Enter with nothing selected.
  Step input(Session& session, const CommandInput& input);
};

class MleaderAlignCommand : public InteractiveCommand {
 public:
  std::string_view name() const override { return "MLEADERALIGN"; }
  StepResult start(Session& session) override;
  Prompt prompt(Session& session) override;
  StepResult input(Session& session, const CommandInput& input) override;

 private:
  bool choose_option(Session& session, std::string_view answer);
  StepResult finish_mleader_align(Session& session, geom::Vec2 last);
  MleaderAlignOption option() const { return option_.value_or(MleaderAlignOption::Current); }

  std::optional<doc::Handle> reference_;
  std::optional<geom::Vec2> first_;
  std::optional<MleaderAlignOption> option_;  // unset behaves as current
  double spacing_ = 0;
  MleaderSelection aligned_;
  ObjectSelection reference_selection_ = new_single_object_selection();
  bool waiting_for_spacing_ = false;
};

class MleaderCollectCommand : public InteractiveCommand {
 public:
  std::string_view name() const override { return "MLEADERCOLLECT"; }
  StepResult start(Session& session) override;
  Prompt prompt(Session& session) override;
  StepResult input(Session& session, const CommandInput& input) override;

 private:
  MleaderCollectMode mode_ = MleaderCollectMode::Horizontal;
  double width_ = 0;
  MleaderSelection collected_;
  bool waiting_for_width_ = false;
};

}  // namespace quodra::engine
