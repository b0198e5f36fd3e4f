"""What the canvas shows of a drawing is what `quodra-cli convert` draws of the same
window: the canvas screenshot, cut to a window of the view, matches the converted PNG
of that window scaled to the same size, pixel by pixel within a small tolerance; the
PNG of a window a little beside it does not."""
import os
import shutil
import subprocess
import sys
import tempfile
import time

from desktop_harness import Desktop, frames_later, run, wait_until

CLI = sys.argv[2] if len(sys.argv) > 2 else None

# Coloured squares, 20 units wide on a 25-unit pitch, with a few lines across them:
# mostly fills, so the pictures agree away from edges whatever the line widths.
SQUARES = [(25 * i, 25 * j, 1 + (i + 2 * j) % 6) for i in range(8) for j in range(6)]
LINES = [(0, 0, 195, 145, 2), (0, 145, 195, 0, 4), (0, 72.5, 195, 72.5, 6)]


def solid(x, y, colour):
    corners = [(x, y), (x + 20, y), (x, y + 20), (x + 20, y + 20)]  # a SOLID's third and fourth corners cross
    codes = "".join(f"1{k}\n{cx}\n2{k}\n{cy}\n" for k, (cx, cy) in enumerate(corners))
    return f"0\nSOLID\n8\n0\n62\n{colour}\n{codes}"


DXF = ("0\nSECTION\n2\nENTITIES\n" + "".join(solid(*s) for s in SQUARES) +
       "".join(f"0\nLINE\n8\n0\n62\n{c}\n10\n{a}\n20\n{b}\n11\n{e}\n21\n{f}\n" for a, b, e, f, c in LINES) +
       "0\nENDSEC\n0\nEOF\n")


def magick(*args):
    subprocess.run(["convert", *map(str, args)], check=True, capture_output=True)


def pixel(path, x, y):
    out = subprocess.run(["convert", path, "-format", f"%[fx:int(255*p{{{x},{y}}}.r)],%[fx:int(255*p{{{x},{y}}}.g)],"
                          f"%[fx:int(255*p{{{x},{y}}}.b)]", "info:"], capture_output=True, text=True, check=True)
    return tuple(int(v) for v in out.stdout.split(","))


def png_of(root, dxf, window, name):
    out = os.path.join(root, name)
    x0, y0, x1, y1 = window
    subprocess.run([CLI, "convert", dxf, out, f"--window={x0},{y0},{x1},{y1}"], check=True, capture_output=True,
                   env=dict(os.environ, VANTEL_CONFIG_DIR=""))
    return out


def rgb(c):
    return f"rgb({c[0]},{c[1]},{c[2]})"


def on_black(path, background, out):
    """The picture with its background made black, so two backgrounds compare equal, and
    softened by a pixel: the canvas draws a thin line one pixel wide where the scaled PNG
    has it fainter, and edges may fall a pixel apart."""
    magick(path, "-fuzz", "6%", "-fill", "black", "-opaque", rgb(background), "-blur", "0x1", out)
    return out


