// The text a property row shows for a selection: the value every selected object shares,
// or "*VARIES*" where they differ (texts compared byte for byte), and the getters that
// turn one object's property into that text.
#pragma once

#include <functional>
#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "doc/drawing.h"
#include "doc/entity/entity.h"
#include "doc/properties.h"

namespace quodra::ui {

/// One object's property as display text.
using TextGetter = std::function<std::string(const doc::Entity&)>;

/// Over objects the caller resolved: empty for none; "*VARIES*" at the first object
/// whose text differs (later objects are not asked); else the shared text.
std::string common_text_of_objects(std::span<const doc::Entity* const> objects, const TextGetter& getter);
/// Tells, without making their texts, that two objects' texts are equal (their values
/// are): a large selection that agrees is then compared without a text per object.
using SameText = std::function<bool(const doc::Entity&, const doc::Entity&)>;

/// Over the selection's handles, each found in model space first, then in each layout's
/// paper space; handles found nowhere are left out, and "*VARIES*" stands when none is
/// found or the texts differ.
std::string common_text_of_handles(std::span<const doc::Handle> handles, const doc::Drawing& drawing,
                                   const TextGetter& getter, const SameText& same = {});
/// The same over entities already resolved from the handles (unfound ones left out), for
/// a caller that asks several rows of one selection.
std::string common_text_of_found(std::span<const doc::Entity* const> found, const TextGetter& getter,
                                 const SameText& same = {});

/// "Yes" when the flag reader says so for the entity, else "No".
std::string yes_no_text(const std::function<bool(const doc::Entity&)>& flag, const doc::Entity& entity);

/// Fixed-point with exactly four decimals: 1 → "1.0000".
std::string four_decimals(double v);

// The General rows' getters.
std::string layer_text(const doc::Entity& e);
std::string linetype_text(const doc::Entity& e);
std::string ltscale_text(const doc::Entity& e);
std::string plot_style_text(const doc::Entity& e);
std::string lineweight_text(const doc::Entity& e);
std::string transparency_text(const doc::Entity& e);

/// The selection's colour row: the shared colour (none when the objects disagree) and
/// the on-screen colour every object resolves to (none when they resolve differently).
/// ByLayer resolves through the object's layer (found ignoring ASCII case; colour 7
/// when there is none), ByBlock to colour 7.
struct CommonColor {
  std::optional<doc::Color> color;
  std::optional<doc::Rgb> swatch;
};
CommonColor common_color(std::span<const doc::Entity* const> found, const doc::Drawing& drawing);

}  // namespace quodra::ui
