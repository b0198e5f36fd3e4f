# Reading a saved drawing with the independent DXF library, failing the test when its
# audit finds errors.
import ezdxf


def read_clean(test, path):
    doc = ezdxf.readfile(path)
    auditor = doc.audit()
    test.assertEqual([str(e.message) for e in auditor.errors], [], path)
    return doc
