// Symbols by point code: a block reference at each survey point whose code (the first
// word of its description) has been paired with a block, as a structured call and as
// the typed SURVEYSYMBOLS command, with the pairs remembered for the next run.
#pragma once

#include <cstdint>
#include <expected>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "doc/block_definition.h"
#include "doc/handle.h"
#include "engine/selection/object_selection.h"
#include "engine/session/catalog.h"
#include "engine/session/command.h"
#include "engine/state/command_error.h"

namespace quodra::engine {

struct Session;

inline constexpr std::string_view kSurveySymbolsLayer = "SURVEY-SYMBOLS";
inline constexpr std::size_t kMaxSymbolCodes = 1000;

/// One code and the block it gets (none: no block).
struct SymbolEntry {
  std::string code;
  std::optional<std::string> block;
};

struct SymbolRequest {
  std::vector<doc::Handle> handles;
  std::vector<SymbolEntry> entries;  // ascending code order, codes unique
  std::string layer = std::string(kSurveySymbolsLayer);
  double scale = 1.0;
  bool preview = false;
};

struct CodedPoint {
  double x = 0, y = 0, z = 0;
  std::string code;
};

struct PointCollection {
  std::vector<CodedPoint> points;
  std::map<std::string, std::uint64_t> code_counts;
  std::uint64_t no_code = 0;
  std::uint64_t ignored = 0;
};

struct SymbolSummary {
  std::uint64_t inserted = 0;
  std::map<std::string, std::pair<std::uint64_t, std::string>> by_code;  // count, block
  std::map<std::string, std::uint64_t> unmatched;
  std::uint64_t no_code = 0;
  std::uint64_t ignored = 0;
};

/// Where one survey point's symbol goes, and the block it shows.
struct SymbolPlacement {
  doc::Vec3 at;
  doc::SharedBlock block;
};

struct SymbolPlan {
  std::vector<SymbolPlacement> references;
  std::vector<SymbolEntry> entries;  // block names as the drawing stores them
  SymbolSummary summary;
};

/// The upper-cased first word of a description (words split at white space and commas).
std::optional<std::string> point_code(std::string_view description);
/// At most 60 characters, else the first 60 and "…".
std::string short_code_text(std::string_view text);
/// The report lines of the first `take` codes: "CODE count (block)" and "CODE count".
std::vector<std::string> code_block_lines(const std::map<std::string, std::pair<std::uint64_t, std::string>>& codes,
                                          std::size_t take);
std::vector<std::string> code_count_lines(const std::map<std::string, std::uint64_t>& codes, std::size_t take);
std::string leftover_counts_text(std::uint64_t no_code, std::uint64_t ignored);
std::string symbol_message(const SymbolSummary& summary, std::string_view layer, bool preview);

std::expected<PointCollection, CommandError> collect_coded_points(const Session& session,
                                                                  const std::vector<doc::Handle>& handles);
/// The block a symbol can be: not anonymous, not an external reference or part of one,
/// not the block open in the Block Editor.
std::expected<doc::SharedBlock, std::string> resolve_symbol_block(const Session& session, std::string_view name);
/// The blocks that can serve as symbols, in map order: not an external reference or part
/// of one, not anonymous, and not the excluded block (compared ignoring ASCII case).
std::vector<std::string> symbol_block_names(const std::map<std::string, doc::SharedBlock>& blocks,
                                            const std::optional<std::string>& excluded);
/// The usable block names, sorted by their lower-cased form.
std::vector<std::string> placeable_block_names(const Session& session);
std::expected<SymbolPlan, CommandError> plan_symbols(const Session& session, const SymbolRequest& request);
HandlerResult run_survey_symbols(Session& session, const SymbolRequest& request);
/// The name of a layer equal in ASCII case, else the name itself.
std::string existing_layer_name(const Session& session, std::string_view name);

/// The code → block pairs last used in this session (at most 1000).
const std::map<std::string, std::string>& survey_symbol_map(const Session& session);
void remember_symbol_map(Session& session, const std::vector<SymbolEntry>& entries);
/// The remembered block of the (upper-cased) code while it can still be placed.
std::optional<std::string> remembered_symbol_block(const Session& session, std::string_view code);

/// The `surveysymbols` call: {handles?, map, scale?, layer?, preview?}.
HandlerResult surveysymbols_api(Session& session, const Json& args);

/// Selects the points, asks for a block per code found and confirms the insertion.
class SurveySymbolsCommand : public InteractiveCommand {
 public:
  std::string_view name() const override { return "SURVEYSYMBOLS"; }
  Prompt prompt(Session& session) override;
  StepResult start(Session& session) override;
  StepResult input(Session& session, const CommandInput& input) override;

 private:
  StepResult report_codes_found(Session& session, std::vector<doc::Handle> handles);
  StepResult answer(Session& session, std::optional<std::string> block);
  SymbolRequest symbols_args_from_answers(bool preview) const;
  void clear();

  ObjectSelection selection_;
  bool confirming_ = false;
  std::uint64_t to_insert_ = 0;
  std::vector<doc::Handle> handles_;
  std::vector<std::pair<std::string, std::uint64_t>> codes_;
  std::vector<SymbolEntry> answers_;
};

}  // namespace quodra::engine
