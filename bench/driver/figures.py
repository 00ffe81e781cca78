"""The figures of the report: one row each, in the order the report's tables give them.

A figure is one row of FIGURES (the summary) or REMOTE_FIGURES (the remote-control section):
its name in the report, what measures it (a quantity read from one run's records), the floor
it is measured beside, its unit, its goal and, when it has one, the paragraph of
misses.md.in that explains a missed goal. A new figure of an existing measurement is one row
here. A new measurement also needs the runs that write its records: one step in
measure.py's STEPS (see measure.py), whose record names the rows then read.

Labels may name the run's parameters ($rounds, $clicks, ...; see report.py) and other figures'
values by key ($latency: the formatted panel value of the figure with key "latency").

For example, WINDOWS_FIGURES below: measure.py's step `windows` writes the records
"wine-startup" and "wine-startup-floor" (one line of name=value pairs a launch), and each row
reads one field of them. The report's text says how the records were made (report.md.in), and a
goal that may be missed has a paragraph under its miss key in misses.md.in (a missed goal
without one gets a general note).
"""
from dataclasses import dataclass
from typing import Callable, Optional


# ---- Quantities: what measures a figure, read from the run's Results -------------------------


@dataclass(frozen=True)
class Median:
    """The median of one field over a record's runs (the probe's and startup_phases' lines)."""

    record: str
    field: str

    def __call__(self, results):
        return results.median(self.record, self.field)


@dataclass(frozen=True)
class Value:
    """One name=value line of a bench program's output."""

    output: str
    key: str

    def __call__(self, results):
        return results.value(self.output, self.key)


@dataclass(frozen=True)
class Fixed:
    """A constant floor, such as a pause the panel must take."""

    value: float

    def __call__(self, results):
        return self.value


@dataclass(frozen=True)
class Difference:
    """One quantity less another."""

    of: Callable
    less: Callable

    def __call__(self, results):
        return self.of(results) - self.less(results)


@dataclass(frozen=True)
class Span:
    """The shortest and the longest of something, shown as "a to b"; it has no ratio."""

    low: Callable
    high: Callable

    def __call__(self, results):
        return (self.low(results), self.high(results))


# ---- Units: how a value is shown -------------------------------------------------------------

UNITS = {
    "ms": lambda ms: f"{ms:.1f} ms",
    "µs": lambda ms: f"{ms * 1000:.0f} µs",  # measured in milliseconds, shown in microseconds
    "MiB": lambda kib: f"{kib / 1024:.1f} MiB",  # measured in KiB (max RSS)
    "%": lambda pct: f"{pct:.3f} %",  # a share of one core
}


def ratio_of(panel, floor):
    """The ratio to the floor, to two decimals as shown; None without a floor above zero."""
    if floor is None or floor <= 0:
        return None
    return float(f"{panel / floor:.2f}")


# ---- Goals -----------------------------------------------------------------------------------


@dataclass(frozen=True)
class Goal:
    text: str
    met: Callable  # (panel value, ratio shown) -> bool


def within(times):
    return Goal(f"within {times}x", lambda value, ratio: ratio is not None and ratio <= times)


def under(limit, unit):
    return Goal(f"under {limit} {unit}", lambda value, ratio: value < limit)


def at_most(limit, unit):
    return Goal(f"at most {limit} {unit}", lambda value, ratio: value <= limit)


def at_least(limit, unit):
    return Goal(f"at least {limit} {unit}", lambda value, ratio: value >= limit)


# "0" at the three decimals an idle figure is given with.
ZERO = Goal("0", lambda value, ratio: value < 0.0005)

STARTUP_GOAL = 1.05  # start-up and peak memory with remote control off, beside the floor
# Peak memory with a long list of memories beside the settings, beside none: the list is read
# only when first needed, so a start reads none of it and only noise is left.
MEMORIES_MEMORY_GOAL = 1.02


@dataclass(frozen=True)
class Figure:
    key: str
    label: str
    panel: Callable
    unit: str
    floor: Optional[Callable] = None
    floor_note: str = ""  # after the floor's value: what the floor is, when it is not plain
    ratio: bool = True  # a ratio column; False where panel and floor are not alike
    goal: Optional[Goal] = None
    miss: Optional[str] = None  # the paragraph of misses.md.in that explains a missed goal


