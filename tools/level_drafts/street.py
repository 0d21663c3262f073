from gen import *

def street():
    s = Scene(33)
    s.cloud(300, 90, 0.7); s.cloud(1400, 120, 0.9)
    # buildings
    def building(x, y, w, floors, seed_windows=True, roof='flat'):
        s.rect(x, y, w, 780 - y)
        if roof == 'flat':
            s.rect(x - 8, y - 14, w + 16, 16, rx=2)
        elif roof == 'gable':
            s.path(f'M {x-12} {y} L {x+w/2} {y-80} L {x+w+12} {y} Z')
        return
    # building 1: cafe
    building(20, 200, 380, 3)
    s.rect(290, 130, 40, 56); s.rect(284, 124, 52, 12, rx=2)
    for wx in (50, 160, 270):
        s.window(wx, 250, 80, 100)
        s.window(wx, 410, 80, 100)
    # flower box on a window
    s.rect(262, 522, 96, 22, rx=3)
    for k in range(5):
        s.circle(274 + k * 18, 516, 7)
    s.rect(40, 580, 340, 30, rx=3)  # sign board
    s.path('M 170 586 L 178 604 L 200 604 L 208 586 Z'); s.path('M 208 590 c 8 0 8 10 0 10', fill='none')
    # awning
    s.path('M 30 620 L 390 620 L 400 670 L 20 670 Z')
    for k in range(10):
        x0 = 30 + k * 36
        s.path(f'M {x0} 670 q 18 16 36 0', fill='none')
        s.line((x0, 620), (x0 - 4, 670))
    s.rect(60, 680, 70, 100); s.rect(250, 680, 110, 100, fill='#eee')
    s.line((305, 680), (305, 780))
    # building 2: tall with balconies
    building(400, 260, 340, 3, roof='gable')
    s.window(430, 300, 70, 90); s.window(640, 300, 70, 90)
    s.window(530, 280, 80, 110)
    for by in (500,):
        s.window(440, 420, 90, 110); s.window(610, 420, 90, 110)
        s.rect(420, by + 30, 130, 12, rx=2); s.rect(590, by + 30, 130, 12, rx=2)
        for k in range(9):
            s.line((424 + k * 15, by + 42), (424 + k * 15, by + 90)); s.line((594 + k * 15, by + 42), (594 + k * 15, by + 90))
        s.rect(420, by + 88, 130, 10, rx=2); s.rect(590, by + 88, 130, 10, rx=2)
    s.rect(530, 640, 80, 140)
    s.circle(596, 712, 5)
    # building 3: brick block
    building(740, 120, 440, 4)
    for bx in range(740, 1180, 44):
        for by in range(150, 760, 36):
            if (bx * 7 + by * 3) % 5 == 0:
                s.rect(bx + 6, by, 30, 12, rx=1)
    for k in range(4):
        for j in range(3):
            s.window(770 + j * 140, 160 + k * 140, 100, 100, panes=(2, 1))
    s.rect(900, 700, 120, 80)
    s.rect(860, 690, 200, 12, rx=2)
    # building 4
    building(1180, 320, 420, 2, roof='gable')
    s.window(1220, 380, 110, 120); s.window(1440, 380, 110, 120)
    s.window(1220, 560, 110, 120); s.window(1440, 560, 110, 120)
    s.rect(1360, 640, 60, 140)
    # sidewalk and street
    s.rect(-5, 780, 1610, 70)
    for k in range(0, 1600, 120):
        s.line((k, 780), (k - 20, 850))
    s.rect(-5, 850, 1610, 160)
    for k in range(0, 1600, 160):
        s.rect(k + 30, 930, 80, 10, rx=4)
    # lamp
    s.rect(694, 420, 12, 360); s.rect(680, 770, 40, 12, rx=3)
    s.path('M 668 420 L 732 420 L 716 380 L 684 380 Z'); s.path('M 680 380 C 680 356 720 356 720 380 Z')
    # bench
    s.rect(260, 730, 200, 14, rx=3); s.rect(260, 700, 200, 12, rx=3)
    s.line((280, 744), (276, 790)); s.line((440, 744), (444, 790)); s.line((280, 712), (280, 730)); s.line((440, 712), (440, 730))
    # trash bin
    s.path('M 580 720 L 640 720 L 632 800 L 588 800 Z'); s.rect(574, 708, 72, 14, rx=4)
    for k in range(3):
        s.line((596 + k * 14, 730), (596 + k * 12, 790))
    # car
    s.path('M 1000 930 L 1000 880 C 1000 866 1012 860 1030 858 L 1090 852 L 1140 800 C 1150 792 1160 790 1180 790 L 1290 790 C 1306 790 1314 796 1322 806 L 1360 852 L 1400 856 C 1414 858 1420 866 1420 880 L 1420 930 Z')
    s.path('M 1110 852 L 1150 808 L 1230 808 L 1230 852 Z'); s.path('M 1246 852 L 1246 808 L 1300 808 L 1334 852 Z')
    s.circle(1090, 930, 36); s.circle(1090, 930, 14); s.circle(1330, 930, 36); s.circle(1330, 930, 14)
    s.rect(1002, 880, 24, 14, rx=4); s.rect(1396, 880, 22, 12, rx=4)
    # mailbox
    s.rect(1486, 720, 12, 70); s.path('M 1450 680 L 1534 680 L 1534 724 L 1450 724 Z'); s.path('M 1450 680 C 1450 650 1534 650 1534 680 Z')
    s.rect(1474, 696, 36, 6, rx=2)
    # tree in a pot
    s.rect(820, 700, 10, 80)
    s.canopy(825, 650, 60, 60, n=7)
    s.rect(800, 760, 50, 24, rx=3)
    # bicycle
    s.circle(120, 840, 34); s.circle(230, 840, 34)
    s.line((120, 840), (160, 790), (210, 790), (230, 840)); s.line((160, 790), (176, 840), (120, 840)); s.line((176, 840), (210, 790))
    s.line((210, 790), (206, 770), (220, 766)); s.line((160, 790), (154, 774)); s.rect(140, 768, 28, 8, rx=3)
    s.path('M 214 764 L 250 764 L 246 740 L 218 740 Z')
    # hydrant
    s.path('M 1050 790 L 1050 740 C 1050 720 1080 720 1080 740 L 1080 790 Z'); s.rect(1042, 750, 46, 10, rx=4)

    s.birds([(520, 120, 10), (548, 104, 8), (1100, 40, 9), (1500, 230, 10)])
    # hanging shop sign and pigeons on the roof ledge
    s.line((1180, 600), (1240, 600)); s.line((1200, 600), (1200, 612)); s.line((1232, 600), (1232, 612))
    s.rect(1188, 612, 56, 44, rx=4); s.circle(1216, 634, 10)
    for px in (800, 830, 1110):
        s.ellipse(px, 100, 12, 8); s.circle(px - 10, 94, 5); s.line((px + 10, 100), (px + 18, 96))
    # cats
    s.cat('cat_on_sign', 'loaf', 120, 580, 0.5)
    s.cat('cat_on_windowsill', 'sitting', 480, 422, 0.42)
    s.cat('cat_on_balcony', 'peeking', 660, 530, 0.5)
    s.cat('cat_by_chimney', 'sleeping', 240, 200, 0.5)
    s.cat('cat_on_car', 'sleeping', 1220, 790, 0.55)
    s.cat('cat_under_bench', 'behind', 360, 790, 0.45)
    s.cat('cat_in_bin', 'peeking', 610, 710, 0.48)
    s.cat('cat_on_mailbox', 'loaf', 1492, 660, 0.45, flip=True)
    s.cat('cat_on_sidewalk', 'walking', 930, 842, 0.48, flip=True)
    s.cat('cat_on_roof', 'stretching', 1310, 275, 0.45)
    s.cat('cat_in_window', 'peeking', 1276, 688, 0.5)
    s.cat('cat_on_lamp', 'sitting', 700, 352, 0.36)
    s.cat('cat_in_flower_box', 'peeking', 310, 520, 0.42)
    s.cat('cat_at_cafe_door', 'sitting', 96, 780, 0.42)
    s.cat('cat_in_bike_basket', 'peeking', 232, 744, 0.4)
    s.cat('cat_on_ledge', 'loaf', 900, 690, 0.45)
    s.cat('cat_behind_bin', 'sitting', 568, 800, 0.48, clip=(0, 0, 580, 1000))
    return s.svg(3, 'street', '#FAD966', 'Street')

if __name__ == '__main__':
    import sys
    open(sys.argv[1], 'w').write(street())
