#!/usr/bin/python3
"""Runs a model of the track beat detector over a rendering of the album track and
compares its beats with the ground truth that make_track.py placed.

Usage: KEEP_WAV=/tmp/emberlit.wav ./make_track.py && ./check_track.py /tmp/emberlit.wav

The model: every 1/60 s the player's 512-band spectrum of the left channel (Hann
window over the last 1024 samples, magnitudes scaled so a full-scale sine reads 1,
clamped, 20 log10(1 + x), then clamped to 1 by the detector), the default bands
[0,10), [10,67), [67,113) and thresholds 0.183336, 0.122225, 0.0500029, a beat when
a band's mean rises by more than its threshold from one update to the next.
"""
import os
import sys

import numpy as np

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, HERE)

from make_track import read_wav, SR  # noqa: E402

BANDS = [('kick', 0, 10, 0.183336), ('mid', 10, 67, 0.122225), ('high', 67, 113, 0.0500029)]
AMP_THRESH = 0.0277807
TOLERANCE = 0.06  # s: a detected beat within this of a placed one counts as a hit


def spectra(left, fps=60, phase=0.0):
    n = 512
    w = 0.5 * (1 - np.cos(2 * np.pi * np.arange(2 * n) / (2 * n - 1)))
    scale = 2.0 / w.sum()
    times = np.arange(2 * n / SR + phase, len(left) / SR, 1.0 / fps)
    out = np.empty((len(times), n))
    for i, t in enumerate(times):
        end = int(t * SR)
        x = left[end - 2 * n:end] * w
        raw = np.clip(np.abs(np.fft.rfft(x))[:n] * scale, 0, 1)
        out[i] = np.minimum(20 * np.log10(1 + raw), 1)
    return times, out


def match(detected, truth):
    truth = np.asarray(truth)
    hits = sum(1 for t in truth if np.any(np.abs(detected - t) <= TOLERANCE))
    extra = sum(1 for d in detected if not np.any(np.abs(truth - d) <= TOLERANCE))
    return hits, extra


def main():
    left = read_wav(sys.argv[1])[0]
    # The frames fall anywhere relative to the onsets: check several phases, report the worst.
    for phase in (0.0, 1 / 240, 2 / 240, 3 / 240):
        times, spec = spectra(left, phase=phase)
        print('frames starting %.1f ms later:' % (phase * 1000))
        for name, a, b, thresh in BANDS:
            avg = spec[:, a:b].mean(axis=1)
            rise = np.maximum(0, np.diff(avg, prepend=avg[0]))
            detected = times[rise > thresh]
            truth = [float(x) for x in open(os.path.join(HERE, name + '_times.txt'))]
            hits, extra = match(detected, truth)
            print('  %-5s placed %4d  found %4d/%4d  extra %4d' % (name, len(truth), hits, len(truth), extra))
            if name == 'kick':
                gaps = [(p, q) for p, q in zip(detected[:-1], detected[1:]) if q - p > 3.0]
                print('        low-band pauses over 3 s (beat breaks at their ends):',
                      ', '.join('%.1f-%.1f' % g for g in gaps))
    m = spec.max(axis=1)
    amp = np.where(m > 0, spec.mean(axis=1) / np.where(m > 0, m, 1), 0)
    drops = times[np.diff(amp, prepend=amp[0]) < -AMP_THRESH]
    print('amplitude events:', len(drops))


if __name__ == '__main__':
    main()
