"""A blocky 5 x 7 pixel alphabet for the lyric words of words.svg (drawn for this song)."""

GLYPHS = {
    'a': ["     ", "     ", " ### ", "    #", " ####", "#   #", " ####"],
    'b': ["#    ", "#    ", "#### ", "#   #", "#   #", "#   #", "#### "],
    'c': ["     ", "     ", " ####", "#    ", "#    ", "#    ", " ####"],
    'd': ["    #", "    #", " ####", "#   #", "#   #", "#   #", " ####"],
    'e': ["     ", "     ", " ### ", "#   #", "#####", "#    ", " ####"],
    'f': ["  ## ", " #   ", "#### ", " #   ", " #   ", " #   ", " #   "],
    'g': ["     ", " ####", "#   #", "#   #", " ####", "    #", " ### "],
    'h': ["#    ", "#    ", "#### ", "#   #", "#   #", "#   #", "#   #"],
    'i': ["  #  ", "     ", " ##  ", "  #  ", "  #  ", "  #  ", " ### "],
    'k': ["#    ", "#    ", "#  # ", "# #  ", "##   ", "# #  ", "#  # "],
    'l': [" ##  ", "  #  ", "  #  ", "  #  ", "  #  ", "  #  ", " ### "],
    'm': ["     ", "     ", "## # ", "# # #", "# # #", "# # #", "# # #"],
    'n': ["     ", "     ", "#### ", "#   #", "#   #", "#   #", "#   #"],
    'o': ["     ", "     ", " ### ", "#   #", "#   #", "#   #", " ### "],
    'p': ["     ", "#### ", "#   #", "#   #", "#### ", "#    ", "#    "],
    'r': ["     ", "     ", "# ## ", "##  #", "#    ", "#    ", "#    "],
    's': ["     ", "     ", " ####", "#    ", " ### ", "    #", "#### "],
    't': [" #   ", " #   ", "#### ", " #   ", " #   ", " #  #", "  ## "],
    'u': ["     ", "     ", "#   #", "#   #", "#   #", "#   #", " ####"],
    'w': ["     ", "     ", "#   #", "#   #", "# # #", "# # #", " # # "],
}


def word_cells(word, spacing=1):
    """The lit cells (column, row) of a word, letters side by side."""
    cells = []
    x0 = 0
    for ch in word:
        glyph = GLYPHS[ch]
        width = max(len(row) for row in glyph)
        for row, line in enumerate(glyph):
            for col, c in enumerate(line):
                if c == '#':
                    cells.append((x0 + col, row))
        x0 += width + spacing
    return cells


def cells_to_rects(cells):
    """Covers the cells with few rectangles (column, row, width, height): horizontal
    runs first, then runs of the same span in consecutive rows merge downwards."""
    lit = set(cells)
    rows = {}
    for (x, y) in sorted(lit, key=lambda c: (c[1], c[0])):
        rows.setdefault(y, []).append(x)
    runs = []
    for y in sorted(rows):
        xs = rows[y]
        start = prev = xs[0]
        for x in xs[1:]:
            if x != prev + 1:
                runs.append((start, y, prev - start + 1))
                start = x
            prev = x
        runs.append((start, y, prev - start + 1))
    rects = []
    open_rects = {}  # (x, w) -> index in rects of a rect ending on the previous row
    for (x, y, w) in runs:
        key = (x, w)
        i = open_rects.get(key)
        if i is not None and rects[i][1] + rects[i][3] == y:
            rx, ry, rw, rh = rects[i]
            rects[i] = (rx, ry, rw, rh + 1)
        else:
            rects.append((x, y, w, 1))
            open_rects[key] = len(rects) - 1
    return rects
