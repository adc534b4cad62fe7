#!/usr/bin/env python3
"""Prints every argument an XScreenSaver hack description's settings can add to its command, one
per line, as XScreenSaver writes them: each choice of a <select>, each side of a <boolean>, and the
lowest, default and highest value of a <number>. Fails on a widget it does not know."""
import sys
import xml.etree.ElementTree as ElementTree

WIDGETS = {"select", "option", "boolean", "number"}
LAYOUT = {"screensaver", "command", "hgroup", "vgroup", "_description"}


def arguments(description):
    for element in ElementTree.parse(description).iter():
        if element.tag not in WIDGETS | LAYOUT:
            sys.exit(f"{description}: <{element.tag}> is not a widget this test knows")
        if element.tag in ("option", "boolean"):
            for side in ("arg-set", "arg-unset"):
                if side in element.attrib:
                    yield element.attrib[side]
        elif element.tag == "number":
            if element.attrib.get("type") not in ("slider", "spinbutton"):
                sys.exit(f"{description}: a <number> must be a slider or a spinbutton")
            for value in ("low", "default", "high"):
                yield element.attrib["arg"].replace("%", element.attrib[value])


for argument in arguments(sys.argv[1]):
    print(argument)
