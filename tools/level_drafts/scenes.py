# The twelve level pictures, drafted from two scene plans (a room full of shelves, a street or a
# landscape) with each theme's own objects, textures and cat poses. `python3 scenes.py OUT_DIR [NAME...]`
# writes Level<N>.svg for each level (all of them by default); running it again overwrites hand edits.
from gen import *
from cats import POSES, OFFSETS


class Spots:
    """Places where a cat can hide, found while the scene is drawn."""
    def __init__(self):
        self.all = []

    def add(self, kind, x, y, wmax, **kw):
        self.all.append(dict(kind=kind, x=x, y=y, wmax=wmax, **kw))


def pose_scale(pose, base, hidden_top=0.0):
    _, bw, bh = POSES[pose]
    factor = {'sleeping': 0.85, 'hanging': 0.8, 'curled': 1.0, 'head': 1.0, 'peeking': 1.0}.get(pose, 1.0)
    smin = MIN_SIDE / min(bw, bh * (1 - hidden_top))
    return max(smin * 1.04, base * factor)


def populate(s, spots, theme, n, base, p_hide, p_stripes, prefix):
    """Puts `n` cats on the spots, spread over the picture (one per cell of a coarse grid first)."""
    rng = s.rng
    cand = spots.all[:]
    rng.shuffle(cand)
    # spread: prefer spots in grid cells not yet used
    used_cells = {}
    placed = 0
    names = set()
    for pass_ in range(3):
        for sp in cand:
            if placed >= n:
                return
            if sp.get('taken') or any(sp.get('name', sp['kind']).startswith(e) for e in theme.get('exclude', ())):
                continue
            if theme.get('gentle') and (sp['y'] > 880 or sp['x'] > 1380 and sp['y'] > 700):
                # the first picture: no cat under the hint button or the banner at the start zoom
                continue
            cell = (int(sp['x'] // 230), int(sp['y'] // 250))
            if pass_ == 0 and used_cells.get(cell, 0) >= 1 or pass_ == 1 and used_cells.get(cell, 0) >= 2:
                continue
            if try_place(s, sp, theme, base, p_hide, p_stripes, prefix, names):
                sp['taken'] = True
                used_cells[cell] = used_cells.get(cell, 0) + 1
                placed += 1
    if placed < n:
        raise SystemExit(f'{prefix}: only {placed} of {n} cats placed')


def try_place(s, sp, theme, base, p_hide, p_stripes, prefix, names):
    rng = s.rng
    kind, x, y = sp['kind'], sp['x'], sp['y']
    stripes = rng.random() < p_stripes
    flip = rng.random() < 0.5
    hide = None
    if kind == 'surface':
        pose = rng.choice(sp.get('poses') or theme['poses'])
        front = sp.get('front', True) and rng.random() < p_hide
        if front and pose not in ('sitting', 'behind'):
            # what shows above the thing in front must be one piece with its middle on the cat
            pose = rng.choice(['sitting', 'behind'])
        sc = pose_scale(pose, base, 0.5 if front else 0)
    elif kind == 'hang':
        pose = 'hanging'; sc = pose_scale(pose, base); front = False
    elif kind == 'window':
        pose = rng.choice(['head', 'peeking', 'sitting'] if sp['y'] - sp['top'] > 90 else ['head', 'peeking'])
        sc = pose_scale(pose, base); front = False
    elif kind == 'edge':
        pose = rng.choice(sp.get('poses') or ['peeking', 'head', 'behind']); sc = pose_scale(pose, base, 0.25); front = False
    _, bw, bh = POSES[pose]
    ox, oy = OFFSETS[pose]
    if bw * sc > sp['wmax']:
        return False
    if kind == 'window' and bh * sc > sp['y'] - sp['top'] + 4:
        return False
    # keep inside the spot's span, then test the box
    x = min(max(x, sp.get('x0', x - 1e9) - ox * sc), sp.get('x1', x + 1e9) - (ox + bw) * sc)
    bx0 = x + ox * sc if not flip else x - (ox + bw) * sc
    box = (bx0, y + oy * sc, bx0 + bw * sc, y + (oy + bh) * sc)
    if box[1] < SAFE_TOP + 2 or box[3] > SAFE_BOTTOM - 2 or box[0] < 8 or box[2] > W - 8 or not s.free(box, 10):
        return False
    if kind == 'window':
        hide = [(box[0] - 60, sp['y'] + 1, box[2] + 60, box[3] + 80)]
    elif kind == 'edge':
        hide = [(box[0] - 60, y + 1, box[2] + 60, box[3] + 200)]
        y += bh * sc * rng.uniform(0.05, 0.25)  # sunk a little behind the edge
        box = (box[0], box[1] + 0, box[2], box[3])
    elif front:
        # a sitting cat's tail curls up to 0.44 of its height: cut above it, or its tip is left apart
        fh = bh * sc * (rng.uniform(0.47, 0.5) if pose == 'sitting' else rng.uniform(0.3, 0.42))
        fw = bw * sc * rng.uniform(1.05, 1.25)
        fx = (box[0] + box[2]) / 2
        rect = theme['front'](s, fx, y + 2, fw, fh)
        hide = [rect]
    cid = f'cat_{prefix}_{sp.get("name", kind)}'
    k = 2
    while cid in names:
        cid = f'cat_{prefix}_{sp.get("name", kind)}_{k}'; k += 1
    names.add(cid)
    s.cat(cid, pose, x, y, sc, flip=flip, hide=hide, stripes=stripes)
    return True


# ---- things a cat can stand behind (drawn over its lower part): each returns the box it covers ----
def front_box(s, x, y, w, h):
    box(s, x, y, w=w, h=h, lid=False)
    return (x - w / 2 - 1, y - h - 1, x + w / 2 + 1, y + 2)


def front_basket(s, x, y, w, h):
    s.use_pattern('weave')
    s.rect(x - w / 2, y - h, w, h, fill='url(#weave)')
    s.rect(x - w / 2 - 2, y - h - 4, w + 4, 6, rx=3, sw=DW)
    return (x - w / 2 - 3, y - h - 5, x + w / 2 + 3, y + 2)


def front_crate(s, x, y, w, h):
    crate(s, x, y, w, h)
    return (x - w / 2 - 1, y - h - 1, x + w / 2 + 1, y + 2)


def front_books(s, x, y, w, h):
    books(s, x - w / 2, x + w / 2, y, h, h)
    return (x - w / 2 - 1, y - h - 1, x + w / 2 + 1, y + 2)


def front_snow(s, x, y, w, h):
    s.path(f'M {f1(x-w/2)} {f1(y)} L {f1(x-w/2)} {f1(y-h)} Q {f1(x)} {f1(y-h-6)} {f1(x+w/2)} {f1(y-h)} L {f1(x+w/2)} {f1(y)} Z')
    s.texture(x - w / 2 + 4, y - h * 0.6, w - 8, h * 0.5, 'snow', sw=TW)
    return (x - w / 2 - 1, y - h - 6, x + w / 2 + 1, y + 2)


def front_hedge(s, x, y, w, h):
    s.texture(x - w / 2, y - h, w, h, 'leaves', rx=6)
    return (x - w / 2 - 1, y - h - 1, x + w / 2 + 1, y + 2)


def front_laundry(s, x, y, w, h):
    s.texture(x - w / 2, y - h, w, h, s.rng.choice(['stripes', 'checks', 'dots']), sw=DW)
    return (x - w / 2 - 1, y - h - 1, x + w / 2 + 1, y + 2)


# ---- plan: a room full of shelves ----
def room(s, t, spots):
    # the top band plain: the HUD lies over it, and the backdrop shows there whole
    s.texture(-5, 12, W + 10, 725, t['wall'], sw=0, open_=True)
    s.texture(-5, 736, W + 10, 270, t['floor'], open_=True)
    # ceiling garland
    for i in range(4):
        (bunting if t.get('bunting') else string_lights)(s, i * 400, 10, i * 400 + 400, 10, sag=22)
    units = t.get('units', [(16, 470), (1130, 1584)])
    for ui, (x0, x1) in enumerate(units):
        boards = shelf_unit(s, x0, x1, 90, 724, t.get('rows', 5), t['shelf'], wall=t.get('shelf_wall', 'planks'))
        for bi, b in enumerate(boards[:-1]):
            spots.add('surface', (x0 + x1) / 2, b, x1 - x0, x0=x0 + 16, x1=x1 - 16, name=f'shelf{ui+1}_{bi+1}')
            spots.add('surface', (x0 + x1) / 2 + s.rng.uniform(-120, 120), b, x1 - x0, x0=x0 + 16, x1=x1 - 16, name=f'shelf{ui+1}_{bi+1}b')
            spots.add('hang', x0 + 60 + s.rng.uniform(0, x1 - x0 - 120), b, x1 - x0, x0=x0 + 16, x1=x1 - 16, name=f'ledge{ui+1}_{bi+1}')
        s.rect(x0 - 8, 78, x1 - x0 + 16, 14, rx=2)
        spots.add('surface', (x0 + x1) / 2, 78, x1 - x0, x0=x0, x1=x1, name=f'top{ui+1}', front=False)
    mx0, mx1 = units[0][1] + 14, units[-1][0] - 14
    # windows and pictures on the wall between
    ww = (mx1 - mx0 - 60) / 2
    for i in range(2):
        wx = mx0 + 20 + i * (ww + 20)
        window(s, wx, 110, ww, 190, panes=(3, 2), curtains=True, pattern=t.get('window_view'))
        spots.add('window', wx + ww / 2, 296, ww - 12, top=116, x0=wx + 10, x1=wx + ww - 10, name=f'window{i+1}')
    # small shelf with things, under the windows
    for i in range(2):
        fx = mx0 + 20 + i * (ww + 20)
        s.rect(fx, 400, ww, 10, sw=DW)
        x = fx + 10
        while x < fx + ww - 30:
            x += s.rng.choice(t['shelf'][:3] if books not in t['shelf'][:3] else [jar, bottle, cup])(s, x + 14, 400, 0.7) + 6
        spots.add('surface', fx + ww / 2, 400, ww, x0=fx, x1=fx + ww, name=f'wallshelf{i+1}')
        frame(s, fx + 20, 430, ww * 0.4, 110); frame(s, fx + ww * 0.5, 440, ww * 0.42, 90)
    clock(s, (mx0 + mx1) / 2, 360, 34)
    # counter across the middle, its top full of things
    cy = 620
    s.texture(mx0 - 40, cy, mx1 - mx0 + 80, 170, t['counter'])
    s.rect(mx0 - 50, cy - 12, mx1 - mx0 + 100, 14)
    x = mx0 - 30
    while x < mx1 + 20:
        fn = s.rng.choice(t['counter_things'])
        x += fn(s, x + 24, cy - 12, s.rng.uniform(0.8, 1.1)) + s.rng.uniform(4, 14)
    for i in range(4):
        spots.add('surface', mx0 + (i + 0.5) * (mx1 - mx0) / 4, cy - 12, (mx1 - mx0) / 4, name=f'counter{i+1}')
    # floor: crowded with things, rug in front
    s.texture(mx0 + 40, 850, mx1 - mx0 - 80, 90, 'rug', rx=12)
    for row, yy in enumerate((800, 870, 940)):
        x = 20 + row * 30
        while x < W - 40:
            fn = s.rng.choice(t['floor_things'])
            k = s.rng.uniform(0.9, 1.3)
            y = yy + s.rng.uniform(-6, 6)
            w = fn(s, x + 26, y, k)
            if fn in RIMS:
                spots.add('edge', x + 26, y - RIMS[fn] * k, w + 20, name=f'in_{fn.__name__}{len(spots.all)}')
            x += w + s.rng.uniform(6, 40)
    for i in range(7):
        spots.add('surface', 100 + i * 230, 800 if i % 2 else 870, 220, name=f'floor{i+1}')


# ---- plan: a street, a harbour, a village: houses against the sky, things on the ground ----
def street(s, t, spots):
    s.texture(-5, 12, W + 10, 583, t.get('sky', 'clouds'), sw=0, open_=True)
    for i in range(t.get('clouds', 5)):
        cloud(s, s.rng.uniform(80, 1520), s.rng.uniform(60, 200), s.rng.uniform(0.5, 0.9))
    birds(s, 12, 100, 1500, 60, 240)
    ground = t.get('ground_y', 760)
    x = -10
    hi = 0
    while x < W:
        w = s.rng.uniform(170, 260)
        top = s.rng.uniform(200, 330) + t.get('house_drop', 0)
        house(s, t, spots, x, x + w, top, ground, hi)
        x += w + s.rng.uniform(-4, 10)
        hi += 1
    t.get('midground', lambda s, t, spots, g: None)(s, t, spots, ground)
    s.texture(-5, ground, W + 10, H - ground + 5, t['ground'], open_=True)
    t['foreground'](s, t, spots, ground)


def house(s, t, spots, x0, x1, top, ground, i):
    w = x1 - x0
    roof = top - s.rng.uniform(60, 100)
    # chimney first, so the roof covers its foot
    cx = x0 + w * s.rng.uniform(0.2, 0.7)
    s.texture(cx, roof - 20, 30, (top - roof) * 0.8 + 20, 'brick', sw=DW)
    s.rect(cx - 5, roof - 28, 40, 10, sw=DW)
    # no cat on a chimney: against the sky it is the first thing one sees
    s.texture_path(f'M {f1(x0-14)} {f1(top)} L {f1(x0+w*0.5)} {f1(roof)} L {f1(x1+14)} {f1(top)} Z', t.get('roof', 'roof'))
    s.texture(x0, top, w, ground - top, t['wall'])
    # windows in rows, a door or a shop front on the ground floor
    rows = max(1, int((ground - top - 150) / 130))
    cols = max(2, int(w / 85))
    ww = min(60, (w - 30) / cols - 16)
    for r in range(rows):
        for c in range(cols):
            wx = x0 + 15 + c * (w - 30) / cols + ((w - 30) / cols - ww) / 2
            wy = top + 24 + r * 130
            window(s, wx, wy, ww, 86, panes=(2, 2), curtains=s.rng.random() < 0.6)
            window_things(s, wx, wy, ww, 86)
            spots.add('window', wx + ww / 2, wy + 80, ww - 10, top=wy + 8, x0=wx + 6, x1=wx + ww - 6, name=f'window{i+1}_{r+1}{c+1}')
            if s.rng.random() < 0.5:
                # a flower box under the window
                s.rect(wx - 4, wy + 94, ww + 8, 16, sw=DW)
                for fx in range(int(wx), int(wx + ww), 10):
                    flower(s, fx + 4, wy + 94, 0.5)
    # ground floor: an awning over a shop window or a door
    gy = ground - 130
    if s.rng.random() < 0.6:
        s.rect(x0 + 16, gy + 20, w - 32, 110, sw=DW)
        s.texture(x0 + 24, gy + 28, w - 48, 100, t.get('shop_window', 'hatch'), sw=DW)
        shelf_y = gy + 90
        s.rect(x0 + 24, shelf_y, w - 48, 6, sw=DW)
        xx = x0 + 30
        while xx < x1 - 50:
            xx += s.rng.choice(t['shop_things'])(s, xx + 16, shelf_y, 0.7) + 4
        pat = 'stripes'
        s.texture_path(f'M {f1(x0+6)} {f1(gy)} L {f1(x1-6)} {f1(gy)} L {f1(x1+10)} {f1(gy+30)} L {f1(x0-10)} {f1(gy+30)} Z', pat)
        for k in range(int(w / 24)):
            s.stroke(f'M {f1(x0-10+k*24)} {f1(gy+30)} q 12 12 24 0', sw=DW)
        spots.add('surface', x0 + w / 2, gy, w - 20, x0=x0 + 10, x1=x1 - 10, front=False, name=f'awning{i+1}', poses=['loaf', 'sleeping', 'curled', 'hanging'])
    else:
        s.texture(x0 + w / 2 - 34, gy + 10, 68, 120, 'boards')
        s.circle(x0 + w / 2 + 22, gy + 76, 3, sw=DW)
        lantern(s, x0 + w / 2 - 50, gy + 40, 0.8)
        pot_plant(s, x0 + w / 2 + 56, ground, 0.8)
        spots.add('surface', x0 + w / 2 - 60, ground, 80, name=f'door{i+1}')
    spots.add('surface', x0 + w / 2 + s.rng.uniform(-40, 40), ground + 40, w, name=f'pavement{i+1}')


def fg_things(s, t, spots, ground, rows=(810, 870, 930)):
    for row, yy in enumerate(rows):
        x = 10 + row * 40
        while x < W - 30:
            fn = s.rng.choice(t['ground_things'])
            k = s.rng.uniform(0.9, 1.3)
            y = yy + s.rng.uniform(-8, 8)
            w = fn(s, x + 28, y, k)
            if fn in RIMS:
                spots.add('edge', x + 28, y - RIMS[fn] * k, w + 20, name=f'in_{fn.__name__}{len(spots.all)}')
            x += w + s.rng.uniform(10, 50)
        for i in range(6):
            spots.add('surface', 60 + i * 280 + row * 60, yy, 200, name=f'ground{row+1}_{i+1}')


# ---- theme foregrounds ----
def boat(s, spots, x, y, w, i):
    h = 40
    s.texture_path(f'M {f1(x-w/2)} {f1(y-h)} L {f1(x+w/2)} {f1(y-h)} Q {f1(x+w/2-10)} {f1(y)} {f1(x+w/2-40)} {f1(y)} L {f1(x-w/2+30)} {f1(y)} Q {f1(x-w/2+4)} {f1(y-10)} {f1(x-w/2)} {f1(y-h)} Z', 'planks')
    s.rect(x - w / 2 - 4, y - h - 6, w + 8, 8, sw=DW)
    for k in range(int(w / 40)):
        s.circle(x - w / 2 + 24 + k * 40, y - h * 0.55, 5, sw=DW)
    cw = w * 0.3
    s.texture(x - cw / 2 + w * 0.1, y - h - 60, cw, 54, 'planks', sw=DW)
    s.rect(x - cw / 2 + w * 0.1 - 6, y - h - 66, cw + 12, 8, sw=DW)
    window(s, x + w * 0.1 - 14, y - h - 50, 28, 26, panes=(1, 1))
    mx = x - w * 0.22
    s.rect(mx - 3, y - h - 220, 6, 214, sw=DW)
    s.line((mx, y - h - 220), (x + w / 2 - 6, y - h - 6), sw=TW)
    s.line((mx, y - h - 220), (x - w / 2 + 6, y - h - 6), sw=TW)
    s.path(f'M {f1(mx)} {f1(y-h-220)} l 30 8 l -30 8 Z', sw=DW)
    s.line((mx - 30, y - h - 150), (mx + 30, y - h - 150), sw=DW)
    rope_coil(s, x + w * 0.34, y - h - 6, 0.6)
    spots.add('surface', x + w * 0.1, y - h - 66, cw + 20, front=False, name=f'cabin{i}', poses=['loaf', 'curled', 'sleeping'])
    spots.add('edge', x - w * 0.32, y - h - 6, 100, name=f'boat{i}')
    spots.add('surface', x + w * 0.36, y - h - 6, 80, name=f'deck{i}', poses=['curled', 'loaf'])


def harbour_fg(s, t, spots, ground):
    s.texture(-5, ground, W + 10, 50, 'planks')
    s.texture(-5, ground + 50, W + 10, 50, 'stone')
    for k in range(14):
        s.rect(40 + k * 120, ground + 20, 16, 90, sw=DW)
    x = 10
    while x < W - 40:
        fn = s.rng.choice(t['ground_things'])
        k = s.rng.uniform(0.8, 1.05)
        w = fn(s, x + 28, ground + 40, k)
        if fn in RIMS:
            spots.add('edge', x + 28, ground + 40 - RIMS[fn] * k, w + 20, name=f'quay_{fn.__name__}{len(spots.all)}')
        x += w + s.rng.uniform(8, 30)
    for i in range(6):
        spots.add('surface', 120 + i * 260, ground + 40, 200, name=f'quay{i+1}')
    for i, (bx, by, bw) in enumerate(((230, 930, 360), (700, 900, 300), (1150, 945, 380), (1480, 890, 200))):
        boat(s, spots, bx, by, bw, i + 1)
    birds(s, 14, 80, 1500, 300, 560)


def laundry_fg(s, t, spots, ground):
    for ly, x0, x1 in ((360, -10, 1610), (520, -10, 1610)):
        for px in (x0 + 20, 800, x1 - 20):
            s.rect(px - 5, ly - 10, 10, ground - ly + 40, sw=DW)
        s.stroke(f'M {x0} {ly} Q 400 {ly+30} 800 {ly} Q 1200 {ly+30} {x1} {ly}', sw=DW)
        x = 20
        while x < W - 60:
            kind = s.rng.choice(['shirt', 'sock', 'towel', 'sheet', 'sock'])
            yy = ly + 12 * math.sin(math.pi * ((x % 800) / 800))
            pat = s.rng.choice(['stripes', 'dots', 'checks', 'diamonds', 'hatch', None])
            fill = f'url(#{pat})' if pat else '#fff'
            if pat:
                s.use_pattern(pat)
            if kind == 'shirt':
                d = f'M {f1(x)} {f1(yy)} L {f1(x+60)} {f1(yy)} L {f1(x+80)} {f1(yy+22)} L {f1(x+66)} {f1(yy+30)} L {f1(x+58)} {f1(yy+22)} L {f1(x+58)} {f1(yy+90)} L {f1(x+2)} {f1(yy+90)} L {f1(x+2)} {f1(yy+22)} L {f1(x-6)} {f1(yy+30)} L {f1(x-20)} {f1(yy+22)} Z'
                s.path(d, fill=fill, sw=DW); w = 80
            elif kind == 'sock':
                s.path(f'M {f1(x)} {f1(yy)} L {f1(x+16)} {f1(yy)} L {f1(x+16)} {f1(yy+40)} Q {f1(x+34)} {f1(yy+44)} {f1(x+30)} {f1(yy+56)} L {f1(x+6)} {f1(yy+56)} Q {f1(x)} {f1(yy+50)} {f1(x)} {f1(yy+40)} Z', fill=fill, sw=DW); w = 36
            elif kind == 'towel':
                s.rect(x, yy, 54, 70, fill=fill, sw=DW); s.line((x, yy + 58), (x + 54, yy + 58), sw=TW); w = 56
            else:
                s.path(f'M {f1(x)} {f1(yy)} L {f1(x+110)} {f1(yy)} L {f1(x+114)} {f1(yy+110)} Q {f1(x+57)} {f1(yy+100)} {f1(x-4)} {f1(yy+110)} Z', fill=fill, sw=DW); w = 112
            s.rect(x + 4, yy - 6, 5, 12, sw=TW); s.rect(x + w - 12, yy - 6, 5, 12, sw=TW)
            spots.add('hang', x + w / 2, yy - 2, 200, name=f'line{ly}_{int(x)}')
            x += w + s.rng.uniform(6, 24)
    fg_things(s, t, spots, ground)


def forest(s, t, spots):
    s.texture(-5, 12, W + 10, 583, 'clouds', sw=0, open_=True)
    for i in range(4):
        cloud(s, s.rng.uniform(80, 1520), s.rng.uniform(60, 160), s.rng.uniform(0.5, 0.8))
    birds(s, 10, 100, 1500, 60, 200)
    s.texture_path('M -10 420 L 200 180 L 330 300 L 520 120 L 760 360 L 960 160 L 1200 330 L 1380 150 L 1610 380 L 1610 600 L -10 600 Z', 'hatch')
    for row, (y, h) in enumerate(((520, 240), (600, 260), (690, 280))):
        x = -20 + row * 30
        while x < W + 20:
            pine(s, x, y, h * s.rng.uniform(0.8, 1.1), snow=t.get('snow', False))
            if row == 2 and s.rng.random() < 0.4:
                # no back view here: its shoulders would end in a straight cut across the boughs
                spots.add('edge', x, y - h * 0.25, 100, name=f'pine{int(x)}', poses=['peeking', 'head'])
            x += h * s.rng.uniform(0.28, 0.4)
    ground = 700
    s.texture(-5, ground, W + 10, H - ground + 5, t['ground'], open_=True)
    fg_things(s, t, spots, ground, rows=(750,))
    for i, (tx, ty, tw) in enumerate(((220, 840, 240), (760, 800, 200), (1300, 850, 260))):
        th = tw * 0.75
        s.texture_path(f'M {f1(tx-tw/2)} {f1(ty)} L {f1(tx)} {f1(ty-th)} L {f1(tx+tw/2)} {f1(ty)} Z', 'stripes')
        s.path(f'M {f1(tx-tw*0.16)} {f1(ty)} L {f1(tx)} {f1(ty-th*0.62)} L {f1(tx+tw*0.16)} {f1(ty)} Z', sw=DW)
        s.line((tx, ty - th), (tx, ty - th - 30), sw=DW); s.path(f'M {f1(tx)} {f1(ty-th-30)} l 24 7 l -24 7 Z', sw=DW)
        s.line((tx - tw / 2, ty), (tx - tw / 2 - 40, ty + 14), sw=TW); s.line((tx + tw / 2, ty), (tx + tw / 2 + 40, ty + 14), sw=TW)
        spots.add('window', tx, ty - 2, tw * 0.3, top=ty - th * 0.62 + 10, name=f'tent{i+1}')
    # campfire and logs
    fx, fy = 1010, 880
    for a in range(8):
        t_ = a * math.pi / 4
        s.ellipse(fx + math.cos(t_) * 46, fy + math.sin(t_) * 14, 12, 8, sw=DW)
    s.path(f'M {fx-20} {fy} Q {fx-30} {fy-40} {fx-6} {fy-70} Q {fx-6} {fy-40} {fx+4} {fy-50} Q {fx+30} {fy-30} {fx+20} {fy} Z', sw=DW)
    for i, (lx, ly, lw) in enumerate(((520, 930, 180), (1180, 940, 160), (60, 940, 120), (1500, 930, 130))):
        s.rect(lx - lw / 2, ly - 34, lw, 34, rx=14)
        s.ellipse(lx + lw / 2 - 8, ly - 17, 10, 17, sw=DW); s.ellipse(lx + lw / 2 - 8, ly - 17, 5, 9, sw=TW)
        for k in range(int(lw / 30)):
            s.stroke(f'M {f1(lx-lw/2+14+k*30)} {f1(ly-30)} q 6 10 0 22', sw=TW)
        spots.add('surface', lx, ly - 34, lw, front=False, name=f'log{i+1}', poses=['loaf', 'sleeping', 'curled'])
    scatter(s, mushroom, 40, 20, 1580, 870, 990, avoid=[(lx - lw / 2 - 20, ly - 60, lx + lw / 2 + 20, ly + 10) for lx, ly, lw in ((520, 930, 180), (1180, 940, 160), (60, 940, 120), (1500, 930, 130))] + [(950, 800, 1070, 900)])
    scatter(s, stone, 30, 20, 1580, 880, 990)
    for i in range(6):
        spots.add('surface', 130 + i * 270, 975, 200, name=f'grass{i+1}')


def market_fg(s, t, spots, ground):
    x = 10
    i = 0
    while x < W - 150:
        w = s.rng.uniform(230, 300)
        top = ground - 220
        s.rect(x + 6, top, 8, 230, sw=DW); s.rect(x + w - 14, top, 8, 230, sw=DW)
        s.texture_path(f'M {f1(x-6)} {f1(top)} L {f1(x+w+6)} {f1(top)} L {f1(x+w-10)} {f1(top-50)} L {f1(x+10)} {f1(top-50)} Z', 'stripes')
        for k in range(int(w / 26)):
            s.stroke(f'M {f1(x-6+k*26)} {f1(top)} q 13 14 26 0', sw=DW)
        spots.add('surface', x + w / 2, top - 50, w - 40, front=False, name=f'stall_roof{i+1}', poses=['loaf', 'sleeping', 'curled'])
        tt = ground - 80
        s.texture(x, tt, w, 90, 'planks')
        s.rect(x - 6, tt - 8, w + 12, 10, sw=DW)
        xx = x + 4
        while xx < x + w - 60:
            cw = s.rng.uniform(60, 80)
            crate(s, xx + cw / 2, tt - 8, cw, 30)
            fruit_pile(s, xx + 2, xx + cw - 2, tt - 40, rows=3, k=0.6)
            spots.add('surface', xx + cw / 2, tt - 8, cw + 30, name=f'stall{i+1}_{int(xx)}', poses=['curled', 'loaf', 'behind'])
            xx += cw + 6
        string_lights(s, x, top + 10, x + w, top + 10, sag=14)
        lantern(s, x + w / 2, top + 70, 0.9)
        x += w + s.rng.uniform(10, 30)
        i += 1
    fg_things(s, t, spots, ground, rows=(840, 910))


def winter_mid(s, t, spots, ground):
    for x in range(40, W, 190):
        pine(s, x + s.rng.uniform(-30, 30), ground + 10, s.rng.uniform(170, 240), snow=True)


def mushroom(s, x, y, k=1.0):
    s.rect(x - 5 * k, y - 16 * k, 10 * k, 16 * k, rx=3, sw=DW)
    s.path(f'M {f1(x-16*k)} {f1(y-14*k)} Q {f1(x-16*k)} {f1(y-32*k)} {f1(x)} {f1(y-32*k)} Q {f1(x+16*k)} {f1(y-32*k)} {f1(x+16*k)} {f1(y-14*k)} Z', sw=DW)
    s.circle(x - 6 * k, y - 22 * k, 2.5 * k, sw=TW); s.circle(x + 5 * k, y - 26 * k, 2 * k, sw=TW)
    return 32 * k


def stone(s, x, y, k=1.0):
    s.path(f'M {f1(x-18*k)} {f1(y)} Q {f1(x-20*k)} {f1(y-14*k)} {f1(x-4*k)} {f1(y-16*k)} Q {f1(x+16*k)} {f1(y-18*k)} {f1(x+18*k)} {f1(y)} Z', sw=DW)
    s.stroke(f'M {f1(x-8*k)} {f1(y-8*k)} l {f1(5*k)} {f1(-3*k)}', sw=TW)
    return 36 * k


def snowman(s, x, y, k=1.0):
    s.circle(x, y - 26 * k, 26 * k); s.circle(x, y - 66 * k, 18 * k); s.circle(x, y - 94 * k, 13 * k)
    s.rect(x - 12 * k, y - 120 * k, 24 * k, 16 * k, sw=DW); s.rect(x - 18 * k, y - 106 * k, 36 * k, 4 * k, sw=DW)
    for d in (-70, -58): s.circle(x, y + d * k, 2 * k, sw=TW)
    s.path(f'M {f1(x)} {f1(y-92*k)} l {f1(14*k)} {f1(3*k)} l {f1(-14*k)} {f1(3*k)} Z', sw=TW)
    s.stroke(f'M {f1(x-16*k)} {f1(y-80*k)} q {f1(16*k)} {f1(8*k)} {f1(32*k)} 0 l {f1(4*k)} {f1(20*k)}', sw=DW)
    return 56 * k


def sled(s, x, y, k=1.0):
    s.texture(x - 36 * k, y - 22 * k, 72 * k, 12 * k, 'planks', sw=DW)
    s.stroke(f'M {f1(x-40*k)} {f1(y)} H {f1(x+36*k)} q {f1(10*k)} 0 {f1(8*k)} {f1(-10*k)} M {f1(x-26*k)} {f1(y)} V {f1(y-10*k)} M {f1(x+22*k)} {f1(y)} V {f1(y-10*k)}', sw=DW)
    return 84 * k


# ---- the twelve levels ----
def garden_fg(s, t, spots, ground):
    # a fence in front of the houses, trees, flowerbeds, a pond
    for k in range(0, 54):
        x = 4 + k * 30
        s.path(f'M {x} {ground+10} L {x} {ground-90} L {x+11} {ground-104} L {x+22} {ground-90} L {x+22} {ground+10} Z', sw=DW)
    s.rect(-4, ground - 70, W + 8, 10, sw=DW); s.rect(-4, ground - 24, W + 8, 10, sw=DW)
    for i in range(8):
        spots.add('edge', 100 + i * 200, ground - 92, 160, name=f'fence{i+1}')
    for cx in (260, 820, 1340):
        s.texture(cx - 22, ground - 200, 44, 240, 'boards')
        canopy(s, cx, ground - 290, 170, 120)
        spots.add('edge', cx + 60, ground - 190, 140, name=f'tree{cx}')
    fg_things(s, t, spots, ground)


def pond_fg(s, t, spots, ground):
    fg_things(s, t, spots, ground)


THEMES = {
    'garden': dict(plan=street, chimney_sit=True, wall='brick', ground='grass', house_drop=120, ground_y=740,
                   shop_things=[pot_plant, vase, jar], ground_things=[flower, pot_plant, basket, flower, yarn],
                   foreground=garden_fg, front=front_hedge, poses=['sitting', 'loaf', 'curled', 'behind', 'walking', 'sleeping']),
    'bakery': dict(plan=room, wall='sprigs', floor='checks', counter='planks', window_view='cobbles',
                   shelf=[loaf_bread, bun, croissant, cake, bun, jar], counter_things=[cake, cupcake, bun, loaf_bread, croissant],
                   floor_things=[basket, crate_k, box], front=front_basket, poses=['loaf', 'curled', 'loaf', 'sitting', 'sleeping', 'behind'], bunting=True),
    'kitchen': dict(plan=room, wall='tiles', floor='checks', counter='boards', window_view='leaves',
                    shelf=[jar, bottle, cup, teapot, jar, pot_plant], counter_things=[teapot, cup, jar, bottle, apple, pot_plant],
                    floor_things=[basket, box, crate_k, barrel], front=front_box, poses=['sitting', 'loaf', 'curled', 'behind', 'sleeping']),
    'toyshop': dict(plan=room, wall='stars', floor='planks', counter='diamonds', window_view='roof',
                    shelf=[teddy, ball, blocks, toy_train, box, yarn], counter_things=[teddy, toy_train, blocks, ball, box],
                    floor_things=[box, ball, teddy, blocks], front=front_box, poses=['sitting', 'curled', 'loaf', 'behind', 'walking'], bunting=True),
    'street': dict(plan=street, wall='brick', ground='cobbles', shop_things=[bottle, jar, cake, vase],
                   ground_things=[barrel, crate_k, pot_plant, lantern, box], foreground=fg_things, front=front_crate,
                   poses=['sitting', 'loaf', 'walking', 'behind', 'curled']),
    'market': dict(plan=street, wall='planks', ground='stone', shop_things=[apple, pear, jar, bottle],
                   ground_things=[crate_k, basket, barrel, apple, pear], foreground=market_fg, front=front_crate, house_drop=-20,
                   poses=['loaf', 'curled', 'sitting', 'behind', 'sleeping']),
    'library': dict(plan=room, wall='diamonds', floor='planks', counter='boards', window_view='roof', rows=6,
                    units=[(16, 520), (1080, 1584)],
                    shelf=[books, books, books, book_stack, vase, books], counter_things=[book_stack, lantern, cup, book_stack, pot_plant],
                    floor_things=[book_stack, basket, box, cushion], front=front_books, poses=['sitting', 'loaf', 'curled', 'behind', 'sleeping']),
    'harbour': dict(plan=street, wall='planks', ground='waves', sky='clouds', roof='scales', shop_things=[bottle, jar, lantern],
                    ground_y=690, house_drop=-40,
                    ground_things=[barrel, rope_coil, crate_k, rope_coil, basket], foreground=harbour_fg, front=front_crate,
                    poses=['curled', 'loaf', 'sitting', 'sleeping', 'behind']),
    'winter': dict(plan=street, wall='stone', ground='cobbles', sky='snow', roof='snow', shop_things=[lantern, cake, cup, vase],
                   ground_things=[lantern, box, snowman, sled, basket], foreground=fg_things, midground=winter_mid, front=front_snow,
                   poses=['curled', 'loaf', 'sitting', 'behind', 'walking']),
    'laundry': dict(plan=street, wall='planks', ground='grass', house_drop=60, shop_things=[bottle, jar, cup],
                    ground_things=[basket, flower, pot_plant, basket, yarn], foreground=laundry_fg, front=front_laundry,
                    poses=['hanging', 'curled', 'loaf', 'sleeping', 'behind']),
    'camp': dict(plan=forest, ground='grass',
                 ground_things=[lantern, basket, rope_coil, flower, cup, box, mushroom], front=front_hedge,
                 poses=['curled', 'loaf', 'sitting', 'behind', 'sleeping']),
    'attic': dict(plan=room, wall='boards', floor='planks', counter='hatch', window_view='hatch', rows=4,
                  shelf=[box, vase, book_stack, lantern, teddy, yarn],
                  counter_things=[box, vase, lantern, book_stack, teddy], floor_things=[box, crate_k, barrel, basket, cushion],
                  front=front_box, poses=['curled', 'loaf', 'sitting', 'behind', 'sleeping', 'walking']),
}

# play order: (theme, level id, display name, cats, cat scale, share hidden behind things, share striped)
LEVELS = [
    ('garden', 1, 'garden', 15, 0.80, 0.10, 0.0, '#FFC759'),
    ('bakery', 2, 'bakery', 16, 0.70, 0.20, 0.1, '#F4A259'),
    ('kitchen', 3, 'kitchen', 18, 0.62, 0.25, 0.15, '#7BC8F6'),
    ('toyshop', 4, 'toy shop', 19, 0.57, 0.30, 0.2, '#FF8FAB'),
    ('street', 5, 'street', 18, 0.60, 0.25, 0.2, '#B5E48C'),
    ('market', 6, 'market', 20, 0.52, 0.35, 0.3, '#FFB703'),
    ('library', 7, 'library', 21, 0.48, 0.40, 0.35, '#CDB4DB'),
    ('harbour', 8, 'harbour', 20, 0.50, 0.35, 0.35, '#8ECAE6'),
    ('winter', 9, 'winter village', 22, 0.45, 0.50, 0.4, '#A2D2FF'),
    ('laundry', 10, 'laundry day', 23, 0.42, 0.50, 0.45, '#FFAFCC'),
    ('camp', 11, 'forest camp', 24, 0.44, 0.55, 0.45, '#95D5B2'),
    ('attic', 12, 'attic', 30, 0.40, 0.60, 0.5, '#E9C46A'),
]


# spots whose cat the level report found a giveaway (the darkest or emptiest thing around)
EXCLUDE = {'library': {'in_box'}, 'attic': {'wallshelf'}, 'camp': {'log'}}


def build(index):
    theme, lid, name, n, base, p_hide, p_stripes, color = LEVELS[index]
    t = dict(THEMES[theme], exclude=EXCLUDE.get(theme, set()), gentle=index == 0)
    s = Scene(1000 + lid * 7)
    spots = Spots()
    t['plan'](s, t, spots)
    populate(s, spots, t, n, base, p_hide, p_stripes, theme)
    return s.svg(lid, name, color, name.title())


if __name__ == '__main__':
    out = sys.argv[1]
    which = sys.argv[2:]
    for i, lv in enumerate(LEVELS):
        if which and lv[0] not in which:
            continue
        open(os.path.join(out, f'Level{i+1}.svg'), 'w').write(build(i))
        print(f'Level{i+1}.svg: {lv[0]}, {lv[3]} cats')
