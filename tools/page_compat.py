#!/usr/bin/env python3
"""Runs the library test pages (tests/pages/libraries) in Debian's chromium and in the host
(`ombrix run --json`), both served by one local HTTP server, and prints where their console
lines differ. `--expectations` prints chromium's lines as the table the host's tests hold."""
import argparse
import functools
import http.server
import json
import os
import pathlib
import re
import subprocess
import sys
import tempfile
import threading

ROOT = pathlib.Path(__file__).resolve().parent.parent
CHROMIUM_FLAGS = ["--headless", "--disable-gpu", "--no-first-run", "--disable-background-networking",
                  "--disable-component-update", "--disable-sync", "--enable-logging=stderr", "--v=0",
                  "--virtual-time-budget=5000", "--dump-dom"]
CONSOLE_LINE = re.compile(r':CONSOLE[^\]]*\] "(.*)", source: ')


def library_folder():
    cache = os.environ.get("OMBRIX_PAGE_LIBRARIES") or os.path.join(
        os.environ.get("XDG_CACHE_HOME") or os.path.expanduser("~/.cache"), "ombrix", "npm")
    return pathlib.Path(cache) / "node_modules"


class Handler(http.server.SimpleHTTPRequestHandler):
    """/pages/ from tests/pages, /lib/ from the library cache."""

    def translate_path(self, path):
        path = path.split("?", 1)[0].split("#", 1)[0]
        for prefix, folder in (("/pages/", ROOT / "tests" / "pages"), ("/lib/", library_folder())):
            if path.startswith(prefix):
                return str(folder / path[len(prefix):])
        return str(ROOT / "nonexistent")

    def log_message(self, *args):
        pass


def chromium_lines(url, profile):
    command = ["chromium", *CHROMIUM_FLAGS, "--user-data-dir=" + profile]
    if os.geteuid() == 0:
        command.append("--no-sandbox")
    result = subprocess.run(command + [url], capture_output=True, text=True, timeout=120)
    return [m.group(1) for m in map(CONSOLE_LINE.search, result.stderr.splitlines()) if m]


def ombrix_lines(url, ombrix, registry):
    result = subprocess.run([ombrix, "run", "--json", "--registry", registry, "--timeout", "20", url],
                            capture_output=True, text=True, timeout=120)
    report = json.loads(result.stdout)
    errors = ["error: %s%s" % (error.get("description", ""), "".join(
        " at %s:%s" % (frame.get("file"), frame.get("line")) for frame in error.get("frames", [])[:3]))
        for error in report.get("errors", [])]
    return [entry["text"] for entry in report["console"]] + errors


def main():
    parser = argparse.ArgumentParser(description=__doc__)
    parser.add_argument("--ombrix", default=str(ROOT / "build" / "bin" / "ombrix"))
    parser.add_argument("--expectations", action="store_true")
    parser.add_argument("pages", nargs="*")
    options = parser.parse_args()
    pages = options.pages or sorted(p.name for p in (ROOT / "tests" / "pages" / "libraries").glob("*.html"))
    server = http.server.ThreadingHTTPServer(("127.0.0.1", 0), functools.partial(Handler))
    threading.Thread(target=server.serve_forever, daemon=True).start()
    differences = 0
    with tempfile.TemporaryDirectory() as scratch:
        for index, page in enumerate(pages):
            url = "http://127.0.0.1:%d/pages/libraries/%s" % (server.server_address[1], page)
            expected = chromium_lines(url, os.path.join(scratch, "profile%d" % index))
            if options.expectations:
                print("    {\"%s\", {%s}}," % (page, ", ".join(json.dumps(line) for line in expected)))
                continue
            actual = ombrix_lines(url, options.ombrix, os.path.join(scratch, "registry%d.db" % index))
            if actual == expected:
                print("%s: the same %d lines" % (page, len(expected)))
                continue
            differences += 1
            print("%s differs (- chromium, + ombrix):" % page)
            for line in expected:
                if line not in actual:
                    print("  - " + line)
            for line in actual:
                if line not in expected:
                    print("  + " + line)
            if sorted(actual) == sorted(expected):
                print("  (the same lines in another order)")
    server.shutdown()
    return 1 if differences else 0


if __name__ == "__main__":
    sys.exit(main())
