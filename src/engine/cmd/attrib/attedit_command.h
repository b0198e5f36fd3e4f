// ATTEDIT (the values of one picked reference, one after the other) and -ATTEDIT (one
// attribute at a time: value, layer, colour; or a string replaced in every match).
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "doc/handle.h"
#include "engine/cmd/attrib/attedit_call.h"
#include "engine/selection/object_selection.h"
#include "engine/session/command.h"

namespace quodra::engine {

class AtteditCommand : public InteractiveCommand {
 public:
  std::string_view name() const override { return "ATTEDIT"; }
  Prompt prompt(Session& session) override;
  StepResult input(Session& session, const CommandInput& input) override;

 private:
  struct Entry {
    std::string tag;
    std::size_t index = 0;
    std::string value;
  };
  StepResult pick(Session& session, const std::vector<doc::Handle>& handles);
  StepResult apply(Session& session);
  std::optional<doc::Handle> reference_;
  std::vector<Entry> entries_;
  std::vector<std::string> new_values_;
};

/// The block name, attribute tag and attribute value specifications -ATTEDIT matches
/// attributes by.
struct AtteditSpecs {
  std::string block;
  std::string tag;
  std::string value;
};

/// What -ATTEDIT starts with: every filter "*", matching everything.
AtteditSpecs attedit_specs_default();

class AtteditGlobalCommand : public InteractiveCommand {
 public:
  std::string_view name() const override { return "-ATTEDIT"; }
  Prompt prompt(Session& session) override;
  StepResult input(Session& session, const CommandInput& input) override;

 private:
  StepResult select_matches(Session& session, const std::vector<doc::Handle>& handles);
  StepResult next_attribute(Session& session);
  void echo_current(Session& session);
  std::optional<doc::Attrib> current(const Session& session) const;

  AtteditSpecs specs_ = attedit_specs_default();
  ObjectSelection selection_;
  std::vector<MatchedAttribute> matched_;
  std::string string_to_change_;
  std::size_t index_ = 0;
  bool one_at_a_time_ = false;
  bool visible_only_ = false;
  std::uint8_t step_ = 0;
};

}  // namespace quodra::engine
