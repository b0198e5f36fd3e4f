# Dynamic blocks of another program through quodra-cli, checked with an independent DXF
# reader: every corpus DXF file (one per parameter kind) lists its parameters
# and its references' properties; after a property change saved by quodra-cli, ezdxf
# reads the reference's new anonymous block, whose entities moved exactly as the block's
# own move action says for that change (computed here from the file's raw objects), or
# show the chosen visibility state. Every saved file passes the reader's audit.
import json, math, os, sys, tempfile, unittest

import ezdxf

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "..", "..", "..", "tests",
                                "support"))
import cli_run  # noqa: E402
import corpus_dir  # noqa: E402
import dxf_audit  # noqa: E402

CLI = os.path.abspath(sys.argv.pop(1))
FOLDER = os.path.join(corpus_dir.corpus_or_exit(), "acadsharp", "dynamic-blocks")

KIND_TAGS = {"ALIGNMENT": "alignment", "BASEPOINT": "basePoint", "FLIP": "flip", "LINEAR": "linear", "LOOKUP": "lookup",
             "POINT": "point", "POLAR": "polar", "ROTATION": "rotation", "VISIBILITY": "visibility", "XY": "xy"}


def raw_records(path):
    """The records of a DXF text file as (type, [(code, value)])."""
    with open(path, encoding="utf-8", errors="replace") as f:
        lines = [line.rstrip("\r\n") for line in f]
    records = []
    for i in range(0, len(lines) - 1, 2):
        code, value = int(lines[i]), lines[i + 1]
        if code == 0:
            records.append((value, []))
        elif records:
            records[-1][1].append((code, value))
    return records


def section(tags, marker):
    """The groups after a subclass marker, up to the next one."""
    out, inside = [], False
    for code, value in tags:
        if code == 100:
            inside = value == marker
        elif inside:
            out.append((code, value))
    return out


def first(tags, code, default=None):
    return next((v for c, v in tags if c == code), default)


def element_tag(e, position):
    """The representation tag that pairs a block's entity with the definition's."""
    try:
        tags = e.get_xdata("AcDbBlockRepETag")
    except ezdxf.DXFValueError:
        return 1000000 + position
    return next((int(v) for c, v in tags if c == 1071), 1000000 + position)


def reference_point(e):
    """A point that moves with the entity when it is translated."""
    t = e.dxftype()
    if t == "LINE":
        return e.dxf.start
    if t in ("CIRCLE", "ARC"):
        return e.dxf.center
    if t == "LWPOLYLINE":
        x, y = e.get_points("xy")[0]
        return ezdxf.math.Vec3(x, y, 0)
    if t in ("TEXT", "ATTDEF", "INSERT", "MTEXT", "POINT"):
        return e.dxf.insert if t != "POINT" else e.dxf.location
    return None


