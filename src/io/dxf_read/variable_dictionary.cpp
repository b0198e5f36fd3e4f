// The DWG save's variable dictionary, recognised by its content: dropped, to be made
// again.
#include "io/dxf_read/variable_dictionary.h"

#include <algorithm>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "base/ascii.h"
#include "doc/drawing_objects.h"

namespace quodra::io {

// Drops a saved variable dictionary only when its whole content matches the expected pattern. It
// follows the named-object entry to the dictionary, gathers its name and handle pairs, then checks
// each against kNames and the DICTIONARYVAR object it points to. Any mismatch returns before the
// first change, so a dictionary that differs stays whole. Only after the last check are the
// variables, the dictionary and its entry erased together.
void drop_saved_variable_dictionary(doc::Drawing& d) {
  if (!d.objects) return;
  static constexpr std::string_view kNames[] = {"CMLEADERSTYLE", "CTABLESTYLE", "CANNOSCALE", "DIMASSOC",
                                                "HIDETEXT",      "LAYEREVAL",   "LAYERNOTIFY"};
  const doc::DrawingObjects& kept = *d.objects;
  auto entry = std::find_if(kept.named_dictionary.begin(), kept.named_dictionary.end(),
                            [](const auto& e) { return base::ascii_iequal(e.first, "AcDbVariableDictionary"); });
  if (entry == kept.named_dictionary.end()) return;
  const doc::Handle dict = entry->second;
  auto found = std::find_if(kept.dictionaries.begin(), kept.dictionaries.end(),
                            [&](const doc::StoredObject& o) { return o.handle == dict && o.type == "DICTIONARY"; });
  if (found == kept.dictionaries.end()) return;
  // Its entries, name and variable, in order.
  std::vector<std::pair<std::string, std::uint64_t>> entries;
  std::optional<std::string> name;
  for (const doc::RawTag& t : found->tags) {
    if (t.code == 3) name = t.value;
    else if ((t.code == 350 || t.code == 360) && name) {
      // A handle that does not parse becomes the default one, so the entry still counts towards
      // the total compared below.
      entries.emplace_back(std::move(*name), doc::parse_hex_handle(base::trim_ascii(t.value)).value_or(doc::Handle{}).value);
      name.reset();
    }
  }
  // Equal sizes also keep kNames[i] in range in the loop.
  if (entries.size() != std::size(kNames)) return;
  std::set<std::uint64_t> variables;
  for (std::size_t i = 0; i < entries.size(); ++i) {
    // Position and letter case both count here, unlike the dictionary's own name above:
    // CTABLESTYLE ahead of CMLEADERSTYLE keeps everything.
    if (entries[i].first != kNames[i]) return;
    auto var = std::find_if(kept.objects.begin(), kept.objects.end(), [&](const doc::StoredObject& o) {
      return o.handle.value == entries[i].second && o.owner == dict && o.type == "DICTIONARYVAR";
    });
    if (var == kept.objects.end()) return;
    if (kNames[i] == "LAYEREVAL" || kNames[i] == "LAYERNOTIFY") {
      auto value = std::find_if(var->tags.begin(), var->tags.end(), [](const doc::RawTag& t) { return t.code == 1; });
      // A variable with no group 1 counts as changed too.
      if (value == var->tags.end() || value->value != "0") return;
    }
    variables.insert(entries[i].second);
  }
  // From here on only dict and variables are used, both copied out beforehand, so nothing depends
  // on references into the objects as they were before this call.
  doc::DrawingObjects& own = doc::drawing_objects_make_mut(d.objects);
  std::erase_if(own.objects, [&](const doc::StoredObject& o) { return variables.contains(o.handle.value) && o.owner == dict; });
  std::erase_if(own.dictionaries, [&](const doc::StoredObject& o) { return o.handle == dict; });
  std::erase_if(own.named_dictionary, [&](const auto& e) { return e.second == dict; });
}

}  // namespace quodra::io
