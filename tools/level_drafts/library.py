from gen import *

def library():
    s = Scene(44)
    # floor boards
    s.rect(-5, 820, 1610, 190)
    for k in range(1, 5):
        s.line((0, 820 + k * 40), (1600, 820 + k * 40))
    for k in range(30):
        x = s.rng.uniform(0, 1600); row = s.rng.randint(0, 4)
        s.line((x, 820 + row * 40), (x, 860 + row * 40))
    # window with arch
    s.path('M 680 480 L 680 250 C 680 140 1020 140 1020 250 L 1020 480 Z')
    s.path('M 696 470 L 696 252 C 696 160 1004 160 1004 252 L 1004 470 Z')
    s.line((850, 170), (850, 470)); s.line((696, 320), (1004, 320))
    s.rect(664, 480, 372, 16, rx=3)
    # painting and clock
    s.rect(1060, 160, 120, 90); s.rect(1072, 172, 96, 66)
    s.path('M 1076 232 L 1106 200 L 1124 218 L 1140 196 L 1164 232 Z', fill='none')
    s.circle(600, 190, 34); s.circle(600, 190, 27); s.line((600, 190), (600, 170)); s.line((600, 190), (614, 198))
    # bookshelves
    def shelf(x0, x1, gaps_by_row):
        s.rect(x0, 100, x1 - x0, 720)
        s.rect(x0 - 10, 88, x1 - x0 + 20, 16, rx=2)
        rows = [240, 380, 520, 660, 800]
        for i, base in enumerate(rows):
            s.rect(x0 + 12, base - 128, x1 - x0 - 24, 128, fill='#fafafa')
            s.book_row(x0 + 14, x1 - 14, base, 80, 122, gaps_by_row.get(i, ()))
            s.rect(x0 + 6, base, x1 - x0 - 12, 12, rx=1)
    shelf(30, 500, {0: ((150, 215),), 1: ((330, 410),), 2: ((80, 160),), 3: ((250, 330),), 4: ((380, 470),)})
    shelf(1210, 1580, {0: ((1420, 1480),), 1: ((1260, 1340),), 2: ((1450, 1540),), 3: ((1300, 1370),), 4: ((1230, 1300),)})
    # ladder on the right shelf
    s.path('M 1180 820 L 1250 120 L 1262 120 L 1194 820 Z')
    s.path('M 1290 820 L 1340 120 L 1352 120 L 1304 820 Z')
    for k in range(1, 10):
        t = k / 10
        s.rect(1187 + (1255 - 1187) * t - 2, 820 - 700 * t, 1297 + (1345 - 1297) * t - 1187 - (1255 - 1187) * t + 6, 8, rx=2)
    # armchair
    s.path('M 560 820 L 560 640 C 560 560 600 540 660 540 L 720 540 C 780 540 800 560 800 640 L 800 820 Z')
    s.path('M 540 820 L 540 680 C 540 650 580 650 580 680 L 580 820 Z')
    s.path('M 780 820 L 780 680 C 780 650 820 650 820 680 L 820 820 Z')
    s.rect(580, 700, 200, 50, rx=10)
    s.line((600, 600), (760, 600))
    # side table, lamp and cup
    s.rect(850, 690, 120, 14, rx=3); s.line((870, 704), (866, 820)); s.line((950, 704), (954, 820)); s.rect(862, 760, 96, 8, rx=2)
    s.rect(904, 620, 10, 70); s.path('M 870 620 L 950 620 L 930 560 L 890 560 Z'); s.rect(890, 684, 40, 8, rx=3)
    s.path('M 940 690 L 938 668 L 962 668 L 960 690 Z')
    # globe
    s.path('M 1060 820 L 1080 760 L 1120 760 L 1140 820 Z')
    s.line((1100, 760), (1100, 730)); s.circle(1100, 680, 52); s.path('M 1048 680 C 1080 700 1120 700 1152 680 M 1100 628 C 1080 660 1080 700 1100 732', fill='none')
    s.path('M 1070 650 q 14 -8 24 4 q -4 14 -16 10 Z M 1110 690 q 20 -6 26 8 q -10 14 -24 4 Z')
    s.path('M 1040 680 A 60 60 0 0 1 1160 680', fill='none')
    # rug and a stack of books on the floor
    s.ellipse(700, 920, 260, 46); s.ellipse(700, 920, 220, 34)
    for k in range(5):
        s.rect(1020 - k * 3 + (k % 2) * 8, 950 - (k + 1) * 18, 110 - k * 6, 18, rx=3)
    # plant
    s.plant_pot(1530, 960, 1.0)
    # open book on the rug
    s.path('M 420 940 C 440 926 470 926 490 940 C 510 926 540 926 560 940 L 560 960 C 540 948 510 948 490 960 C 470 948 440 948 420 960 Z')
    s.line((490, 940), (490, 960))

    # cats
    s.cat('cat_between_books', 'sitting', 182, 240, 0.42)
    s.cat('cat_on_bookshelf_top', 'sleeping', 380, 90, 0.5)
    s.cat('cat_behind_books', 'peeking', 370, 380, 0.5)
    s.cat('cat_sleeping_on_shelf', 'sleeping', 120, 520, 0.5)
    s.cat('cat_in_shelf_gap', 'behind', 290, 660, 0.4)
    s.cat('cat_low_shelf', 'loaf', 425, 800, 0.45, flip=True)
    s.cat('cat_on_armchair', 'sleeping', 680, 700, 0.6)
    s.cat('cat_on_windowsill', 'sitting', 960, 480, 0.42, flip=True)
    s.cat('cat_on_ladder', 'sitting', 1232, 405, 0.36)
    s.cat('cat_under_side_table', 'loaf', 910, 820, 0.45)
    s.cat('cat_on_book_stack', 'peeking', 1075, 860, 0.45)
    s.cat('cat_on_rug', 'stretching', 820, 930, 0.5, flip=True)
    s.cat('cat_right_shelf_top', 'sitting', 1450, 240, 0.4, flip=True)
    s.cat('cat_right_shelf', 'sleeping', 1495, 520, 0.48)
    s.cat('cat_right_shelf_low', 'peeking', 1265, 800, 0.45)
    s.cat('cat_behind_globe', 'peeking', 1162, 820, 0.42)
    s.cat('cat_by_plant', 'behind', 1450, 952, 0.45)
    s.cat('cat_behind_armchair', 'sitting', 690, 568, 0.52, clip=(0, 0, 1600, 541))
    return s.svg(4, 'library', '#FFB38C', 'Library')

if __name__ == '__main__':
    import sys
    open(sys.argv[1], 'w').write(library())