def test_canvas_matches_converted_png(program):
    assert CLI, "give quodra-cli as the second argument"
    root = tempfile.mkdtemp(prefix="quodra-match-")
    path = os.path.join(root, "squares.dxf")
    open(path, "w").write(DXF)
    d = Desktop(program, [path])
    try:
        window = d.window()
        deadline = time.monotonic() + 20
        while True:
            reply = d.call("drawing.inspect")
            if (reply["ok"] and reply["result"]["entityCount"] == len(SQUARES) + len(LINES)) or \
                    time.monotonic() > deadline:
                break
            time.sleep(0.2)
        assert reply["ok"] and reply["result"]["entityCount"] == len(SQUARES) + len(LINES), reply
        geometry = subprocess.run(["xdotool", "getwindowgeometry", "--shell", window], capture_output=True,
                                  text=True, check=True).stdout
        g = dict(line.split("=", 1) for line in geometry.split())
        # The ribbon off, so that the canvas keeps the size whose thin lines the tolerance
        # below was set for (the bars above it are not what this compares).
        reply = d.call("ui.set", {"showRibbon": False})
        assert reply["ok"], reply
        # Off the canvas, over the window's top bar: no crosshair, no hover highlight.
        subprocess.run(["xdotool", "mousemove", str(int(g["X"]) + 5), str(int(g["Y"]) + 3)], check=True)
        png_background = pixel(png_of(root, path, (-1000, -1000, -970, -980), "empty.png"), 5, 5)

        backgrounds = []

        def compare_view(tag):
            # The view rests: the canvas has drawn it afresh.
            wait_until("the canvas built", lambda: not d.call("ui.inspect")["result"]["perf"]["building"])
            frames_later(d, 3)
            ui = d.call("ui.inspect")
            assert ui["ok"], ui
            cx0, cy0, cw, ch = ui["result"]["canvasRect"]
            (vx, vy), vh = ui["result"]["view"]["center"], ui["result"]["view"]["height"]
            scale = ch / vh  # window pixels per drawing unit
            shot = os.path.join(root, tag + "-window.png")
            subprocess.run(["import", "-window", window, shot], check=True, capture_output=True)

            # A 3:2 cut (the PNG's shape) around the canvas centre, clear of the view label
            # at the top left, the axis icon at the bottom left and the command line below.
            h = int(ch * 0.5)
            w = h * 3 // 2
            left, top = int(cx0 + (cw - w) / 2), int(cy0 + (ch - h) / 2)
            cut = os.path.join(root, tag + "-cut.png")
            magick(shot, "-crop", f"{w}x{h}+{left}+{top}", "+repage", cut)
            # The drawing window of that cut: pixel edges to drawing units.
            mx, my = cx0 + cw / 2, cy0 + ch / 2
            x0, x1 = vx + (left - mx) / scale, vx + (left + w - mx) / scale
            y1, y0 = vy - (top - my) / scale, vy - (top + h - my) / scale
            if not backgrounds:  # the fitted view leaves the canvas corners empty
                backgrounds.append(pixel(shot, int(cx0 + cw - 4), int(cy0 + 4)))
            a = on_black(cut, backgrounds[0], os.path.join(root, tag + "-a.png"))

            def differing(window, name):
                small = os.path.join(root, name + "-small.png")
                magick(png_of(root, path, window, name + ".png"), "-resize", f"{w}x{h}!", small)
                b = on_black(small, png_background, os.path.join(root, name + "-b.png"))
                r = subprocess.run(["compare", "-metric", "AE", "-fuzz", "20%", a, b, "null:"], capture_output=True,
                                   text=True)
                return int(float(r.stderr.split()[0]))

            same = differing((x0, y0, x1, y1), tag + "-same")
            shift = (x1 - x0) / 10
            beside = differing((x0 + shift, y0, x1 + shift, y1), tag + "-beside")
            area = w * h
            # Thin lines and edges resampled to the cut's size fall a pixel apart along some
            # rows, more or fewer as the canvas height changes: 1.25 % of the cut covers that,
            # while a window shifted by a tenth differs in well over four times as many.
            assert same <= area * 0.0125, f"{tag}: {same} of {area} pixels differ from the converted PNG"
            assert beside > 4 * max(same, area * 0.0125), f"{tag}: a window beside differs in only {beside} pixels"

        compare_view("fitted")
        # A closer view, then one far from it: each shows what it should once it rests.
        for tag, centre in (("near", [40, 30]), ("far", [160, 110])):
            reply = d.call("engine.execute", {"command": "view.set", "params": {"center": centre, "height": 60}})
            assert reply["ok"], reply
            compare_view(tag)
        d.check_alive()
    finally:
        d.cleanup()
        if not os.environ.get("QUODRA_E2E_KEEP"):
            shutil.rmtree(root, ignore_errors=True)
        else:
            print("kept", root)


if __name__ == "__main__":
    run([test_canvas_matches_converted_png])
