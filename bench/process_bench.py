#!/usr/bin/env python3
"""quillon-render against the straightforward reference program, end to end.

Runs each command several times, as a script calling the tools would, and
prints the median wall time and the peak memory (resident set) of each, with
the ratios reference / quillon-render. The reference program
(quillon-render-reference, built beside the benchmarks and not installed)
loads the same grid, draws every pixel with one FindSourcePoint on one thread
into a whole image and writes it with Qt.

    bench/process_bench.py [BUILD_DIR] [--runs N] [--before PROGRAM]
                           [--round N,N,... [--round-runs N] [--round-types png,bmp]]

BUILD_DIR defaults to build/release. --before names another build of
quillon-render (one from before a change): each map is then also drawn by it,
and its time, memory and file size are printed beside this build's, PNG
against BMP; with --round, round maps of those diameters as PNG and BMP too
(each run of a 20000 px disc takes minutes). The machine's other load shows in the
wall times: run it when the machine is quiet. The CPU times are steadier
under load, but a threaded program's CPU time is the sum over its threads.
"""

import argparse
import os
import statistics
import sys
import tempfile
import time


def run_once(argv):
    """Wall seconds, CPU seconds (user + system) and peak resident kilobytes of
    one run of argv."""
    start = time.perf_counter()
    pid = os.fork()
    if pid == 0:
        devnull = os.open(os.devnull, os.O_WRONLY)
        os.dup2(devnull, 1)
        os.dup2(devnull, 2)
        try:
            os.execv(argv[0], argv)
        finally:
            os._exit(127)
    _, status, usage = os.wait4(pid, 0)
    seconds = time.perf_counter() - start
    if not os.WIFEXITED(status) or os.WEXITSTATUS(status) != 0:
        sys.exit(f"failed: {' '.join(argv)}")
    return seconds, usage.ru_utime + usage.ru_stime, usage.ru_maxrss


