#!/usr/bin/env python3
"""Plants one wrong include at a time in a small tree and expects the include
check to name it; the tree without plants passes."""
import pathlib
import sys
import tempfile
import unittest

sys.path.insert(0, str(pathlib.Path(__file__).resolve().parent))
import check_includes  # noqa: E402

# A tree whose every include is allowed: the shapes the real one uses.
CLEAN = {
    "platform/math/Vec3.hpp": "",
    "platform/object/World.hpp": '#include "platform/math/Vec3.hpp"\n#include <vector>\n',
    "platform/application/Application.hpp": '#include "platform/math/Vec3.hpp"\n',
    "platform/camera/Camera.cpp": '#include "platform/application/Application.hpp"\n'
                                  '#include "platform/object/World.hpp"\n',
    "platform/app/Engine.hpp": '#include "platform/object/World.hpp"\n',
    "platform/app/Scenario.hpp": '#include "platform/object/World.hpp"\n',
    "platform/app/TouchCommands.cpp": '#include "platform/app/Engine.hpp"\n'
                                      '#include "platform/app/Scenario.hpp"\n',
    "platform/PlatformTypes.cpp": '#include "platform/app/TouchCommands.hpp"\n',
    "platform/app/TouchCommands.hpp": "",
    "game/core/Keys.hpp": '#include "platform/object/World.hpp"\n',
    "game/ads/AdsCommands.cpp": '#include "platform/app/Scenario.hpp"\n'
                                '#include "game/core/Keys.hpp"\n',
    "client/Session.cpp": '#include "platform/app/Engine.hpp"\n',
}

# (what is planted, file -> extra text, the fault expected in the output)
PLANTS = [
    ("platform -> game", {"platform/object/World.cpp": '#include "game/core/Keys.hpp"\n'},
     "platform/object/World.cpp:1: the platform includes game/core/Keys.hpp"),
    ("platform -> client", {"platform/math/Vec3.cpp": '#include "client/Session.hpp"\n'},
     "platform/math/Vec3.cpp:1: the platform includes client/Session.hpp"),
    ("subsystem -> Engine.hpp", {"platform/camera/Camera.hpp": '#include "platform/app/Engine.hpp"\n'},
     "platform/camera/Camera.hpp:1: only platform/app includes platform/app/Engine.hpp"),
    ("subsystem -> app header", {"platform/input/Touch.cpp": '#include "platform/app/Scenario.hpp"\n'},
     "platform/input/Touch.cpp:1: platform/app/Scenario.hpp is a layer above input/"),
    ("lower layer -> higher layer", {"platform/object/Ref.hpp": '#include "platform/camera/Camera.hpp"\n'},
     "platform/object/Ref.hpp:1: platform/camera/Camera.hpp is a layer above object/"),
    ("folder in no layer", {"platform/gadgets/Gadget.hpp": ""},
     "platform/gadgets/Gadget.hpp: folder is in no layer"),
    ("game -> client", {"game/core/Keys.cpp": '#include "client/Session.hpp"\n'},
     "game/core/Keys.cpp:1: the game includes client/Session.hpp"),
    ("game -> Engine.hpp", {"game/core/Keys.cpp": '#include "platform/app/Engine.hpp"\n'},
     "game/core/Keys.cpp:1: the game includes platform/app/Engine.hpp"),
    ("client -> game", {"client/Desktop.cpp": '#include "game/core/Keys.hpp"\n'},
     "client/Desktop.cpp:1: the client includes game/core/Keys.hpp"),
    ("angle brackets", {"platform/math/Vec3.cpp": '#include <platform/math/Vec3.hpp>\n'},
     "platform/math/Vec3.cpp:1: <platform/math/Vec3.hpp> is a project header"),
    ("angle brackets hiding a game header", {"platform/math/Vec3.cpp": "#include <game/core/Keys.hpp>\n"},
     "platform/math/Vec3.cpp:1: the platform includes game/core/Keys.hpp"),
    ("relative climb", {"platform/math/Vec3.cpp": '#include "../../game/core/Keys.hpp"\n'},
     "platform/math/Vec3.cpp:1: ../../game/core/Keys.hpp climbs out of its folder"),
    # Routes: each hop allowed on its own, the end not.
    ("game -> engine through an app header",
     {"platform/app/Scenario.hpp": '#include "platform/app/Engine.hpp"\n'},
     "game/ads/AdsCommands.cpp:1: the game includes platform/app/Engine.hpp; reach systems "
     "through Service<T>() (through platform/app/Scenario.hpp -> platform/app/Engine.hpp)"),
    ("game -> engine through two headers",
     {"game/core/Keys.hpp": '#include "platform/app/Controls.hpp"\n',
      "platform/app/Controls.hpp": '#include "platform/app/Engine.hpp"\n'},
     "game/ads/AdsCommands.cpp:2: the game includes platform/app/Engine.hpp; reach systems "
     "through Service<T>() (through game/core/Keys.hpp -> platform/app/Controls.hpp -> "
     "platform/app/Engine.hpp)"),
]


def write_tree(root, files):
    for rel, text in files.items():
        path = root / rel
        path.parent.mkdir(parents=True, exist_ok=True)
        with open(path, "a", encoding="utf-8") as f:
            f.write(text)


class IncludeCheckTest(unittest.TestCase):
    def faults(self, plant):
        with tempfile.TemporaryDirectory(prefix="sneak-includes-") as tmp:
            root = pathlib.Path(tmp)
            write_tree(root, CLEAN)
            write_tree(root, plant)
            return check_includes.check(root)

    def test_clean_tree_passes(self):
        self.assertEqual(self.faults({}), [])

    def test_each_plant_is_named(self):
        for name, plant, expected in PLANTS:
            with self.subTest(name):
                faults = self.faults(plant)
                self.assertTrue(any(f.startswith(expected) for f in faults),
                                f"{expected!r} not in {faults}")

    def test_a_wrong_hop_is_reported_once_where_it_is_written(self):
        # The camera header is wrong; the file including it is not blamed again.
        faults = self.faults({
            "platform/camera/Camera.hpp": '#include "platform/app/Engine.hpp"\n',
            "platform/camera/Brain.cpp": '#include "platform/camera/Camera.hpp"\n'})
        self.assertEqual([f for f in faults if "Brain.cpp" in f], [])
        self.assertEqual(len([f for f in faults if "Camera.hpp:1" in f]), 1)


if __name__ == "__main__":
    unittest.main()
