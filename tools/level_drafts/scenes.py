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


# the texture a cat's fur takes on, by the spot's name: what lies behind it there
def coat_for(sp, t):
    if sp.get('bg'):
        return sp['bg']
    table = [('shelf', t.get('shelf_wall', 'planks')), ('ledge', t.get('shelf_wall', 'planks')), ('top', t.get('wall')),
             ('wallshelf', t.get('wall')), ('rail', t.get('wall')), ('window', t.get('window_view') or 'hatch'), ('counter', t.get('wall')),
             ('floor', t.get('floor')), ('in_', t.get('floor') or t.get('ground')), ('awning', 'stripes'), ('door', 'boards'),
             ('pavement', t.get('ground')), ('ground', t.get('ground')), ('quay', 'planks'), ('cabin', 'planks'),
             ('boat', 'planks'), ('deck', 'planks'), ('stall_roof', 'stripes'), ('stall', 'planks'), ('line', 'checks'),
             ('tent', 'dots'), ('grass', 'grass'), ('pine', 'hatch'), ('fence', t.get('wall')), ('tree', 'leaves')]
    name = sp.get('name', sp['kind'])
    for prefix, pat in table:
        if name.startswith(prefix) and pat:
            return pat
    return t.get('wall') or 'hatch'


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
    # the fur: most cats wear the texture behind them (found by their ears and face, not as a blank
    # spot); the rest are tabbies with a marked head. A second random stream, so the scene stays put.
    coat = coat_for(sp, theme)
    if s.rng2.random() >= theme['p_coat']:
        coat, stripes = 'head:' + coat, True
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
        sink = theme.get('sink', (0.05, 0.25))
        pose = rng.choice(sp.get('poses') or ['peeking', 'head', 'behind']); sc = pose_scale(pose, base, sink[1]); front = False
    elif kind == 'side':
        return place_side(s, sp, base, prefix, names, coat, stripes)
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
    if kind == 'edge' and 'x0' in sp and (box[0] < sp['x0'] or box[2] > sp['x1']):
        return False  # wider than the thing it peeks out of: its sides would be cut off in the air
    if kind == 'window':
        hide = [(box[0] - 60, sp['y'] + 1, box[2] + 60, box[3] + 80)]
    elif kind == 'edge':
        hide = [sp['occ']] if 'occ' in sp else [(box[0] - 60, y + 1, box[2] + 60, box[3] + 200)]
        y += bh * sc * rng.uniform(*sink)  # sunk a little behind the edge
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
    s.cat(cid, pose, x, y, sc, flip=flip, hide=hide, stripes=stripes, coat=coat)
    return True


def cat_id(sp, prefix, names):
    cid = f'cat_{prefix}_{sp.get("name", sp["kind"])}'
    k = 2
    while cid in names:
        cid = f'cat_{prefix}_{sp.get("name", sp["kind"])}_{k}'; k += 1
    names.add(cid)
    return cid


def pieces(vis, n):
    """How many separate pieces of a grid of samples show (a head cut in two by a pine in front)."""
    seen, count = set(), 0
    for start in range(n * n):
        if not vis[start] or start in seen:
            continue
        count += 1
        todo = [start]
        while todo:
            k = todo.pop()
            if k in seen or not vis[k]:
                continue
            seen.add(k)
            i, j = divmod(k, n)
            todo += [a * n + b for a, b in ((i - 1, j), (i + 1, j), (i, j - 1), (i, j + 1)) if 0 <= a < n and 0 <= b < n]
    return count


