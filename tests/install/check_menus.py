#!/usr/bin/env python3
"""Checks the file managers' menu entries of an installed tree.

    check_menus.py PREFIX ORVO

Dolphin's service menus (Type=Service, which desktop-file-validate rejects)
and Nemo's actions are read here as the key files they are: each group and
key once, every action listed in Actions= with a group of its own, a Name
and an Exec. Both offer the same entries for the same files: "Extract Here"
and "Extract To…" for LHA archives, "Compress to LZH…" for any file or
folder, each running the same command, and the desktop file's own
"Compress to LZH…" action runs it too. Every option those commands pass is
one that `ORVO --help` documents.
"""

import glob
import os
import re
import shlex
import subprocess
import sys

LHA_TYPES = {"application/x-lha", "application/x-lzh-compressed"}
ARCHIVE_ENTRIES = {"Extract Here", "Extract To…"}
ANY_FILE_ENTRIES = {"Compress to LZH…"}

failures = []


def fail(message):
    failures.append(message)
    print("FAIL: " + message)


def read_key_file(path):
    """Groups of a desktop-entry style file: {group: {key: value}}."""
    groups, current = {}, None
    with open(path, encoding="utf-8") as f:
        for number, raw in enumerate(f, 1):
            line = raw.rstrip("\n")
            if not line.strip() or line.startswith("#"):
                continue
            where = "%s:%d" % (os.path.basename(path), number)
            if line.startswith("["):
                if not line.endswith("]"):
                    fail("%s: broken group line %r" % (where, line))
                    continue
                current = line[1:-1]
                if current in groups:
                    fail("%s: group [%s] twice" % (where, current))
                groups[current] = {}
                continue
            if current is None or "=" not in line:
                fail("%s: %r is neither a group nor a key" % (where, line))
                continue
            key, value = (part.strip() for part in line.split("=", 1))
            if key in groups[current]:
                fail("%s: key %s twice in [%s]" % (where, key, current))
            groups[current][key] = value
    return groups


def split_list(value):
    return [v for v in value.split(";") if v]


def exec_options(command, path):
    """The options an Exec line passes to orvo (field codes left out)."""
    words = shlex.split(command)
    if not words or words[0] != "orvo":
        fail("%s: Exec does not run orvo: %s" % (path, command))
        return []
    return [w for w in words[1:] if w.startswith("-")]


def dolphin_menus(prefix):
    """{entry name: (Exec, set of MIME types)} over all service menus."""
    entries = {}
    paths = sorted(glob.glob(os.path.join(prefix, "share/kio/servicemenus/*.desktop")))
    if not paths:
        fail("no Dolphin service menu under share/kio/servicemenus")
    for path in paths:
        groups = read_key_file(path)
        main = groups.get("Desktop Entry")
        if main is None:
            fail("%s has no [Desktop Entry]" % path)
            continue
        if main.get("Type") != "Service":
            fail("%s: Type is %r, not Service" % (path, main.get("Type")))
        if "KonqPopupMenu/Plugin" not in split_list(main.get("ServiceTypes", "")):
            fail("%s: ServiceTypes lacks KonqPopupMenu/Plugin" % path)
        types = set(split_list(main.get("MimeType", "")))
        if not types:
            fail("%s has no MimeType" % path)
        actions = split_list(main.get("Actions", ""))
        if not actions:
            fail("%s lists no Actions" % path)
        for action in actions:
            group = groups.get("Desktop Action " + action)
            if group is None:
                fail("%s: action %s has no [Desktop Action %s]" % (path, action, action))
                continue
            name, command = group.get("Name"), group.get("Exec")
            if not name or not command:
                fail("%s: action %s lacks Name or Exec" % (path, action))
                continue
            if name in entries:
                fail("%s: a second entry named %s" % (path, name))
            entries[name] = (command, types)
        extra = {g for g in groups if g.startswith("Desktop Action ")} - {
            "Desktop Action " + a for a in actions}
        if extra:
            fail("%s: groups no action names: %s" % (path, sorted(extra)))
    return entries


