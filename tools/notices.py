#!/usr/bin/env python3
"""The third-party notices of launchers, made from what their links put into them.

Each launcher's link map (LAUNCHER.map, which the build asks the linker for) names every
archive member and object file the linker took. Those from outside the launcher's own build are
grouped by the Debian package that installed them (or, for a library we build from Debian's
source, by the notice/ folder beside it), with each package's copyright file and the common
licence texts it refers to. The faces a launcher carries are found by their bytes in it, with
the licence beside them in the fonts folder. What it needs from the system at run time is named
from the executable, without a licence: it is not carried.

usage: notices.py [--fonts DIR] [-o FILE] LAUNCHER...   writes one notices file for them all
       notices.py --check [--fonts DIR] NOTICES LAUNCHER...
                                   fails naming each carried file or face NOTICES leaves out
       notices.py --self-test      the check on the fixture tests/notices/
"""
import argparse
import os
import re
import struct
import subprocess
import sys
from pathlib import Path

ROOT = Path(__file__).resolve().parent.parent
RULE = "=" * 78
LICENCE_REFERENCE = re.compile(r"/usr/share/common-licenses/([A-Za-z0-9+.-]*[A-Za-z0-9+-])")
ARCHIVE_MEMBER = re.compile(r"^([^\s(][^(]*\.a)\(([^)]+)\)")
LOADED = re.compile(r"^LOAD (\S+)$")
SYSTEM_LIBRARY = re.compile(rb"lib[A-Za-z0-9_+-]+\.so\.[0-9]+")


# ---- what a link put in ------------------------------------------------------------------

def carried_files(map_path):
    """The archives and object files whose code the link took, as they are named in the map."""
    taken, in_members = set(), False
    for line in Path(map_path).read_text(encoding="utf-8", errors="replace").splitlines():
        if line.startswith("Archive member included"):
            in_members = True
            continue
        if in_members and (line.startswith(("Allocating common", "Discarded input", "Memory Configuration"))
                           or line.startswith("Linker script")):
            in_members = False
        if in_members and (member := ARCHIVE_MEMBER.match(line)):
            taken.add(member.group(1))
        elif loaded := LOADED.match(line):
            # Objects given whole; archives and shared objects count only by what they gave.
            if loaded.group(1).endswith((".o", ".obj")):
                taken.add(loaded.group(1))
    return taken


def third_party(map_path, files):
    """The carried files that are not the launcher's own build (relative, or beside its map)."""
    build = Path(map_path).resolve().parent
    return sorted(f for f in files if os.path.isabs(f) and build not in Path(f).resolve().parents)


def launcher_kind(binary):
    """'Linux x86_64', 'Windows i686' ... from the executable's own header."""
    data = Path(binary).read_bytes()
    if data[:4] == b"\x7fELF":
        machine = struct.unpack_from("<H", data, 18)[0]
        return "Linux " + {62: "x86_64", 3: "i386", 183: "aarch64"}.get(machine, f"machine {machine}")
    if data[:2] == b"MZ":
        pe = struct.unpack_from("<I", data, 0x3C)[0]
        machine = struct.unpack_from("<H", data, pe + 4)[0]
        return "Windows " + {0x14C: "i686", 0x8664: "x86_64"}.get(machine, f"machine {machine:#x}")
    return "unknown system"


def system_libraries(binary):
    """What the executable takes from the system at run time: its needed shared objects or
    imported DLLs, and those it names to load later."""
    data = Path(binary).read_bytes()
    if data[:4] == b"\x7fELF":
        dynamic = run(["readelf", "-d", binary])
        needed = re.findall(r"\(NEEDED\)\s+Shared library: \[([^\]]+)\]", dynamic)
        later = sorted({m.decode() for m in SYSTEM_LIBRARY.findall(data)} - set(needed))
        return needed, later
    imports = re.findall(r"DLL Name: (\S+)", run(["objdump", "-p", binary]))
    wide = re.findall(rb"((?:[A-Za-z0-9_]\x00){2,}\.\x00[dD]\x00[lL]\x00[lL]\x00)", data)
    later = sorted({w.decode("utf-16-le") for w in wide} - set(imports), key=str.lower)
    return imports, [name for name in later if name.lower() not in {i.lower() for i in imports}]


def run(command):
    return subprocess.run(command, capture_output=True, text=True, check=True).stdout


# ---- whose they are ----------------------------------------------------------------------

class Component:
    def __init__(self, name, version, origin, texts):
        self.name, self.version, self.texts = name, version, texts
        self.origins = {origin}  # where its files came from, as the notices say it
        self.files = {}  # launcher -> file names

    def merge(self, other):
        """The same source and version, reached through another package or build."""
        self.origins |= other.origins
        return self

    @property
    def key(self):
        return (self.name, self.version)


