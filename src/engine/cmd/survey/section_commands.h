// LONGSECTION and CROSSSECTION at the command line: the alignment, then the place of
// the drawing with its outline following the cursor, the options changed by keyword.
#pragma once

#include <cstdint>
#include <expected>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "doc/handle.h"
#include "engine/cmd/survey/cross_sections.h"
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

/// One closed polyline per outline, its corner at base + offset.
std::vector<doc::EntityKind> frame_rectangles(geom::Vec2 base, const std::vector<OutlineRect>& frames);

enum class SectionStage : std::uint8_t { Select, Locate, Hscale, Vscale, Interval, Datum, Left, Right, Step };

/// An option of the Locate stage: its keyword and the stage that asks for its value.
struct SectionOption {
  std::string_view keyword;
  SectionStage stage;
};
/// The stage of the first option whose keyword is exactly the given one; Locate when none is.
SectionStage match_section_option(std::string_view keyword, std::span<const SectionOption> options);

/// The one alignment the selection ended with, checked for the command and read in plan;
/// the selection and the drawing's selection are emptied first.
std::expected<AlignmentPath, CommandError> take_alignment(Session& session, std::string_view command,
                                                          ObjectSelection& selection, const std::vector<doc::Handle>& handles);

/// A typed option value of the stage (the text trimmed), or the message to ask again with.
std::expected<double, std::string> read_section_option(SectionStage stage, std::string_view text);

/// The shared machine of both commands; `cross` picks cross sections.
class SectionCommand : public InteractiveCommand {
 public:
  explicit SectionCommand(bool cross) : cross_(cross) {}
  std::string_view name() const override { return cross_ ? "CROSSSECTION" : "LONGSECTION"; }
  Prompt prompt(Session& session) override;
  StepResult start(Session& session) override;
  StepResult input(Session& session, const CommandInput& input) override;
  std::vector<doc::EntityKind> preview(Session& session, geom::Vec2 cursor) override;
  std::vector<doc::Handle> highlighted(Session& session) override;

 private:
  struct Params {
    LongSectionParams long_section;
    CrossSectionParams cross;
  };
  StepResult take_selected(Session& session, std::vector<doc::Handle> handles);
  StepResult longsection_take_alignment(Session& session, const std::vector<doc::Handle>& handles);
  StepResult crosssection_take_alignment(Session& session, const std::vector<doc::Handle>& handles);
  StepResult alignment_taken(Session& session, doc::Handle handle, AlignmentPath path, std::string_view settings);
  StepResult set_option(Session& session, const Params& next);
  std::expected<std::vector<OutlineRect>, CommandError> longsection_outline(const Params& params) const;
  std::expected<std::vector<OutlineRect>, CommandError> crosssection_outlines(const Params& params) const;
  std::expected<std::vector<OutlineRect>, CommandError> outlines_for(const Params& params) const;
  StepResult draw(Session& session, geom::Vec2 at);

  bool cross_;
  Params params_;
  ObjectSelection selection_;
  std::vector<OutlineRect> outlines_;
  std::optional<survey::GroundSurface> surface_;
  std::optional<std::pair<doc::Handle, AlignmentPath>> alignment_;
  SectionStage stage_ = SectionStage::Select;
};

class LongSectionCommand : public SectionCommand {
 public:
  LongSectionCommand() : SectionCommand(false) {}
};

class CrossSectionCommand : public SectionCommand {
 public:
  CrossSectionCommand() : SectionCommand(true) {}
};

}  // namespace quodra::engine