def place_side(s, sp, base, prefix, names, coat, stripes):
    """A head peeking out from behind the side of a thing (a pine, a trunk), cut along its outline:
    `occ` its outline and whatever stands in front of it, `edge(y)` its side's x at a height."""
    r2 = s.rng2
    pose = r2.choice(sp.get('poses') or ['head'])
    _, bw, bh = POSES[pose]
    ox, oy = OFFSETS[pose]
    hid = r2.uniform(0.2, 0.35)
    sc = max(base * r2.uniform(1.1, 1.4), MIN_SIDE * 1.06 / (bw * (1 - hid)))
    if bw * sc > sp['wmax']:
        return False
    y = sp['y'] + bh * sc * 0.45  # the head's middle at the spot's height
    ex = sp['edge'](y - bh * sc * 0.45)
    if ex is None:
        return False
    side = sp['side']
    bx0 = ex - bw * sc * (1 - hid) if side < 0 else ex - bw * sc * hid
    x = bx0 - ox * sc
    box = (bx0, y + oy * sc, bx0 + bw * sc, y + (oy + bh) * sc)
    if box[1] < SAFE_TOP + 2 or box[3] > SAFE_BOTTOM - 2 or box[0] < 8 or box[2] > W - 8 or not s.free(box, 10):
        return False
    # how much of its box shows past everything in front: half at least, or it is only a sliver
    pts = [(box[0] + (i + 0.5) * (box[2] - box[0]) / 10, box[1] + (j + 0.5) * (box[3] - box[1]) / 10) for i in range(10) for j in range(10)]
    vis = [not any(inside(p, pg) for occ in sp['occ'] for pg in occ) for p in pts]
    mid = ((box[0] + box[2]) / 2 + side * bw * sc * 0.2, (box[1] + box[3]) / 2)
    if sum(vis) < 50 or any(inside(mid, pg) for occ in sp['occ'] for pg in occ) or pieces(vis, 10) > 1:
        return False
    # one clean cut: nothing else in front reaches into the head (a pine's tip across it leaves an ear apart)
    others = [pg for occ in sp['occ'][1:] for pg in occ]
    if any(inside(p, pg) for p in pts for pg in others) or any(
            box[0] <= px <= box[2] and box[1] <= py <= box[3] for pg in others for px, py in pg):
        return False
    s.cat(cat_id(sp, prefix, names), pose, x, y, sc, hide=sp['occ'], stripes=stripes, coat=coat)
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
    return [[(x - w / 2 - 1, y + 2), (x - w / 2 - 1, y - h - 1)] + quad((x - w / 2 - 1, y - h - 1), (x, y - h - 7), (x + w / 2 + 1, y - h - 1)) + [(x + w / 2 + 1, y + 2)]]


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
    # the wall between: each theme its own arrangement, so the rooms do not all look alike
    WALLS[t.get('layout', 'classic')](s, t, spots, mx0, mx1)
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
                spots.add('edge', x + 26, y - RIMS[fn] * k, w, x0=x + 26 - w / 2, x1=x + 26 + w / 2, name=f'in_{fn.__name__}{len(spots.all)}')
            x += w + s.rng.uniform(6, 40)
    for i in range(7):
        spots.add('surface', 100 + i * 230, 800 if i % 2 else 870, 220, name=f'floor{i+1}')


# ---- the wall between a room's shelf units (x from mx0 to mx1, y from 90 to the counter at 608) ----
def small_shelf(s, t, spots, x0, x1, y, name):
    s.rect(x0, y, x1 - x0, 10, sw=DW)
    x = x0 + 10
    while x < x1 - 30:
        x += s.rng.choice(t['shelf'][:3] if books not in t['shelf'][:3] else [jar, bottle, cup])(s, x + 14, y, 0.7) + 6
    spots.add('surface', (x0 + x1) / 2, y, x1 - x0, x0=x0, x1=x1, name=name)


def wall_classic(s, t, spots, mx0, mx1):
    """Two curtained windows, a shelf under each, four pictures and a clock."""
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


