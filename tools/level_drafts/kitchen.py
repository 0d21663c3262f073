from gen import *

def kitchen():
    s = Scene(22)
    # floor tiles
    s.rect(-5, 760, 1610, 250)
    for k in range(1, 6):
        y = 760 + k * k * 9
        s.line((0, y), (1600, y))
    for k in range(-7, 16):
        x = 800 + k * 110
        s.line((800 + (x - 800) * 0.5, 760), (x + (x - 800) * 0.6, 1000))
    # upper cabinets
    for k in range(4):
        x = 60 + k * 165
        s.rect(x, 130, 160, 210)
        s.rect(x + 12, 142, 136, 186, rx=4)
        s.rect(x + (120 if k % 2 == 0 else 30), 300, 10, 26, rx=4)
    s.rect(50, 120, 680, 14, rx=2)
    # window with curtains
    s.window(790, 150, 260, 250, panes=(2, 3), sill=False, curtains=True)
    # plant on the sill and in the window
    s.plant_pot(1000, 530, 0.6)
    # counter
    s.rect(40, 560, 1080, 200)
    s.rect(30, 530, 1100, 30, rx=3)
    for k in range(6):
        x = 40 + k * 180
        s.rect(x + 8, 572, 164, 50, rx=3)
        s.rect(x + 80, 592, 20, 8, rx=3)
        s.rect(x + 8, 632, 164, 118, rx=3)
        s.circle(x + (150 if k % 2 else 30), 690, 6)
    # open lower cabinet (dark inside)
    s.rect(868, 632, 164, 118, rx=3, fill='#555')
    s.line((868, 700), (1032, 700))
    s.path('M 1032 632 L 1080 620 L 1080 762 L 1032 750 Z')
    # sink
    s.path('M 820 530 L 830 548 L 1010 548 L 1020 530 Z', fill='#eee')
    s.path('M 912 530 L 912 486 C 912 470 940 470 944 486 L 944 500', fill='none', extra='stroke-width="6"')
    # stove
    s.rect(200, 500, 240, 30, rx=4)
    for kx in (230, 270, 370, 410):
        s.circle(kx, 515, 7)
    s.rect(214, 640, 212, 100, rx=6)
    s.rect(240, 660, 160, 60, rx=4, fill='#eee')
    s.rect(240, 640, 160, 8, rx=3)
    # big pot and kettle on the stove
    s.path('M 238 500 L 236 430 L 344 430 L 342 500 Z')
    s.rect(226, 420, 128, 14, rx=5)
    s.line((226, 446), (212, 446)); s.line((354, 446), (368, 446))
    s.path('M 372 500 C 360 460 376 440 400 440 C 424 440 440 460 428 500 Z')
    s.path('M 428 470 L 452 452 L 456 458 L 432 480 Z')
    s.path('M 384 442 C 384 418 416 418 416 442', fill='none')
    # jars and bowl on the counter
    for k, (jx, jh) in enumerate(((520, 70), (566, 56), (606, 80))):
        s.rect(jx - 18, 530 - jh, 36, jh, rx=6)
        s.rect(jx - 20, 530 - jh - 10, 40, 12, rx=3)
    s.path('M 700 500 C 700 540 800 540 800 500 Z')
    for k in range(4):
        s.circle(722 + k * 18, 494 - (k % 2) * 8, 12)
    # cutting board and knife
    s.rect(80, 500, 100, 30, rx=8)
    # fridge
    s.rect(1150, 180, 240, 580, rx=14)
    s.line((1150, 400), (1390, 400))
    s.rect(1170, 250, 12, 110, rx=5); s.rect(1170, 430, 12, 160, rx=5)
    for mx, my in ((1300, 240), (1330, 300), (1260, 480)):
        s.rect(mx, my, 30, 24, rx=4)
    s.rect(1154, 760, 232, 0.1)
    # shelf and plates
    s.rect(1420, 310, 170, 12, rx=2)
    s.path('M 1430 322 L 1440 350 M 1580 322 L 1570 350', fill='none')
    for k in range(3):
        s.ellipse(1450 + k * 24, 280, 8, 30)
    s.path('M 1540 310 L 1536 284 L 1570 284 L 1566 310 Z')
    s.path('M 1570 290 c 12 0 12 14 0 14', fill='none')
    # clock
    s.circle(1500, 160, 44); s.circle(1500, 160, 36)
    s.line((1500, 160), (1500, 134)); s.line((1500, 160), (1520, 170))
    # table and chairs
    for cx, fl in ((1160, 1), (1540, -1)):
        s.path(f'M {cx} 960 L {cx} 820 L {cx - 40*fl} 820')
        s.line((cx, 820), (cx, 690))
        s.rect(cx - 8, 690, 16, 60, rx=4)
        s.rect(min(cx, cx - 48 * fl), 812, 48, 14, rx=3)
        s.line((cx - 40 * fl, 826), (cx - 40 * fl, 960))
    s.rect(1180, 790, 340, 20, rx=4)
    s.path('M 1180 810 L 1200 960 L 1214 960 L 1204 810 Z')
    s.path('M 1520 810 L 1500 960 L 1486 960 L 1496 810 Z')
    # tablecloth
    s.path('M 1176 790 L 1524 790 L 1530 846 C 1490 830 1460 860 1420 846 C 1380 830 1340 860 1300 846 C 1260 830 1220 860 1170 846 Z')
    s.path('M 1240 790 C 1240 760 1300 760 1300 790 Z'); s.path('M 1262 770 L 1262 740 L 1278 740 L 1278 770 Z')
    # rug and basket
    s.ellipse(560, 920, 240, 50)
    s.ellipse(560, 920, 200, 36)
    s.path('M 60 960 L 70 900 L 230 900 L 240 960 Z')
    for k in range(1, 4):
        s.line((66 + k * 2, 900 + k * 15), (234 - k * 2, 900 + k * 15))
    s.circle(250, 944, 18); s.path('M 236 936 C 248 930 260 940 266 950 M 240 950 C 250 944 258 950 262 958', fill='none')
    # hanging towel on the oven handle
    s.path('M 300 646 L 340 646 L 344 700 C 330 694 316 700 300 700 Z')

    # utensils on a rail under the cabinets
    s.rect(90, 372, 560, 8, rx=4)
    for k, kind in enumerate(('ladle', 'spatula', 'whisk', 'ladle', 'fork', 'spatula', 'whisk', 'ladle', 'fork', 'spatula')):
        x = 115 + k * 54
        s.line((x, 380), (x, 440))
        if kind == 'ladle':
            s.path(f'M {x-12} 440 C {x-12} 462 {x+12} 462 {x+12} 440 Z')
        elif kind == 'spatula':
            s.rect(x - 10, 440, 20, 26, rx=3)
        elif kind == 'whisk':
            s.path(f'M {x} 432 C {x-14} 450 {x-8} 470 {x} 472 C {x+8} 470 {x+14} 450 {x} 432 Z', fill='none')
            s.path(f'M {x} 432 C {x-6} 450 {x-3} 466 {x} 472 C {x+3} 466 {x+6} 450 {x} 432', fill='none')
        else:
            s.path(f'M {x-8} 440 L {x-8} 462 M {x} 440 L {x} 462 M {x+8} 440 L {x+8} 462 M {x-8} 440 L {x+8} 440', fill='none')
    # cats
    s.cat('cat_on_fridge', 'sleeping', 1270, 180, 0.62)
    s.cat('cat_behind_jars', 'peeking', 650, 532, 0.5)
    s.cat('cat_in_window', 'sitting', 880, 392, 0.42, flip=True)
    s.cat('cat_on_cabinets', 'loaf', 300, 120, 0.5)
    s.cat('cat_in_cupboard', 'peeking', 950, 702, 0.55)
    s.cat('cat_in_sink', 'peeking', 870, 532, 0.42)
    s.cat('cat_under_table', 'behind', 1350, 950, 0.55)
    s.cat('cat_on_chair', 'loaf', 1560, 812, 0.42, flip=True)
    s.cat('cat_on_rug', 'stretching', 520, 930, 0.55)
    s.cat('cat_in_basket', 'sleeping', 150, 906, 0.6)
    s.cat('cat_in_pot', 'peeking', 290, 422, 0.5)
    s.cat('cat_on_shelf', 'sitting', 1510, 310, 0.36)
    s.cat('cat_on_counter', 'walking', 130, 530, 0.42)
    s.cat('cat_beside_fridge', 'peeking', 1392, 640, 0.5, rot=90)
    s.cat('cat_by_kettle', 'sitting', 470, 530, 0.4)
    s.cat('cat_behind_curtain', 'sitting', 990, 392, 0.46, clip=(0, 0, 1002, 1000))
    return s.svg(2, 'kitchen', '#FF9E73', 'Kitchen')

if __name__ == '__main__':
    import sys
    open(sys.argv[1], 'w').write(kitchen())
