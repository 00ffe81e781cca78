"""The report: the figures' tables and values, filled into report.md.in and misses.md.in."""
import os
import platform
import subprocess
from pathlib import Path
from string import Template

from figures import (FIGURES, MEMORIES_FIGURES, SCHEDULE_FIGURES, PARTS, PHASES, REMOTE_FIGURES, STARTUP_GOAL, UNITS,
                     WINDOWS_FIGURES, ratio_of)
import measure
from records import MissingFigure

HERE = Path(__file__).resolve().parent
NONE = "—"


class Shown:
    """One figure's values in one run, and how the report shows them."""

    def __init__(self, figure, results):
        self.figure = figure
        self.panel = figure.panel(results)
        self.floor = figure.floor(results) if figure.floor else None
        self.ratio = None
        if figure.ratio and not isinstance(self.panel, tuple):
            self.ratio = ratio_of(self.panel, self.floor)
        self.met = figure.goal.met(self.panel, self.ratio) if figure.goal else None

    def show(self, value):
        unit = UNITS[self.figure.unit]
        if isinstance(value, tuple):
            return f"{unit(value[0])} to {unit(value[1])}"
        return unit(value)

    @property
    def panel_text(self):
        return self.show(self.panel)

    @property
    def floor_text(self):
        return NONE if self.floor is None else self.show(self.floor) + self.figure.floor_note

    @property
    def ratio_text(self):
        return NONE if self.ratio is None else f"{self.ratio:.2f}x"

    def row(self, values):
        goal = self.figure.goal
        met = "" if goal is None else ("yes" if self.met else "**no**")
        label = Template(self.figure.label).substitute(values)
        cells = [label, self.panel_text, self.floor_text, self.ratio_text,
                 goal.text if goal else NONE, met]
        return " ".join(["|", " | ".join(cells), "|"]).replace("|  |", "| |")


def table(header, rows):
    columns = header.count("|") - 1
    return "\n".join([header, "|" + "---|" * columns, *rows])


def paragraphs():
    """misses.md.in: key -> (title, text)."""
    found, key = {}, None
    for line in (HERE / "misses.md.in").read_text().splitlines(keepends=True):
        if line.startswith("#"):
            continue
        if line.startswith("["):
            key, title = line[1:].split("] ", 1)
            found[key] = [title.rstrip("\n"), ""]
        else:
            found[key][1] += line
    return found


def miss(paragraph, values):
    title, text = paragraph
    return f"- **{Template(title).substitute(values)}** {Template(text).substitute(values)}"


def missed(shown, values, texts):
    """The paragraphs of the figures whose goal was missed, each once, in the table's order."""
    out, seen = [], set()
    for figure in shown:
        if figure.met is not False:
            continue
        key = figure.figure.miss
        if key is None:
            label = Template(figure.figure.label).substitute(values)
            out.append(miss(texts["unexplained"], dict(values, label=label,
                                                       value=figure.panel_text)))
        elif key not in seen:
            seen.add(key)
            out.append(miss(texts[key], values))
    return "".join(out) or "None.\n"


def machine(run_info):
    def command(*args):
        try:
            return subprocess.run(args, capture_output=True, text=True).stdout.strip()
        except OSError:
            return ""

    cpu = next((line.split(":", 1)[1].strip() for line in open("/proc/cpuinfo")
                if line.startswith("model name")), "unknown")
    kib = next(int(line.split()[1]) for line in open("/proc/meminfo")
               if line.startswith("MemTotal"))
    commit = command("git", "rev-parse", "--short", "HEAD") or "unknown"
    if command("git", "status", "--porcelain"):
        commit += " with local changes"
    return {
        "cpu": cpu,
        "cores": os.cpu_count(),
        "ram": f"{kib / 1048576:.1f} GiB",
        "kernel": platform.release(),
        "debian": Path("/etc/debian_version").read_text().strip(),
        "qt": command("dpkg-query", "-W", "-f=${Version}", "qt6-base-dev") or "unknown",
        "commit": commit,
        "mode": ("quick run (--quick: fewer rounds, not for comparison)"
                 if run_info["quick"] else "full run"),
        **{key: run_info[key] for key in ("started", "load_start", "load_end", "niceness")},
    }


