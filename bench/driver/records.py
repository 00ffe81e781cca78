"""The raw output of one run, as the bench programs and the probe wrote it in the results folder.

Two shapes of file: records, one run a line of name=value pairs (the probe's and
startup_phases' lines), and outputs, one name=value a line (panel_wire_bench, remote_bench).
"""
import re
import statistics
from pathlib import Path


class MissingFigure(Exception):
    """A figure the report needs is not in the run's output."""


def median(values):
    """The median; the mean of the two middle values, to three decimals, for an even count."""
    if not values:
        raise MissingFigure("no values")
    if len(values) % 2:
        return statistics.median(values)
    return round(statistics.median(values), 3)


class Results:
    """The files of one run in one folder, read on demand."""

    def __init__(self, folder):
        self.folder = Path(folder)

    def path(self, name):
        return self.folder / f"{name}.txt"

    def text(self, name):
        """A file's content without its trailing line breaks, as the report quotes it."""
        return self.path(name).read_text().rstrip("\n")

    def lines(self, name):
        path = self.path(name)
        return path.read_text().splitlines() if path.exists() else []

    def fields(self, name, field):
        """The values of one field over a record's lines (a line without it gives none)."""
        pattern = re.compile(rf"(?<!\w){re.escape(field)}=([^ ]*)")
        found = []
        for line in self.lines(name):
            matches = pattern.findall(line)
            if matches:
                found.append(matches[-1])
        return found

    def numbers(self, name, field):
        """The field's values as numbers; "NA" (the probe saw no drawing in that run) is left out."""
        return [float(value) for value in self.fields(name, field) if value != "NA"]

    def median(self, name, field):
        try:
            return median(self.numbers(name, field))
        except MissingFigure:
            raise MissingFigure(f"{field} in {self.path(name)}") from None

    def has(self, name, field):
        return bool(self.fields(name, field))

    def value(self, name, key):
        """One name=value line of a bench program's output."""
        for line in self.lines(name):
            if line.startswith(f"{key}="):
                return float(line[len(key) + 1 :])
        raise MissingFigure(f"{key} in {self.path(name)}")
