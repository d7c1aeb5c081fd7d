#!/usr/bin/env python3
"""Reads the history's CSV and JSON exports back with Python's own csv and json
modules, as a spreadsheet or a script would, and checks every field that holds
commas, quotes, line breaks, bytes that are no UTF-8 or what a spreadsheet
would run as a formula.

Usage: history_formats.py PATH-TO-torvane-export-sample
"""
import csv
import json
import subprocess
import sys
import tempfile
import unittest

SAMPLE = sys.argv.pop(1) if len(sys.argv) > 1 else "torvane-export-sample"
# The names tests/app/ExportSample.cpp stores, in its order, as bytes.
NAMES = [b"/tmp/plain.tmp", b"/tmp/a,b.tmp", b'/tmp/say "hi".tmp', b"/tmp/two\nlines.tmp",
         '/tmp/all, "of"\r\nit \u20ac.tmp'.encode(), b"/tmp/bad\xff.tmp", b"/tmp/bad\xfe.tmp",
         b"/tmp/back\\slash\\xff.tmp"]
# Its error texts, one per run in turn, and how the CSV gives each: a text that
# a spreadsheet would run as a formula has a single quote in front.
ERRORS = ['=HYPERLINK("http://example.com")', "+1", "-2", "@SUM(A1)", "\tx", "plain"]
MODEL = 'Disk, "Pro"\nX'


def unescape(text):
    """The bytes of a string of the JSON: \\\\ is a backslash, \\xHH a byte."""
    out, i = bytearray(), 0
    while i < len(text):
        if text.startswith("\\\\", i):
            out += b"\\"
            i += 2
        elif text.startswith("\\x", i):
            out.append(int(text[i + 2:i + 4], 16))
            i += 4
        else:
            out += text[i].encode()
            i += 1
    return bytes(out)


class Exports(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        cls.folder = tempfile.TemporaryDirectory()
        subprocess.run([SAMPLE, cls.folder.name], check=True)
        # newline="" lets the csv module see line breaks inside quoted fields;
        # surrogateescape keeps the bytes of a name that is no UTF-8.
        with open(cls.folder.name + "/runs.csv", newline="", encoding="utf-8", errors="surrogateescape") as f:
            cls.rows = list(csv.DictReader(f))
        with open(cls.folder.name + "/runs.json", encoding="utf-8") as f:
            cls.runs = json.load(f)

    @classmethod
    def tearDownClass(cls):
        cls.folder.cleanup()

    def test_csv_fields_come_back_whole(self):
        self.assertEqual([row["file"].encode("utf-8", "surrogateescape") for row in self.rows], NAMES)
        for i, row in enumerate(self.rows):
            self.assertEqual(row["model"], MODEL)
            self.assertEqual(row["device"], "/dev/sda%d" % i)
            self.assertEqual(row["test"], "write" if i % 2 else "read")
            self.assertEqual(int(row["speed"]), 1000000 * (i + 1))
            self.assertEqual(int(row["iops"]), 250 * (i + 1))
            self.assertEqual(int(row["file_size"]), 4096 * 256)
            self.assertEqual(row["notes"], 'Note %d, with "quotes".' % i)
            self.assertLessEqual(int(row["p50_ns"]), int(row["p99_ns"]))

    def test_csv_text_is_never_a_formula(self):
        for i, row in enumerate(self.rows):
            error = ERRORS[i % len(ERRORS)]
            self.assertEqual(row["error"], error if error == "plain" else "'" + error)
            # A figure stays a number, a negative one too.
            self.assertEqual(int(row["verify_mismatch"]), -1)

    def test_json_fields_come_back_whole(self):
        self.assertIsInstance(self.runs, list)
        self.assertEqual([unescape(run["settings"]["file"]) for run in self.runs], NAMES)
        for i, run in enumerate(self.runs):
            self.assertEqual(unescape(run["device"]["model"]), MODEL.encode())
            self.assertEqual(run["bytes_per_second"], 1000000 * (i + 1))
            self.assertEqual(run["warnings"], ['Note %d, with "quotes".' % i])
            self.assertEqual(unescape(run["error"]), ERRORS[i % len(ERRORS)].encode())
            self.assertEqual(run["latency"]["count"], 256)

    def test_json_names_stay_apart(self):
        files = [run["settings"]["file"] for run in self.runs]
        self.assertEqual(len(set(files)), len(NAMES))

    def test_csv_and_json_agree(self):
        self.assertEqual(len(self.rows), len(self.runs))
        # Each CSV column and where the JSON object holds the same figure.
        paths = {"id": ("id",), "time": ("time",), "test": ("settings", "test"), "bytes": ("bytes",),
                 "speed": ("bytes_per_second",), "iops": ("iops",), "outcome": ("outcome",),
                 "p99_ns": ("latency", "p99_ns"), "device": ("device", "device")}
        for row, run in zip(self.rows, self.runs):
            for column, path in paths.items():
                value = run
                for key in path:
                    value = value[key]
                self.assertEqual(row[column], str(value), column)
            self.assertEqual(row["file"].encode("utf-8", "surrogateescape"), unescape(run["settings"]["file"]))


if __name__ == "__main__":
    unittest.main(verbosity=2)