def debian_packages(paths):
    """{path: binary package} for the paths dpkg knows, asked once for all of them."""
    owners, asked = {}, {}
    for path in paths:
        for candidate in {os.path.normpath(path), os.path.realpath(path)}:
            asked[candidate] = path
            # With /usr merged, dpkg may know a file under /lib by that name.
            if candidate.startswith("/usr/lib/"):
                asked[candidate[4:]] = path
    said = subprocess.run(["dpkg", "-S", *asked], capture_output=True, text=True).stdout
    for line in said.splitlines():
        packages, _, file = line.partition(": ")
        if file in asked and "diversion" not in packages:
            owners.setdefault(asked[file], packages.split(",")[0].split(":")[0].strip())
    return owners


def package_component(package):
    fields = run(["dpkg-query", "-W", "-f", "${source:Package}\t${source:Version}", package])
    source, version = fields.split("\t")
    copyright = Path("/usr/share/doc", package, "copyright")
    if not copyright.is_file():
        return None
    return Component(source, version, f"Debian's package {package}", [copyright.read_text(encoding="utf-8")])


def built_component(path):
    """A library built from a Debian source package (scripts/libjpeg-windows.sh) keeps what it
    came from in notice/ beside its lib/: 'source' (name and version) and 'copyright'."""
    for folder in Path(path).resolve().parents:
        notice = folder / "notice"
        if (notice / "source").is_file() and (notice / "copyright").is_file():
            name, _, version = (notice / "source").read_text(encoding="utf-8").strip().partition(" ")
            return Component(name, version, f"Debian's source package {name}, built for the launcher",
                             [(notice / "copyright").read_text(encoding="utf-8")])
    return None


def faces(binary, fonts):
    """(face file, licence file) of each face in fonts whose bytes the launcher holds."""
    data = Path(binary).read_bytes()
    licences = sorted(Path(fonts).glob("*.txt"))
    found = []
    for face in sorted(Path(fonts).glob("*.[ot]tf")):
        if face.read_bytes() not in data:
            continue
        # Each licence file opens by naming the face it covers (resources/fonts/NAME).
        covering = [t for t in licences if f"/{face.name} " in t.read_text(encoding="utf-8").split("\n\n")[0]]
        found.append((face, covering[0] if covering else None))
    return found


def face_names(face):
    """The family and version the face's own name table gives."""
    data = face.read_bytes()
    tables = struct.unpack_from(">H", data, 4)[0]
    for i in range(tables):
        tag, _, offset, _ = struct.unpack_from(">4sIII", data, 12 + 16 * i)
        if tag != b"name":
            continue
        _, count, strings = struct.unpack_from(">HHH", data, offset)
        names = {}
        for j in range(count):
            platform, _, _, name_id, length, at = struct.unpack_from(">6H", data, offset + 6 + 12 * j)
            raw = data[offset + strings + at:offset + strings + at + length]
            if platform == 3 and name_id in (1, 5):
                names.setdefault(name_id, raw.decode("utf-16-be"))
        return names.get(1, face.stem), names.get(5, "").removeprefix("Version ").split(";")[0]
    return face.stem, ""


# ---- the notices -------------------------------------------------------------------------

def gather(launchers, fonts):
    """The components of all launchers, and each launcher's listing."""
    components, listings, unknown = {}, [], []
    all_files = {f for binary in launchers for f in third_party(binary + ".map", carried_files(binary + ".map"))}
    owners = debian_packages(sorted(all_files))
    by_package = {}
    for binary in launchers:
        name = Path(binary).name
        mine = {}
        for file in third_party(binary + ".map", carried_files(binary + ".map")):
            component = built_component(file)
            if component is None and file in owners:
                package = owners[file]
                if package not in by_package:
                    by_package[package] = package_component(package)
                component = by_package[package]
            if component is None:
                unknown.append(f"{name}: {file}")
                continue
            component = components.setdefault(component.key, component).merge(component)
            component.files.setdefault(name, set()).add(Path(file).name)
            mine[component.key] = component
        for face, licence in faces(binary, fonts):
            family, version = face_names(face)
            if licence is None:
                unknown.append(f"{name}: the face {face.name} (no licence beside it)")
                continue
            component = components.setdefault(
                (family, version), Component(family, version, f"the face {face.name}, a subset",
                                             [licence.read_text(encoding="utf-8")]))
            component.files.setdefault(name, set()).add(face.name)
            mine[component.key] = component
        listings.append((binary, mine))
    return components, listings, unknown


