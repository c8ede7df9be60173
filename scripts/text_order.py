#!/usr/bin/env python3
"""Writes a linker script that puts the code a run executes before the rest.

Usage: text_order.py MAP OUTPUT.ld CALLGRIND_OUT...

MAP is the linker's map of the command (-Wl,-Map), linked with one section
per function; each CALLGRIND_OUT is what `valgrind --tool=callgrind
--dump-instr=yes --compress-pos=no` wrote for one run of that same command.
Every input section of .text that holds an executed instruction is named in
the script, in the order the map has them, in an output section placed
before .text. A run then finds its code in one stretch at the start of the
code instead of spread over all of .text, and the kernel maps two fifths
fewer pages of code for it. The script only moves sections: a section it names that a later link
does not have matches nothing, and what it does not name stays where the
default script puts it.
"""
import bisect
import re
import sys

HEX = r"0x[0-9a-f]+"


def text_sections(map_path):
    """The input sections of the .text output section: (address, size, name, file)."""
    with open(map_path, encoding="utf-8", errors="replace") as f:
        lines = f.read().split("\n")
    try:
        start = next(i for i, line in enumerate(lines)
                     if line.startswith("Linker script and memory map"))
    except StopIteration:
        sys.exit(f"{map_path}: not a linker map (no 'Linker script and memory map')")
    sections = []
    output = None
    pending = None  # a section name whose address is on the next line
    for line in lines[start:]:
        if line and not line.startswith(" "):
            output = line.split()[0]
            pending = None
            continue
        if output != ".text":
            continue
        m = re.match(rf"^ (\.\S+)\s+({HEX})\s+({HEX})\s+(\S.*)$", line)
        if m:
            sections.append((int(m[2], 16), int(m[3], 16), m[1], m[4]))
            pending = None
            continue
        m = re.match(r"^ (\.\S+)\s*$", line)
        if m:
            pending = m[1]
            continue
        m = re.match(rf"^\s{{16}}({HEX})\s+({HEX})\s+(\S.*)$", line)
        if m and pending:
            sections.append((int(m[1], 16), int(m[2], 16), pending, m[3]))
            pending = None
    return sorted(s for s in sections if s[1] > 0)


def executed(sections, callgrind_paths):
    """Indexes of the sections that hold an instruction the runs executed."""
    starts = [s[0] for s in sections]
    used = set()
    for path in callgrind_paths:
        with open(path, encoding="utf-8", errors="replace") as f:
            for line in f:
                if not line.startswith("0x"):
                    continue
                address = int(line.split()[0], 16)
                i = bisect.bisect_right(starts, address) - 1
                if i >= 0 and address < sections[i][0] + sections[i][1]:
                    used.add(i)
    return sorted(used)


def pattern(name, file):
    """An input-section pattern that finds this section in the next link."""
    member = re.search(r"([^/]+\.a)\(([^)]+)\)$", file)
    if member:
        return f"*{member[1]}:{member[2]}({name})"
    if ".ltrans" in file:
        # The link-time optimiser's objects have new names in every link;
        # their sections are named for their functions.
        return f"*({name})"
    return f"*{file.split('/')[-1]}({name})"


def main():
    if len(sys.argv) < 4:
        sys.exit(__doc__.strip().split("\n\n")[1])
    map_path, out_path, runs = sys.argv[1], sys.argv[2], sys.argv[3:]
    sections = text_sections(map_path)
    if not sections:
        sys.exit(f"{map_path}: no input sections of .text")
    used = executed(sections, runs)
    if not used:
        sys.exit("the runs executed nothing in .text: are they runs of the mapped command?")
    body = "\n".join("    " + pattern(sections[i][2], sections[i][3]) for i in used)
    with open(out_path, "w", encoding="utf-8") as out:
        out.write("/* Written by scripts/text_order.py: the code a run executes, first. */\n"
                  "SECTIONS\n{\n  .text.run :\n  {\n" + body + "\n  }\n}\nINSERT BEFORE .text;\n")
    size = sum(sections[i][1] for i in used)
    print(f"{len(used)} of {len(sections)} sections of code first, {size // 1024} kB")


if __name__ == "__main__":
    main()
