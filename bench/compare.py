#!/usr/bin/env python3
"""Times the codec and its peers on the same inputs and prints ratio tables.

Called by bench/run.sh. Each command runs --runs times; the best (shortest)
wall time counts, which is the least noisy statistic on a shared machine.
Decoding also reports the best CPU time (user + system) of each run, and its
ratio to libdeflate-gunzip on the same data as the yardstick.
Extraction commands start from an empty folder every time.
"""
import argparse
import os
import shutil
import subprocess
import sys
import time

MiB = 1024 * 1024


def timed(cmd, runs, prepare=None, cwd=None, out_path=None):
    """Best wall time of `runs` runs; stdout goes to out_path (rewritten by
    every run) or is discarded."""
    best = None
    for _ in range(runs):
        if prepare:
            prepare()
        out = open(out_path, "wb") if out_path else subprocess.DEVNULL
        t0 = time.perf_counter()
        try:
            subprocess.run(cmd, check=True, cwd=cwd, stdout=out, stderr=subprocess.DEVNULL)
        finally:
            if out_path:
                out.close()
        dt = time.perf_counter() - t0
        best = dt if best is None or dt < best else best
    return best


def cpu_timed(cmd, runs, prepare=None, cwd=None, out_path=None):
    """Best wall time and best CPU time (user + system of the child) of `runs`
    runs; stdout goes to out_path (rewritten by every run) or is discarded."""
    best_wall = best_cpu = None
    for _ in range(runs):
        if prepare:
            prepare()
        out = open(out_path, "wb") if out_path else subprocess.DEVNULL
        t0 = time.perf_counter()
        try:
            proc = subprocess.Popen(cmd, cwd=cwd, stdout=out, stderr=subprocess.DEVNULL)
            _, status, usage = os.wait4(proc.pid, 0)
            proc.returncode = os.waitstatus_to_exitcode(status)
        finally:
            if out_path:
                out.close()
        wall = time.perf_counter() - t0
        if proc.returncode != 0:
            sys.exit(f"{cmd[0]} failed with exit code {proc.returncode}")
        cpu = usage.ru_utime + usage.ru_stime
        best_wall = wall if best_wall is None or wall < best_wall else best_wall
        best_cpu = cpu if best_cpu is None or cpu < best_cpu else best_cpu
    return best_wall, best_cpu


def have(tool):
    return shutil.which(tool) is not None


def fresh(path):
    def go():
        shutil.rmtree(path, ignore_errors=True)
        os.makedirs(path)
    return go


def decode_table(args, data, method):
    name = os.path.basename(data)
    size = os.path.getsize(data)
    arc = os.path.join(args.work, name + ".lzh")
    out = os.path.join(args.work, "out")
    if os.path.exists(arc):
        os.remove(arc)
    if args.lha64:
        subprocess.run([args.lha64, "-a", "-o" + method, arc, name], check=True, cwd=os.path.dirname(data),
                       stdout=subprocess.DEVNULL)
        ours = ("lha64 -x", [args.lha64, "-x", "-w=" + out, arc])
    else:
        subprocess.run([args.bench, "archive", "-lh" + method + "-", "0", data, arc], check=True,
                       stdout=subprocess.DEVNULL)
        ours = ("codec extract", [args.bench, "extract", arc, out])
    peers = []
    if have("lhasa"):
        peers.append(("lhasa (lhasa x)", ["lhasa", "xqw=" + out, arc]))
    if have("7zz"):
        peers.append(("7-Zip (7zz x)", ["7zz", "x", "-y", "-o" + out, arc]))
    if have("bsdtar"):
        peers.append(("bsdtar -xf", ["bsdtar", "-xf", arc, "-C", out]))
    print(f"\nDecode: extraction of a one-entry -lh{method}- archive of {name} "
          f"({size / MiB:.0f} MiB, packed {os.path.getsize(arc) / size * 100:.1f}%)")
    t_ours, cpu_ours = cpu_timed(ours[1], args.runs, fresh(out))
    check = os.path.join(out, name)
    if subprocess.run(["cmp", "-s", check, data]).returncode != 0:
        sys.exit(f"{ours[0]} extracted different bytes")
    print(f"  {'tool':<22}{'MiB/s':>9}{'ours/peer speed':>18}{'CPU ms':>9}")
    print(f"  {ours[0]:<22}{size / MiB / t_ours:>9.1f}{'':>18}{cpu_ours * 1000:>9.0f}")
    for label, cmd in peers:
        t, cpu = cpu_timed(cmd, args.runs, fresh(out))
        print(f"  {label:<22}{size / MiB / t:>9.1f}{t / t_ours:>17.2f}x{cpu * 1000:>9.0f}")
    yardstick(args, data, arc, out, cpu_ours, ours[0])


