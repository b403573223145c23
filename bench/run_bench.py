#!/usr/bin/env python3
"""Runs every benchmark of the editor and prints one table.

Each figure is the median of the editor's samples against the median of a
baseline measured in the same run; the ratio is what the target is about.
Usage: run_bench.py --build-dir DIR [--records N] [--quick] [--json FILE]
"""

import argparse
import atexit
import json
import os
import shutil
import statistics
import subprocess
import sys
import tempfile
import time

MAX_RECORDS = 32767


def duration(ms):
    return f"{ms * 1000:.1f} us" if ms < 1 else f"{ms:.2f} ms"


def run(command, env):
    done = subprocess.run(command, env=env, stdout=subprocess.PIPE, stderr=subprocess.PIPE,
                          text=True, check=False)
    if done.returncode != 0:
        sys.stderr.write(done.stderr)
        raise SystemExit(f"run_bench: {' '.join(command)} failed with {done.returncode}")
    return done.stdout


def last_json_line(text):
    return json.loads(text.strip().splitlines()[-1])


def records_figures(build, env, quick):
    repetitions, min_time = (2, 0.001) if quick else (15, 0.2)
    out = run([os.path.join(build, "bench", "bench_records"),
               "--benchmark_format=json",
               f"--benchmark_repetitions={repetitions}",
               "--benchmark_report_aggregates_only=true",
               "--benchmark_enable_random_interleaving=true",
               f"--benchmark_min_time={min_time}"], env)
    medians = {}
    for entry in json.loads(out)["benchmarks"]:
        if entry.get("aggregate_name") == "median":
            name = entry["run_name"].split("/")[0]
            scale = {"ns": 1e-6, "us": 1e-3, "ms": 1.0, "s": 1e3}[entry["time_unit"]]
            medians[name] = entry["real_time"] * scale
    return [
        ("Remove middle record", medians["storeRemoveMiddle"], medians["vectorEraseMiddle"], 1.5),
        ("save (encode + atomic write)", medians["storeWriteSpeechFile"],
         medians["plainWriteFsyncRename"], 1.5),
        ("open (read + parse records)", medians["storeReadSpeechFile"],
         medians["plainReadDecode"], 1.5),
        ("Find, whole store (vs plain scan of the strings)", medians["storeFindRecord"],
         medians["plainScanStrings"], 1.5),
        ("records table filter change", medians["tableFilterChange"], medians["plainPassFilter"], 1.5),
        ("statistics (count all)", medians["storeSpeechStats"], medians["plainPassOverStrings"], 2.0),
        ("Replace All (vs QString::replace)", medians["storeReplaceAll"],
         medians["plainReplaceTexts"], 2.0),
        ("spelling pass (vs bare Hunspell)", medians["storeSpellingPass"],
         medians["hunspellSameWords"], 1.3),
        # Statistics and Check Records kept current by row: what following one
        # stored text adds to the store itself.
        ("store one text, stats + check follow (vs store)", medians["storeSetItemLiveStatsCheck"],
         medians["storeSetItem"], 2.0),
        ("recovery journal write", medians["journalWrite"], medians["storeWriteSpeechFile"], 1.5),
        # Absolute limits: the snapshot holds up the windows; 1 ms against a 1 ms baseline.
        ("journal snapshot, UI thread", medians["journalSnapshot"], 1.0, 1.0),
        ("  (first snapshot of a run)", medians["journalSnapshotFull"], 1.0, 1.0),
        ("journal recovery, 10,000 changes", medians["journalReadLog"], medians["journalReadSnapshot"], 1.5),
    ]


def window_figures(build, env, quick):
    repetitions = "2" if quick else "31"
    program = os.path.join(build, "bench", "bench_windows")
    rows = []
    for figure, title, target in (("store-cycle", "store one text (cmdAdd)", 1.15),
                                  ("store-tools", "store, Statistics+Check open", 1.5),
                                  ("clear-undo", "undo Clear Database (vs store)", 1.5),
                                  ("add-batch", "add-node OK, full batch", 1.3),
                                  ("replace-all", "Replace All, window + undo step", 2.0)):
        result = last_json_line(run([program, figure, "--repetitions", repetitions], env))
        rows.append((title, statistics.median(result["ours"]),
                     statistics.median(result["baseline"]), target))
    # The records table: a filter change is held to one frame at 60 Hz; its
    # opening is shown beside it.
    output = run([program, "table-filter", "--repetitions", repetitions], env).strip().splitlines()
    opened = json.loads(output[-2])["open_ms"]
    result = json.loads(output[-1])
    frame = 1000.0 / 60.0
    rows.append(("table filter + paint (1 frame)", statistics.median(result["ours"]), frame, 1.0))
    rows.append(("  (same, vs plain pass)", statistics.median(result["ours"]),
                 statistics.median(result["baseline"]), None))
    rows.append(("  (table opens, vs 1 frame)", opened, frame, None))
    return rows


