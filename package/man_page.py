#!/usr/bin/env python3
"""Writes a program's manual page from the program itself and the docs, so that no text
is written twice: the name and version from its --version, the synopsis and the options
from its --help, then sections of docs/*.md turned into roff, and the cross references.

    man_page.py NAME PROGRAM DOCS_FOLDER OUTPUT

A --help text without a "Usage:" line (balex's usage screen, a drawing) is kept as it
stands, in a block of its own, with the synopsis taken from the docs.
"""
import re
import subprocess
import sys

# For each program: what it is (the NAME line), then its doc sections: (manual section,
# doc file, heading of the doc section).
PAGES = {
    "kestra": ("play interactive presentations made for DOS", [
        ("INPUT FILES", "kestra.md", "Input files"),
        ("EXIT STATUS", "kestra.md", "Exit status"),
    ]),
    "balex": ("pack files into one self-extracting program", [
        ("DESCRIPTION", "archives.md", "balex"),
    ]),
    "verto": ("unpack, list or check a self-extracting archive", [
        ("DESCRIPTION", "archives.md", "The archive and verto"),
    ]),
    "make_kfn": ("make .KFN fonts for kestra from console and BDF fonts", [
        ("DESCRIPTION", "tools.md", "make_kfn: fonts for presentations"),
        ("THE .KFN FORMAT", "tools.md", "The .KFN format"),
    ]),
    "scramble": ("write scrambled screen scripts and Live Text files", [
        ("DESCRIPTION", "tools.md", "scramble: scrambled screens and text files"),
    ]),
    "codec": ("compress and decode files with the archives' stream", []),
}
DOCS = "/usr/share/doc/kestra"


def escape(line):
    line = line.replace("\\", "\\e").replace("-", "\\-")
    return "\\&" + line if line[:1] in (".", "'") else line


def verbatim(lines):
    while lines and not lines[-1].strip():
        lines = lines[:-1]
    return [".PP", ".RS 4", ".nf"] + [escape(l) for l in lines] + [".fi", ".RE"] if lines else []


def section_lines(text, heading):
    """A doc section: from its heading to the next heading of its level or above."""
    lines = text.splitlines()
    for i, line in enumerate(lines):
        m = re.match(r"(#+) (.*)", line)
        if m and m.group(2).strip() == heading:
            level = len(m.group(1))
            end = next((j for j in range(i + 1, len(lines))
                        if re.match(r"#{1,%d} " % level, lines[j])), len(lines))
            return lines[i + 1:end]
    sys.exit("man_page.py: no section '%s'" % heading)


def markdown(lines):
    """Paragraphs, '- ' lists, indented blocks (kept as they are) and sub-headings."""
    out, block, open_paragraph = [], [], False
    for line in lines + [""]:
        if line.startswith("    ") or (block and not line.strip()):
            block.append(line[4:])
            continue
        out += verbatim(block)
        block = []
        if not line.strip():
            open_paragraph = False
        elif line.startswith("#"):
            out.append(".SS " + escape(line.lstrip("#").strip()))
            open_paragraph = False
        elif line.startswith("- "):
            out += [".IP \\(bu 2", escape(line[2:])]
            open_paragraph = True
        else:
            if not open_paragraph:
                out.append(".PP")
            out.append(escape(line.strip()))
            open_paragraph = True
    return out


def help_text(lines):
    """A --help text: its usage lines, its option lines ("  --name  what it does", with
    the lines that continue it), and the plain text between them."""
    synopsis, body = [], []
    option = re.compile(r"^\s+(-\S.*?|\S+ [A-Z.]+ [A-Z.]+)(?:\s{2,}(.*))?$")
    in_option = open_paragraph = False
    for line in lines:
        usage = re.match(r"^(?:Usage:|\s+or:)\s+(\S+)\s*(.*)$", line)
        m = option.match(line)
        if usage:
            synopsis += [".B " + escape(usage.group(1).split("/")[-1]),
                         escape(usage.group(2)), ".br"]
        elif m:
            body += [".TP", ".B " + escape(m.group(1).strip())]
            if m.group(2):
                body.append(escape(m.group(2)))
            in_option, open_paragraph = True, False
        elif in_option and line.startswith("      ") and line.strip():
            body.append(escape(line.strip()))
        elif not line.strip():
            in_option = open_paragraph = False
        else:
            if not open_paragraph:
                body.append(".PP")
            body.append(escape(line.strip()))
            in_option, open_paragraph = False, True
    return synopsis, body


def run(program, option):
    return subprocess.run([program, option], capture_output=True, text=True,
                          check=True).stdout


def main():
    name, program, docs, output = sys.argv[1:5]
    whatis, sections = PAGES[name]
    version = run(program, "--version").splitlines()[0].split()[-1]
    help_lines = run(program, "--help").splitlines()
    while help_lines and not help_lines[0].strip():
        help_lines.pop(0)
    docs_text = {}
    extra = []
    for section, doc, heading in sections:
        if doc not in docs_text:
            with open("%s/%s" % (docs, doc), encoding="utf-8") as f:
                docs_text[doc] = f.read()
        extra.append((section, markdown(section_lines(docs_text[doc], heading))))

    page = ['.TH %s 1 "" "%s %s" "User Commands"' % (name.upper().replace("_", "\\_"), name,
                                                     version),
            ".SH NAME", "%s \\- %s" % (escape(name), whatis)]
    if any(l.startswith("Usage:") for l in help_lines):
        synopsis, description = help_text(help_lines)
    else:
        # The synopsis is the doc's first indented line; the help is shown as it is.
        doc_lines = extra[0][1]
        first = doc_lines[doc_lines.index(".nf") + 1]
        synopsis = [".B " + escape(name), first.split(" ", 1)[1]]
        description = verbatim(help_lines)
    page += [".SH SYNOPSIS"] + synopsis + [".SH DESCRIPTION"] + description
    for section, text in extra:
        if section != "DESCRIPTION":
            page += [".SH " + section]
        page += text
    others = [p for p in PAGES if p != name]
    page += [".SH SEE ALSO", ",\n".join(".BR %s (1)" % p for p in others)]
    page += [".PP", "The documentation in", ".IR %s :" % DOCS,
             "authoring.md (writing presentations), kestra.md, archives.md, tools.md and",
             "dos\\-programs.md."]
    with open(output, "w", encoding="utf-8") as f:
        f.write("\n".join(page) + "\n")


main()