def yardstick(args, data, arc, out, cpu_ours, label_ours):
    """CPU time against libdeflate-gunzip on a gzip -6 stream of the same
    data, the fastest LZ77 + Huffman decoder in wide use: extraction to a
    file against decompression to a file, and lha64 -t (no output) against
    decompression to /dev/null. Ratios below 1 mean ours needs less CPU."""
    if not have("libdeflate-gunzip") or not have("gzip"):
        print("  (libdeflate-gunzip or gzip missing: no yardstick)")
        return
    gz = os.path.join(args.work, os.path.basename(data) + ".gz")
    if not os.path.exists(gz):
        with open(gz, "wb") as f:
            subprocess.run(["gzip", "-6", "-c", data], check=True, stdout=f)
    name = os.path.basename(data)
    rows = []
    _, cpu_lib = cpu_timed(["libdeflate-gunzip", "-c", gz], args.runs, fresh(out),
                           out_path=os.path.join(out, name))
    rows.append((label_ours + " / gunzip >file", cpu_ours, cpu_lib))
    if args.lha64:
        _, cpu_test = cpu_timed([args.lha64, "-t", arc], args.runs)
        _, cpu_null = cpu_timed(["libdeflate-gunzip", "-c", gz], args.runs)
        rows.append(("lha64 -t / gunzip >null", cpu_test, cpu_null))
    print(f"  {'CPU against libdeflate':<30}{'ours ms':>9}{'libdeflate ms':>15}{'ours/libdeflate':>17}")
    for label, ours, lib in rows:
        print(f"  {label:<30}{ours * 1000:>9.0f}{lib * 1000:>15.0f}{ours / lib:>16.2f}x")


def encode_table(args, data):
    name = os.path.basename(data)
    size = os.path.getsize(data)
    tmp = os.path.join(args.work, "enc.out")
    peers = {}
    for label, cmd in (("gzip -6", ["gzip", "-6", "-c", data]), ("gzip -9", ["gzip", "-9", "-c", data]),
                       ("xz -6", ["xz", "-6", "-T1", "-c", data])):
        if not have(cmd[0]):
            continue
        t = timed(cmd, 1 if label == "xz -6" else args.runs, out_path=tmp)
        peers[label] = (t, os.path.getsize(tmp))
    jlha = {}
    if have("jlha"):
        for m in ("5", "6", "7"):
            arc = os.path.join(args.work, "j.lzh")
            if os.path.exists(arc):
                os.remove(arc)
            t = timed(["jlha", "a0o" + m, arc, name], 1, cwd=os.path.dirname(data))
            # Member data = archive - level-0 header (2 + H bytes) - end mark.
            with open(arc, "rb") as f:
                h = f.read(1)[0]
            jlha[m] = (t, os.path.getsize(arc) - (h + 2) - 1)
    g6 = peers.get("gzip -6")
    g9 = peers.get("gzip -9")
    print(f"\nEncode: {name} ({size / MiB:.0f} MiB)")
    print(f"  {'coder':<16}{'MiB/s':>8}{'size %':>9}{'size/gzip-9':>13}{'speed/gzip-6':>14}{'size/jlha':>11}")
    for label, (t, n) in peers.items():
        print(f"  {label:<16}{size / MiB / t:>8.1f}{n / size * 100:>9.2f}{n / g9[1]:>13.3f}{g6[0] / t:>14.2f}{'':>11}")
    for m, (t, n) in jlha.items():
        print(f"  {'jlha -lh' + m + '-':<16}{size / MiB / t:>8.1f}{n / size * 100:>9.2f}{n / g9[1]:>13.3f}"
              f"{g6[0] / t:>14.2f}{'':>11}")
    for method in ("5", "6", "7"):
        for level in args.levels:
            cmd = [args.bench, "encode", "-lh" + method + "-", str(level), data, tmp]
            t = timed(cmd, args.runs if level < 8 else 1)
            n = os.path.getsize(tmp)
            vs_j = f"{n / jlha[method][1]:.3f}" if method in jlha else "-"
            print(f"  {'lh' + method + ' level ' + str(level):<16}{size / MiB / t:>8.1f}{n / size * 100:>9.2f}"
                  f"{n / g9[1]:>13.3f}{g6[0] / t:>14.2f}{vs_j:>11}")
    os.remove(tmp)