# ---- The summary -----------------------------------------------------------------------------

_wire = "wire"
FIGURES = [
    Figure("startup", "Start-up: process start to main window mapped (median of $rounds)",
           Median("startup-quiet", "mapped_ms"), "ms", Median("startup-floor", "mapped_ms"),
           goal=within(STARTUP_GOAL), miss="startup"),
    Figure("startup_painted", "Start-up: to the window's first drawing (median)",
           Median("startup-quiet", "painted_ms"), "ms", Median("startup-floor", "painted_ms")),
    Figure("startup_cpu", "Start-up: processor time used by the mapping (median)",
           Median("startup-quiet", "mapped_cpu_ms"), "ms",
           Median("startup-floor", "mapped_cpu_ms")),
    Figure("memory", "Peak memory, max RSS (median of $rounds)",
           Median("startup-quiet", "maxrss_kb"), "MiB", Median("startup-floor", "maxrss_kb"),
           goal=within(STARTUP_GOAL), miss="memory"),
    Figure("startup_remote",
           "Start-up with remote control on: process start to main window mapped (median of $rounds)",
           Median("startup-remote", "mapped_ms"), "ms", Median("startup-floor", "mapped_ms")),
    Figure("memory_remote", "Peak memory with remote control on, max RSS (median of $rounds)",
           Median("startup-remote", "maxrss_kb"), "MiB", Median("startup-floor", "maxrss_kb")),
    Figure("latency", "Command latency: Set to first byte on the pty, median of $clicks",
           Value(_wire, "latency_panel_median_ms"), "µs",
           Value(_wire, "latency_floor_median_ms"), goal=under(2, "ms"), miss="latency"),
    Figure("latency_worst", "Command latency: worst of $clicks",
           Value(_wire, "latency_panel_worst_ms"), "µs", Value(_wire, "latency_floor_worst_ms")),
    Figure("gap_min",
           "Pacing: shortest gap between Initialize's writes to the pty ($initializes runs)",
           Value(_wire, "pacing_panel_handed_gap_best_ms"), "ms",
           Value(_wire, "pacing_floor_handed_gap_best_ms"), goal=at_least(100, "ms"),
           miss="pacing"),
    Figure("gap_max", "Pacing: longest gap between the writes",
           Value(_wire, "pacing_panel_handed_gap_worst_ms"), "ms",
           Value(_wire, "pacing_floor_handed_gap_worst_ms"), goal=at_most(105, "ms"),
           miss="pacing"),
    Figure("read_gaps", "Pacing: gaps as read on the pty's other side, shortest to longest¹",
           Span(Value(_wire, "pacing_panel_gap_best_ms"), Value(_wire, "pacing_panel_gap_worst_ms")),
           "ms",
           Span(Value(_wire, "pacing_floor_gap_best_ms"), Value(_wire, "pacing_floor_gap_worst_ms")),
           ratio=False),
    Figure("total", "Pacing: whole sequence, click to end of handler (longest)",
           Value(_wire, "pacing_panel_total_worst_ms"), "ms",
           Value(_wire, "pacing_floor_total_worst_ms"), goal=under(1250, "ms"), miss="pacing"),
    Figure("idle_pty", "Idle: processor use, port open on a plain pty, click tuning on",
           Median("idle-pty", "idle_core_pct"), "%", Median("idle-floor-1", "idle_core_pct"),
           goal=under(0.1, "%"), miss="idle_pty"),
    Figure("idle_shim", "Idle: the same, modem lines played by the shim (watcher polls)",
           Median("idle-shim", "idle_core_pct"), "%", Median("idle-floor-2", "idle_core_pct"),
           goal=under(0.1, "%"), miss="idle_shim"),
    Figure("polled",
           "Click tuning: line change to step command on the pty, watcher polling (median of $changes)",
           Value(_wire, "click_polled_wire_median_ms"), "ms", Fixed(100),
           goal=under(25, "ms"), miss="click"),
    Figure("polled_beyond", "Click tuning: the same beyond the handler's required 100 ms pause",
           Difference(Value(_wire, "click_polled_wire_median_ms"), Fixed(100)), "ms",
           ratio=False, goal=under(25, "ms")),
    Figure("waiting",
           "Click tuning: line change to step command, watcher waiting (median of $changes)",
           Value(_wire, "click_waiting_wire_median_ms"), "ms", Fixed(100),
           goal=under(25, "ms"), miss="click"),
    Figure("waiting_beyond", "Click tuning: the same beyond the required pause",
           Difference(Value(_wire, "click_waiting_wire_median_ms"), Fixed(100)), "ms",
           ratio=False, goal=under(25, "ms")),
    Figure("settings_close",
           "The close with a $settings_megabytes MB settings file: its settings written "
           "(median of $rounds)",
           Value("settings-close", "close_median_ms"), "ms",
           Value("settings-close", "save_median_ms"), floor_note=" (one save of the file)",
           goal=within(1.5), miss="settings_close"),
    Figure("device_list",
           "The setup window's list of 20 serial devices: looked at, merged and named (median)",
           Value("devices", "list_median_ms"), "ms", Value("devices", "ports_median_ms"),
           floor_note=" (Qt SerialPort's listing)", goal=under(50, "ms"), miss="device_list"),
]