class DynamicBlocksThroughQuodra(unittest.TestCase):

    def setUp(self):
        self.tmp = tempfile.TemporaryDirectory()
        self.dir = self.tmp.name

    def tearDown(self):
        self.tmp.cleanup()

    def cli(self, src, *calls, save=None):
        args = ["run", src]
        for name, call in calls:
            args += ["--cmd", f"{name} {json.dumps(call)}"]
        if save:
            args += ["--save", save]
        return cli_run.json_lines(cli_run.run(CLI, *args, cwd=self.dir))

    def saved_twice(self, src):
        """The drawing converted by quodra-cli, and the result converted again."""
        once, twice = os.path.join(self.dir, "once.dxf"), os.path.join(self.dir, "twice.dxf")
        cli_run.run(CLI, "convert", src, once, cwd=self.dir)
        cli_run.run(CLI, "convert", once, twice, cwd=self.dir)
        return twice

    def reference_handles(self, path):
        doc = ezdxf.readfile(path)
        return [e.dxf.handle for e in doc.modelspace().query("INSERT")], doc

    def test_every_file_lists_its_parameters_and_states(self):
        # The DWG twins keep the evaluation graph in object types the DWG codec does not
        # decode yet, so only the DXF files are asked.
        files = sorted(f for f in os.listdir(FOLDER) if f.lower().endswith(".dxf"))
        self.assertEqual(len(files), 10)
        for name in files:
            with self.subTest(file=name):
                path = os.path.join(FOLDER, name)
                handles, doc = self.reference_handles(path)
                blocks = [b.name for b in doc.blocks if not b.name.startswith("*")]
                results = self.cli(path, *[("blocks.dynamic", {"name": b}) for b in blocks],
                                   *[("blocks.reference", {"handle": h}) for h in handles])
                models = [m for m in results[:len(blocks)] if m]
                kinds = {p["kind"]["type"] for m in models for p in m["parameters"]}
                kind = name.split(".")[0].removeprefix("BLOCK").removesuffix("PARAMETER")
                self.assertIn(KIND_TAGS[kind], kinds)
                refs = [r for r in results[len(blocks):] if r]
                self.assertTrue(refs, "no reference of a dynamic block")
                for model in models:
                    for p in model["parameters"]:
                        if p["kind"]["type"] == "visibility" and p["showProperties"]:
                            states = [s["name"] for s in p["kind"]["states"]]
                            rows = [row for r in refs for row in r["properties"] if row["name"] == p["kind"]["label"]]
                            self.assertTrue(rows)
                            for row in rows:
                                self.assertEqual(row["choices"], states)
                                self.assertIn(row["value"], states)

    def definition_reference(self, doc, definition):
        """A model-space reference that still shows the definition itself."""
        return next(e for e in doc.modelspace().query("INSERT") if e.dxf.name == definition)

    def test_moved_position_moves_the_actions_objects(self):
        src = os.path.join(FOLDER, "BLOCKPOINTPARAMETER.dxf")
        before = ezdxf.readfile(src)
        records = raw_records(src)
        params = [t for k, t in records if k == "BLOCKPOINTPARAMETER"]
        moves = [t for k, t in records if k == "BLOCKMOVEACTION"]
        self.assertEqual((len(params), len(moves)), (1, 1))
        label = first(section(params[0], "AcDbBlockPointParameter"), 303)
        node = int(first(section(params[0], "AcDbEvalExpr"), 90))
        act = section(moves[0], "AcDbBlockAction")
        count = int(first(act, 71))
        selection = [v.upper() for c, v in act if c == 330][:count]
        mv = section(moves[0], "AcDbBlockMoveAction")
        connections = [(int(first(mv, 92)), first(mv, 301)), (int(first(mv, 93)), first(mv, 302))]
        multiplier = float(first(mv, 140, "0")) or 1.0
        angle = float(first(mv, 141, "0"))

        definition = next(b.name for b in before.blocks if not b.name.startswith("*") and
                          any(e.dxf.name == b.name for e in before.modelspace().query("INSERT")))
        ref = self.definition_reference(before, definition)
        # The file as it came, and as two saves leave it: the graph still selects the
        # block's own entities.
        for start in (src, self.saved_twice(src)):
            with self.subTest(start=os.path.basename(start)):
                self.check_moved_position(start, before, definition, ref, label, node, selection, connections,
                                          multiplier, angle)

    def check_moved_position(self, src, before, definition, ref, label, node, selection, connections, multiplier,
                             angle):
        sx = abs(ref.dxf.xscale)
        listed = self.cli(src, ("blocks.reference", {"handle": ref.dxf.handle}))[0]
        x_row = next(r for r in listed["properties"] if r["name"] == f"{label} X")
        change = 2.5
        out = os.path.join(self.dir, "moved.dxf")
        self.cli(src, ("blocks.reference.set", {"handle": ref.dxf.handle, "name": f"{label} X",
                                                "value": float(x_row["value"]) + change}), save=out)
        after = dxf_audit.read_clean(self, out)
        moved = after.entitydb[ref.dxf.handle]
        self.assertTrue(moved.dxf.name.startswith("*U"))
        # The parameter's X grew by change / sx in block units; each connection takes the
        # change of its own coordinate.
        deltas = [change / sx if "x" in prop.lower() else 0.0 for n, prop in connections if n == node] + [0.0, 0.0]
        dx0, dy0 = deltas[0], deltas[1]
        d = (multiplier * (dx0 * math.cos(angle) - dy0 * math.sin(angle)),
             multiplier * (dx0 * math.sin(angle) + dy0 * math.cos(angle)))
        old = list(before.blocks.get(definition))
        new = list(after.blocks.get(moved.dxf.name))
        self.assertEqual(len(old), len(new))
        checked = 0
        for a, b in zip(old, new):
            pa, pb = reference_point(a), reference_point(b)
            if pa is None:
                continue
            expect = d if a.dxf.handle.upper() in selection else (0.0, 0.0)
            self.assertAlmostEqual(pb.x - pa.x, expect[0], places=9, msg=a.dxftype())
            self.assertAlmostEqual(pb.y - pa.y, expect[1], places=9, msg=a.dxftype())
            checked += a.dxf.handle.upper() in selection
        self.assertGreater(checked, 0)
        # The reread reference reports the new value.
        again = self.cli(out, ("blocks.reference", {"handle": ref.dxf.handle}))[0]
        row = next(r for r in again["properties"] if r["name"] == f"{label} X")
        self.assertAlmostEqual(float(row["value"]), float(x_row["value"]) + change, places=3)

    def test_chosen_state_shows_its_entities(self):
        src = os.path.join(FOLDER, "BLOCKVISIBILITYPARAMETER.dxf")
        before = ezdxf.readfile(src)
        param = next(t for k, t in raw_records(src) if k == "BLOCKVISIBILITYPARAMETER")
        vis = section(param, "AcDbBlockVisibilityParameter")
        label = first(vis, 301)
        controlled = [v.upper() for c, v in vis if c == 331]
        states, current = {}, None
        for code, value in vis:
            if code == 303:
                current = states.setdefault(value, [])
            elif code == 332 and current is not None:
                current.append(value.upper())
        ref = before.modelspace().query("INSERT")[0]
        for start in (src, self.saved_twice(src)):
            with self.subTest(start=os.path.basename(start)):
                self.check_chosen_state(start, before, ref, label, controlled, states)

    def check_chosen_state(self, src, before, ref, label, controlled, states):
        listed = self.cli(src, ("blocks.reference", {"handle": ref.dxf.handle}))[0]
        shown_now = next(r["value"] for r in listed["properties"] if r["name"] == label)
        state = next(s for s in states if s != shown_now)
        out = os.path.join(self.dir, "state.dxf")
        result = self.cli(src, ("blocks.reference.set", {"handle": ref.dxf.handle, "name": label, "value": state}), save=out)
        self.assertEqual(next(r["value"] for r in result[0]["properties"] if r["name"] == label), state)
        after = dxf_audit.read_clean(self, out)
        shown = after.entitydb[ref.dxf.handle]
        self.assertTrue(shown.dxf.name.startswith("*U"))
        self.assertNotEqual(shown.dxf.name, ref.dxf.name)
        # The new block's entities pair with the definition's by their representation tags.
        definition = {element_tag(e, i): e.dxf.handle.upper() for i, e in enumerate(before.blocks.get(listed["definition"]))}
        checked = 0
        for i, e in enumerate(after.blocks.get(shown.dxf.name)):
            handle = definition.get(element_tag(e, i))
            if handle in controlled:
                self.assertEqual(bool(e.dxf.invisible), handle not in states[state], e.dxftype())
                checked += 1
        self.assertGreater(checked, 0)


if __name__ == "__main__":
    unittest.main(argv=[sys.argv[0]])
