// LONGSECTION at the command line: the alignment, then the sheet's place with its
// outline following the cursor, the scales, interval and datum changed by keyword.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "doc/handle.h"
#include "engine/cmd/survey/long_section.h"
#include "engine/selection/object_selection.h"
#include "engine/session/command.h"
#include "survey/ground_surface.h"

namespace quodra::engine {

/// A sheet's outline: its bottom-left corner's offset from the cursor and its size.
struct OutlineRect {
  geom::Vec2 offset;
  double width = 0;
  double height = 0;
};

enum class SectionStage : std::uint8_t { Select, Locate, Hscale, Vscale, Interval, Datum };

/// A typed option value of the stage (the text trimmed), or the message to ask again with.
std::expected<double, std::string> read_section_option(SectionStage stage, std::string_view text);

class LongSectionCommand : public InteractiveCommand {
 public:
  std::string_view name() const override { return "LONGSECTION"; }
  Prompt prompt(Session& session) override;
  StepResult start(Session& session) override;
  StepResult input(Session& session, const CommandInput& input) override;
  std::vector<doc::EntityKind> preview(Session& session, geom::Vec2 cursor) override;
  std::vector<doc::Handle> highlighted(Session& session) override;

 private:
  StepResult take_alignment(Session& session, std::vector<doc::Handle> handles);
  StepResult set_option(Session& session, LongSectionParams next);

  LongSectionParams params_;
  ObjectSelection selection_;
  std::vector<OutlineRect> outlines_;
  std::optional<survey::GroundSurface> surface_;
  std::optional<std::pair<doc::Handle, AlignmentPath>> alignment_;
  SectionStage stage_ = SectionStage::Select;
};

}  // namespace quodra::engine
