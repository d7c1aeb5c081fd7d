#!/usr/bin/env python3
"""Reads the history's CSV and JSON exports back with Python's own csv and json
modules, as a spreadsheet or a script would, and checks every field that holds
commas, quotes or line breaks.

Usage: history_formats.py PATH-TO-torvane-export-sample
"""
import csv
import json
import subprocess
import sys
import tempfile
import unittest

SAMPLE = sys.argv.pop(1) if len(sys.argv) > 1 else "torvane-export-sample"
# The names tests/app/ExportSample.cpp stores, in its order.
NAMES = ["/tmp/plain.tmp", "/tmp/a,b.tmp", '/tmp/say "hi".tmp', "/tmp/two\nlines.tmp", '/tmp/all, "of"\r\nit \u20ac.tmp']
MODEL = 'Disk, "Pro"\nX'


class Exports(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        cls.folder = tempfile.TemporaryDirectory()
        subprocess.run([SAMPLE, cls.folder.name], check=True)
        # newline="" lets the csv module see line breaks inside quoted fields.
        with open(cls.folder.name + "/runs.csv", newline="", encoding="utf-8") as f:
            cls.rows = list(csv.DictReader(f))
        with open(cls.folder.name + "/runs.json", encoding="utf-8") as f:
            cls.runs = json.load(f)

    @classmethod
    def tearDownClass(cls):
        cls.folder.cleanup()

    def test_csv_fields_come_back_whole(self):
        self.assertEqual([row["file"] for row in self.rows], NAMES)
        for i, row in enumerate(self.rows):
            self.assertEqual(row["model"], MODEL)
            self.assertEqual(row["device"], "/dev/sda%d" % i)
            self.assertEqual(row["test"], "write" if i % 2 else "read")
            self.assertEqual(int(row["speed"]), 1000000 * (i + 1))
            self.assertEqual(int(row["iops"]), 250 * (i + 1))
            self.assertEqual(int(row["file_size"]), 4096 * 256)
            self.assertEqual(row["notes"], 'Note %d, with "quotes".' % i)
            self.assertLessEqual(int(row["p50_ns"]), int(row["p99_ns"]))

    def test_json_fields_come_back_whole(self):
        self.assertIsInstance(self.runs, list)
        self.assertEqual([run["settings"]["file"] for run in self.runs], NAMES)
        for i, run in enumerate(self.runs):
            self.assertEqual(run["device"]["model"], MODEL)
            self.assertEqual(run["bytes_per_second"], 1000000 * (i + 1))
            self.assertEqual(run["warnings"], ['Note %d, with "quotes".' % i])
            self.assertEqual(run["latency"]["count"], 256)

    def test_csv_and_json_agree(self):
        self.assertEqual(len(self.rows), len(self.runs))
        # Each CSV column and where the JSON object holds the same figure.
        paths = {"id": ("id",), "time": ("time",), "test": ("settings", "test"), "file": ("settings", "file"),
                 "bytes": ("bytes",), "speed": ("bytes_per_second",), "iops": ("iops",), "outcome": ("outcome",),
                 "p99_ns": ("latency", "p99_ns"), "device": ("device", "device")}
        for row, run in zip(self.rows, self.runs):
            for column, path in paths.items():
                value = run
                for key in path:
                    value = value[key]
                self.assertEqual(row[column], str(value), column)


if __name__ == "__main__":
    unittest.main(verbosity=2)
