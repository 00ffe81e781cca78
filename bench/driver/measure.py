"""The measuring: which programs run, how often, in what order, and into which record.

Each step of STEPS runs one measurement and writes its records (files of the results folder,
named without ".txt"), which figures.py's rows read. A new measurement is a function here that
takes the Runner and is added to STEPS; a program that does not show a window on the X display
(or, as bench/windows/measure, watches its own) runs through Runner.run_output, one that does
through Runner.run_probe, like the steps below.
"""
import os
import shutil
import socket
import subprocess
import tempfile
import threading
from dataclasses import dataclass
from pathlib import Path

from figures import PARTS


class BenchFailure(Exception):
    """A program misbehaved: no figures are written."""


@dataclass(frozen=True)
class Rounds:
    rounds: int  # start-up and peak memory, each kind
    part_rounds: int  # start-up step by step and the floor's parts
    idle: int  # seconds of idle load
    clicks: int  # Set clicks for the command latency
    initializes: int  # Initialize clicks for the pacing
    changes: int  # line changes for click tuning
    component_changes: int  # line changes for the port component alone
    remote_rounds: int  # a client's F beside Set
    remote_gets: int  # f answered while idle
    remote_seconds: int  # a polling client, and the listener idle
    settings_megabytes: int  # the settings file the close saves


FULL = Rounds(10, 6, 10, 50, 3, 50, 2000, 50, 200, 10, 10)
QUICK = Rounds(3, 2, 3, 10, 1, 10, 200, 10, 50, 3, 10)


@dataclass(frozen=True)
class Programs:
    """The built programs, relative to the repository root as the report quotes them."""

    build: Path = Path("build-bench")

    @property
    def results(self):
        return self.build / "bench-results"

    @property
    def panel(self):
        return self.build / "src/quarnel"

    @property
    def floor(self):
        return self.build / "bench/quarnel_floor"

    @property
    def parts(self):
        return self.build / "bench/quarnel_floor_parts"

    @property
    def phases(self):
        return self.build / "bench/startup_phases"

    @property
    def probe(self):
        return self.build / "bench/window_probe"

    @property
    def shim(self):
        found = sorted(self.build.rglob("libquarnel_modem_shim.so"))
        return found[0] if found else Path("libquarnel_modem_shim.so")

    def wire_command(self, r):
        return [str(self.build / "bench/panel_wire_bench"), str(r.clicks), str(r.initializes),
                str(r.changes)]

    def component_command(self, r):
        return [str(self.build / "bench/click_tuning_bench"), str(r.component_changes),
                str(r.idle)]

    def windows_command(self, r):
        return ["bench/windows/measure", str(r.rounds)]

    @property
    def memories(self):
        return self.build / "bench/memories_bench"

    def memories_open_command(self, memories_list):
        return [str(self.memories), "open", str(memories_list)]

    def memories_recall_command(self, r, memories_list):
        return [str(self.memories), "recall", str(memories_list), str(r.clicks)]

    @property
    def schedule(self):
        return self.build / "bench/schedule_bench"

    def schedule_read_command(self, schedule_file):
        return [str(self.schedule), "read", str(schedule_file)]

    def schedule_open_command(self, schedule_file):
        return [str(self.schedule), "open", str(schedule_file)]

    def schedule_onnow_command(self, schedule_file):
        return [str(self.schedule), "onnow", str(schedule_file)]

    def settings_close_command(self, r):
        return [str(self.build / "bench/settings_close_bench"), str(r.settings_megabytes),
                str(r.rounds)]

    def devices_command(self, r):
        return [str(self.build / "bench/device_list_bench"), str(max(r.rounds, 10))]

    def memories_read_command(self, long_list):
        return [str(self.memories), "read", str(long_list)]

    def memories_import_command(self, memories_list, imported):
        return [str(self.memories), "import", str(memories_list), str(imported)]

    def remote_command(self, r):
        return [str(self.build / "bench/remote_bench"), str(r.remote_rounds), str(r.remote_gets),
                str(r.remote_seconds)]


def free_port():
    """A loopback port that nothing listens on."""
    with socket.socket() as probe:
        probe.bind(("127.0.0.1", 0))
        return probe.getsockname()[1]


def listening(port):
    """Whether something listens on the port (looked at with ss; no connection is made)."""
    out = subprocess.run(["ss", "-Hltn", f"sport = :{port}"], capture_output=True, text=True)
    return len(out.stdout.splitlines()) == 1


