#!/usr/bin/env python3
"""Puts pictures drawn by `kovdgm render --svg` (or --svg) side by side in one SVG,
each under a caption, at one scale, so that two drawings of the same diagram can be
compared at a glance.

    side_by_side.py OUT.svg CAPTION=PICTURE.svg [CAPTION=PICTURE.svg ...]

The pictures keep their own sizes; ids are given a prefix per picture so that their
markers stay apart.
"""
import re
import sys
import xml.etree.ElementTree as ET

GAP = 60
CAPTION = 48
SVG = "http://www.w3.org/2000/svg"


def fail(message):
    sys.stderr.write(f"side_by_side.py: {message}\n")
    sys.exit(2)


def read_picture(path, prefix):
    try:
        with open(path, encoding="utf-8") as handle:
            text = handle.read()
    except OSError as error:
        fail(f"{path}: {error.strerror}")
    try:
        root = ET.fromstring(text)
    except ET.ParseError as error:
        fail(f"{path}: not an SVG picture: {error}")
    if root.tag != f"{{{SVG}}}svg":
        fail(f"{path}: not an SVG picture (its root is {root.tag})")
    try:
        view = [float(v) for v in root.get("viewBox", "").split()]
        if len(view) != 4:
            raise ValueError
    except ValueError:
        fail(f"{path}: the picture has no viewBox of four numbers")
    body = text[text.index(">", text.index("<svg")) + 1:text.rindex("</svg>")]
    body = re.sub(r'id="([^"]+)"', lambda m: f'id="{prefix}{m.group(1)}"', body)
    body = re.sub(r"url\(#([^)]+)\)", lambda m: f"url(#{prefix}{m.group(1)})", body)
    body = re.sub(r'href="#([^"]+)"', lambda m: f'href="#{prefix}{m.group(1)}"', body)
    return view, body, root.get("font-family", "sans-serif"), root.get("font-size", "12")


def main(argv):
    if len(argv) < 3:
        fail("usage: side_by_side.py OUT.svg CAPTION=PICTURE.svg [CAPTION=PICTURE.svg ...]")
    out, pictures = argv[1], []
    for k, arg in enumerate(argv[2:]):
        caption, sep, path = arg.partition("=")
        if not sep or not path:
            fail(f"'{arg}': give each picture as CAPTION=PICTURE.svg")
        pictures.append((caption, *read_picture(path, f"p{k}-")))
    width = sum(p[1][2] for p in pictures) + GAP * (len(pictures) - 1)
    height = max(p[1][3] for p in pictures) + CAPTION
    parts = [f'<?xml version="1.0" encoding="UTF-8"?>\n<svg xmlns="{SVG}" '
             f'width="{width:g}" height="{height:g}" viewBox="0 0 {width:g} {height:g}">\n'
             f'<rect width="{width:g}" height="{height:g}" fill="#ffffff"/>\n']
    x = 0.0
    for caption, view, body, family, size in pictures:
        text = caption.replace("&", "&amp;").replace("<", "&lt;")
        parts.append(f'<text x="{x + 10:g}" y="32" font-family="sans-serif" font-size="28">'
                     f'{text}</text>\n')
        parts.append(f'<svg x="{x:g}" y="{CAPTION}" width="{view[2]:g}" height="{view[3]:g}" '
                     f'viewBox="{" ".join(f"{v:g}" for v in view)}" font-family="{family}" '
                     f'font-size="{size}">{body}</svg>\n')
        x += view[2] + GAP
    parts.append("</svg>\n")
    try:
        with open(out, "w", encoding="utf-8") as handle:
            handle.write("".join(parts))
    except OSError as error:
        fail(f"{out}: {error.strerror}")


if __name__ == "__main__":
    main(sys.argv)