def scaling_table(args, data, busy=False):
    """The default level on 1 and 2 threads (one member cut into chunks),
    with pigz -6 on as many threads as the peer. With `busy`, one process
    that never sleeps runs beside every command, as on a machine doing
    something else: the second thread then competes for a core."""
    name = os.path.basename(data)
    size = os.path.getsize(data)
    tmp = os.path.join(args.work, "scale.out")
    spinner = subprocess.Popen([sys.executable, "-c", "while True: pass"]) if busy else None
    try:
        scaling_rows(args, data, name, size, tmp, busy)
    finally:
        if spinner:
            spinner.kill()
            spinner.wait()
    os.remove(tmp)


def scaling_rows(args, data, name, size, tmp, busy):
    beside = "beside one busy process" if busy else "quiet"
    print(f"\nEncode thread scaling ({beside}): {name} ({size / MiB:.0f} MiB), default level; "
          f"speedup = 1-thread time / time")
    print(f"  {'coder':<16}{'threads':>8}{'seconds':>9}{'MiB/s':>8}{'speedup':>9}{'size %':>9}{'size/pigz':>11}"
          f"{'speed/pigz':>12}")
    pigz = {}
    if have("pigz"):
        for threads in (1, 2):
            t = timed(["pigz", "-6", "-p", str(threads), "-c", data], args.runs, out_path=tmp)
            pigz[threads] = (t, os.path.getsize(tmp))
        for threads, (t, n) in pigz.items():
            print(f"  {'pigz -6':<16}{threads:>8}{t:>9.3f}{size / MiB / t:>8.1f}{pigz[1][0] / t:>9.2f}"
                  f"{n / size * 100:>9.2f}{'':>11}{'':>12}")
    gains = []
    for method in ("5", "6", "7"):
        one = None
        for threads in (1, 2):
            cmd = [args.bench, "encode", "-lh" + method + "-", "0", data, tmp, str(threads)]
            t = timed(cmd, args.runs)
            n = os.path.getsize(tmp)
            one = one or (t, n)
            if n != one[1]:
                sys.exit(f"lh{method} on {threads} threads wrote {n} bytes, on one {one[1]}")
            vs = (f"{n / pigz[threads][1]:>11.3f}{pigz[threads][0] / t:>12.2f}" if threads in pigz else "")
            print(f"  {'lh' + method + ' level 0':<16}{threads:>8}{t:>9.3f}{size / MiB / t:>8.1f}{one[0] / t:>9.2f}"
                  f"{n / size * 100:>9.2f}{vs}")
            if threads == 2:
                gains.append(f"lh{method} {one[0] / t:.2f}")
    if pigz:
        gains.append(f"pigz -6 {pigz[1][0] / pigz[2][0]:.2f}")
    print(f"  two-thread gain ({beside}): " + ", ".join(gains))


def main():
    ap = argparse.ArgumentParser()
    ap.add_argument("--bench", required=True)
    ap.add_argument("--lha64")
    ap.add_argument("--work", required=True)
    ap.add_argument("--runs", type=int, default=3)
    ap.add_argument("--levels", type=lambda s: [int(x) for x in s.split(",")], default=[0, 4, 7, 9])
    ap.add_argument("data", nargs="+")
    args = ap.parse_args()
    print("Ratios: 'ours/peer speed' > 1 means ours is faster; size ratios < 1 mean ours is smaller.")
    print("Level 0 is the default (lazy2); 1 lazy2 with deeper chains; 2-7 price-based over binary trees; 8 and 9 as 7.")
    for d in args.data:
        for method in ("5", "6", "7"):
            decode_table(args, d, method)
    for d in args.data:
        encode_table(args, d)
    for d in args.data:
        scaling_table(args, d)
        scaling_table(args, d, busy=True)


if __name__ == "__main__":
    main()