class Probe:
    """One run of a program under window_probe, its line appended to a record when it ends."""

    def __init__(self, runner, record, process, port):
        self.runner, self.record, self.process = runner, record, process
        self.port = port  # the listener's port when remote control is on, else None

    def finish(self):
        out, _ = self.process.communicate()
        if self.process.returncode != 0:
            raise BenchFailure(self.runner.log_tail())
        with open(self.record, "a") as record:
            record.write(out.replace("\n", " ") + "\n")


class Runner:
    def __init__(self, programs, rounds, scratch):
        self.programs, self.r, self.scratch = programs, rounds, Path(scratch)
        self.results = programs.results
        self.log = self.results / "programs.log"

    # The long list of memories the runs with memories find, the longer one the reader alone
    # reads and the one imported into the first, each written once for the whole run by the
    # panel's own writer.
    MEMORIES = 10000
    READ_MEMORIES = 100000
    IMPORT_MEMORIES = 50000

    def memories_list(self, rows=MEMORIES):
        path = self.scratch / ("memories.csv" if rows == self.MEMORIES else f"memories-{rows}.csv")
        if not path.exists():
            command = [str(self.programs.memories), "write", str(path), str(rows)]
            if subprocess.run(command).returncode != 0:
                raise BenchFailure("memories_bench could not write the list of memories")
        return path

    # The schedule the runs with a schedule find: a real season's file when
    # QUARNEL_SCHEDULE_FILE names one, else one of SCHEDULE rows in its shapes, written once.
    SCHEDULE = 10000

    def schedule_file(self):
        given = os.environ.get("QUARNEL_SCHEDULE_FILE")
        if given:
            if not Path(given).is_file():
                raise BenchFailure(f"QUARNEL_SCHEDULE_FILE names no file: {given}")
            return Path(given)
        path = self.scratch / "schedule.csv"
        if not path.exists():
            command = [str(self.programs.schedule), "write", str(path), str(self.SCHEDULE)]
            if subprocess.run(command).returncode != 0:
                raise BenchFailure("schedule_bench could not write the schedule")
        return path

    def record(self, name):
        return self.results / f"{name}.txt"

    def log_tail(self):
        return "\n".join(self.log.read_text().splitlines()[-5:])

    # A settings folder of its own for one run: port 1 becomes a link to a fresh pty (made by the
    # probe), every other port an entry that is no device, so nothing ever reaches a system serial
    # port. "quiet": the stored settings restore nothing that sends a command; "first": none
    # stored; "remote": as quiet, with the listener switched on at a free loopback port;
    # "memories": as quiet, with the long list of memories beside the settings; "schedule": as
    # quiet, with the schedule beside the settings.
    def settings_folder(self, kind):
        folder = Path(tempfile.mkdtemp(prefix="config.", dir=self.scratch))
        ports = folder / "Kavro Programs/Quarnel/ports"
        ports.mkdir(parents=True)
        for n in range(2, 15):
            (ports / f"com{n}").touch()
        settings = folder / "Kavro Programs/Quarnel.conf"
        if kind in ("quiet", "remote", "memories", "schedule"):
            settings.write_text("[Startup]\nMode=1\n")
        if kind == "memories":
            shutil.copyfile(self.memories_list(), ports.parent / "memories.csv")
        if kind == "schedule":
            shutil.copyfile(self.schedule_file(), ports.parent / "schedule.csv")
        if kind == "remote":
            port = free_port()
            with open(settings, "a") as file:
                file.write(f"[Remote%20Control]\nEnabled=true\nAddress=127.0.0.1\nPort={port}\n")
            return folder, port
        return folder, None

    def start_probe(self, kind, record, options, program):
        """Starts the program under the probe with a settings folder of its own, port 1 on a pty."""
        folder, port = self.settings_folder(kind)
        link = folder / "Kavro Programs/Quarnel/ports/com1"
        command = [str(self.programs.probe), "--port-link", str(link), *options, "--",
                   *map(str, program)]
        env = dict(os.environ, XDG_CONFIG_HOME=str(folder))
        with open(self.log, "a") as log:
            process = subprocess.Popen(command, env=env, stdout=subprocess.PIPE, stderr=log,
                                       text=True)
        return Probe(self, record, process, port)

    def run_probe(self, kind, record, options, program):
        self.start_probe(kind, record, options, program).finish()

    def run_output(self, command, name, what):
        """Runs a bench program, its output to the record `name`, its log beside it."""
        with open(self.record(name), "w") as out, open(self.results / f"{name}.log", "w") as log:
            if subprocess.run(command, stdout=out, stderr=log).returncode != 0:
                raise BenchFailure(
                    (self.results / f"{name}.log").read_text()
                    + f"{what}: the panel did not behave; no figures written")