def wall_shop(s, t, spots, mx0, mx1):
    """One wide shop window onto the street, a menu board and two staggered shelves of bread."""
    ww = mx1 - mx0 - 40
    window(s, mx0 + 20, 104, ww, 200, panes=(4, 2), pattern=t.get('window_view'))
    spots.add('window', mx0 + 20 + ww * 0.3, 300, ww * 0.5, top=110, x0=mx0 + 30, x1=mx0 + ww * 0.6, name='window1')
    spots.add('window', mx0 + 20 + ww * 0.75, 300, ww * 0.4, top=110, x0=mx0 + ww * 0.6, x1=mx0 + ww + 10, name='window2')
    bx, by, bw, bh = mx0 + 30, 350, 210, 150
    s.rect(bx, by, bw, bh); s.rect(bx + 8, by + 8, bw - 16, bh - 16, sw=DW)
    for k in range(4):
        yy = by + 34 + k * 26
        s.stroke(f'M {f1(bx+24)} {f1(yy)} q 10 -8 20 0 t 20 0 t 20 0 M {f1(bx+bw-70)} {f1(yy)} h 40', sw=TW)
    s.line((bx + bw / 2 - 30, by), (bx + bw / 2, by - 24), (bx + bw / 2 + 30, by), sw=TW)
    small_shelf(s, t, spots, mx0 + 270, mx1 - 20, 400, 'wallshelf1')
    small_shelf(s, t, spots, mx0 + 300, mx1 - 60, 530, 'wallshelf2')


def wall_kitchen(s, t, spots, mx0, mx1):
    """Two small bare windows, a rail of hanging pans and ladles, one long shelf of jars; no clock."""
    ww = (mx1 - mx0 - 120) / 2
    for i in range(2):
        wx = mx0 + 30 + i * (ww + 60)
        window(s, wx, 116, ww, 150, panes=(2, 2), pattern=t.get('window_view'))
        spots.add('window', wx + ww / 2, 262, ww - 12, top=122, x0=wx + 10, x1=wx + ww - 10, name=f'window{i+1}')
    s.rect(mx0 + 10, 330, mx1 - mx0 - 20, 6, rx=3, sw=DW)
    x = mx0 + 30
    while x < mx1 - 50:
        k = s.rng.uniform(0.8, 1.1)
        s.line((x, 333), (x, 352), sw=TW)
        if s.rng.random() < 0.5:
            s.circle(x, 352 + 26 * k, 26 * k); s.circle(x, 352 + 26 * k, 18 * k, sw=TW)
            s.rect(x - 3, 352, 6, 4, sw=TW)
            x += 66 * k
        else:
            s.rect(x - 3, 352, 6, 60 * k, sw=DW); s.ellipse(x, 352 + 68 * k, 12 * k, 9 * k)
            x += 36 * k
    spots.add('hang', (mx0 + mx1) / 2 + s.rng.uniform(-100, 100), 330, mx1 - mx0, x0=mx0 + 16, x1=mx1 - 16, name='rail1')
    small_shelf(s, t, spots, mx0 + 10, mx1 - 10, 520, 'wallshelf1')


