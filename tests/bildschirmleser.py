"""Reads one window of the program over AT-SPI and checks what a screen reader would say.

Every control that can take the keyboard focus (shown and enabled) has a name, and no two such
controls within the same named group (a frame such as "Mieter :") share one; every button of a
toolbar has a name. The rows of a table and the entries of a list are the clerk's data, not
controls, and are left out.
Usage: bildschirmleser.py TITELANFANG
"""

import sys
import time

import pyatspi


def fenster(titel):
    for _ in range(100):
        desktop = pyatspi.Registry.getDesktop(0)
        for app in desktop:
            if app is None:
                continue
            for f in app:
                if f is not None and f.name.startswith(titel):
                    return f
        time.sleep(0.1)
    return None


def gruppen(knoten):
    """The names of the named groups around knoten, outermost first, the window left out."""
    pfad = []
    p = knoten.parent
    while p is not None and p.getRole() != pyatspi.ROLE_FRAME:
        if p.name and p.getRole() not in (pyatspi.ROLE_SCROLL_PANE, pyatspi.ROLE_FILLER):
            pfad.append(p.name)
        p = p.parent
    return tuple(reversed(pfad))


def durchlaufe(knoten, in_leiste, funde):
    rolle = knoten.getRole()
    if rolle in (pyatspi.ROLE_TABLE_CELL, pyatspi.ROLE_COLUMN_HEADER, pyatspi.ROLE_ROW_HEADER,
                 pyatspi.ROLE_LIST_ITEM):
        return
    zustand = knoten.getState()
    sichtbar = zustand.contains(pyatspi.STATE_SHOWING)
    if sichtbar and rolle == pyatspi.ROLE_PUSH_BUTTON and in_leiste:
        funde.append(("leiste", knoten))
    elif (sichtbar and zustand.contains(pyatspi.STATE_FOCUSABLE)
          and zustand.contains(pyatspi.STATE_SENSITIVE)
          and rolle not in (pyatspi.ROLE_MENU_ITEM, pyatspi.ROLE_MENU,
                            pyatspi.ROLE_CHECK_MENU_ITEM)):
        funde.append(("fokus", knoten))
    if rolle == pyatspi.ROLE_TABLE:
        return
    for kind in knoten:
        if kind is not None:
            durchlaufe(kind, in_leiste or rolle == pyatspi.ROLE_TOOL_BAR, funde)


def main():
    titel = sys.argv[1]
    f = fenster(titel)
    if f is None:
        print(f"{titel}: kein Fenster über AT-SPI")
        return 1
    funde = []
    durchlaufe(f, False, funde)
    fehler = []
    gesehen = {}
    for art, k in funde:
        rolle = k.getRoleName()
        if not k.name.strip():
            fehler.append(f"{rolle} ohne Namen in {' / '.join(gruppen(k)) or f.name}")
            continue
        schluessel = (art, gruppen(k), k.name)
        if schluessel in gesehen:
            fehler.append(f"zweimal \"{k.name}\" ({rolle}, {gesehen[schluessel]}) in "
                          f"{' / '.join(gruppen(k)) or f.name}")
        gesehen[schluessel] = rolle
    if not [k for art, k in funde if art == "fokus"]:
        fehler.append("kein Bedienelement gefunden")
    for art, k in funde:
        print(f"{f.name}: {art} {k.getRoleName()} {' / '.join(gruppen(k))} \"{k.name}\"")
    for z in fehler:
        print(f"FEHLER {f.name}: {z}")
    return 1 if fehler else 0


if __name__ == "__main__":
    sys.exit(main())