def write(results, programs, rounds, run_info, doc):
    for name in ("startup-floor", "startup-quiet", "startup-first", "startup-remote",
                 "startup-memories", "startup-schedule",
                 *(f"parts-{part}" for part in ["none", "all", "floor", *dict(PARTS)]),
                 "phases-panel", "phases-floor"):
        if not results.has(name, "mapped_ms"):
            raise MissingFigure(f"no window was seen for {results.path(name)}; "
                                f"see {results.folder}/programs.log")
    wire_command = " ".join(programs.wire_command(rounds))
    values = {
        **vars(rounds),
        **machine(run_info),
        "build": programs.build, "results": programs.results, "probe": programs.probe,
        "panel": programs.panel, "floor": programs.floor, "shim": programs.shim,
        "wire_command": wire_command,
        "component_command": " ".join(programs.component_command(rounds)),
        "remote_command": " ".join(programs.remote_command(rounds)),
        "settings_close_command": " ".join(programs.settings_close_command(rounds)),
        "windows_command": " ".join(programs.windows_command(rounds)),
        "memories": f"{results.median('memories-open', 'rows'):,.0f}",
        "memories_write_command": " ".join(
            [str(programs.memories), "write", "<list>", str(measure.Runner.MEMORIES)]),
        "memories_open_command": " ".join(programs.memories_open_command("<list>")),
        "memories_recall_command": " ".join(programs.memories_recall_command(rounds, "<list>")),
        "schedule_rows": f"{results.median('schedule-read', 'rows'):,.0f}",
        "schedule_source": ("a real season's file (QUARNEL_SCHEDULE_FILE)"
                            if os.environ.get("QUARNEL_SCHEDULE_FILE")
                            else f"a file of {measure.Runner.SCHEDULE:,} rows in EiBi's shapes"),
        "schedule_write_command": " ".join(
            [str(programs.schedule), "write", "<file>", str(measure.Runner.SCHEDULE)]),
        "schedule_read_command": " ".join(programs.schedule_read_command("<file>")),
        "schedule_open_command": " ".join(programs.schedule_open_command("<file>")),
        "schedule_onnow_command": " ".join(programs.schedule_onnow_command("<file>")),
        "read_memories": f"{results.median('memories-read', 'rows'):,.0f}",
        "import_memories": f"{results.median('memories-import', 'added'):,.0f}",
        "memories_long_write_command": " ".join(
            [str(programs.memories), "write", "<long list>", str(measure.Runner.READ_MEMORIES)]),
        "memories_import_write_command": " ".join(
            [str(programs.memories), "write", "<import>", str(measure.Runner.IMPORT_MEMORIES)]),
        "memories_read_command": " ".join(programs.memories_read_command("<long list>")),
        "memories_import_command": " ".join(
            programs.memories_import_command("<list>", "<import>")),
        "startup_goal": STARTUP_GOAL,
        "poll_count": f"{results.value('remote', 'poll_count'):.0f}",
        "quick_note": ("A quick run: too few rounds to compare with other runs."
                       if run_info["quick"] else ""),
    }
    summary = [Shown(figure, results) for figure in FIGURES]
    remote = [Shown(figure, results) for figure in REMOTE_FIGURES]
    memories = [Shown(figure, results) for figure in MEMORIES_FIGURES]
    schedule = [Shown(figure, results) for figure in SCHEDULE_FIGURES]
    windows = [Shown(figure, results) for figure in WINDOWS_FIGURES]
    for shown in summary + remote + memories + schedule + windows:
        values[shown.figure.key] = shown.panel_text
        values[f"{shown.figure.key}_ratio"] = shown.ratio_text
    values.update(start_up_tables(results))
    values.update(outputs(results))
    values["per_reading"] = f"{results.median('idle-shim', 'idle_cpu_ms') * 1000 / (results.median('idle-shim', 'idle_s') * 100):.0f}"
    values["per_poll"] = f"{results.value('remote', 'poll_cpu_per_poll_us'):.0f}"
    values["span"] = UNITS["ms"](results.value("wire", "pacing_panel_span_worst_ms"))

    texts = paragraphs()
    goals = missed(summary, values, texts)
    # A start-up goal met by the time but not by the steadier processor time is a near miss.
    by_key = {shown.figure.key: shown for shown in summary}
    cpu_ratio = ratio_of(by_key["startup_cpu"].panel, by_key["startup_cpu"].floor)
    if by_key["startup"].met and cpu_ratio is not None and cpu_ratio > STARTUP_GOAL:
        values["startup_cpu_ratio"] = f"{cpu_ratio:.2f}x"
        goals += ("\n## Close to a goal\n\n" + miss(texts["close_startup"], values)
                  + texts["startup"][1])
    values["goals_missed"] = goals.removesuffix("\n")
    values["remote_goals_missed"] = missed(remote, values, texts).removesuffix("\n")
    values["memories_goals_missed"] = missed(memories, values, texts).removesuffix("\n")
    values["schedule_goals_missed"] = missed(schedule, values, texts).removesuffix("\n")
    header = "| Figure | Panel | Floor | Ratio | Goal | Met |"
    values["summary_table"] = table(header, [shown.row(values) for shown in summary])
    values["remote_table"] = table(header, [shown.row(values) for shown in remote])
    values["memories_table"] = table(header, [shown.row(values) for shown in memories])
    values["schedule_table"] = table(header, [shown.row(values) for shown in schedule])
    values["windows_table"] = table(header, [shown.row(values) for shown in windows])
    doc.write_text(Template((HERE / "report.md.in").read_text()).substitute(values))


