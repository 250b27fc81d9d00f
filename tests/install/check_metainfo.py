#!/usr/bin/env python3
"""Checks the installed AppStream metadata against what it describes.

    check_metainfo.py PREFIX README VERSION

appstreamcli validates the file's form; this checks that its facts hold:
the component id is the desktop entry's id and the launchable is that
entry; it provides the MIME types the desktop entry claims and the
programs installed in bin/; its screenshots are the README's, each with the
size of the picture in resources/screenshots; its newest release is
VERSION, the project's, on the date of the package changelog's top entry.
"""

import email.utils
import gzip
import os
import re
import struct
import sys
import xml.etree.ElementTree as ET

failures = []


def fail(message):
    failures.append(message)
    print("FAIL: " + message)


def desktop_key(path, key):
    with open(path, encoding="utf-8") as f:
        for line in f:
            if line.startswith("["):
                if line.strip() != "[Desktop Entry]":
                    break
            elif line.startswith(key + "="):
                return line.split("=", 1)[1].strip()
    return ""


def png_size(path):
    with open(path, "rb") as f:
        head = f.read(24)
    if head[:8] != b"\x89PNG\r\n\x1a\n":
        return None
    return struct.unpack(">II", head[16:24])


def main():
    if len(sys.argv) != 4:
        sys.exit(__doc__)
    prefix, readme, version = sys.argv[1:]
    app_id = "org.orvo.Orvo"
    metainfo = os.path.join(prefix, "share/metainfo", app_id + ".metainfo.xml")
    desktop = os.path.join(prefix, "share/applications", app_id + ".desktop")
    root = ET.parse(metainfo).getroot()

    if root.get("type") != "desktop-application":
        fail("the component is %r, not a desktop-application" % root.get("type"))
    if root.findtext("id") != app_id:
        fail("the id is %r, not the desktop entry's %r" % (root.findtext("id"), app_id))
    launchables = [(l.get("type"), l.text) for l in root.iter("launchable")]
    if launchables != [("desktop-id", app_id + ".desktop")]:
        fail("the launchables are %r" % launchables)
    if root.findtext("project_license") != "MIT":
        fail("the project licence is %r, not MIT (LICENSE)" % root.findtext("project_license"))

    provides = root.find("provides")
    types = {m.text for m in provides.iter("mediatype")} if provides is not None else set()
    claimed = {t for t in desktop_key(desktop, "MimeType").split(";") if t}
    if not claimed or types != claimed:
        fail("it provides the types %s, the desktop entry claims %s" % (sorted(types),
                                                                          sorted(claimed)))
    binaries = {b.text for b in provides.iter("binary")} if provides is not None else set()
    if binaries != {"orvo", "lha64"}:
        fail("it provides the programs %s, not orvo and lha64" % sorted(binaries))
    for name in binaries:
        if not os.access(os.path.join(prefix, "bin", name), os.X_OK):
            fail("it provides %s, which is not installed in bin/" % name)

    # The README's pictures, in its order, and their sizes.
    with open(readme, encoding="utf-8") as f:
        pictures = re.findall(r"!\[[^]]*\]\((resources/screenshots/[^)]+\.png)\)", f.read())
    source = os.path.dirname(os.path.abspath(readme))
    shots = []
    for shot in root.iter("screenshot"):
        image = shot.find("image")
        if image is None or not shot.findtext("caption"):
            fail("a screenshot lacks its image or caption")
            continue
        shots.append((os.path.basename(image.text), image.get("width"), image.get("height")))
    if [s[0] for s in shots] != [os.path.basename(p) for p in pictures]:
        fail("the screenshots are %s, the README shows %s" % ([s[0] for s in shots], pictures))
    for (name, width, height), picture in zip(shots, pictures):
        size = png_size(os.path.join(source, picture))
        if size is None or (str(size[0]), str(size[1])) != (width, height):
            fail("%s is %s, the metadata says %sx%s" % (picture, size, width, height))

    releases = [r.get("version") for r in root.iter("release")]
    if not releases or releases[0] != version:
        fail("the newest release is %r, not the project's %s" % (releases[:1], version))
    # The newest release is dated as the package changelog's top entry.
    with gzip.open(os.path.join(prefix, "share/doc/orvo/changelog.Debian.gz"), "rt") as f:
        signed = next(l for l in f if l.startswith(" -- "))
    day = email.utils.parsedate_to_datetime(signed.split(">", 1)[1].strip()).date()
    dates = [r.get("date") for r in root.iter("release")]
    if dates[:1] != [day.isoformat()]:
        fail("the newest release is dated %s, the changelog's top entry %s" % (dates[:1], day))

    if failures:
        sys.exit(1)
    print("the metadata describes what is installed")


if __name__ == "__main__":
    main()
