// Whether a drawing plots with named or colour-dependent plot styles, what kind of table
// a page setup names, and the named table a layout plots with. Everything here only
// reads the drawing.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "doc/drawing.h"
#include "doc/plot_style_table.h"

namespace quodra::doc {

/// The full Unicode lower case of a style name, under which two names are the same
/// style; invalid UTF-8 falls back to ASCII lower case.
std::string plot_style_name_key(std::string_view name);

/// Undecided: nothing in the drawing settles it, and the caller applies its own default.
enum class PlotStyleMode : std::uint8_t { Named, ColorDependent, Undecided };

/// PSTYLEMODE 0 named, 1 colour-dependent; otherwise the page setups' tables (one named
/// table outweighs any colour-dependent ones); otherwise named when CPLOTSTYLE, a layer,
/// an object or a viewport's layer override names a named style.
PlotStyleMode plot_style_mode(const Drawing& d);
/// PSTYLEMODE alone.
PlotStyleMode explicit_plot_style_mode(const Drawing& d);
/// PSTYLEMODE as stored: only the integers 0 and 1 decide; a text or a real that reads
/// as one does not, so a drawing that holds such a value still counts as undecided.
PlotStyleMode header_plot_style_mode(const Drawing& d);
/// What the page setups' tables say, leaving out the page setup of the named layout
/// (trimmed, ASCII case ignored; "model" leaves out model space's).
PlotStyleMode page_setup_plot_style_mode(const Drawing& d, std::optional<std::string_view> left_out);
/// The kind of the table the name resolves to, else what its ".stb" or ".ctb" ending
/// says; none for a blank name, "none" or any other name.
std::optional<PlotStyleKind> plot_style_table_kind(const Drawing& d, std::string_view name);
/// True when CPLOTSTYLE (as text), a layer or an object of any space or block names a
/// plot style other than Normal and the special names.
bool has_named_plot_style_refs(const Drawing& d);
/// The named table of the layout's page setup (name matched exactly in length, ASCII
/// case ignored); when it has none, or no layout is given, the first named table of the
/// layouts in tab order. Colour-dependent tables never answer.
std::optional<PlotStyleTable> layout_plot_style_table(const Drawing& d, std::optional<std::string_view> layout);

}  // namespace quodra::doc