def notices(launchers, fonts):
    components, listings, unknown = gather(launchers, fonts)
    out = ["Third-party notices", "",
           "The launchers below are the autorun project's, under its licence (LICENSE), with the",
           "code and faces of others built in. Each is listed here with the files it took from",
           "them, and each of those others' licence follows once, in full.", ""]
    for binary, mine in listings:
        name = Path(binary).name
        out.append(f"{name} ({launcher_kind(binary)}) carries:")
        for key in sorted(mine):
            c = mine[key]
            out.append(f"  {c.name} {c.version}: {', '.join(sorted(c.files[name]))}".rstrip())
        needed, later = system_libraries(binary)
        out.append(f"It takes from the system, not carried: {', '.join(needed)}"
                   + (f"; loaded when needed: {', '.join(later)}" if later else "") + ".")
        out.append("")
    referred = set()
    for key in sorted(components):
        c = components[key]
        out += [RULE, f"{c.name} {c.version}".rstrip(),
                f"in {', '.join(sorted(c.files))}; from {', '.join(sorted(c.origins))}", RULE, ""]
        for text in c.texts:
            out += [text.rstrip(), ""]
            referred |= {m for m in LICENCE_REFERENCE.findall(text)}
    # Debian's copyright files point to the common texts rather than repeat them.
    common = {}
    for name in sorted(referred):
        path = Path("/usr/share/common-licenses", name)
        if path.is_file():
            common.setdefault(path.resolve(), name)
    for path, name in sorted(common.items(), key=lambda item: item[1]):
        out += [RULE, f"{path.name}: the full text of /usr/share/common-licenses/{name}, as the texts above refer to it", RULE, "",
                path.read_text(encoding="utf-8").rstrip(), ""]
    return "\n".join(out), unknown


def named_in(notices_text, launcher):
    """The files the notices list for this launcher, and what they say it takes from the system."""
    named, system, inside = set(), "", False
    for line in notices_text.splitlines():
        if line.startswith(f"{launcher} (") and line.endswith(" carries:"):
            inside = True
        elif inside and line.startswith("  ") and ": " in line:
            named |= {f.strip() for f in line.split(": ", 1)[1].split(",")}
        elif inside:
            system = line
            break
    return named, system


def check(notices_path, launchers, fonts):
    """Each carried file from outside the launcher's build, each face it holds and each library it
    needs at run time, named in the notices; prints what is not, returns how many."""
    text = Path(notices_path).read_text(encoding="utf-8")
    missing = []
    for binary in launchers:
        name = Path(binary).name
        named, system = named_in(text, name)
        wanted = [Path(f).name for f in third_party(binary + ".map", carried_files(binary + ".map"))]
        wanted += [face.name for face, _ in faces(binary, fonts)]
        missing += [f"{name}: {w} is linked in but not named in {notices_path}" for w in wanted if w not in named]
        if Path(binary).is_file() and Path(binary + ".map").is_file():
            needed, _ = system_libraries(binary)
            missing += [f"{name}: needs {n}, not named in {notices_path}" for n in needed
                        if n not in system]
    for line in missing:
        print(line)
    return len(missing)


def self_test():
    """The fixture's map takes fixture.a and a crt object, loads an archive it takes nothing from
    and names our own objects; its notices leave out exactly crt1.o."""
    fixture = ROOT / "tests" / "notices"
    binary = str(fixture / "launcher")
    text = (fixture / "NOTICES.txt").read_text(encoding="utf-8")
    named, _ = named_in(text, "launcher")
    wanted = sorted(Path(f).name for f in third_party(binary + ".map", carried_files(binary + ".map")))
    missing = [w for w in wanted if w not in named]
    expected_wanted = ["crt1.o", "libfixture.a", "libjpeg.a"]
    if wanted != expected_wanted or missing != ["crt1.o"]:
        print(f"self-test FAILED: carried {wanted} (expected {expected_wanted}), missing {missing} (expected ['crt1.o'])")
        return 1
    print(f"self-test ok: carried {', '.join(wanted)}; crt1.o found missing, no other")
    return 0


def main(argv):
    if argv == ["--self-test"]:
        return self_test()
    parser = argparse.ArgumentParser(description=__doc__.split("\n\n")[0])
    parser.add_argument("--check", metavar="NOTICES")
    parser.add_argument("--fonts", default=str(ROOT / "resources" / "fonts"))
    parser.add_argument("-o", "--output")
    parser.add_argument("launchers", nargs="+")
    args = parser.parse_args(argv)
    for binary in args.launchers:
        if not Path(binary + ".map").is_file():
            print(f"notices.py: no link map {binary}.map beside {binary}", file=sys.stderr)
            return 2
    if args.check:
        failures = check(args.check, args.launchers, args.fonts)
        if failures == 0:
            print(f"notices: {', '.join(Path(b).name for b in args.launchers)}: everything linked in is named")
        return 1 if failures else 0
    text, unknown = notices(args.launchers, args.fonts)
    for line in unknown:
        print(f"notices.py: no licence found for {line}; the notices leave it out", file=sys.stderr)
    if args.output:
        Path(args.output).write_text(text, encoding="utf-8")
    else:
        sys.stdout.write(text)
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv[1:]))