def start_up_tables(results):
    median = results.median
    ms = UNITS["ms"]
    floor_map = median("startup-floor", "mapped_ms")
    first_map = median("startup-first", "mapped_ms")
    floor_rss = median("startup-floor", "maxrss_kb")
    first_rss = median("startup-first", "maxrss_kb")
    ratio = lambda a, b: f"{ratio_of(a, b):.2f}x"
    first_run = table("| First run | Panel | Floor | Ratio |", [
        f"| Start to window mapped (median) | {ms(first_map)} | {ms(floor_map)} | "
        f"{ratio(first_map, floor_map)}, {ratio(first_map - 100, floor_map)} without the 100 ms pause |",
        f"| Peak memory (median) | {UNITS['MiB'](first_rss)} | {UNITS['MiB'](floor_rss)} | "
        f"{ratio(first_rss, floor_rss)} |",
    ])

    def phase(name):
        return ms(median("phases-panel", name)), (
            ms(median("phases-floor", name)) if results.has("phases-floor", name) else NONE)

    phases = table("| Step ends | Panel | Floor |",
                   [f"| {label} | {' | '.join(phase(name))} |" for name, label in PHASES])

    base = {field: median("parts-floor", field)
            for field in ("mapped_ms", "mapped_cpu_ms", "maxrss_kb")}

    def part(name, label):
        t, c, k = (median(f"parts-{name}", field)
                   for field in ("mapped_ms", "mapped_cpu_ms", "maxrss_kb"))
        return (f"| {label} | {ms(t)} | {ratio(t, base['mapped_ms'])} | {ms(c)} | "
                f"{c - base['mapped_cpu_ms']:+.1f} ms | {k - base['maxrss_kb']:+.0f} KiB |")

    parts = table(
        "| Floor with | Start to mapped | Ratio | Processor time | Beside the floor | Peak memory beside the floor |",
        [part("floor", "nothing (`quarnel_floor`)"),
         part("none", "Qt SerialPort loaded only"),
         *(part(name, label) for name, label in PARTS),
         part("all", "all of these")])
    return {"first_run_table": first_run, "phases_table": phases, "parts_table": parts}


def outputs(results):
    """The raw output the report quotes, and the counts it reads from it."""
    def runs(prefix, name):
        return "\n".join(prefix + line for line in results.text(name).split("\n"))

    def distinct(name, field):
        return ",".join(sorted(set(results.fields(name, field)), key=float))

    return {
        "startup_runs": "\n".join([runs("floor      ", "startup-floor"),
                                   runs("panel      ", "startup-quiet"),
                                   runs("first run  ", "startup-first"),
                                   runs("remote on  ", "startup-remote"),
                                   runs("memories   ", "startup-memories"),
                                   runs("schedule   ", "startup-schedule")]),
        "quiet_bytes": distinct("startup-quiet", "pty_bytes"),
        "first_bytes": distinct("startup-first", "pty_bytes"),
        "threads_pty": results.fields("idle-pty", "threads")[0],
        "threads_shim": results.fields("idle-shim", "threads")[0],
        **{f"{name.replace('-', '_')}_run": results.text(name)
           for name in ("idle-pty", "idle-floor-1", "idle-shim", "idle-floor-2", "remote-idle",
                        "remote-idle-floor")},
        "wire_output": results.text("wire"),
        "component_output": results.text("click-component"),
        "settings_close_output": results.text("settings-close"),
        "remote_output": results.text("remote"),
        "memories_open_runs": results.text("memories-open"),
        "memories_read_runs": results.text("memories-read"),
        "memories_import_runs": results.text("memories-import"),
        "memories_recall_output": results.text("memories-recall"),
        "schedule_read_output": results.text("schedule-read"),
        "schedule_open_runs": results.text("schedule-open"),
        "schedule_onnow_output": results.text("schedule-onnow"),
        "windows_runs": "\n".join([runs("quarnel.exe  ", "wine-startup"),
                                   runs("bare window  ", "wine-startup-floor")]),
    }
