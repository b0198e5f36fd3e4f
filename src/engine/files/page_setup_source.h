// The source of a page-setup import: another drawing's named page setups and plot
// style tables, read from a file or from Base64 bytes; and the choice by name.
#pragma once

#include <expected>
#include <string>
#include <vector>

#include "doc/drawing.h"
#include "engine/session/catalog.h"

namespace quodra::engine {

struct PageSetupSource {
  std::string name;  // the last component of the path or of the given name
  std::vector<doc::PageSetup> page_setups;
  std::vector<doc::PlotStyleTable> plot_style_tables;
};

/// {path} or {data: base64, name?}; failures are invalid parameters of `psetupin`.
std::expected<PageSetupSource, CommandError> load_page_setup_source(const Json& args);

/// An exact name (ASCII case ignored) or, unless exact, a wildcard; false for none.
bool page_setup_name_matches(const std::vector<std::string>& requested, bool exact, const doc::PageSetup& setup);

}  // namespace quodra::engine
