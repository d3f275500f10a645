#!/usr/bin/env python3
"""Checks that the README and docs/ name only what is there.

- every file or folder of the tree named in backticks, or in a fenced
  block, exists (build
  outputs, system paths and patterns are left alone);
- every option given with a script in backticks (`scripts/web.sh --port`)
  is in that script;
- every test name given in backticks is a test: a GoogleTest case of
  tests/, or a name an add_test() of a CMakeLists.txt gives (with foreach()
  expanded), cross-checked with what `ctest -N` lists for the tree given;
- every commit cited resolves in this clone (in a tree that is not a git
  clone, such as Debian's source package, this one is not checked);
- every relative link, and its anchor, resolves.

Prints one line per stale name and exits 1 if there is any.

Usage: docs_check.py SOURCE_DIR [CTEST_TREE]
"""
import fnmatch
import pathlib
import re
import subprocess
import sys

# A token that names a file of the tree: a known top-level folder or file,
# then anything without spaces.
TOP = ("scripts/", "tests/", "docs/", "bench/", "window/", "engine/", "display/",
       "packaging/", "fuzz/", "cmake/", "debian/", ".ci/")
# Left alone: what a build, an install or a template writes.
GENERATED = re.compile(r"(^|/)build[^/]*/|[*?<>{}$]|\.\.\.|VERSION|N\b")
# Named by the docs as files that are not there, and why.
ABSENT = {"debian/watch", "debian/upstream/metadata"}
TEST_NAME = re.compile(r"^([A-Z][A-Za-z0-9]*)\.([A-Za-z0-9_.*]+)$")
COMMIT = re.compile(r"(?<![0-9a-zA-Z/_.-])([0-9a-f]{7,12})(?![0-9a-zA-Z_-])")
LINK = re.compile(r"\]\(([^)\s]+)\)")
CODE = re.compile(r"`([^`\n]+)`")


def slug(heading):
    """The anchor a Markdown renderer gives a heading."""
    text = re.sub(r"[`*_]", "", heading.strip().lower())
    text = re.sub(r"[^\w\- ]", "", text)
    return text.replace(" ", "-")


def anchors(path):
    found, seen = set(), {}
    for line in path.read_text(encoding="utf-8").splitlines():
        match = re.match(r"^#+ +(.*)$", line)
        if match:
            base = slug(match.group(1))
            count = seen.get(base, 0)
            seen[base] = count + 1
            found.add(base if count == 0 else f"{base}-{count}")
    return found


def known_tests(root):
    """Test names the sources give: GoogleTest cases, and add_test() names
    with the variables of their foreach() loops expanded."""
    names = set()
    for source in root.glob("tests/**/*.cpp"):
        for suite, case in re.findall(r"\bTEST(?:_F|_P)?\(\s*(\w+)\s*,\s*(\w+)\s*\)",
                                      source.read_text(encoding="utf-8")):
            names.add(f"{suite}.{case}")
            names.add(f"{suite}.*")
    for cmake in root.glob("tests/**/CMakeLists.txt"):
        text = cmake.read_text(encoding="utf-8")
        loops = {var: values.split() for var, values in
                 re.findall(r"foreach\((\w+)\s+([^)]*)\)", text)}
        for name in re.findall(r"add_test\(NAME\s+(\S+)", text):
            expanded = [name]
            for var, values in loops.items():
                expanded = [n.replace("${%s}" % var, v) for n in expanded for v in values] \
                    if "${%s}" % var in name else expanded
            for item in expanded:
                if "${" not in item:
                    names.add(item)
                    names.add(item.split(".")[0] + ".*")
    return names


def ctest_names(tree):
    listing = subprocess.run(["ctest", "--test-dir", tree, "-N"], capture_output=True,
                             text=True, check=True).stdout
    return set(re.findall(r"Test +#\d+: (\S+)", listing))


def main():
    if len(sys.argv) not in (2, 3) or sys.argv[1] in ("-h", "--help"):
        sys.exit(__doc__.strip().splitlines()[-1])
    root = pathlib.Path(sys.argv[1]).resolve()
    tests = known_tests(root)
    problems = []
    if len(sys.argv) == 3:
        # The sources' names must cover what CTest runs here, or the list
        # above is not the one to check the docs against.
        missing = sorted(ctest_names(sys.argv[2]) - tests)
        problems += [f"ctest -N lists {name}, which this check does not find in the sources"
                     for name in missing]
    suites = {name.split(".")[0] for name in tests}
    try:
        in_git = subprocess.run(["git", "-C", str(root), "rev-parse", "--is-inside-work-tree"],
                                capture_output=True, text=True).stdout.strip() == "true"
    except OSError:  # no git that runs, as in a package's build chroot
        in_git = False
    if not in_git:
        print("docs_check: not a git clone, so the commits cited are not checked")
    docs = [root / "README.md"] + sorted((root / "docs").glob("*.md"))
    for doc in docs:
        where = doc.relative_to(root)
        text = doc.read_text(encoding="utf-8")
        fenced = False
        for number, line in enumerate(text.splitlines(), 1):
            at = f"{where}:{number}"
            if line.startswith("```"):
                fenced = not fenced
                continue
            # A command in a fenced block is code as a whole, less its comment.
            codes = [line.split(" # ")[0]] if fenced else CODE.findall(line)
            for code in codes:
                words = code.split()
                for index, word in enumerate(words):
                    word = word.rstrip(",;:.)")
                    if word.startswith(TOP) and not GENERATED.search(word) and word not in ABSENT:
                        if not (root / word.split("#")[0]).exists():
                            problems.append(f"{at}: `{word}` does not exist")
                        elif word.endswith((".sh", ".py", ".mjs")):
                            script = (root / word).read_text(encoding="utf-8")
                            for option in words[index + 1:]:
                                option = option.split("=")[0].rstrip(",;:.)")
                                if re.fullmatch(r"--[a-z][a-z-]*", option) and option not in script:
                                    problems.append(f"{at}: {word} has no option {option}")
                    match = TEST_NAME.match(word)
                    if match and match.group(1) in suites and not fnmatch.filter(tests, word):
                        problems.append(f"{at}: `{word}` is not a test")
            for commit in COMMIT.findall(line) if in_git else []:
                if not (re.search(r"[a-f]", commit) and re.search(r"\d", commit)):
                    continue
                found = subprocess.run(["git", "-C", str(root), "cat-file", "-e", f"{commit}^{{commit}}"],
                                       capture_output=True).returncode == 0
                if not found:
                    problems.append(f"{at}: commit {commit} does not resolve")
            for target in LINK.findall(line):
                if re.match(r"^[a-z]+:", target):
                    continue
                path, _, anchor = target.partition("#")
                file = (doc.parent / path).resolve() if path else doc
                if not file.exists():
                    problems.append(f"{at}: link {target}: no {path}")
                elif anchor and file.suffix == ".md" and anchor not in anchors(file):
                    problems.append(f"{at}: link {target}: no heading #{anchor}")
    for problem in problems:
        print(problem)
    print(f"docs_check: {len(docs)} files, {len(problems)} stale names")
    sys.exit(1 if problems else 0)


if __name__ == "__main__":
    main()
