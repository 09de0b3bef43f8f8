#!/usr/bin/env python3
"""Instructions of a callgrind profile, split into the program's own side and the GL driver.

    callgrind_split.py callgrind.out [FRAMES]
    callgrind_split.py callgrind.out.A callgrind.out.B FRAMES

With one profile: the instructions of each shared object, and the totals "all", "GL driver"
(Mesa, LLVM, libGL and friends, and code made at run time) and "engine side" (everything else:
the program, SDL, libc...). The C libraries' work that the GL driver asks for (its memcpy, its
popcount in libgcc) is the driver's: calls from driver code into other objects are counted on the
driver's side, and the line "of which for the driver" says how much that moved. Divided by FRAMES when given (a frame benchmark run under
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
    """Self cost of each object, and the inclusive cost of calls from driver code into objects
    that are not the driver's (keyed by the callee), both from one callgrind profile."""
    names, totals, for_driver = {}, defaultdict(int), defaultdict(int)
    current = "?"
    callee = None  # the object of the call whose cost line comes next
    pending_call = False
    with open(path, errors="replace") as f:
        for line in f:
            if pending_call:
                pending_call = False
                parts = line.split()
                target = callee if callee is not None else current
                callee = None
                if (len(parts) >= 2 and parts[1].isdigit() and DRIVER.search(current) and
                        not DRIVER.search(target)):
                    for_driver[target] += int(parts[1])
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
                    callee = None
                else:
                    callee = name
            elif line.startswith("fn="):
                callee = None
            elif line.startswith("calls="):
                pending_call = True  # the next line holds the call's inclusive cost
            elif line[:1].isdigit() or line[:1] in "+-*":
                parts = line.split()
                if len(parts) >= 2 and parts[1].isdigit():
                    totals[current] += int(parts[1])
    return totals, for_driver


def summary(totals, for_driver):
    moved = sum(for_driver.values())
    driver = sum(v for k, v in totals.items() if DRIVER.search(k)) + moved
    everything = sum(totals.values())
    return everything, driver, everything - driver, moved


def main():
    args = sys.argv[1:]
    if len(args) in (1, 2) and (len(args) == 1 or args[1].isdigit()):
        totals, for_driver = per_object(args[0])
        scale = float(args[1]) if len(args) == 2 else 1
        for name, value in sorted(totals.items(), key=lambda kv: -kv[1])[:15]:
            print(f"{value / scale / 1e6:12.3f} M  {name}")
    elif len(args) == 3:
        (a, a_for), (b, b_for) = per_object(args[0]), per_object(args[1])
        frames = float(args[2])
        totals, for_driver = defaultdict(int), defaultdict(int)
        for k in set(a) | set(b):
            totals[k] = b.get(k, 0) - a.get(k, 0)
        for k in set(a_for) | set(b_for):
            for_driver[k] = b_for.get(k, 0) - a_for.get(k, 0)
        scale = frames
        for name, value in sorted(totals.items(), key=lambda kv: -kv[1])[:10]:
            print(f"{value / scale / 1e6:12.3f} M/frame  {name}")
    else:
        print(__doc__)
        return 2
    everything, driver, engine_side, moved = summary(totals, for_driver)
    unit = " a frame" if scale != 1 else ""
    print(f"all {everything / scale / 1e6:.3f} M{unit}; GL driver {driver / scale / 1e6:.3f} M; "
          f"engine side {engine_side / scale / 1e6:.3f} M")
    print(f"of which for the driver: {moved / scale / 1e6:.3f} M of C-library work the driver "
          f"called (counted with the driver; by object alone the engine side would be "
          f"{(engine_side + moved) / scale / 1e6:.3f} M)")
    return 0


if __name__ == "__main__":
    sys.exit(main())
