# Where the interop scripts find the public corpus: $QUODRA_CORPUS, else the folder the
# test passes. Without one a script is skipped (exit 77, which CTest reports as skipped),
# or fails under QUODRA_REQUIRE_CORPUS=1.
import os
import sys

SKIPPED = 77


def corpus_or_exit(given):
    corpus = os.environ.get('QUODRA_CORPUS') or given
    if os.path.isdir(corpus):
        return corpus
    if os.environ.get('QUODRA_REQUIRE_CORPUS') == '1':
        print('QUODRA_REQUIRE_CORPUS=1 but there is no corpus at', corpus)
        sys.exit(1)
    print('corpus test skipped: no corpus at', corpus,
          '(set QUODRA_CORPUS to a corpus folder, or place shared/corpus beside the source tree)')
    sys.exit(SKIPPED)
