// The survey commands typed at the command line: SURVEYIMPORT, TINCREATE and
// SURFACEAREA gather what their structured calls take and run the same work.
#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>

#include "engine/cmd/survey/level_tools.h"
#include "engine/selection/object_selection.h"
#include "engine/session/command.h"
#include "survey/ground_surface.h"

namespace quodra::engine {

/// The text of a typed answer or keyword; none for other inputs.
std::optional<std::string_view> typed_text(const CommandInput& in);

/// Asks for the file, then for its column order, and imports with labels.
class SurveyImportCommand : public InteractiveCommand {
 public:
  std::string_view name() const override { return "SURVEYIMPORT"; }
  Prompt prompt(Session& session) override;
  StepResult input(Session& session, const CommandInput& input) override;

  std::optional<std::string> survey_text;  // the file's text once it has been read
};

/// Selects the levelled points, refuses fewer than three, asks for the longest triangle
/// edge and draws the surface on SURVEY-TIN.
class TincreateCommand : public InteractiveCommand {
 public:
  std::string_view name() const override { return "TINCREATE"; }
  Prompt prompt(Session& session) override;
  StepResult start(Session& session) override;
  StepResult input(Session& session, const CommandInput& input) override;

 private:
  StepResult take_selection(Session& session, std::vector<doc::Handle> handles);
  ObjectSelection selection_;
  std::optional<std::vector<doc::Handle>> handles_;  // set once the points are chosen
};

/// Loads SURVEY-TIN, selects one boundary and echoes its areas.
class SurfaceAreaCommand : public InteractiveCommand {
 public:
  std::string_view name() const override { return "SURFACEAREA"; }
  Prompt prompt(Session& session) override;
  StepResult start(Session& session) override;
  StepResult input(Session& session, const CommandInput& input) override;

 private:
  StepResult measure(Session& session, const std::vector<doc::Handle>& handles);
  ObjectSelection selection_;
  std::optional<survey::GroundSurface> surface_;
};

/// Shows the ground level at each point given, marking it when labelling is on, until
/// Enter.
class LevelAtCommand : public InteractiveCommand {
 public:
  std::string_view name() const override { return "LEVELAT"; }
  Prompt prompt(Session& session) override;
  StepResult start(Session& session) override;
  StepResult input(Session& session, const CommandInput& input) override;

 private:
  std::optional<survey::GroundSurface> surface_;
  bool label_ = true;
  bool asking_label_ = false;
};

/// Takes two levelled points (picked levelled objects, or picked positions whose level
/// is typed), then marks levels at a spacing or at points projected onto the line.
class LevelInterpCommand : public InteractiveCommand {
 public:
  std::string_view name() const override { return "LEVELINTERP"; }
  Prompt prompt(Session& session) override;
  StepResult start(Session& session) override;
  StepResult input(Session& session, const CommandInput& input) override;

 private:
  StepResult take_point(Session& session, geom::Vec3 p);
  StepResult take_selection(Session& session, const std::vector<doc::Handle>& handles);
  std::optional<geom::Vec3> first_;
  std::optional<geom::Vec2> pending_;  // a picked position whose level is asked for
  std::optional<LevelledPair> line_;
  ObjectSelection selection_;
  bool pick_mode_ = false;
};

/// Selects one boundary, asks for the formation level, echoes cut and fill and offers
/// to save the figures as CSV.
class SurveyVolumeCommand : public InteractiveCommand {
 public:
  std::string_view name() const override { return "SURVEYVOLUME"; }
  Prompt prompt(Session& session) override;
  StepResult start(Session& session) override;
  StepResult input(Session& session, const CommandInput& input) override;

 private:
  StepResult take_boundary(Session& session, const std::vector<doc::Handle>& handles);
  ObjectSelection selection_;
  std::optional<survey::GroundSurface> surface_;
  std::optional<doc::Handle> boundary_;
  std::optional<std::string> report_;  // the CSV text once the figures are computed
  bool saving_ = false;
  std::optional<std::filesystem::path> pending_overwrite_;
};

}  // namespace quodra::engine
