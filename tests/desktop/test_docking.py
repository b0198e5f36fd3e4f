"""Panels rearranged over the control channel are kept in workspace.json and found in
the same places after a restart; a request that cannot be read or applied changes
nothing and says why."""
import json
import os

from desktop_harness import Desktop, run, tree_panels


def dock(d, request):
    return d.call("engine.execute", {"command": "ui.dock", "params": request})


def quit_program(d):
    d.proc.terminate()  # a close request, like the window's close button
    assert d.proc.wait(15) == 0, d.proc.stderr.read()


def stored_workspace(d):
    return json.load(open(os.path.join(d.config, "workspace.json")))["workspace"]["docking"]


def test_arrangement_survives_a_restart(program):
    d = Desktop(program)
    try:
        d.window()
        # A first start shows the ribbon, its palettes closed: opening one brings it back
        # where that arrangement keeps it.
        opened = dock(d, {"operation": "open", "panel": "layers"})
        assert opened["ok"] is True, opened
        switched = d.call("engine.execute", {"command": "ui.workspace.toolsets"})
        assert switched["ok"] is True, switched
        closed = dock(d, {"operation": "close", "panel": "layers"})
        assert closed["ok"] is True, closed
        floated = dock(d, ["float", "properties", [200, 150, 520, 550]])
        assert floated["ok"] is True, floated
        # The answer is the arrangement now installed.
        answered = floated["result"]["docking"]["layout"]["floating"]
        assert [w.get("panels") or tree_panels(w["root"]) for w in answered] == [["properties"]], floated
        refused = dock(d, {"operation": "move", "panel": "canvas", "target": "toolSets", "zone": "left",
                           "before": "toolSets"})
        assert refused["ok"] is False and "does not support this placement" in json.dumps(refused), refused
        unread = dock(d, {"operation": "close", "panel": "Layers"})
        assert unread["ok"] is False and "unknown variant `Layers`" in json.dumps(unread), unread
        quit_program(d)

        docking = stored_workspace(d)
        layout = docking["layout"]
        assert "layers" not in tree_panels(layout["root"]), layout
        # A window of its own is kept with its whole tree and its place on the screen.
        assert [w.get("panels") or tree_panels(w["root"]) for w in layout["floating"]] == [["properties"]], \
            layout["floating"]
        assert layout["floating"][0]["rect"] == [200.0, 150.0, 520.0, 550.0]  # corners: a 320 x 400 window
        assert [h[0] for h in docking["hidden"]] == ["layers"], docking["hidden"]

        again = Desktop(program, env={"VANTEL_CONFIG_DIR": d.config})
        try:
            again.window()
            assert again.call("ping")["result"] == "pong"
            assert dock(again, {"operation": "open", "panel": "layers"})["ok"] is True
            quit_program(again)
            reopened = stored_workspace(d)
            # Layers comes back beside the panel it sat against, which floats now.
            window = reopened["layout"]["floating"][0]
            assert sorted(tree_panels(window["root"])) == ["layers", "properties"], reopened
            assert reopened["hidden"] == []
        finally:
            again.cleanup()
    finally:
        d.cleanup()


if __name__ == "__main__":
    run([test_arrangement_survives_a_restart])
