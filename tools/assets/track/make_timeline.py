#!/usr/bin/python3
"""Writes data/events.xml (the song timeline) and data/words.svg (the lyric words
as blocky pixel letters made of rectangles), both from song_plan.py. Deterministic."""
import os
import sys

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, HERE)

import pixel_font  # noqa: E402
import song_plan as plan  # noqa: E402

DATA = os.path.normpath(os.path.join(HERE, '..', '..', '..', 'data'))
PIXEL = 20  # drawing units per letter pixel (the program scales by 0.018)
FORBIDDEN_LABELS = {'jaw', 'neck', 'left_eye', 'right_eye'}


def num(v):
    """Numbers as short plain text: 12.5, 60, -3."""
    text = ('%.4f' % v).rstrip('0').rstrip('.')
    return '0' if text in ('-0', '') else text


def min_sec(t):
    minutes = int(t // 60)
    return minutes, t - 60 * minutes


def event_lines():
    events = []  # (time, order, xml)
    for t, word, x in plan.LYRICS:
        m, s = min_sec(t)
        events.append((t, 0, '<event type="lyric" min="%d" sec="%s" label="%s" x="%s" y="0" z="0"><value>%s</value></event>'
                       % (m, num(s), word, num(x), word)))
    m, s = min_sec(plan.SCENE_SWITCH_TIME)
    events.append((plan.SCENE_SWITCH_TIME, 1, '<event type="scene" min="%d" sec="%s"><value>1</value></event>' % (m, num(s))))
    for t, shot, offset, look, lerp in plan.CAMERA_SHOTS:
        m, s = min_sec(t)
        attrs = 'type="cameraShot" min="%d" sec="%s"' % (m, num(s))
        children = '<value>%d</value>' % shot
        if offset is not None:
            attrs += ' x="%s" y="%s" z="%s"' % tuple(num(v) for v in offset)
            children += '<lookAt x="%s" y="%s" z="%s" />' % tuple(num(v) for v in look)
        if lerp is not None:
            children += '<lerp val="%s" />' % num(lerp)
        events.append((t, 2, '<event %s>%s</event>' % (attrs, children)))
    for t, label, label2, value in plan.NAMED_EVENTS:
        m, s = min_sec(t)
        attrs = 'type="event" min="%d" sec="%s" label="%s"' % (m, num(s), label)
        if label2:
            attrs += ' label2="%s"' % label2
        events.append((t, 3, '<event %s><value>%s</value></event>' % (attrs, num(value))))
    events.sort(key=lambda e: (e[0], e[1]))
    return [e[2] for e in events]


def svg_text():
    lines = ['<svg xmlns="http://www.w3.org/2000/svg" version="1.1" width="1200" height="%d" viewBox="0 0 1200 %d">'
             % (len(plan.WORDS) * 9 * PIXEL, len(plan.WORDS) * 9 * PIXEL)]
    for row, word in enumerate(plan.WORDS):
        rects = pixel_font.cells_to_rects(pixel_font.word_cells(word))
        assert len(rects) <= 80, (word, len(rects))
        lines.append('    <g id="%s">' % word)
        top = row * 9 * PIXEL
        for (x, y, w, h) in rects:
            lines.append('        <rect x="%d" y="%d" width="%d" height="%d" fill="#e8a060" />'
                         % (x * PIXEL, top + y * PIXEL, w * PIXEL, h * PIXEL))
        lines.append('    </g>')
    lines.append('</svg>')
    return '\n'.join(lines) + '\n'


def check_labels():
    labels = {w for _, w, _ in plan.LYRICS}
    assert labels <= set(plan.WORDS), labels - set(plan.WORDS)
    assert not labels & FORBIDDEN_LABELS
    for label in labels:
        holders = [gid for gid in plan.WORDS if label in gid]
        assert holders == [label], (label, holders)  # no id holds another word's label


def main():
    check_labels()
    os.makedirs(DATA, exist_ok=True)
    with open(os.path.join(DATA, 'events.xml'), 'w') as f:
        f.write('\n'.join(event_lines()) + '\n')
    with open(os.path.join(DATA, 'words.svg'), 'w') as f:
        f.write(svg_text())


if __name__ == '__main__':
    main()
