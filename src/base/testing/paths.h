// Where the test programs find the source tree, its test data, the build folder and the
// default corpus. The paths are compiled into one small unit of their own rather than into
// every test source, so that two checkouts of the tree compile the same test sources with
// the same command line and share the compiler cache.
#pragma once

namespace quodra::testing {

// The checkout's root folder (the one with src/ and testdata/).
const char* source_dir();
// The checkout's testdata/ folder.
const char* testdata_dir();
// The build folder the test programs were built in.
const char* binary_dir();
// The corpus the tests use when QUODRA_CORPUS is not set.
const char* default_corpus_dir();

}  // namespace quodra::testing
