#!/usr/bin/env python3
"""Every relative link and #anchor in README.md and docs/*.md must lead somewhere, so a moved
page or a reworded heading cannot leave a reader at a dead end. So must every file of the tree
the pages name in code (`vcl/Forms.cpp`, `bench/run.sh 15`), and every function a table row
names beside its file (| `vcl/Forms.cpp` | `TApplication::Run` | ...) must be in that file.

usage: docs_links.py ROOT | --self-test   (the fixture tests/docs_links/: exactly its lines
       marked <!-- broken --> must be reported)
"""
import functools
import re
import sys
import unicodedata
from pathlib import Path
from urllib.parse import unquote

FENCE = re.compile(r"^\s{0,3}(```|~~~)")
HEADING = re.compile(r"^\s{0,3}#{1,6}\s+(.*?)(\s+#+)?\s*$")
INLINE_CODE = re.compile(r"(`+)(.+?)\1")
LINK = re.compile(r"!?\[(?:[^\[\]]|\[[^\]]*\])*\]\(\s*<?([^)\s>]*)>?(?:\s+\"[^\"]*\")?\s*\)")
DEFINITION = re.compile(r"^\s{0,3}\[[^\]]+\]:\s*<?([^\s>]+)")
ABSOLUTE = re.compile(r"^[A-Za-z][A-Za-z0-9+.-]*:")  # https://, mailto: ...
IDENTIFIER = re.compile(r"^[A-Za-z_~][A-Za-z0-9_]*(::[A-Za-z_~][A-Za-z0-9_]*)*$")
# Not a file of the tree but a pattern or a placeholder: docs/*.md, fuzz/regressions/<target>/
PATTERN = re.compile(r"[<>*?{}$…]|\.\.\.")


def pages(root):
    return [p for p in [root / "README.md", *sorted((root / "docs").glob("*.md"))] if p.is_file()]


def prose_lines(path):
    """(line number, text) of each line outside fenced code blocks."""
    fenced = None
    for number, line in enumerate(path.read_text(encoding="utf-8").splitlines(), 1):
        fence = FENCE.match(line)
        if fence and fenced in (None, fence.group(1)):
            fenced = None if fenced else fence.group(1)
        elif not fenced:
            yield number, line


def slug(text):
    """A heading's anchor as GitHub makes it: letters of any script, digits, '-' and '_' kept."""
    text = re.sub(r"!?\[([^\]]*)\]\([^)]*\)", r"\1", text).replace("`", "").lower()
    kept = "".join(c for c in text if c in " -" or unicodedata.category(c)[0] in "LMN"
                   or unicodedata.category(c) == "Pc")
    return kept.replace(" ", "-")


@functools.cache
def anchors(path):
    """The anchors of a markdown file's headings; a repeated heading gets -1, -2 ..."""
    seen, found = {}, set()
    for _, line in prose_lines(path):
        if heading := HEADING.match(line):
            base = slug(heading.group(1))
            seen[base] = seen.get(base, -1) + 1
            found.add(f"{base}-{seen[base]}" if seen[base] else base)
    return found


def links(path):
    """(line number, target) of each link outside code."""
    for number, line in prose_lines(path):
        line = INLINE_CODE.sub(" ", line)
        for match in LINK.finditer(line):
            yield number, match.group(1)
        if definition := DEFINITION.match(line):
            yield number, definition.group(1)


def why_broken(page, target):
    """None when target leads somewhere from page, else the reason."""
    file_part, _, anchor = target.partition("#")
    dest = (page.parent / unquote(file_part)).resolve() if file_part else page
    if not dest.exists():
        return "no such file"
    if anchor and dest.suffix == ".md" and dest.is_file() and unquote(anchor) not in anchors(dest):
        return f"no heading #{anchor} in {dest.name}"
    return None


def tree_paths(root, line):
    """The words in the line's code that name a file or folder of the tree: those that begin
    with one of its top-level entries (build folders, made by the scripts, aside)."""
    top = {p.name for p in root.iterdir() if not p.name.startswith(".git") and p.name != "build"}
    for code in INLINE_CODE.finditer(line):
        for word in code.group(2).split():
            word = word.strip("\"'(),;")
            first = word.split("/")[0]
            if first in top and (word == first or "/" in word) and not PATTERN.search(word):
                if "." in first or "/" in word:
                    yield word


def cells(line):
    return [c.strip() for c in line.strip().strip("|").split("|")] if line.lstrip().startswith("|") else []


def named_functions(header, line):
    """(file, [functions]) of a row of a table headed | file | function |, whose first cell is
    one file and whose second names functions in code; None for any other line."""
    row = cells(line)
    if header[:2] != ["file", "function"] or len(row) < 2:
        return None
    file = re.fullmatch(r"`([^`\s]+)`", row[0])
    names = [m.group(2) for m in INLINE_CODE.finditer(row[1])]
    if not file or not names or not all(IDENTIFIER.match(n) for n in names):
        return None
    return file.group(1), names


def code_faults(root, page):
    """(line number, fault) of each file the page names in code that is not there, and each
    function a table row names beside a file that does not hold it."""
    header, previous = [], ""
    for number, line in prose_lines(page):
        if re.fullmatch(r"\s*\|[\s:|-]+\|\s*", line):
            header = cells(previous)
        previous = line
        for path in tree_paths(root, line):
            # A unit of the layer may be named without its .h and .cpp.
            if not any((root / (path + end)).exists() for end in ("", ".h", ".cpp")):
                yield number, f"names {path}, which is not in the tree"
        if row := named_functions(header, line):
            file, names = row
            if not (root / file).is_file():
                continue  # said above
            text = (root / file).read_text(encoding="utf-8", errors="replace")
            for name in names:
                if not re.search(r"(?<![A-Za-z0-9_])" + re.escape(name) + r"\b", text):
                    yield number, f"names {name} in {file}, which does not hold it"


def check(root):
    """Prints each broken link and each file or function named that is not there; returns them
    as (file, line) and how many links were checked."""
    broken, checked = [], 0
    for page in pages(root):
        name = page.relative_to(root).as_posix()
        for number, target in links(page):
            if not target or ABSOLUTE.match(target):
                continue
            checked += 1
            if why := why_broken(page, target):
                print(f"{name}:{number}: broken link {target} ({why})")
                broken.append((name, number))
        for number, fault in code_faults(root, page):
            print(f"{name}:{number}: {fault}")
            broken.append((name, number))
    return broken, checked


def self_test():
    fixture = Path(__file__).resolve().parent / "docs_links"
    expected = {(page.relative_to(fixture).as_posix(), number)
                for page in pages(fixture)
                for number, line in enumerate(page.read_text(encoding="utf-8").splitlines(), 1)
                if "<!-- broken -->" in line}
    broken, checked = check(fixture)
    if not expected or set(broken) != expected or len(broken) != len(expected):
        print(f"self-test FAILED: expected broken {sorted(expected)}, reported {sorted(broken)}")
        return 1
    print(f"self-test ok: {checked} links checked, the {len(expected)} broken ones found, no other")
    return 0


def main(argv):
    if argv == ["--self-test"]:
        return self_test()
    if len(argv) != 1:
        print(__doc__.strip(), file=sys.stderr)
        return 2
    broken, checked = check(Path(argv[0]).resolve())
    if broken:
        return 1
    print(f"docs_links: {checked} links checked, none broken")
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv[1:]))
