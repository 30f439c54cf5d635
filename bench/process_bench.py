#!/usr/bin/env python3
"""quillon-render against the straightforward reference program, end to end.

Runs each command several times, as a script calling the tools would, and
prints the median wall time and the peak memory (resident set) of each, with
the ratios reference / quillon-render. The reference program
(quillon-render-reference, built beside the benchmarks and not installed)
loads the same grid, draws every pixel with one FindSourcePoint on one thread
into a whole image and writes it with Qt.

    bench/process_bench.py [BUILD_DIR] [--runs N]

BUILD_DIR defaults to build/release. The machine's other load shows in the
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
    args = parser.parse_args()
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


if __name__ == "__main__":
    main()