def wall_library(s, t, spots, mx0, mx1):
    """A tall arched window between two portraits, a shelf under each portrait and a wide map."""
    c, w = (mx0 + mx1) / 2, 200
    top, bottom = 170, 420
    s.path(f'M {f1(c-w/2)} {f1(bottom)} L {f1(c-w/2)} {f1(top)} A {f1(w/2)} {f1(w/2)} 0 0 1 {f1(c+w/2)} {f1(top)} L {f1(c+w/2)} {f1(bottom)} Z')
    s.texture_path(f'M {f1(c-w/2+8)} {f1(bottom-8)} L {f1(c-w/2+8)} {f1(top)} A {f1(w/2-8)} {f1(w/2-8)} 0 0 1 {f1(c+w/2-8)} {f1(top)} L {f1(c+w/2-8)} {f1(bottom-8)} Z',
                   t.get('window_view') or 'hatch', sw=DW)
    s.line((c, top - w / 2 + 8), (c, bottom - 8), sw=LW); s.line((c - w / 2 + 8, 290), (c + w / 2 - 8, 290), sw=LW)
    s.rect(c - w / 2 - 10, bottom, w + 20, 10, rx=2, sw=DW)
    spots.add('window', c, bottom - 4, w - 20, top=top, x0=c - w / 2 + 10, x1=c + w / 2 - 10, name='window1')
    for i, fx in enumerate((mx0 + 20, mx1 - 130)):
        frame(s, fx, 130, 110, 150, motif='face')
        small_shelf(s, t, spots, fx - 10, fx + 120, 360, f'wallshelf{i+1}')
    # a wide old map: sea, a coast and a compass rose
    mx, my, mw, mh = mx0 + 40, 450, mx1 - mx0 - 80, 120
    s.rect(mx, my, mw, mh); s.texture(mx + 6, my + 6, mw - 12, mh - 12, 'waves', sw=DW)
    s.path(f'M {f1(mx+6)} {f1(my+6)} H {f1(mx+mw*0.55)} Q {f1(mx+mw*0.45)} {f1(my+mh*0.5)} {f1(mx+mw*0.3)} {f1(my+mh*0.6)} '
           f'Q {f1(mx+mw*0.15)} {f1(my+mh*0.7)} {f1(mx+6)} {f1(my+mh-6)} Z', sw=DW)
    s.stroke(f'M {f1(mx+mw*0.08)} {f1(my+mh*0.35)} q 20 -18 40 0 t 40 0 M {f1(mx+mw*0.2)} {f1(my+mh*0.2)} l 10 -8 l 10 8', sw=TW)
    cx_, cy_ = mx + mw * 0.8, my + mh * 0.45
    s.circle(cx_, cy_, 26, sw=DW)
    s.path(f'M {f1(cx_)} {f1(cy_-24)} L {f1(cx_+6)} {f1(cy_)} L {f1(cx_)} {f1(cy_+24)} L {f1(cx_-6)} {f1(cy_)} Z M {f1(cx_-24)} {f1(cy_)} L {f1(cx_)} {f1(cy_-6)} L {f1(cx_+24)} {f1(cy_)} L {f1(cx_)} {f1(cy_+6)} Z', sw=TW)


def wall_attic(s, t, spots, mx0, mx1):
    """A round window under the roof beams, a lamp hanging in front, a row of coat hooks and a shelf."""
    c = (mx0 + mx1) / 2
    s.line((mx0, 200), (c - 200, 96), sw=LW); s.line((mx1, 200), (c + 200, 96), sw=LW)
    s.circle(c, 220, 100); s.circle(c, 220, 90, fill=f'url(#{t.get("window_view") or "hatch"})', sw=DW)
    s.use_pattern(t.get('window_view') or 'hatch')
    s.line((c - 90, 220), (c + 90, 220), sw=LW); s.line((c, 130), (c, 310), sw=LW)
    s.rect(c - 80, 316, 160, 10, rx=2, sw=DW)
    spots.add('window', c, 318, 140, top=150, x0=c - 70, x1=c + 70, name='window1')
    s.line((mx0 + 80, 92), (mx0 + 80, 260), sw=TW); lantern(s, mx0 + 80, 300, 1.2)
    s.rect(mx0 + 10, 380, mx1 - mx0 - 20, 10, sw=DW)
    x = mx0 + 50
    while x < mx1 - 60:
        s.stroke(f'M {f1(x)} {f1(390)} v 14 q 0 6 6 6', sw=DW)
        if s.rng.random() < 0.6:
            pat = s.rng.choice(['checks', 'stripes', 'dots'])
            s.texture_path(f'M {f1(x-22)} {f1(400)} L {f1(x+22)} {f1(400)} L {f1(x+30)} {f1(500)} L {f1(x-30)} {f1(500)} Z', pat, sw=DW)
        x += s.rng.uniform(70, 100)
    spots.add('hang', (mx0 + mx1) / 2 + s.rng.uniform(-120, 120), 380, mx1 - mx0, x0=mx0 + 16, x1=mx1 - 16, name='rail1')
    small_shelf(s, t, spots, mx0 + 140, mx1 - 140, 550, 'wallshelf1')