# ---- The remote-control section --------------------------------------------------------------

_remote = "remote"
REMOTE_FIGURES = [
    Figure("remote_f", "A client's `F` to the first byte on the pty, median of $remote_rounds",
           Value(_remote, "wire_remote_median_ms"), "µs", Value(_remote, "wire_set_median_ms"),
           floor_note=" (Set)"),
    Figure("beyond", "The same beyond the local Set path (difference of the medians)",
           Value(_remote, "wire_beyond_set_median_ms"), "µs", ratio=False,
           goal=under(2, "ms"), miss="remote_beyond"),
    Figure("beyond_wire", "The same beyond `panel_wire_bench`'s Set median above ($latency)",
           Difference(Value(_remote, "wire_remote_median_ms"),
                      Value(_wire, "latency_panel_median_ms")), "µs", ratio=False),
    Figure("remote_f_worst", "`F` to the first byte, worst of $remote_rounds",
           Value(_remote, "wire_remote_worst_ms"), "µs", Value(_remote, "wire_set_worst_ms"),
           floor_note=" (Set)"),
    Figure("get", "`f` answered while idle, line out to answer in, median of $remote_gets",
           Value(_remote, "get_panel_median_ms"), "µs", Value(_remote, "get_floor_median_ms"),
           goal=under(1, "ms"), miss="remote_get"),
    Figure("get_worst", "`f` answered while idle, worst of $remote_gets",
           Value(_remote, "get_panel_worst_ms"), "µs", Value(_remote, "get_floor_worst_ms")),
    Figure("poll",
           "A client polling `f`, `m`, `v`, `s` every 100 ms ($poll_count polls): processor use",
           Value(_remote, "poll_core_pct"), "%", Value(_remote, "idle_core_pct"),
           floor_note=" (no client)", ratio=False, goal=under(0.5, "%"), miss="remote_poll"),
    Figure("idle_listener", "Idle, listener on, no client: the real program",
           Median("remote-idle", "idle_core_pct"), "%", Median("remote-idle-floor", "idle_core_pct"),
           ratio=False, goal=ZERO, miss="remote_idle"),
]

# ---- The memories section -------------------------------------------------------------------

_recall = "memories-recall"
MEMORIES_FIGURES = [
    Figure("memories_open",
           "$memories memories: Menu → Memories to the table drawn (median of $rounds)",
           Median("memories-open", "open_ms"), "ms", goal=under(100, "ms"), miss="memories_open"),
    Figure("memories_read",
           "$read_memories memories read from their file, the reader alone (median of $rounds)",
           Median("memories-read", "read_ms"), "ms", goal=under(300, "ms"), miss="memories_read"),
    Figure("memories_import",
           "$import_memories memories imported into $memories: Import to the report drawn "
           "(median of $rounds)",
           Median("memories-import", "import_ms"), "ms", goal=under(1000, "ms"),
           miss="memories_import"),
    Figure("recall", "A recall (Enter on a row) to the first byte on the pty, median of $clicks",
           Value(_recall, "recall_wire_median_ms"), "µs", Value(_recall, "recall_set_median_ms"),
           floor_note=" (Set)"),
    Figure("recall_beyond", "The same beyond Set (difference of the medians)",
           Value(_recall, "recall_beyond_set_median_ms"), "µs", ratio=False,
           goal=under(1, "ms"), miss="memories_recall"),
    Figure("recall_worst", "A recall to the first byte, worst of $clicks",
           Value(_recall, "recall_wire_worst_ms"), "µs", Value(_recall, "recall_set_worst_ms"),
           floor_note=" (Set)"),
    Figure("startup_memories",
           "Start-up with $memories memories beside the settings: to main window mapped "
           "(median of $rounds)",
           Median("startup-memories", "mapped_ms"), "ms", Median("startup-quiet", "mapped_ms"),
           floor_note=" (none)", goal=within(STARTUP_GOAL), miss="memories_startup"),
    Figure("memory_memories",
           "Peak memory with $memories memories beside the settings, max RSS (median of $rounds)",
           Median("startup-memories", "maxrss_kb"), "MiB", Median("startup-quiet", "maxrss_kb"),
           floor_note=" (none)", goal=within(MEMORIES_MEMORY_GOAL), miss="memories_startup"),
]