# ---- The steps -------------------------------------------------------------------------------

# The kinds of start-up run: the floor, and the panel with the settings of each kind.
STARTUP_KINDS = ["floor", "quiet", "first", "remote", "memories", "schedule"]


def startup(run):
    print(f"== start-up and peak memory: {run.r.rounds} rounds of the floor, the panel, "
          "the panel's first run, the panel with remote control on, the panel with "
          f"{run.MEMORIES} memories, the panel with a schedule", flush=True)
    programs = run.programs
    # One of each first, so that every measured run finds the system's caches warm.
    warm = run.scratch / "warm"
    run.run_probe("quiet", warm, ["--hold", "0.5"], [programs.floor])
    run.run_probe("quiet", warm, ["--hold", "0.5"], [programs.panel])
    for round_ in range(1, run.r.rounds + 1):
        # The order turns each round, so that no kind always runs after the same neighbour.
        turn = round_ % len(STARTUP_KINDS)
        for kind in STARTUP_KINDS[turn:] + STARTUP_KINDS[:turn]:
            # The panel writes its settings file, flushed to disk, as it closes: no run should
            # wait on the disk for the run before it.
            os.sync()
            if kind == "floor":
                run.run_probe("quiet", run.record("startup-floor"), ["--hold", "1"],
                              [programs.floor])
            else:
                run.run_probe(kind, run.record(f"startup-{kind}"), ["--hold", "1"],
                              [programs.panel])


def phases_and_parts(run):
    parts = [part for part, _ in PARTS]
    print(f"== start-up step by step, and the panel's parts on top of the floor: "
          f"{run.r.part_rounds} rounds", flush=True)
    programs, hold = run.programs, ["--hold", "0.3"]
    for _ in range(run.r.part_rounds):
        run.run_probe("quiet", run.record("phases-panel"), hold, [programs.phases, "panel"])
        run.run_probe("quiet", run.record("phases-floor"), hold, [programs.phases, "floor"])
        run.run_probe("quiet", run.record("parts-none"), hold, [programs.parts])
        for part in parts:
            run.run_probe("quiet", run.record(f"parts-{part}"), hold, [programs.parts, part])
        run.run_probe("quiet", run.record("parts-all"), hold, [programs.parts, *parts])
        run.run_probe("quiet", run.record("parts-floor"), hold, [programs.floor])


def idle(run):
    print(f"== idle load over {run.r.idle} s, each beside the floor", flush=True)
    programs, options = run.programs, ["--hold", "2", "--idle", str(run.r.idle)]
    # The lines the shim plays: CTS, DSR and DCD asserted, and no waiting for changes, so the
    # panel's line watcher reads them every 10 ms as on a driver that cannot wait.
    lines = run.scratch / "lines"
    lines.write_text("cts dsr dcd\n")
    beside = run.start_probe("quiet", run.record("idle-floor-1"), options, [programs.floor])
    run.run_probe("quiet", run.record("idle-pty"), options, [programs.panel])
    beside.finish()
    beside = run.start_probe("quiet", run.record("idle-floor-2"), options, [programs.floor])
    run.run_probe("quiet", run.record("idle-shim"), options,
                  ["env", f"LD_PRELOAD={programs.shim}", f"QUARNEL_MODEM_LINES={lines}",
                   programs.panel])
    beside.finish()


def wire(run):
    print("== command latency, pacing and click tuning on ptys", flush=True)
    run.run_output(run.programs.wire_command(run.r), "wire", "panel_wire_bench")


def component(run):
    print("== click tuning, the port component alone", flush=True)
    with open(run.record("click-component"), "w") as out, \
            open(run.results / "click-component.log", "w") as log:
        subprocess.run(run.programs.component_command(run.r), stdout=out, stderr=log)