def measure(argv, runs):
    """Medians of wall seconds, CPU seconds and peak kilobytes."""
    results = [run_once(argv) for _ in range(runs)]
    return tuple(statistics.median(r[i] for r in results) for i in range(3))


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("build", nargs="?", default="build/release")
    parser.add_argument("--runs", type=int, default=7)
    parser.add_argument("--before", help="another quillon-render to compare with")
    parser.add_argument("--round", help="diameters of round maps to compare, e.g. 6000,20000")
    parser.add_argument("--round-runs", type=int, default=1)
    parser.add_argument("--round-types", default="png,bmp")
    args = parser.parse_args()
    if args.round and not args.before:
        sys.exit("--round compares with --before")
    bin_dir = os.path.join(args.build, "bin")
    fast = os.path.join(bin_dir, "quillon-render")
    reference = os.path.join(bin_dir, "quillon-render-reference")
    for tool in (fast, reference):
        if not os.access(tool, os.X_OK):
            sys.exit(f"{tool} is missing: build the release preset first")

    with tempfile.TemporaryDirectory() as tmp:
        view = ["--lat", "51.5", "--lon", "0"]

        def render(tool, size, ext="bmp"):
            return [tool, *view, "--size", size, "-o", os.path.join(tmp, "map." + ext)]

        help_time, help_cpu, help_mem = measure([fast, "--help"], args.runs)
        load_time, load_cpu, load_mem = measure(render(fast, "1x1"), args.runs)
        print(f"{'command':34} {'wall ms':>9} {'CPU ms':>8} {'peak MB':>8}")
        print(f"{'quillon-render --help':34} {help_time * 1e3:9.1f} {help_cpu * 1e3:8.1f} "
              f"{help_mem / 1024:8.1f}")
        print(f"{'quillon-render 1x1 (grid load)':34} {load_time * 1e3:9.1f} "
              f"{load_cpu * 1e3:8.1f} {load_mem / 1024:8.1f}")
        print()
        print(f"{'size':14} {'ref wall':>9} {'ref CPU':>8} {'ref MB':>7} | {'wall':>8} {'CPU':>8} "
              f"{'MB':>6} | {'wall ratio':>10} {'x --help':>8}")
        for size, ext in (("1600x800", "bmp"), ("4800x2400", "bmp"), ("1600x800", "png"),
                          ("4800x2400", "png")):
            ref_time, ref_cpu, ref_mem = measure(render(reference, size, ext),
                                                 max(3, args.runs // 2))
            our_time, our_cpu, our_mem = measure(render(fast, size, ext), args.runs)
            print(f"{size + ' ' + ext:14} {ref_time * 1e3:9.1f} {ref_cpu * 1e3:8.1f} "
                  f"{ref_mem / 1024:7.1f} | {our_time * 1e3:8.1f} {our_cpu * 1e3:8.1f} "
                  f"{our_mem / 1024:6.1f} | {ref_time / our_time:10.2f} "
                  f"{our_time / help_time:8.2f}")
        if args.before:
            compare_before(args.before, fast, render, args.runs)
        if args.round:
            sizes = [int(n) for n in args.round.split(",")]
            compare_round(args.before, fast, view, tmp, sizes, args.round_types.split(","),
                          args.round_runs)


def compare_before(before, fast, render, runs):
    """Each map drawn by the build before and this one in turn, run by run, with
    the files' sizes and the PNG's time as a multiple of the BMP's."""
    print()
    print(f"{'size':14} {'before ms':>10} {'MB':>6} {'bytes':>10} | {'after ms':>9} "
          f"{'MB':>6} {'bytes':>10} | {'x BMP before':>12} {'x BMP after':>11}")
    bmp_times = {}
    for size in ("1600x800", "4800x2400"):
        for ext in ("bmp", "png"):
            pairs = []
            for _ in range(runs):
                pairs.append((run_once(render(before, size, ext)), run_once(render(fast, size, ext))))
            old = [statistics.median(p[0][i] for p in pairs) for i in range(3)]
            new = [statistics.median(p[1][i] for p in pairs) for i in range(3)]
            old_bytes = file_size(render(before, size, ext))
            new_bytes = file_size(render(fast, size, ext))
            if ext == "bmp":
                bmp_times[size] = (old[0], new[0])
            ratios = ""
            if ext == "png":
                ratios = (f"{old[0] / bmp_times[size][0]:12.2f} "
                          f"{new[0] / bmp_times[size][1]:11.2f}")
            print(f"{size + ' ' + ext:14} {old[0] * 1e3:10.1f} {old[2] / 1024:6.1f} "
                  f"{old_bytes:10d} | {new[0] * 1e3:9.1f} {new[2] / 1024:6.1f} "
                  f"{new_bytes:10d} | {ratios}")


def compare_round(before, fast, view, tmp, sizes, types, runs):
    """Round maps of each diameter drawn by the build before and this one in
    turn: wall time, peak memory and file size."""
    print()
    print(f"{'round':14} {'before ms':>10} {'MB':>7} {'bytes':>10} | {'after ms':>9} "
          f"{'MB':>7} {'bytes':>10}")
    for n in sizes:
        for ext in types:
            def disc(tool):
                return [tool, *view, "--shape", "round", "--size", str(n), "-o",
                        os.path.join(tmp, "disc." + ext)]
            pairs = []
            for _ in range(runs):
                old_run = run_once(disc(before))
                old_bytes = os.path.getsize(disc(before)[-1])
                new_run = run_once(disc(fast))
                new_bytes = os.path.getsize(disc(fast)[-1])
                pairs.append((old_run, new_run))
            old = [statistics.median(p[0][i] for p in pairs) for i in range(3)]
            new = [statistics.median(p[1][i] for p in pairs) for i in range(3)]
            print(f"{str(n) + ' ' + ext:14} {old[0] * 1e3:10.1f} {old[2] / 1024:7.1f} "
                  f"{old_bytes:10d} | {new[0] * 1e3:9.1f} {new[2] / 1024:7.1f} {new_bytes:10d}")


def file_size(argv):
    """Bytes of the file argv writes, after one more run."""
    run_once(argv)
    return os.path.getsize(argv[-1])


if __name__ == "__main__":
    main()
