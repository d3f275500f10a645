#!/usr/bin/env python3
"""Checks that the README and docs/ name only what is there.

- every file or folder of the tree named in backticks, or in a fenced
  block, exists, and every pattern (`window/web/site/*.js`) matches one
  (build outputs, system paths and templates are left alone);
- every option given with a script in backticks (`scripts/web.sh --port`)
  is in that script;
- every test name given in backticks is a test: a GoogleTest case of
  tests/, or a name an add_test() of a CMakeLists.txt gives, with its
  variables expanded over every value the CMake files give them (set(),
  foreach() over items or lists, a function's arguments), cross-checked
  with what `ctest -N` lists for each build tree given;
- every commit cited resolves in this clone (in a tree that is not a git
  clone, such as Debian's source package, or a shallow clone, which lacks
  the history, this one is not checked);
- every relative link, and its anchor, resolves;
- a measured figure (a time, a rate, a size or a share, such as "1.57 ms"
  or "48 minutes") appears only in docs/performance.md, which the
  benchmarks write, and in docs/records.md, the dated record; elsewhere
  it is the text of a link to where it was measured;
- a block of the README between <!-- figures: NAME --> and
  <!-- /figures --> is the same block as in docs/performance.md.

Prints one line per stale name and exits 1 if there is any.

Usage: docs_check.py SOURCE_DIR [CTEST_TREE...]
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
GENERATED = re.compile(r"(^|/)build[^/]*/|[<>$]|\.\.\.|VERSION|N\b")
PATTERN = re.compile(r"[*?{]")
# A measured figure: a number with a unit of time, rate, size or share; a
# whole number counts only with the units a run or a size is measured in.
FIGURE = re.compile(
    r"(?<![\w.])(?:\d+\.\d+\s?(?:ms|µs|s|minutes|hours|ticks/s|fps|MB|GB|MiB|GiB|%)"
    r"|\d+\s?(?:µs|minutes|hours|MB|GB|MiB|GiB)"
    r"|about (?:an|half an) hour)(?![\w/])")
# Where measured figures live: the file the benchmarks write, and the
# dated record of past runs.
FIGURES_AT = {"docs/performance.md", "docs/records.md"}
HEADLINE = re.compile(r"<!-- figures: ([\w-]+) -->\n(.*?)<!-- /figures -->", re.S)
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


def cmake_values(texts):
    """Every value each CMake variable is given anywhere in `texts`:
    set() (each branch's), foreach() over items or lists, and the first
    argument of each call of a function, for its first parameter."""
    values = {}

    def add(var, items):
        values.setdefault(var, [])
        values[var] += [item for item in items if item not in values[var]]

    for text in texts:
        for var, items in re.findall(r"\bset\((\w+)\s+([^)]*)\)", text):
            add(var, [i for i in items.split() if i not in ("CACHE", "PARENT_SCOPE")][:1]
                if "CACHE" in items else items.split())
        for function, param in re.findall(r"\bfunction\((\w+)\s+(\w+)", text):
            for other in texts:
                add(param, re.findall(r"\b%s\((\w+)" % function, other))
    for text in texts:
        for var, items in re.findall(r"\bforeach\((\w+)\s+([^)]*)\)", text):
            words = items.split()
            if words[:2] == ["IN", "LISTS"]:
                add(var, [v for name in words[2:] for v in values.get(name, [])])
            elif words[:2] == ["IN", "ITEMS"]:
                add(var, words[2:])
            else:
                add(var, words)
    return values


def known_tests(root):
    """Test names the sources give: GoogleTest cases, and add_test() names
    with their variables expanded."""
    names = set()
    for source in root.glob("tests/**/*.cpp"):
        for suite, case in re.findall(r"\bTEST(?:_F|_P)?\(\s*(\w+)\s*,\s*(\w+)\s*\)",
                                      source.read_text(encoding="utf-8")):
            names.add(f"{suite}.{case}")
            names.add(f"{suite}.*")
    texts = [cmake.read_text(encoding="utf-8") for cmake in sorted(root.glob("tests/**/CMakeLists.txt"))]
    values = cmake_values(texts)
    for text in texts:
        for name in re.findall(r"add_test\(NAME\s+(\S+)", text):
            expanded = [name]
            while any("${" in n for n in expanded):
                var = re.search(r"\$\{(\w+)\}", next(n for n in expanded if "${" in n)).group(1)
                if not values.get(var):
                    break
                expanded = [n.replace("${%s}" % var, v) for n in expanded for v in values[var]]
            for item in expanded:
                if "${" not in item:
                    names.add(item)
                    names.add(item.split(".")[0] + ".*")
    return names


def ctest_names(tree):
    listing = subprocess.run(["ctest", "--test-dir", tree, "-N"], capture_output=True,
                             text=True, check=True).stdout
    return set(re.findall(r"Test +#\d+: (\S+)", listing))


def braces(pattern):
    """A glob pattern with its {a,b} alternatives spelt out."""
    match = re.search(r"\{([^{}]*)\}", pattern)
    if not match:
        return [pattern]
    return [p for choice in match.group(1).split(",")
            for p in braces(pattern[:match.start()] + choice + pattern[match.end():])]


def main():
    if len(sys.argv) < 2 or sys.argv[1] in ("-h", "--help"):
        sys.exit(__doc__.strip().splitlines()[-1])
    root = pathlib.Path(sys.argv[1]).resolve()
    tests = known_tests(root)
    problems = []
    for tree in sys.argv[2:]:
        # The sources' names must cover what CTest runs in each tree, or the
        # list above is not the one to check the docs against.
        missing = sorted(ctest_names(tree) - tests)
        problems += [f"ctest -N lists {name} in {tree}, which this check does not find in the sources"
                     for name in missing]
    suites = {name.split(".")[0] for name in tests}
    try:
        in_git, shallow = subprocess.run(
            ["git", "-C", str(root), "rev-parse", "--is-inside-work-tree", "--is-shallow-repository"],
            capture_output=True, text=True).stdout.split() == ["true", "false"], True
    except OSError:  # no git that runs, as in a package's build chroot
        in_git = False
    if not in_git:
        print("docs_check: not a whole git clone, so the commits cited are not checked")
    docs = [root / "README.md"] + sorted((root / "docs").glob("*.md"))
    for doc in docs:
        where = doc.relative_to(root)
        text = doc.read_text(encoding="utf-8")
        fenced = False
        figures_here = str(where) in FIGURES_AT
        in_block = False  # a block of figures the check compares below
        for number, line in enumerate(text.splitlines(), 1):
            at = f"{where}:{number}"
            if line.startswith("```"):
                fenced = not fenced
                continue
            if line.startswith("<!-- figures: "):
                in_block = True
            elif line.startswith("<!-- /figures -->"):
                in_block = False
            if not figures_here and not fenced and not in_block:
                # A figure in code or in a link's text is not one quoted here.
                prose = re.sub(r"\[[^\]]*\]\([^)]*\)|`[^`]*`|<!--.*?-->", "", line)
                for figure in FIGURE.findall(prose):
                    problems.append(f"{at}: the figure '{figure}' belongs in docs/performance.md;"
                                    " link to it there")
            # A command in a fenced block is code as a whole, less its comment.
            codes = [line.split(" # ")[0]] if fenced else CODE.findall(line)
            for code in codes:
                words = code.split()
                for index, word in enumerate(words):
                    word = word.rstrip(",;:.)")
                    if word.startswith(TOP) and not GENERATED.search(word) and word not in ABSENT:
                        if PATTERN.search(word):
                            if not any(next(root.glob(pattern), None) for pattern in braces(word)):
                                problems.append(f"{at}: `{word}` matches nothing")
                        elif not (root / word.split("#")[0]).exists():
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
    readme = (root / "README.md").read_text(encoding="utf-8")
    performance = root / "docs" / "performance.md"
    measured = dict(HEADLINE.findall(performance.read_text(encoding="utf-8"))) if performance.exists() else {}
    for name, block in HEADLINE.findall(readme):
        if name not in measured:
            problems.append(f"README.md: figures '{name}' are not in docs/performance.md")
        elif block != measured[name]:
            problems.append(f"README.md: figures '{name}' differ from docs/performance.md's")
    for problem in problems:
        print(problem)
    print(f"docs_check: {len(docs)} files, {len(problems)} stale names")
    sys.exit(1 if problems else 0)


if __name__ == "__main__":
    main()