def settings_close(run):
    print(f"== the close with a {run.r.settings_megabytes} MB settings file beside one save of it: "
          f"{run.r.rounds} rounds", flush=True)
    run.run_output(run.programs.settings_close_command(run.r), "settings-close",
                   "settings_close_bench")


def remote(run):
    print("== remote control: F to the wire, f while idle, a polling client", flush=True)
    run.run_output(run.programs.remote_command(run.r), "remote", "remote_bench")
    print("== remote control: the real program idle with the listener on, beside the floor",
          flush=True)
    options = ["--hold", "2", "--idle", str(run.r.idle)]
    beside = run.start_probe("quiet", run.record("remote-idle-floor"), options,
                             [run.programs.floor])
    panel = run.start_probe("remote", run.record("remote-idle"), options, [run.programs.panel])
    # Whether the listener is up, looked at once the window has come (no connection is made).
    seen = []
    look = threading.Timer(1.5, lambda: seen.append(listening(panel.port)))
    look.start()
    panel.finish()
    beside.finish()
    look.join()
    if seen != [True]:
        raise BenchFailure(
            f"the panel did not listen on port {panel.port} with the listener switched on")


def memories(run):
    print(f"== memories: {run.MEMORIES} opened to a drawn table, {run.READ_MEMORIES} read, "
          f"{run.IMPORT_MEMORIES} imported ({run.r.rounds} runs each), "
          f"a recall beside Set ({run.r.clicks} each)", flush=True)
    memories_list = run.memories_list()
    fresh_runs = [("memories-open", run.programs.memories_open_command(memories_list)),
                  ("memories-read",
                   run.programs.memories_read_command(run.memories_list(run.READ_MEMORIES))),
                  ("memories-import",
                   run.programs.memories_import_command(
                       memories_list, run.memories_list(run.IMPORT_MEMORIES)))]
    for name, command in fresh_runs:
        with open(run.record(name), "w") as record, \
                open(run.results / f"{name}.log", "w") as log:
            # One run first, not counted, so that every measured run finds the system's caches
            # warm.
            for out in [subprocess.DEVNULL] + [record] * run.r.rounds:
                os.sync()
                done = subprocess.run(command, stdout=out, stderr=log)
                if done.returncode != 0:
                    raise BenchFailure((run.results / f"{name}.log").read_text()
                                       + f"memories_bench {command[1]}: the panel did not behave")
    run.run_output(run.programs.memories_recall_command(run.r, memories_list), "memories-recall",
                   "memories_bench recall")


def schedule(run):
    schedule_file = run.schedule_file()
    print(f"== schedule: {schedule_file.name} read, opened to a drawn list ({run.r.rounds} runs), "
          "what is on the air after a retune", flush=True)
    run.run_output(run.programs.schedule_read_command(schedule_file), "schedule-read",
                   "schedule_bench read")
    with open(run.record("schedule-open"), "w") as record, \
            open(run.results / "schedule-open.log", "w") as log:
        # One run first, not counted, so that every measured run finds the system's caches warm.
        for out in [subprocess.DEVNULL] + [record] * run.r.rounds:
            os.sync()
            done = subprocess.run(run.programs.schedule_open_command(schedule_file),
                                  stdout=out, stderr=log)
            if done.returncode != 0:
                raise BenchFailure((run.results / "schedule-open.log").read_text()
                                   + "schedule_bench open: the panel did not behave")
    run.run_output(run.programs.schedule_onnow_command(schedule_file), "schedule-onnow",
                   "schedule_bench onnow")


def device_list(run):
    print("== the list of 20 serial devices, as the setup window builds it", flush=True)
    run.run_output(run.programs.devices_command(run.r), "devices", "device_list_bench")


def windows(run):
    print(f"== Windows under Wine: {run.r.rounds} rounds of quarnel.exe and a bare Qt window",
          flush=True)
    run.run_output(run.programs.windows_command(run.r), "wine", "bench/windows/measure")
    # One record a program, from the lines "<program> name=value ...".
    lines = run.record("wine").read_text().splitlines()
    for program, record in (("quarnel", "wine-startup"), ("floor", "wine-startup-floor")):
        run.record(record).write_text(
            "".join(line.split(" ", 1)[1] + "\n" for line in lines
                    if line.startswith(program + " ")))


# Every measurement, in the order they run.
STEPS = [startup, phases_and_parts, idle, wire, component, settings_close, remote, memories,
         schedule, device_list, windows]
