#!/usr/bin/env python3
"""Mutation run: breaks the game's sources on purpose, one change at a time, and reports every
change that no test notices: first the unit tests, then, for a change they let through, the
drawing tests on the accelerated renderer under Xvfb (tests/gl), at the layout's size and at a
scaled one.

Each mutant in the list is one exact text replacement in one file of src/. The original text must
occur exactly once in that file, or the run stops: a list that no longer matches the sources
would otherwise report nothing while testing nothing. The sources are copied to a scratch tree
that is configured once; each mutant rebuilds only what its file touches.

Usage: mutants.py [--list FILE] [--work DIR] [--jobs N] [--only ID,...] [--check]
  --check  only verifies that every mutant still applies; builds nothing.
"""

import argparse
import os
import shutil
import subprocess
import sys
import time

ROOT = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))


def parse_list(path):
    """Blocks of the form
         @ id path/in/repo
         - original text        (\\n for a line break inside one line of the list)
         + replacement text     (may be empty after '+ ')
         = equivalent: reason   (optional)
    separated by blank lines; '#' lines are comments."""
    mutants = []
    current = None

    def unescape(text):
        return text.replace("\\n", "\n").replace("\\t", "\t")

    with open(path, encoding="utf-8") as handle:
        for number, raw in enumerate(handle, 1):
            line = raw.rstrip("\n")
            if not line.strip() or line.startswith("#"):
                continue
            tag, _, rest = line.partition(" ")
            if tag == "@":
                ident, _, file = rest.partition(" ")
                current = {"id": ident, "file": file.strip(), "line": number,
                           "old": None, "new": None, "equivalent": None}
                mutants.append(current)
            elif current is None:
                sys.exit(f"{path}:{number}: text before the first '@' line")
            elif tag == "-":
                current["old"] = unescape(rest)
            elif tag == "+" or line == "+":
                current["new"] = unescape(rest)
            elif tag == "=":
                reason = rest.strip()
                current["equivalent"] = reason.removeprefix("equivalent:").strip() or reason
            else:
                sys.exit(f"{path}:{number}: unknown line: {line}")
    ids = set()
    for mutant in mutants:
        if mutant["old"] is None or mutant["new"] is None:
            sys.exit(f"{path}:{mutant['line']}: mutant {mutant['id']} needs '-' and '+' lines")
        if mutant["id"] in ids:
            sys.exit(f"{path}:{mutant['line']}: duplicate id {mutant['id']}")
        ids.add(mutant["id"])
    return mutants


def mutated_text(mutant, root):
    path = os.path.join(root, mutant["file"])
    with open(path, encoding="utf-8") as handle:
        text = handle.read()
    found = text.count(mutant["old"])
    if found != 1:
        raise RuntimeError(f"mutant {mutant['id']}: original text found {found} times in "
                           f"{mutant['file']} (must be exactly once): {mutant['old']!r}")
    return text.replace(mutant["old"], mutant["new"])


def no_core_files():
    import resource
    resource.setrlimit(resource.RLIMIT_CORE, (0, 0))


def run(command, cwd, log, env=None, timeout=None):
    with open(log, "w", encoding="utf-8") as out:
        try:
            return subprocess.run(command, cwd=cwd, stdout=out, stderr=subprocess.STDOUT,
                                  env=env, timeout=timeout, preexec_fn=no_core_files).returncode
        except subprocess.TimeoutExpired:
            out.write("\n*** timed out\n")
            return -1


def copy_if_changed(source, target):
    """Copies a file unless the target already holds the same bytes, so that the reused build
    sees unchanged files as unchanged."""
    if os.path.exists(target):
        with open(source, "rb") as a, open(target, "rb") as b:
            if a.read() == b.read():
                return
    os.makedirs(os.path.dirname(target), exist_ok=True)
    # A fresh time stamp: a file put back after a mutant must look newer than the objects built
    # from the mutant, or the build would keep them.
    shutil.copyfile(source, target)


