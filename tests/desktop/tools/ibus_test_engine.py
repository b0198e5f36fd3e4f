"""A tiny input method for the desktop tests, run against a private ibus-daemon: typed
letters gather as a composition (the preedit, its cursor at its end), Space commits the
word the letters spell in the table below (or the letters themselves), Escape drops
the composition. It registers itself, makes itself the global engine, prints "ready"
and runs until killed."""
import sys

import gi

gi.require_version("IBus", "1.0")
from gi.repository import GLib, GObject, IBus  # noqa: E402

WORDS = {"ni": "\u4f60", "hao": "\u597d"}


class TestEngine(IBus.Engine):
    __gtype_name__ = "QuodraTestEngine"

    def __init__(self, **kwargs):
        super().__init__(**kwargs)
        self.letters = ""

    def show(self):
        text = IBus.Text.new_from_string(self.letters)
        self.update_preedit_text(text, len(self.letters), bool(self.letters))

    def do_process_key_event(self, keyval, keycode, state):
        if state & IBus.ModifierType.RELEASE_MASK:
            return False
        if state & (IBus.ModifierType.CONTROL_MASK | IBus.ModifierType.MOD1_MASK):
            return False
        if IBus.KEY_a <= keyval <= IBus.KEY_z:
            self.letters += chr(keyval)
            self.show()
            return True
        if not self.letters:
            return False
        if keyval == IBus.KEY_space:
            word = WORDS.get(self.letters, self.letters)
            self.letters = ""
            self.show()
            self.commit_text(IBus.Text.new_from_string(word))
            return True
        if keyval == IBus.KEY_Escape:
            self.letters = ""
            self.show()
            return True
        if keyval == IBus.KEY_BackSpace:
            self.letters = self.letters[:-1]
            self.show()
            return True
        return True

    def do_focus_out(self):
        self.letters = ""
        self.show()


def main():
    IBus.init()
    bus = IBus.Bus()
    if not bus.is_connected():
        print("no ibus-daemon", flush=True)
        sys.exit(1)
    factory = IBus.Factory.new(bus.get_connection())
    factory.add_engine("quodra-test", GObject.type_from_name("QuodraTestEngine"))
    component = IBus.Component.new("org.quodra.TestInputMethod", "Quodra test input method", "1.0", "MIT", "quodra",
                                   "", "", "quodra")
    component.add_engine(IBus.EngineDesc.new("quodra-test", "Quodra test", "Letters to words", "zh", "MIT", "quodra",
                                             "", "us"))
    bus.register_component(component)
    bus.request_name("org.quodra.TestInputMethod", 0)
    loop = GLib.MainLoop()

    # The daemon makes the engine through this process's factory while the request
    # runs: asked from inside the loop, which answers the daemon.
    def made_global(bus, result):
        if not bus.set_global_engine_async_finish(result):
            print("the engine could not be made global", flush=True)
            loop.quit()
            return
        print("ready", flush=True)

    GLib.idle_add(lambda: bus.set_global_engine_async("quodra-test", -1, None, made_global) and False)
    loop.run()
    sys.exit(1)


if __name__ == "__main__":
    main()
