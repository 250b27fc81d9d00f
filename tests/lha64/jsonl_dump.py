#!/usr/bin/env python3
"""Reads the JSON Lines that lha64 --json wrote (the file named first) with
Python's own JSON parser, and writes every record again in a framing that a
C++ test reads without a JSON parser of its own. Exits 1, saying why, when a
line is not valid UTF-8, not one JSON object, or has no "type".

Framing, per record: "R N\n", then N fields, each "T KLEN VLEN\n" + key +
value, with T one of s (string), n (number), b (true/false) or z (null);
lengths in bytes of the UTF-8 text."""
import json
import sys


def main() -> int:
    data = open(sys.argv[1], "rb").read()
    if data and not data.endswith(b"\n"):
        print("the last line has no line feed", file=sys.stderr)
        return 1
    out = []
    for number, raw in enumerate(data.split(b"\n")[:-1] if data else [], 1):
        try:
            text = raw.decode("utf-8", errors="strict")
            record = json.loads(text)
        except (UnicodeDecodeError, ValueError) as e:
            print(f"line {number}: {e}: {raw!r}", file=sys.stderr)
            return 1
        if not isinstance(record, dict) or not isinstance(record.get("type"), str):
            print(f"line {number}: not an object with a type: {raw!r}", file=sys.stderr)
            return 1
        out.append(f"R {len(record)}\n".encode())
        for key, value in record.items():
            if value is None:
                kind, text = "z", ""
            elif isinstance(value, bool):
                kind, text = "b", "true" if value else "false"
            elif isinstance(value, (int, float)):
                kind, text = "n", str(value)
            elif isinstance(value, str):
                kind, text = "s", value
            else:
                print(f"line {number}: nested value for {key}", file=sys.stderr)
                return 1
            k, v = key.encode("utf-8", "surrogatepass"), text.encode("utf-8", "surrogatepass")
            out.append(f"{kind} {len(k)} {len(v)}\n".encode() + k + v)
    sys.stdout.buffer.write(b"".join(out))
    return 0


if __name__ == "__main__":
    sys.exit(main())