def startup_figures(build, env, quick):
    runs = 2 if quick else 21
    program = os.path.join(build, "bench", "bench_windows")
    speech = os.path.join(tempfile.mkdtemp(prefix="cindral-bench-"), "start.txt")
    run([program, "open-startup", speech, "--write"], env)
    commands = {"ours": [program, "startup"],
                "open": [program, "open-startup", speech],
                "bare": [os.path.join(build, "bench", "barewindow"), "startup"],
                "label": [os.path.join(build, "bench", "barewindow"), "label-startup"]}
    samples = {key: [] for key in commands}
    # One untimed run each fills the page cache; then they alternate.
    for i in range(runs + 1):
        for key, command in commands.items():
            start = time.perf_counter()
            run(command, env)
            if i > 0:
                samples[key].append((time.perf_counter() - start) * 1e3)
    bare = statistics.median(samples["bare"])
    label = statistics.median(samples["label"])
    # Any window with text pays for finding and loading a font; the program is held to
    # a bare window that shows one label.
    shutil.rmtree(os.path.dirname(speech), ignore_errors=True)
    return [("start-up to first paint", statistics.median(samples["ours"]), label, 1.2),
            # Started with a file, as from a launcher: the editor with its records
            # readable, held to 0.3 s; beside it the same against the bare window.
            ("start with a file (0.3 s)", statistics.median(samples["open"]), 300.0, 1.0),
            ("  (same, vs bare window + label)", statistics.median(samples["open"]), label, None),
            # Not a target: how much of a start any text at all costs against the bare window.
            ("  (bare window + one label)", label, bare, None)]


def memory_figure(build, env, quick):
    runs = 1 if quick else 3
    ours, bare = [], []
    for _ in range(runs):
        ours.append(last_json_line(run([os.path.join(build, "bench", "bench_windows"), "memory"],
                                       env))["peak_kb"])
        bare.append(last_json_line(run([os.path.join(build, "bench", "barewindow"), "memory"],
                                       env))["peak_kb"])
    return statistics.median(ours) / 1024, statistics.median(bare) / 1024


def reading_memory_figures(build, env, quick):
    """Peak memory of the check and of Open against the size of the file they read:
    a file of nothing but line feeds, and a valid speech file of full records."""
    size = (1 if quick else 61) * 1000 * 1000
    program = os.path.join(build, "bench", "bench_records")
    rows = []
    with tempfile.TemporaryDirectory() as folder:
        feeds = os.path.join(folder, "feeds.txt")
        with open(feeds, "wb") as out:
            for _ in range(1 if quick else 63):
                out.write(b"\n" * (1024 * 1024))
        valid = os.path.join(folder, "valid.txt")
        text_bytes = size // MAX_RECORDS - len(b"K00000 = { }\r\n")
        with open(valid, "wb") as out:
            for i in range(MAX_RECORDS):
                out.write(b"K%05d = { " % i + b"w" * text_bytes + b"}\r\n")
        for name, path in (("line feeds", feeds), ("valid file", valid)):
            megabytes = os.path.getsize(path) / (1024 * 1024)
            for mode, title in (("check-memory", "--check"), ("open-memory", "Open")):
                peak_kb = last_json_line(run([program, mode, path], env))["peak_kb"]
                rows.append((f"{title} memory, {name}", peak_kb / 1024, megabytes, 4.0))
    return rows


