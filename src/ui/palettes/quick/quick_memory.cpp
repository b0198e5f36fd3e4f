/*
 * Looks the quick tools' record up among the current context's objects.
 */
#include "ui/palettes/quick/quick_memory.h"

#include "ui/look/context_objects.h"

namespace quodra::ui {

QuickMemory& quick_memory() { return context_object<QuickMemory>(); }

}  // namespace quodra::ui
