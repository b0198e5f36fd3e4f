// Setting the properties of many objects in one call: the keys each kind takes, the
// plan read and checked once before anything is written, and the per-object setters.
#pragma once

#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "doc/drawing.h"
#include "engine/blocks/attdef_property_args.h"
#include "engine/cmd/props/text_positions.h"
#include "engine/session/catalog.h"

namespace quodra::engine {

/// Everything a call parsed, resolved and checked; the setters only read it.
struct PropertyPlan {
  const Json* args = nullptr;
  bool kind_keys = false;  // the call names keys beyond the common ones
  std::optional<bool> annotative;
  std::optional<bool> visible;
  std::optional<double> ltscale;  // positive
  std::optional<std::string> layer;
  std::optional<doc::Color> color;
  std::optional<doc::Transparency> transparency;
  std::optional<double> thickness;
  std::optional<doc::Lineweight> lineweight;
  std::optional<std::string> linetype;
  std::optional<std::string> dim_style;
  std::optional<std::string> text_style;
  std::optional<std::string> plot_style;
  std::optional<AttDefArgs> attdef;
  std::vector<std::pair<std::string, Json>> dim_overrides;  // style field, value
  std::vector<std::string> dim_override_keys;               // the argument keys they came from
  doc::AnnoScale anno_scale;
  TextPositions measured;  // what the text and dimension setters need of the whole drawing
};

/// The argument keys that the setters applied over all objects of one call; each
/// once. Setters record static key texts, so a small list beats a tree here.
class AppliedKeys {
 public:
  void add(std::string_view key) {
    for (std::string_view k : keys_)
      if (k == key) return;
    keys_.push_back(key);
  }
  void merge(const AppliedKeys& other) {
    for (std::string_view k : other.keys_) add(k);
  }
  bool contains(std::string_view key) const {
    for (std::string_view k : keys_)
      if (k == key) return true;
    return false;
  }

 private:
  std::vector<std::string_view> keys_;
};

/// Whether an argument key goes into the call's list of ignored keys: any key but
/// "handle" and "handles" that no setter used.
bool key_not_used(const AppliedKeys& used, std::string_view key);
/// Every key of the arguments, in their order, that is neither "handle", "handles" nor
/// among the known ones; none without an argument object.
std::vector<std::string> unlisted_property_keys(const nlohmann::json& args, const AppliedKeys& known);

/// Whether an argument key is refused as taken by none of the target kinds: not when
/// its value is null, it is "handle" or "handles", or a target kind takes it; with a
/// dimension among the targets a key that names a dimension-style field (other than
/// its name and annotative) is taken as a style override, unless it is one of the keys
/// that name something else.
bool key_reported_ignored(std::span<const std::string> applied, bool dimension, std::string_view key,
                          const Json& value);

/// The keys every kind takes, in their order.
std::span<const std::string_view> common_property_keys();
/// The keys of one kind beyond the common ones; empty for kinds with none.
std::span<const std::string_view> kind_property_keys(doc::KindTag kind);

/// Turns a block reference to the rotation (radians, kept as given) about its insertion
/// point, its attributes turning with it.
void rotate_insert(doc::Insert& insert, double rotation);

/// Reads the argument keys of the plan that need no drawing-wide preparation and
/// applies them, with the plan's parsed values, to one writable entity.
void apply_entity_properties(doc::Entity& entity, const PropertyPlan& plan, AppliedKeys& applied);

/// The structured call of `properties.set` and `chprop` (one handler; errors name
/// `properties.set`): {changed, ignored, locked, message?}.
HandlerResult set_properties(Session& session, const Json& args);

}  // namespace quodra::engine
