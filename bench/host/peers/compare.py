#!/usr/bin/env python3
"""The jobs of the speed table, ombrix and its peer side by side on the same inputs, each run
as a whole process several times in turn: medians, spreads (lowest to highest) and ratios.

   bench/host/peers/compare.py        (after `make build bench-deps`; `make bench-peers` runs it)

Peers: chromium --headless --dump-dom, puppeteer-core driving Debian's chromium (started fresh
per run, as ombrix starts its host), and the highlight program. Memory is the peak resident size
of the largest process of a run (for chromium that is one of several processes)."""

import json
import os
import shutil
import statistics
import subprocess
import sys
import tempfile
import time

ROOT = os.path.dirname(os.path.dirname(os.path.dirname(os.path.dirname(os.path.abspath(__file__)))))
OMBRIX = os.environ.get("OMBRIX", os.path.join(ROOT, "build/bin/ombrix"))
CACHE = os.environ.get("OMBRIX_PEERS_CACHE",
                       os.path.join(os.environ.get("XDG_CACHE_HOME") or os.path.expanduser("~/.cache"), "ombrix/peers"))
JOB = os.path.join(os.path.dirname(os.path.abspath(__file__)), "puppeteer_job.mjs")
RUNS = int(os.environ.get("OMBRIX_BENCH_RUNS", "5"))


def run_once(command, env=None):
    """Wall seconds, peak resident MiB of the largest process, and the standard output."""
    start = time.perf_counter()
    child = subprocess.Popen(command, stdout=subprocess.PIPE, stderr=subprocess.DEVNULL, env=env)
    output = child.stdout.read()
    _, status, usage = os.wait4(child.pid, 0)
    wall = time.perf_counter() - start
    if os.waitstatus_to_exitcode(status) not in (0, 1):
        raise RuntimeError("failed: " + " ".join(command))
    return wall, usage.ru_maxrss / 1024.0, output.decode("utf-8", "replace")


def measure(command, env=None):
    """One warm-up run, then RUNS runs: lists of walls and memories, and the last output."""
    run_once(command, env)
    walls, memories, output = [], [], ""
    for _ in range(RUNS):
        wall, memory, output = run_once(command, env)
        walls.append(wall)
        memories.append(memory)
    return walls, memories, output


def spread(values, unit, scale=1.0):
    return "%.3g %s (%.3g-%.3g)" % (statistics.median(values) * scale, unit, min(values) * scale, max(values) * scale)


def row(job, ours, peer, ratio):
    print("| %s | %s | %s | %s |" % (job, ours, peer, ratio))


def ombrix_run(page, *options):
    return [OMBRIX, "run", "--json", "--registry", os.path.join(WORK, "registry.db"), *options, page]


def puppeteer(job, page, count=1):
    return ["node", JOB, job, page, str(count)]


def console_of(output):
    return json.loads(output.strip().splitlines()[-1])["console"]


def elapsed_in_page(entries):
    """The milliseconds that a page's script logged as "elapsed N"."""
    for entry in entries:
        text = entry["text"] if isinstance(entry, dict) else entry
        if text.startswith("elapsed "):
            return float(text.split()[1])
    raise RuntimeError("the page logged no elapsed time: %r" % entries[:3])


def write(name, text):
    path = os.path.join(WORK, name)
    with open(path, "w") as out:
        out.write(text)
    return path


def pages():
    four_errors = "".join(
        "<script>function outer%d() { inner%d(); } function inner%d() { missing%d(); } outer%d();</script>\n"
        % ((n,) * 5) for n in range(4))
    dom_loop = ("var start = Date.now(); var length = 0;"
                " for (var i = 0; i < 100000; ++i) length += %s.className.length;"
                " console.log('elapsed ' + (Date.now() - start));")
    return {
        "log": write("log.html", "<html><body><script>console.log('hello');</script></body></html>"),
        "errors": write("errors.html", "<html><head><title>four errors</title></head><body>\n%s</body></html>" % four_errors),
        "settled": write("settled.html", "<html><body><p>settled</p></body></html>"),
        "console": write("console.html", "<html><body><script>for (var i = 0; i < 100000; ++i)"
                                         " console.log('line ' + i);</script></body></html>"),
        "dom": write("dom.html", "<html><body><div id='a' class='x'></div><script>%s</script></body></html>"
                     % (dom_loop % "document.getElementById('a')")),
        "plain": write("plain.html", "<html><body><script>var a = {className: 'x'}; %s</script></body></html>"
                       % (dom_loop % "a")),
        "one": write("one.js", "x"),
    }


def jquery_four_times():
    subprocess.run(["npm", "pack", "jquery", "--silent"], cwd=WORK, check=True, stdout=subprocess.DEVNULL)
    subprocess.run("tar xzf jquery-*.tgz", shell=True, cwd=WORK, check=True)
    with open(os.path.join(WORK, "package/dist/jquery.js")) as library:
        text = library.read()
    return write("jquery4.js", text * 4)


