"""Measures the panel against its floors and writes docs/BENCHMARKS.md (run by ./benchmark).

  benchmark.py            the full run, about five minutes
  benchmark.py --quick    fewer rounds and shorter waits, to try the driver itself
  benchmark.py --report   only writes the report again from the last run's raw output

Runs from the repository root on an X display (./benchmark starts a virtual one), with the
benchmarks built in build-bench. figures.py holds the report's figures, measure.py the runs
that measure them, report.py and the two templates the report.
"""
import json
import os
import shutil
import sys
import tempfile
import time
from pathlib import Path

import measure
import report
from records import MissingFigure, Results

DOC = Path("docs/BENCHMARKS.md")


def load():
    return " ".join(Path("/proc/loadavg").read_text().split()[:3])


def measure_all(programs, rounds, quick):
    results = programs.results
    shutil.rmtree(results, ignore_errors=True)
    results.mkdir(parents=True)
    with tempfile.TemporaryDirectory() as scratch:
        runtime = Path(scratch) / "runtime"
        runtime.mkdir(mode=0o700)
        os.environ["XDG_RUNTIME_DIR"] = str(runtime)
        run_info = {"quick": quick, "load_start": load(),
                    "started": time.strftime("%Y-%m-%d %H:%M UTC", time.gmtime())}
        runner = measure.Runner(programs, rounds, scratch)
        for step in measure.STEPS:
            step(runner)
    run_info["load_end"] = load()
    run_info["niceness"] = os.getpriority(os.PRIO_PROCESS, 0)
    (results / "run-info.json").write_text(json.dumps(run_info, indent=1) + "\n")
    return run_info


def main(arguments):
    if arguments not in ([], ["--quick"], ["--report"]):
        print(__doc__, file=sys.stderr)
        return 2
    programs = measure.Programs()
    info_file = programs.results / "run-info.json"
    if arguments == ["--report"]:
        if not info_file.exists():
            print(f"no earlier run in {programs.results}", file=sys.stderr)
            return 1
        run_info = json.loads(info_file.read_text())
    else:
        run_info = measure_all(programs, measure.QUICK if arguments else measure.FULL,
                               bool(arguments))
    rounds = measure.QUICK if run_info["quick"] else measure.FULL
    report.write(Results(programs.results), programs, rounds, run_info, DOC)
    print(f"Wrote {DOC}")
    lines = DOC.read_text().splitlines()
    start = lines.index("## Summary")
    end = next(i for i in range(start, len(lines)) if lines[i].startswith("¹"))
    print("\n".join(lines[start : end + 1]))
    return 0


if __name__ == "__main__":
    try:
        sys.exit(main(sys.argv[1:]))
    except (measure.BenchFailure, MissingFigure) as failure:
        print(failure, file=sys.stderr)
        sys.exit(1)
