/*
 * Returns build-time paths supplied as macros; QUODRA_SOURCE_DIR must be a string literal, since
 * testdata_dir joins "/testdata" to it.
 */
#include "base/testing/paths.h"

namespace quodra::testing {

const char* source_dir() { return QUODRA_SOURCE_DIR; }
const char* testdata_dir() { return QUODRA_SOURCE_DIR "/testdata"; }
const char* binary_dir() { return QUODRA_BINARY_DIR; }
const char* default_corpus_dir() { return QUODRA_DEFAULT_CORPUS_DIR; }

}  // namespace quodra::testing