WALLS = {'classic': wall_classic, 'shop': wall_shop, 'kitchen': wall_kitchen, 'library': wall_library, 'attic': wall_attic}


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
                spots.add('edge', x + 28, y - RIMS[fn] * k, w, x0=x + 28 - w / 2, x1=x + 28 + w / 2, name=f'in_{fn.__name__}{len(spots.all)}')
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
            spots.add('edge', x + 28, ground + 40 - RIMS[fn] * k, w, x0=x + 28 - w / 2, x1=x + 28 + w / 2, name=f'quay_{fn.__name__}{len(spots.all)}')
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
            hung = (x - 20, yy - 6, x + w + 20, yy + 112)
            for sp in spots.all:
                if sp['kind'] == 'window' and sp['x0'] - 10 < hung[2] and hung[0] < sp['x1'] + 10 and sp['top'] < hung[3] and hung[1] < sp['y']:
                    sp['taken'] = True  # behind the washing: a cat there would float on the sheet
            spots.add('hang', x + w / 2, yy - 2, 200, name=f'line{ly}_{int(x)}')
            x += w + s.rng.uniform(6, 24)
    fg_things(s, t, spots, ground)


def forest(s, t, spots):
    s.texture(-5, 12, W + 10, 583, 'clouds', sw=0, open_=True)
    for i in range(4):
        cloud(s, s.rng.uniform(80, 1520), s.rng.uniform(60, 160), s.rng.uniform(0.5, 0.8))
    birds(s, 10, 100, 1500, 60, 200)
    s.texture_path('M -10 420 L 200 180 L 330 300 L 520 120 L 760 360 L 960 160 L 1200 330 L 1380 150 L 1610 380 L 1610 600 L -10 600 Z', 'hatch')
    pines = []
    for row, (y, h) in enumerate(((520, 240), (600, 260), (690, 280))):
        x = -20 + row * 30
        while x < W + 20:
            hh = h * s.rng.uniform(0.8, 1.1)
            pines.append((row, x, y, hh, pine(s, x, y, hh, snow=t.get('snow', False))))
            x += h * s.rng.uniform(0.28, 0.4)
    # a head peeking from behind a pine's side, at any height, from either side, in any row: cut along
    # the pine's outline and the outlines of the pines in front of it
    r2 = s.rng2
    for i, (row, x, y, hh, outline) in enumerate(pines):
        occ = [[outline]] + [[o[4]] for o in pines[i + 1:] if abs(o[1] - x) < hh * 0.9]
        for side in (-1, 1):
            if r2.random() > 0.85:
                continue
            yc = y - hh * r2.uniform(0.3, 0.62)
            def edge(yy, outline=outline, side=side):
                sp_ = span(outline, yy)
                return None if sp_ is None else (sp_[0] if side < 0 else sp_[1])
            spots.add('side', x, yc, 110, side=side, occ=occ, edge=edge, name=f'pine{int(x)}')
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
    pickets = []
    for k in range(0, 54):
        x = 4 + k * 30
        s.path(f'M {x} {ground+10} L {x} {ground-90} L {x+11} {ground-104} L {x+22} {ground-90} L {x+22} {ground+10} Z', sw=DW)
        pickets.append([(x, ground + 10), (x, ground - 90), (x + 11, ground - 104), (x + 22, ground - 90), (x + 22, ground + 10)])
    s.rect(-4, ground - 70, W + 8, 10, sw=DW); s.rect(-4, ground - 24, W + 8, 10, sw=DW)
    for i in range(8):
        # cut along the pickets themselves: between them the cat shows down to its paws
        spots.add('edge', 100 + i * 200, ground - 92, 160, name=f'fence{i+1}', occ=pickets)
    for cx in (260, 820, 1340):
        s.texture(cx - 22, ground - 200, 44, 240, 'boards')
        canopy(s, cx, ground - 290, 170, 120)
        side = s.rng2.choice((-1, 1))
        trunk = [(cx - 22, ground + 40), (cx - 22, ground - 200), (cx + 22, ground - 200), (cx + 22, ground + 40)]
        spots.add('side', cx, ground - s.rng2.uniform(115, 140), 140, side=side, occ=[[trunk]], name=f'tree{cx}',
                  edge=lambda yy, cx=cx, side=side: cx + 22 * side)
    fg_things(s, t, spots, ground)


