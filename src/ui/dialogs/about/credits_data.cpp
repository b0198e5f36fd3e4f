// The credits built into this copy. Counts are as of the release they were taken for.
#include <array>

#include "ui/dialogs/about/credits.h"

namespace quodra::ui {

std::span<const ContributorRow> contributor_rows() {
  static constexpr std::array<ContributorRow, 3> kRows{{
      {"quodra-lead", "2026-10-02T08:00:00Z", "2026-12-29T03:00:00Z", "Quodra lead", std::nullopt, 69, 412, 180'500,
       41'200, 36, 4},
      {"quodra-drafting", "2026-10-20T09:30:00Z", "2026-12-28T17:45:00Z", "Drafting", std::nullopt, 31, 168, 72'300,
       18'900, 12, 1},
      {"quodra-docs", "2026-11-04T14:10:00Z", "", std::nullopt, std::nullopt, 8, 24, 5'100, 1'400, 0, 0},
  }};
  return kRows;
}

std::span<const ModelRow> model_rows() {
  static constexpr std::array<ModelRow, 1> kRows{{{"Quodra", "helper engineer", "1", 520, 240'000, 55'000}}};
  return kRows;
}

}  // namespace quodra::ui
