# Where the script tests find the public corpus, as the C++ tests do: $QUODRA_CORPUS,
# else $QUODRA_DEFAULT_CORPUS, which CTest hands over from the build. Without one a
# test is skipped (a script exits with 77, which CTest reports as skipped), or fails
# under QUODRA_REQUIRE_CORPUS=1.
import os
import sys

SKIPPED = 77


def corpus_dir():
    """The corpus folder, or None when there is none."""
    corpus = os.environ.get('QUODRA_CORPUS') or os.environ.get('QUODRA_DEFAULT_CORPUS')
    return corpus if corpus and os.path.isdir(corpus) else None


def required():
    return os.environ.get('QUODRA_REQUIRE_CORPUS') == '1'


def missing_message():
    where = os.environ.get('QUODRA_CORPUS') or os.environ.get('QUODRA_DEFAULT_CORPUS') or '(none given)'
    head = 'QUODRA_REQUIRE_CORPUS=1 but there is no corpus at' if required() else 'corpus test skipped: no corpus at'
    return f'{head} {where} (set QUODRA_CORPUS to a corpus folder)'


def corpus_or_exit():
    """The corpus folder; without one the script ends, skipped or failed."""
    corpus = corpus_dir()
    if corpus:
        return corpus
    print(missing_message())
    sys.exit(1 if required() else SKIPPED)


def files_with_extension(corpus, extension):
    """The corpus's files with the extension ('.dxf', any case), sorted."""
    return sorted(os.path.join(r, f) for r, _, fs in os.walk(corpus) for f in fs if f.lower().endswith(extension))
