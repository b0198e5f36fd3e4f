// Where a drawing names a text style: dimension, multileader and table styles, and the texts,
// attributes, dimension overrides and multileaders of every space and block.
#pragma once

#include <string>
#include <string_view>
#include <unordered_set>
#include <vector>

#include "doc/drawing.h"

namespace quodra::engine {

/// Whether the entity names the style (ASCII case ignored): a text's, multiline text's or
/// attribute definition's style, any attribute's of a block reference, a dimension's
/// text-style override, a multileader's own text style.
bool entity_uses_text_style(const doc::Entity& entity, std::string_view style);

/// The entities of model space, then of each layout's paper space, that name the style.
std::vector<doc::Handle> entities_using_text_style(const doc::Drawing& d, std::string_view style);

/// The names of every text style the drawing uses, ASCII lower-cased: those of its
/// dimension, multileader and table styles, its linetypes' text elements and the
/// entities of every space and block.
std::unordered_set<std::string> text_styles_in_use(const doc::Drawing& d);

/// Whether anything in the drawing names the style (ASCII case ignored).
bool text_style_in_use(const doc::Drawing& d, std::string_view style);

/// Makes every reference to `from` (ASCII case ignored) name `to`.
void rename_text_style_references(doc::Drawing& d, std::string_view from, const std::string& to);

/// Clears the generated block of every dimension whose text is set in the style, so
/// that it is built again with the style's new settings.
void refresh_dimensions_of_text_style(doc::Drawing& d, std::string_view style);

}  // namespace quodra::engine
