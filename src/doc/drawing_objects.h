// The objects a drawing keeps from its file without a record type of their own
// (dictionaries, extension records, other objects as raw group-code lists).
#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "doc/handle.h"
#include "doc/properties.h"

namespace quodra::doc {

/// One object kept as its DXF type, its handle and its raw groups.
struct StoredObject {
  std::string type;
  Handle handle;
  Handle owner;
  std::vector<RawTag> tags;
  /// The place among the objects (from 1, across the lists): file order for those read,
  /// then the order they were made for those made since; they are written in this order.
  std::uint64_t order = 0;
  friend bool operator==(const StoredObject&, const StoredObject&) = default;
};

/// Lists and maps filled by the DXF reader and merged back by its writer;
/// shared by drawing copies and copied whole before a write.
struct DrawingObjects {
  std::vector<StoredObject> dictionaries;
  std::vector<StoredObject> objects;
  std::vector<StoredObject> xrecords;
  /// The CLASS records something kept uses (an object of the class's type, a proxy that
  /// names it, an entity kept raw), in file order.
  std::vector<StoredObject> classes;
  std::vector<StoredObject> proxies;
  /// The names of all of the file's CLASS records in file order (trimmed, upper case):
  /// a proxy names its class by its place here, counted from 500. Held only when the
  /// file had a proxy.
  std::vector<std::string> class_names;
  std::map<std::string, Handle> named_dictionary;          // name -> dictionary handle
  /// The names of `named_dictionary` in the order the file listed them.
  std::vector<std::string> named_dictionary_order;
  std::map<std::uint64_t, std::vector<RawTag>> extension_data;  // owner handle -> groups
  std::map<std::string, std::vector<RawTag>> context_data;  // keyed sections of context data
  /// Upper-case block name -> the extension dictionary its block record had in the file
  /// read (one of `dictionaries`), kept when it held more than the program makes itself.
  std::map<std::string, Handle> block_xdictionaries;
  /// File handle -> (record type, upper-case name) of the symbol record, block or
  /// named-object dictionary entry that kept pairs point at by that handle. The writer
  /// gives these records new handles, so a kept reference follows the record by name.
  std::map<std::uint64_t, std::pair<std::string, std::string>> record_keys;
  bool empty() const {
    return dictionaries.empty() && objects.empty() && xrecords.empty() && classes.empty() && proxies.empty() &&
           class_names.empty() && named_dictionary.empty() && extension_data.empty() && context_data.empty() && block_xdictionaries.empty() &&
           record_keys.empty();
  }
  friend bool operator==(const DrawingObjects&, const DrawingObjects&) = default;
};
using SharedDrawingObjects = std::shared_ptr<const DrawingObjects>;

/// A new shared record holding a deep copy.
inline SharedDrawingObjects clone_drawing_objects(const DrawingObjects& o) { return std::make_shared<DrawingObjects>(o); }
/// Copy-on-write door: in place when this is the only holder, else a private copy.
DrawingObjects& drawing_objects_make_mut(SharedDrawingObjects& holder);

/// Adds newly made objects, each to the list of its type, placed after every object read
/// or made before them and in the order given, so that they are saved in the order made.
void append_new_objects(DrawingObjects& k, std::vector<StoredObject> made);

}  // namespace quodra::doc