def journal_bytes(build, env):
    """Bytes the recovery journal writes, against one full write of it: (title, ours, full, limit)."""
    result = last_json_line(run([os.path.join(build, "bench", "bench_records"), "journal-bytes"], env))
    return [("journal, 20 characters typed", result["typing"], result["full"], 100 * 1000),
            ("journal, one text stored", result["stored"], result["full"], 4 * 1000)]


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--build-dir", required=True)
    parser.add_argument("--records", type=int)
    parser.add_argument("--quick", action="store_true",
                        help="few records and samples: checks that everything runs")
    parser.add_argument("--json", help="also write the figures to this file")
    args = parser.parse_args()

    records = args.records or int(os.environ.get("CINDRAL_BENCH_RECORDS") or 0) \
        or (200 if args.quick else MAX_RECORDS)
    env = dict(os.environ)
    env["CINDRAL_BENCH_RECORDS"] = str(records)
    # The windows keep settings, recent files and journals: a home of the run's own,
    # so that a benchmark never touches the user's.
    home = tempfile.mkdtemp(prefix="cindral-bench-home-")
    atexit.register(shutil.rmtree, home, True)
    env["HOME"] = home
    for name, folder in (("XDG_CONFIG_HOME", "config"), ("XDG_DATA_HOME", "data"),
                         ("XDG_CACHE_HOME", "cache")):
        env[name] = os.path.join(home, folder)
    if not env.get("QT_QPA_PLATFORM"):
        env["QT_QPA_PLATFORM"] = "xcb" if env.get("DISPLAY") else "offscreen"
    platform = env["QT_QPA_PLATFORM"]

    build = os.path.abspath(args.build_dir)
    rows = records_figures(build, env, args.quick)
    rows += window_figures(build, env, args.quick)
    rows += startup_figures(build, env, args.quick)
    ours_mb, bare_mb = memory_figure(build, env, args.quick)
    reading_rows = reading_memory_figures(build, env, args.quick)
    journal_rows = journal_bytes(build, env)

    print(f"\n{records} records, Qt platform {platform}; medians of one run\n")
    header = f"{'figure':<30} {'ours':>12} {'baseline':>12} {'ratio':>9} {'target':>10}  result"
    print(header)
    print("-" * len(header))
    missed = []
    table = []
    for title, ours, baseline, target in rows:
        ratio = ours / baseline if baseline > 0 else float("inf")
        if target is None:
            table.append({"figure": title.strip(), "ours_ms": ours, "baseline_ms": baseline,
                          "ratio": ratio, "reference": True})
            print(f"{title:<30} {duration(ours):>12} {duration(baseline):>12} {ratio:>8.2f}x "
                  f"{'-':>10}  reference")
            continue
        met = ratio <= target
        table.append({"figure": title, "ours_ms": ours, "baseline_ms": baseline,
                      "ratio": ratio, "target_ratio": target, "met": met})
        print(f"{title:<30} {duration(ours):>12} {duration(baseline):>12} {ratio:>8.2f}x "
              f"{'<= ' + str(target) + 'x':>10}  {'met' if met else 'MISSED'}")
        if not met:
            missed.append(title)
    extra = ours_mb - bare_mb
    met = extra <= 20.0
    table.append({"figure": "peak memory", "ours_mb": ours_mb, "baseline_mb": bare_mb,
                  "extra_mb": extra, "target_extra_mb": 20.0, "met": met})
    print(f"{'peak memory (VmHWM)':<30} {ours_mb:>9.1f} MB {bare_mb:>9.1f} MB {extra:>+6.1f} MB "
          f"{'<= +20 MB':>10}  {'met' if met else 'MISSED'}")
    if not met:
        missed.append("peak memory")

    for title, ours, file_mb, target in reading_rows:
        ratio = ours / file_mb
        met = ratio <= target
        table.append({"figure": title, "ours_mb": ours, "file_mb": file_mb, "ratio": ratio,
                      "target_ratio": target, "met": met})
        print(f"{title:<30} {ours:>9.1f} MB {file_mb:>9.1f} MB {ratio:>8.2f}x "
              f"{'<= ' + str(target) + 'x':>10}  {'met' if met else 'MISSED'}")
        if not met:
            missed.append(title)

    for title, ours, full, limit in journal_rows:
        met = ours <= limit
        table.append({"figure": title, "ours_bytes": ours, "full_write_bytes": full,
                      "target_bytes": limit, "met": met})
        print(f"{title:<30} {ours / 1000:>9.1f} KB {full / 1000:>9.1f} KB {ours / full:>8.4f}x "
              f"{'<= ' + str(limit // 1000) + ' KB':>10}  {'met' if met else 'MISSED'}")
        if not met:
            missed.append(title)

    if args.json:
        with open(args.json, "w", encoding="utf-8") as out:
            json.dump({"records": records, "platform": platform, "figures": table}, out, indent=2)
    if args.quick:
        print("\n(quick run: the figures only show that every benchmark runs)")
    elif missed:
        print(f"\nmissed: {', '.join(missed)}")


if __name__ == "__main__":
    main()
