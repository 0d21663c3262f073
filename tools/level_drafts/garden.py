from gen import *

def garden():
    s = Scene(11)
    # sky
    s.circle(1460, 130, 46)
    for k in range(12):
        a = math.radians(k * 30)
        s.line((1460 + math.cos(a) * 58, 130 + math.sin(a) * 58), (1460 + math.cos(a) * 78, 130 + math.sin(a) * 78))
    s.cloud(760, 110, 1.0); s.cloud(1130, 190, 0.8); s.cloud(560, 250, 0.6); s.cloud(1580, 300, 0.7)
    s.birds([(900, 220, 12), (930, 200, 9), (960, 226, 10), (1300, 90, 10), (1330, 110, 8)])
    s.balloon(640, 150, 50)
    # kite tied to the fence
    s.path('M 830 250 L 866 286 L 830 350 L 794 286 Z'); s.line((830, 250), (830, 350)); s.line((794, 286), (866, 286))
    s.path('M 830 350 C 840 400 816 440 830 480 C 840 520 820 560 832 600', fill='none')
    for k in range(3):
        s.path(f'M {826 + (k % 2) * 6} {380 + k * 40} l -8 -8 l 16 0 Z')
    # hills far away
    s.path('M 440 640 C 600 520 760 540 900 600 C 1040 520 1260 500 1600 600 L 1600 700 L 440 700 Z')
    # ground
    s.rect(-5, 690, 1610, 320)
    # house
    s.rect(360, 130, 44, 110)  # chimney
    s.rect(352, 122, 60, 14, rx=3)
    s.path('M 14 340 L 250 170 L 486 340 Z')
    for k in range(1, 6):
        y = 170 + k * 28
        half = (y - 170) / 170 * 236
        s.line((250 - half, y), (250 + half, y))
    s.rect(40, 340, 420, 360)
    for bx in range(40, 460, 60):
        for by in range(380, 700, 40):
            if (bx // 60 + by // 40) % 3 == 0:
                s.line((bx + 10, by), (bx + 40, by))
    s.window(80, 390, 130, 120, sill=True)
    s.window(290, 390, 130, 120, sill=True)
    # flower boxes
    for wx in (74, 284):
        s.rect(wx, 522, 142, 28, rx=4)
        for k in range(6):
            fx = wx + 14 + k * 23
            s.line((fx, 522), (fx, 508))
            s.circle(fx, 502, 7)
    s.rect(210, 560, 80, 140)  # door
    s.circle(275, 635, 5)
    s.rect(200, 690, 100, 12, rx=2)
    # fence
    for k in range(0, 38):
        x = 470 + k * 30
        s.path(f'M {x} 700 L {x} 590 L {x+11} 574 L {x+22} 590 L {x+22} 700 Z')
    s.rect(460, 612, 1150, 12, rx=3)
    s.rect(460, 664, 1150, 12, rx=3)
    # tree
    s.path('M 1110 720 C 1124 640 1126 520 1120 420 L 1176 420 C 1172 520 1176 640 1196 720 Z')
    s.path('M 1170 480 C 1210 470 1250 474 1300 468 L 1302 482 C 1250 490 1214 490 1172 500 Z')
    s.line((1140, 520), (1146, 600)); s.line((1160, 560), (1156, 660))
    s.canopy(1150, 300, 210, 150, n=10)
    # bushes
    for bx, by, n in ((540, 690, 6), (1320, 700, 7), (40, 712, 4)):
        for k in range(n):
            s.circle(bx + k * 36, by - 22 - (k % 2) * 14, 34)
    # birdhouse
    s.rect(944, 500, 12, 200)
    s.path('M 900 446 L 950 400 L 1000 446 Z')
    s.rect(912, 446, 76, 60)
    s.circle(950, 474, 13, fill=INK)
    s.line((932, 500), (968, 500))
    # stone path
    for k, (px, py) in enumerate(((250, 730), (232, 770), (260, 812), (236, 858), (266, 906), (240, 956))):
        s.ellipse(px, py, 36 - k, 14 + k)
    # pond
    s.ellipse(760, 880, 170, 52)
    s.path('M 640 880 q 20 -8 40 0 M 760 900 q 20 -8 40 0 M 820 866 q 16 -6 32 0', fill='none')
    s.path('M 660 858 a 20 10 0 1 1 30 6 l -14 -6 Z')
    s.path('M 840 896 a 20 10 0 1 1 30 6 l -14 -6 Z')
    # reeds
    for k in range(6):
        x = 580 + k * 10
        s.line((x, 880), (x + (k - 3) * 3, 800 - k * 4))
        s.ellipse(x + (k - 3) * 3, 806 - k * 4, 4, 12)
    # wheelbarrow
    s.circle(1300, 900, 34); s.circle(1300, 900, 8)
    s.line((1470, 862), (1490, 940)); s.line((1400, 862), (1410, 940))
    s.path('M 1270 818 L 1540 818 L 1490 870 L 1310 870 Z')
    s.path('M 1290 830 L 1524 830', fill='none')
    s.line((1536, 822), (1590, 800))
    # flowers in the grass
    for k in range(18):
        fx = s.rng.uniform(420, 1560); fy = s.rng.uniform(740, 980)
        if 580 < fx < 940 and 820 < fy < 940: continue
        if 1260 < fx < 1600 and 800 < fy < 950: continue
        s.line((fx, fy), (fx, fy - 26))
        for a in range(5):
            rad = math.radians(a * 72)
            s.circle(fx + math.cos(rad) * 7, fy - 32 + math.sin(rad) * 7, 6)
        s.circle(fx, fy - 32, 4, fill=INK)
    s.grass(720, 990, 90)
    # watering can
    s.path('M 980 780 L 1040 780 L 1034 840 L 986 840 Z')
    s.path('M 1040 796 L 1080 766 L 1086 772 L 1040 812 Z')
    s.path('M 996 780 C 996 750 1024 750 1024 780', fill='none')
    # flower pots by the house
    s.plant_pot(500, 800, 0.9); s.plant_pot(430, 860, 0.7)

    # cats
    s.cat('cat_on_chimney', 'loaf', 382, 122, 0.5)
    s.cat('cat_over_fence', 'peeking', 700, 576, 0.55)
    s.cat('cat_in_tree', 'peeking', 1080, 290, 0.5)
    s.cat('cat_on_branch', 'loaf', 1262, 470, 0.48, flip=True)
    s.cat('cat_in_wheelbarrow', 'sleeping', 1410, 820, 0.62)
    s.cat('cat_by_pond', 'behind', 930, 870, 0.5)
    s.cat('cat_on_path', 'stretching', 360, 940, 0.5)
    s.cat('cat_on_fence', 'walking', 1500, 612, 0.45, flip=True)
    s.cat('cat_in_bush', 'peeking', 1420, 676, 0.5)
    s.cat('cat_in_window', 'sitting', 145, 508, 0.5)
    s.cat('cat_at_door', 'sitting', 316, 700, 0.42)
    s.cat('cat_under_tree', 'sleeping', 1252, 752, 0.55, flip=True)
    s.cat('cat_by_pots', 'behind', 560, 830, 0.42)
    s.cat('cat_on_birdhouse', 'sitting', 950, 420, 0.36)
    s.cat('cat_in_balloon', 'peeking', 640, 230, 0.4)
    s.cat('cat_behind_trunk', 'sitting', 1198, 724, 0.52, flip=True, clip=(1190, 0, 1600, 1000))
    return s.svg(1, 'garden', '#FFC759', 'Garden')

if __name__ == '__main__':
    import sys
    open(sys.argv[1], 'w').write(garden())