def nemo_actions(prefix):
    """{entry name: (Exec, set of MIME types, extensions)}."""
    entries = {}
    paths = sorted(glob.glob(os.path.join(prefix, "share/nemo/actions/*.nemo_action")))
    if not paths:
        fail("no Nemo action under share/nemo/actions")
    for path in paths:
        group = read_key_file(path).get("Nemo Action")
        if group is None:
            fail("%s has no [Nemo Action]" % path)
            continue
        for key in ("Name", "Exec", "Selection"):
            if not group.get(key):
                fail("%s lacks %s" % (path, key))
        # Nemo pastes the paths in unquoted unless told to quote them.
        if group.get("Quote") != "double":
            fail("%s does not quote the paths (Quote=double): a space would split a name" %
                 path)
        types = set(split_list(group.get("Mimetypes", "")))
        extensions = set(split_list(group.get("Extensions", "")))
        if not types and not extensions:
            fail("%s names neither Mimetypes nor Extensions" % path)
        entries[group.get("Name")] = (group.get("Exec"), types, extensions)
    return entries


def main():
    prefix, orvo = sys.argv[1], sys.argv[2]
    dolphin = dolphin_menus(prefix)
    nemo = nemo_actions(prefix)

    for name in ARCHIVE_ENTRIES | ANY_FILE_ENTRIES:
        if name not in dolphin:
            fail("Dolphin lacks %s" % name)
        if name not in nemo:
            fail("Nemo lacks %s" % name)
        if name in dolphin and name in nemo and dolphin[name][0] != nemo[name][0]:
            fail("%s runs %r in Dolphin but %r in Nemo" % (name, dolphin[name][0], nemo[name][0]))
    for name in ARCHIVE_ENTRIES:
        if name in dolphin and not LHA_TYPES <= dolphin[name][1]:
            fail("Dolphin's %s is not offered for %s" % (name, sorted(LHA_TYPES)))
        if name in nemo and not LHA_TYPES <= nemo[name][1]:
            fail("Nemo's %s is not offered for %s" % (name, sorted(LHA_TYPES)))
    for name in ANY_FILE_ENTRIES:
        if name in dolphin and "all/all" not in dolphin[name][1]:
            fail("Dolphin's %s is not offered for every file and folder" % name)
        if name in nemo and "any" not in nemo[name][2]:
            fail("Nemo's %s is not offered for every file and folder" % name)

    # The application's own action runs the same command as the menus.
    desktop = os.path.join(prefix, "share/applications/org.orvo.Orvo.desktop")
    groups = read_key_file(desktop)
    own = {g.get("Name"): g.get("Exec") for k, g in groups.items()
           if k.startswith("Desktop Action ")}
    for name in ANY_FILE_ENTRIES:
        if own.get(name) != dolphin.get(name, ("",))[0]:
            fail("the desktop file's %s runs %r, the menus %r" %
                 (name, own.get(name), dolphin.get(name, ("",))[0]))

    env = dict(os.environ, QT_QPA_PLATFORM="offscreen")
    help_text = subprocess.run([orvo, "--help"], capture_output=True, text=True, env=env,
                               timeout=60).stdout
    commands = [c for c, *_ in dolphin.values()] + [c for c, *_ in nemo.values()] + \
               [c for c in own.values() if c]
    for command in commands:
        for option in exec_options(command, "menu entry"):
            if not re.search(r"(?<![\w-])%s(?![\w-])" % re.escape(option), help_text):
                fail("%s passes %s, which orvo --help does not document" % (command, option))

    if failures:
        sys.exit("%d menu check(s) failed" % len(failures))
    print("menu entries: %d Dolphin, %d Nemo, all consistent" % (len(dolphin), len(nemo)))


if __name__ == "__main__":
    main()