def sync_scratch(scratch):
    for entry in ["CMakeLists.txt", "src", "tests", "tools", "resources", "Resources"]:
        source = os.path.join(ROOT, entry)
        target = os.path.join(scratch, entry)
        if os.path.isfile(source):
            copy_if_changed(source, target)
            continue
        if os.path.isdir(target):  # files removed from the sources leave the scratch tree too
            for folder, _, files in os.walk(target):
                for name in files:
                    path = os.path.join(folder, name)
                    if not os.path.exists(os.path.join(source, os.path.relpath(path, target))):
                        os.remove(path)
        for folder, _, files in os.walk(source):
            for name in files:
                path = os.path.join(folder, name)
                copy_if_changed(path, os.path.join(target, os.path.relpath(path, source)))


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--list", default=os.path.join(ROOT, "scripts", "mutants.txt"))
    parser.add_argument("--work", default=os.path.join(ROOT, "build-mutants"))
    parser.add_argument("--jobs", default="2")
    parser.add_argument("--only", default="")
    parser.add_argument("--check", action="store_true")
    parser.add_argument("--timeout", type=int, default=600)
    args = parser.parse_args()

    mutants = parse_list(args.list)
    if args.only:
        wanted = set(args.only.split(","))
        mutants = [m for m in mutants if m["id"] in wanted]
    problems = []
    for mutant in mutants:  # every mutant must apply before anything is built
        try:
            mutated_text(mutant, ROOT)
        except (RuntimeError, OSError) as error:
            problems.append(str(error))
    if problems:
        sys.exit("\n".join(problems))
    modules = sorted({m["file"] for m in mutants})
    print(f"{len(mutants)} mutants over {len(modules)} files: {' '.join(modules)}")
    if args.check:
        return 0

    scratch = os.path.join(args.work, "tree")
    build = os.path.join(args.work, "build")
    logs = os.path.join(args.work, "logs")
    os.makedirs(logs, exist_ok=True)
    sync_scratch(scratch)
    if not os.path.exists(os.path.join(build, "CMakeCache.txt")):
        code = run(["cmake", "-S", scratch, "-B", build, "-DCMAKE_BUILD_TYPE=Release",
                    "-DMETEORKEYS_E2E=OFF", "-DMETEORKEYS_BENCH=OFF"], ROOT,
                   os.path.join(logs, "configure.log"))
        if code != 0:
            sys.exit("configure failed: see " + os.path.join(logs, "configure.log"))

    env = dict(os.environ, SDL_VIDEODRIVER="dummy", SDL_AUDIODRIVER="dummy")
    binary = os.path.join(build, "tests", "meteorkeys_tests")
    gl_binary = os.path.join(build, "tests", "meteorkeys_gl_tests")
    gl_env = dict(os.environ, SDL_VIDEODRIVER="x11", SDL_AUDIODRIVER="dummy", LP_NUM_THREADS="0")

    def gl_tests_fail(log):
        """The first screen size whose drawing tests fail, or None."""
        for size in ("1920x1080", "2560x1440"):
            command = ["xvfb-run", "-a", "-s", f"-noreset -screen 0 {size}x24",
                       "stdbuf", "-oL", "-eL", gl_binary, "--gtest_break_on_failure"]
            if run(command, scratch, log, gl_env, args.timeout) != 0:
                return size
        return None

    build_command = ["cmake", "--build", build, "-j", args.jobs, "--target", "meteorkeys_tests"]
    # The unmutated tree must build and pass, or every mutant would look killed.
    if run(build_command, ROOT, os.path.join(logs, "baseline-build.log")) != 0 or \
            run([binary, "--gtest_brief=1"], scratch, os.path.join(logs, "baseline-test.log"),
                env, args.timeout) != 0 or \
            gl_tests_fail(os.path.join(logs, "baseline-gl-test.log")) is not None:
        sys.exit("the unmutated sources do not build or pass: see " + logs)

    results = []
    for mutant in mutants:
        target = os.path.join(scratch, mutant["file"])
        original = os.path.join(ROOT, mutant["file"])
        started = time.monotonic()
        with open(target, "w", encoding="utf-8") as handle:
            handle.write(mutated_text(mutant, ROOT))
        try:
            log = os.path.join(logs, mutant["id"] + ".log")
            if run(build_command, ROOT, log) != 0:
                outcome, detail = "killed", "does not compile"
            else:
                # Stops at the first failed check: one is enough to call the mutant killed. Line
                # buffering keeps the log complete up to the failure.
                code = run(["stdbuf", "-oL", "-eL", binary, "--gtest_break_on_failure"], scratch,
                           log, env, args.timeout)
                if code != 0:
                    outcome = "killed"
                    detail = first_failure(log) or f"exit {code}"
                elif (size := gl_tests_fail(log + ".gl")) is not None:
                    outcome = "killed"
                    detail = f"{first_failure(log + '.gl')} at {size}"
                else:
                    outcome, detail = "survived", ""
        finally:
            # Back to the original, stamped now so that the next build recompiles what the
            # mutant touched.
            shutil.copyfile(original, target)
        if outcome == "survived" and mutant["equivalent"]:
            outcome = "equivalent"
            detail = mutant["equivalent"]
        seconds = time.monotonic() - started
        results.append((mutant, outcome, detail))
        print(f"{outcome:10} {mutant['id']:32} {mutant['file']:22} {detail}  ({seconds:.0f} s)",
              flush=True)
    # Rebuild the unmutated tree so that the next run starts from it.
    run(build_command, ROOT, os.path.join(logs, "restore-build.log"))

    counts = {k: sum(1 for _, o, _ in results if o == k)
              for k in ("killed", "survived", "equivalent")}
    print(f"\nkilled {counts['killed']}, survived {counts['survived']}, "
          f"equivalent {counts['equivalent']}, of {len(results)} mutants")
    for mutant, outcome, _ in results:
        if outcome == "survived":
            print(f"SURVIVED {mutant['id']} ({mutant['file']}): {mutant['old']!r} -> "
                  f"{mutant['new']!r}")
    return 1 if counts["survived"] else 0


def first_failure(log):
    """The test that was running when the run stopped."""
    last = ""
    with open(log, encoding="utf-8", errors="replace") as handle:
        for line in handle:
            if line.startswith("[ RUN      ]"):
                last = line[len("[ RUN      ]"):].strip()
    return last


if __name__ == "__main__":
    sys.exit(main())