# ---- The schedule section -------------------------------------------------------------------

SCHEDULE_FIGURES = [
    Figure("schedule_read", "$schedule_rows broadcasts read from the file (median of 50)",
           Median("schedule-read", "read_median_ms"), "ms", goal=under(50, "ms"),
           miss="schedule_read"),
    Figure("schedule_onnow",
           "On the air now after a retune: the model's observer to the line shown (median of "
           "1000 frequencies)",
           Median("schedule-onnow", "onnow_median_ms"), "µs", goal=under(1, "ms"),
           miss="schedule_onnow"),
    Figure("schedule_onnow_worst", "The same, worst of 1000",
           Median("schedule-onnow", "onnow_worst_ms"), "µs", goal=under(1, "ms"),
           miss="schedule_onnow"),
    Figure("schedule_open",
           "Menu → Schedule to the list drawn, the schedule read at that moment (median of "
           "$rounds)",
           Median("schedule-open", "open_ms"), "ms", goal=under(150, "ms"), miss="schedule_open"),
    Figure("schedule_all", "The whole list shown and drawn (median of $rounds)",
           Median("schedule-open", "all_ms"), "ms", goal=under(150, "ms"), miss="schedule_open"),
    Figure("startup_schedule",
           "Start-up with the schedule beside the settings: to main window mapped (median of "
           "$rounds)",
           Median("startup-schedule", "mapped_ms"), "ms", Median("startup-quiet", "mapped_ms"),
           floor_note=" (none)", goal=within(STARTUP_GOAL), miss="schedule_startup"),
    Figure("memory_schedule",
           "Peak memory with the schedule beside the settings, max RSS (median of $rounds)",
           Median("startup-schedule", "maxrss_kb"), "MiB", Median("startup-quiet", "maxrss_kb"),
           floor_note=" (none)", goal=within(MEMORIES_MEMORY_GOAL), miss="schedule_startup"),
]

# ---- The Windows section ----------------------------------------------------------------------

WINDOWS_FIGURES = [
    Figure("wine_startup", "`quarnel.exe` under Wine: launch to main window mapped (median of $rounds)",
           Median("wine-startup", "mapped_ms"), "ms", Median("wine-startup-floor", "mapped_ms")),
    Figure("wine_memory", "`quarnel.exe` under Wine: peak working set (median of $rounds)",
           Median("wine-startup", "peak_kb"), "MiB", Median("wine-startup-floor", "peak_kb")),
]

# ---- The start-up tables ---------------------------------------------------------------------

# The steps startup_phases marks (its field names), in order, and what ends at each.
PHASES = [
    ("main", "`main()` entered: program loaded and linked"),
    ("application", "application object made (display connection, platform plugin)"),
    ("main_window_built", "main window built (controls, icon, fonts, port component)"),
    ("main_window_created", "main window's FormCreate run (settings, port 1 opened)"),
    ("setup_window_created", "setup window created"),
    ("shown", "main window shown (FormShow, native window)"),
    ("painted", "main window's first paint event"),
    ("mapped_ms", "mapping seen by the probe"),
]

# The parts quarnel_floor_parts adds on request (its arguments), and what each is.
PARTS = [
    ("icon", "the window icon (the panel's PNGs)"),
    ("font", "the panel's font (Liberation Sans bold, 11 px)"),
    ("serial", "port 1 opened on the pty"),
    ("settings", "five reads of the settings file"),
    ("setup", "the hidden setup window"),
]