def pond_fg(s, t, spots, ground):
    fg_things(s, t, spots, ground)


THEMES = {
    'garden': dict(plan=street, chimney_sit=True, wall='brick', ground='grass', house_drop=120, ground_y=740,
                   shop_things=[pot_plant, vase, jar], ground_things=[flower, pot_plant, basket, flower, yarn],
                   foreground=garden_fg, front=front_hedge, poses=['sitting', 'loaf', 'curled', 'behind', 'walking', 'sleeping']),
    'bakery': dict(plan=room, layout='shop', wall='sprigs', floor='checks', counter='planks', window_view='cobbles',
                   shelf=[loaf_bread, bun, croissant, cake, bun, jar], counter_things=[cake, cupcake, bun, loaf_bread, croissant],
                   floor_things=[basket, crate_k, box], front=front_basket, poses=['loaf', 'curled', 'loaf', 'sitting', 'sleeping', 'behind'], bunting=True),
    'kitchen': dict(plan=room, layout='kitchen', wall='tiles', floor='checks', counter='boards', window_view='leaves',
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
    'library': dict(plan=room, layout='library', wall='diamonds', floor='planks', counter='boards', window_view='roof', rows=6,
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
    'attic': dict(plan=room, layout='attic', sink=(0.15, 0.4), wall='boards', floor='planks', counter='hatch', window_view='hatch', rows=4,
                  shelf=[box, vase, book_stack, lantern, teddy, yarn],
                  counter_things=[box, vase, lantern, book_stack, teddy], floor_things=[box, crate_k, barrel, basket, cushion],
                  front=front_box, poses=['curled', 'loaf', 'sitting', 'behind', 'sleeping', 'walking']),
}

# play order: (theme, level id, display name, cats, cat scale, share hidden behind things, share striped,
# share wearing the texture behind them, found colour)
LEVELS = [
    ('garden', 1, 'garden', 15, 0.80, 0.10, 0.0, 0.5, '#FFC759'),
    ('bakery', 2, 'bakery', 16, 0.70, 0.20, 0.1, 0.55, '#F4A259'),
    ('kitchen', 3, 'kitchen', 18, 0.62, 0.25, 0.15, 0.6, '#7BC8F6'),
    ('toyshop', 4, 'toy shop', 19, 0.57, 0.30, 0.2, 0.65, '#FF8FAB'),
    ('street', 5, 'street', 18, 0.60, 0.25, 0.2, 0.65, '#B5E48C'),
    ('market', 6, 'market', 20, 0.52, 0.35, 0.3, 0.7, '#FFB703'),
    ('library', 7, 'library', 21, 0.48, 0.40, 0.35, 0.75, '#CDB4DB'),
    ('harbour', 8, 'harbour', 20, 0.50, 0.35, 0.35, 0.75, '#8ECAE6'),
    ('winter', 9, 'winter village', 22, 0.43, 0.58, 0.4, 0.8, '#A2D2FF'),
    ('laundry', 10, 'laundry day', 23, 0.42, 0.50, 0.45, 0.8, '#FFAFCC'),
    ('camp', 11, 'forest camp', 24, 0.48, 0.55, 0.45, 0.7, '#95D5B2'),
    ('attic', 12, 'attic', 30, 0.40, 0.80, 0.5, 0.9, '#E9C46A'),
]


# spots whose cat the level report found a giveaway (the darkest or emptiest thing around)
EXCLUDE = {'library': {'in_box'}, 'attic': {'wallshelf', 'rail'}, 'camp': {'log', 'tent1'}}


def build(index):
    theme, lid, name, n, base, p_hide, p_stripes, p_coat, color = LEVELS[index]
    t = dict(THEMES[theme], exclude=EXCLUDE.get(theme, set()), gentle=index == 0, p_coat=p_coat)
    s = Scene(1000 + lid * 7)
    s.rng2 = random.Random(5000 + lid * 7)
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
