#!/usr/bin/python3
"""Prints what Windows shows of an executable's version block, one NAME=VALUE a line: the fixed
file and product versions, the string table's language block and texts, the translation it
names, and the languages of all its resources.

usage: version_block.py FILE.exe"""
import sys

import pefile


def main(path):
    pe = pefile.PE(path, fast_load=True)
    pe.parse_data_directories([pefile.DIRECTORY_ENTRY["IMAGE_DIRECTORY_ENTRY_RESOURCE"]])
    fixed = pe.VS_FIXEDFILEINFO[0]

    def version(ms, ls):
        return f"{ms >> 16}.{ms & 0xFFFF}.{ls >> 16}.{ls & 0xFFFF}"

    print("fixed FileVersion=" + version(fixed.FileVersionMS, fixed.FileVersionLS))
    print("fixed ProductVersion=" + version(fixed.ProductVersionMS, fixed.ProductVersionLS))
    for info in pe.FileInfo[0]:
        if info.Key == b"StringFileInfo":
            for table in info.StringTable:
                print("block=" + table.LangID.decode())
                for name, value in sorted(table.entries.items()):
                    print(f"{name.decode()}={value.decode()}")
        elif info.Key == b"VarFileInfo":
            for var in info.Var:
                for name, value in var.entry.items():
                    print(f"{name.decode()}={value}")
    languages = {
        language.id
        for kind in pe.DIRECTORY_ENTRY_RESOURCE.entries
        for name in kind.directory.entries
        for language in name.directory.entries
    }
    print("resource languages=" + " ".join(f"0x{id:04x}" for id in sorted(languages)))


if __name__ == "__main__":
    main(sys.argv[1])
