#!/usr/bin/env python3
"""Checks that plug-in files include only their own layer and the layers
beneath it.

Usage: check_layers.py LAYER_MAP SOURCE_ROOT

The map (written by CMake) has lines "file <layer> <path>" and
"layer <layer> <layers beneath it>...". An include is resolved as the
compiler does for quoted includes: beside the including file first, then from
the source root. Includes that resolve to no file of the map (host headers,
system headers) are not checked.
"""
import os
import re
import sys

INCLUDE = re.compile(r'^\s*#\s*include\s*"([^"]+)"', re.MULTILINE)


def read_map(path):
    layers, beneath = {}, {}
    with open(path, encoding="utf-8") as f:
        for line in f:
            parts = line.split()
            if len(parts) >= 3 and parts[0] == "file":
                layers[parts[2]] = parts[1]
            elif len(parts) >= 2 and parts[0] == "layer":
                beneath[parts[1]] = set(parts[2:])
    return layers, beneath


def resolve(name, including):
    beside = os.path.normpath(os.path.join(os.path.dirname(including), name))
    for candidate in (beside, os.path.normpath(name)):
        if candidate in LAYERS:
            return candidate
    return None


def main():
    global LAYERS
    if len(sys.argv) != 3:
        sys.stderr.write(__doc__)
        return 2
    LAYERS, beneath = read_map(sys.argv[1])
    root = sys.argv[2]
    faults = []
    for path, layer in sorted(LAYERS.items()):
        try:
            with open(os.path.join(root, path), encoding="utf-8", errors="replace") as f:
                text = f.read()
        except OSError:
            continue  # removed since the last configure
        for number, line in enumerate(text.splitlines(), 1):
            m = INCLUDE.match(line)
            if not m:
                continue
            target = resolve(m.group(1), path)
            if target is None:
                continue
            other = LAYERS[target]
            if other != layer and other not in beneath.get(layer, set()):
                faults.append(f"{path}:{number}: the {layer} layer includes {target} of the {other} layer; "
                              f"{layer} may include only {', '.join(sorted(beneath.get(layer, set()))) or 'its own files'}")
    for fault in faults:
        print(fault, file=sys.stderr)
    if faults:
        print("Wrong-way includes: move the code to the right layer, or list a lower-layer file in "
              "QN_LAYER_FILES_<layer> of CMakeLists.txt.", file=sys.stderr)
        return 1
    return 0


if __name__ == "__main__":
    sys.exit(main())