def main():
    for tool in (OMBRIX, shutil.which("chromium"), shutil.which("node"), shutil.which("highlight")):
        if not tool or not os.access(tool, os.X_OK):
            sys.exit("missing a program (make build bench-deps): %s" % tool)
    if not os.path.isdir(os.path.join(CACHE, "node_modules/puppeteer-core")):
        sys.exit("missing puppeteer-core in %s: make bench-deps" % CACHE)
    os.environ["OMBRIX_PEERS_CACHE"] = os.path.join(CACHE, "node_modules")
    os.environ.setdefault("OMBRIX_DRIVE_C", os.path.join(WORK, "drive_c"))
    page = pages()
    print("%d runs of each, medians with the lowest and highest run in brackets\n" % RUNS)
    print("| job | ombrix | peer | ratio (peer / ombrix) |")
    print("|---|---|---|---|")

    ours, _, _ = measure(ombrix_run(page["log"]))
    theirs, _, _ = measure(["chromium", "--headless", "--no-sandbox", "--disable-gpu", "--dump-dom",
                            "file://" + page["log"]])
    row("report of a page with one console.log (chromium --dump-dom)", spread(ours, "ms", 1000),
        spread(theirs, "ms", 1000), "%.1f" % (statistics.median(theirs) / statistics.median(ours)))

    ours, our_memory, _ = measure(ombrix_run(page["errors"], "--eval", "document.title"))
    theirs, their_memory, _ = measure(puppeteer("errors", page["errors"]))
    row("four errors with their frames and one evaluation, as JSON (puppeteer)",
        spread(ours, "ms", 1000) + ", " + spread(our_memory, "MiB"),
        spread(theirs, "ms", 1000) + ", " + spread(their_memory, "MiB"),
        "%.1f in time, %.1f in memory" % (statistics.median(theirs) / statistics.median(ours),
                                          statistics.median(their_memory) / statistics.median(our_memory)))

    evaluations = []
    for n in range(200):
        evaluations += ["--eval", "1 + %d" % n]
    none, _, _ = measure(ombrix_run(page["settled"]))
    many, _, _ = measure(ombrix_run(page["settled"], *evaluations))
    ours_each = [(m - statistics.median(none)) / 200 for m in many]
    _, _, output = measure(puppeteer("evaluations", page["settled"], 200))
    theirs_each = json.loads(output.strip().splitlines()[-1])["eachMs"] / 1000
    row("one evaluation in a settled page, 200 in a row (puppeteer page.evaluate)", spread(ours_each, "ms", 1000),
        "%.3g ms (last run)" % (theirs_each * 1000), "%.1f" % (theirs_each / statistics.median(ours_each)))

    ours, our_memory, output = measure(ombrix_run(page["console"], "--timeout", "120"))
    captured = len(console_of(output))
    theirs, their_memory, _ = measure(puppeteer("console", page["console"], 100000))
    row("100 000 console.log calls, captured (%d by ombrix; puppeteer)" % captured,
        spread(ours, "s") + ", " + spread(our_memory, "MiB"), spread(theirs, "s") + ", " + spread(their_memory, "MiB"),
        "%.1f" % (statistics.median(theirs) / statistics.median(ours)))

    inside = [elapsed_in_page(console_of(run_once(ombrix_run(page["dom"]))[2])) for _ in range(RUNS)]
    plain = [elapsed_in_page(console_of(run_once(ombrix_run(page["plain"]))[2])) for _ in range(RUNS)]
    peer = [elapsed_in_page(console_of(run_once(puppeteer("script-time", page["dom"]))[2])) for _ in range(RUNS)]
    row("100 000 document.getElementById('a').className in a page script (chromium)",
        spread(inside, "ms") + "; without the object model " + spread(plain, "ms"), spread(peer, "ms"),
        "%.2f" % (statistics.median(peer) / statistics.median(inside)))

    ours, _, _ = measure([OMBRIX, "highlight", "--format", "js", page["one"]])
    theirs, _, _ = measure(["highlight", "-O", "rtf", "--syntax", "js", "-i", page["one"]])
    row("ombrix highlight of a one-character file (highlight -O rtf)", spread(ours, "ms", 1000),
        spread(theirs, "ms", 1000), "%.1f" % (statistics.median(theirs) / statistics.median(ours)))

    four = jquery_four_times()
    ours, _, _ = measure([OMBRIX, "highlight", "--format", "js", four])
    theirs, _, _ = measure(["highlight", "-O", "rtf", "--syntax", "js", "-i", four])
    row("ombrix highlight of four copies of jQuery (highlight -O rtf)", spread(ours, "ms", 1000),
        spread(theirs, "ms", 1000), "%.1f" % (statistics.median(theirs) / statistics.median(ours)))


if __name__ == "__main__":
    WORK = tempfile.mkdtemp(prefix="ombrix-peers-")
    try:
        main()
    finally:
        shutil.rmtree(WORK, ignore_errors=True)
