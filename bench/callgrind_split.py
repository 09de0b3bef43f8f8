#!/usr/bin/env python3
"""Instructions of a callgrind profile, split into the program's own side and the GL driver.

    callgrind_split.py callgrind.out [FRAMES]
    callgrind_split.py callgrind.out.A callgrind.out.B FRAMES

With one profile: the instructions of each shared object, and the totals "all", "GL driver"
(Mesa, LLVM, libGL and friends, and code made at run time) and "engine side" (everything else:
the program, SDL, libc...); divided by FRAMES when given (a frame benchmark run under
--instr-atstart=no counts only its measured frames).
With two profiles of the same program that ran different frame counts, and FRAMES the difference
between those counts: the same figures a frame (B minus A, divided by FRAMES), which leaves out
the start and the shutdown.
"""
import re
import sys
from collections import defaultdict

DRIVER = re.compile(r"(libGL|libGLX|libGLdispatch|libglapi|libEGL|_dri\.so|libgallium|"
                    r"libLLVM|libdrm|libxcb|libX11|libxshmfence|libexpat|libz3|^\?\?\?$)")


def per_object(path):
    names, totals = {}, defaultdict(int)
    current = "?"
    skip_next = False
    with open(path, errors="replace") as f:
        for line in f:
            if skip_next:
                skip_next = False
                continue
            if line.startswith(("ob=", "cob=")):
                # Object names are defined once, in either kind of line, and then referred to by
                # number; only ob= lines say whose code the costs that follow are.
                key, _, rest = line.strip().partition("=")
                m = re.match(r"\((\d+)\)(?: (.*))?", rest)
                name = rest
                if m:
                    if m.group(2):
                        names[m.group(1)] = m.group(2)
                    name = names.get(m.group(1), m.group(1))
                if key == "ob":
                    current = name
            elif line.startswith("calls="):
                skip_next = True  # the next line holds the call's inclusive cost
            elif line[:1].isdigit() or line[:1] in "+-*":
                parts = line.split()
                if len(parts) >= 2 and parts[1].isdigit():
                    totals[current] += int(parts[1])
    return totals


def summary(totals):
    driver = sum(v for k, v in totals.items() if DRIVER.search(k))
    everything = sum(totals.values())
    return everything, driver, everything - driver


def main():
    args = sys.argv[1:]
    if len(args) in (1, 2) and (len(args) == 1 or args[1].isdigit()):
        totals = per_object(args[0])
        scale = float(args[1]) if len(args) == 2 else 1
        for name, value in sorted(totals.items(), key=lambda kv: -kv[1])[:15]:
            print(f"{value / scale / 1e6:12.3f} M  {name}")
    elif len(args) == 3:
        a, b = per_object(args[0]), per_object(args[1])
        frames = float(args[2])
        totals = defaultdict(int)
        for k in set(a) | set(b):
            totals[k] = b.get(k, 0) - a.get(k, 0)
        scale = frames
        for name, value in sorted(totals.items(), key=lambda kv: -kv[1])[:10]:
            print(f"{value / scale / 1e6:12.3f} M/frame  {name}")
    else:
        print(__doc__)
        return 2
    everything, driver, engine_side = summary(totals)
    unit = " a frame" if scale != 1 else ""
    print(f"all {everything / scale / 1e6:.3f} M{unit}; GL driver {driver / scale / 1e6:.3f} M; "
          f"engine side {engine_side / scale / 1e6:.3f} M")
    return 0


if __name__ == "__main__":
    sys.exit(main())
