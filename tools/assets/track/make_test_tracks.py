#!/usr/bin/python3
"""Renders the beat-detector test tracks into bench/beat_accuracy/tracks/.

Short pieces in other styles than the album track, each made where band-energy beat
detectors go wrong, with the exact onset of every kick it placed (and of the claps or
snares and the hats where those are clean enough to score):

  pump     124 BPM house: kicks of varying velocity, a sidechained sub-bass on the
           off-beats, a fade-in, a half-time section and a breakdown without kicks.
  drift    808 hip-hop that speeds up into a breakbeat: long booming kicks, 808 sub
           notes of their own between the kicks, tight and acoustic kicks, a tempo ramp.
  hall     100 BPM with dense hats, flammed claps and snare rolls, a big reverb and a
           dotted-eighth feedback delay on the whole drum bus (kick echoes are no kicks).
  whisper  deep house mastered quietly (peaks near -15 dBFS), a melodic bass line on
           the off-sixteenths, soft kicks, a fade-out.
  crush    140 BPM with a rolling bass on the three sixteenths after every kick, driven
           6 dB into a hard clipper; a kick-less breakdown with a riser.

Each track <name>.mp3 (mono-compatible stereo, 44.1 kHz, 96 kbit/s) comes with
<name>.kicks.txt and, where meaningful, <name>.mids.txt and <name>.highs.txt (seconds, one a
line). Deterministic: one seed per track, sox -R for the reverb, lame without replay gain.
Needs /usr/bin/python3 with numpy, sox and lame (scripts/packages/track.txt).
"""
import os
import subprocess
import sys
import tempfile
import wave

import numpy as np

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, HERE)

from make_track import SR, hz, read_wav, saw, write_wav_float  # noqa: E402

OUT = os.path.normpath(os.path.join(HERE, '..', '..', '..', 'bench', 'beat_accuracy', 'tracks'))


class Mix:
    """A stereo buffer of a fixed length, with the onsets placed into it."""

    def __init__(self, seconds, seed):
        self.n = int(round(seconds * SR))
        self.l = np.zeros(self.n)
        self.r = np.zeros(self.n)
        self.rng = np.random.default_rng(seed)

    def add(self, t, sig, gain=1.0, pan=0.0):
        """Adds sig starting at the sample nearest t; returns the exact start time."""
        i0 = int(round(t * SR))
        n = min(len(sig), self.n - i0)
        if n > 0 and i0 >= 0:
            a = (pan + 1) * np.pi / 4
            self.l[i0:i0 + n] += gain * np.cos(a) * np.sqrt(2) * sig[:n]
            self.r[i0:i0 + n] += gain * np.sin(a) * np.sqrt(2) * sig[:n]
        return i0 / SR

    def new(self):
        """An empty buffer of the same length that draws on the same random stream."""
        other = Mix.__new__(Mix)
        other.n, other.rng = self.n, self.rng
        other.l, other.r = np.zeros(self.n), np.zeros(self.n)
        return other

    def mix_in(self, other, gain=1.0):
        self.l += gain * other.l
        self.r += gain * other.r


def t_of(n):
    return np.arange(n) / SR


def shaped_noise(rng, n, lo, hi):
    """Noise with a soft band between lo and hi Hz (second-order skirts, not a wall)."""
    size = 1 << int(np.ceil(np.log2(max(n, 64))))
    spec = np.fft.rfft(rng.standard_normal(size))
    f = np.maximum(np.fft.rfftfreq(size, 1.0 / SR), 1.0)
    gain = 1 / (1 + (lo / f) ** 4) / (1 + (f / hi) ** 4)
    out = np.fft.irfft(spec * np.sqrt(gain), size)[:n]
    return out / (np.sqrt(np.mean(out ** 2)) + 1e-12)


# ---------------------------------------------------------------- instruments

def kick(rng, kind, vel=1.0):
    """One kick. punch: club kick with a click; boom: an 808 with a long sub tail;
    tight: short and high; acoustic: a beater thud with a skin resonance and some room."""
    spec = {
        'punch': (0.45, 52.0, 120.0, 0.035, 0.16, 0.5),
        'boom': (0.9, 44.0, 70.0, 0.05, 0.45, 0.15),
        'tight': (0.25, 68.0, 160.0, 0.018, 0.06, 0.8),
        'acoustic': (0.4, 62.0, 50.0, 0.02, 0.11, 1.2),
    }[kind]
    seconds, base, sweep, sweep_t, decay, click = spec
    n = int(seconds * SR)
    t = t_of(n)
    freq = base + sweep * np.exp(-t / sweep_t)
    body = np.sin(2 * np.pi * np.cumsum(freq) / SR) * np.minimum(1, t / 0.001) * np.exp(-t / decay)
    beater = shaped_noise(rng, n, 1500, 6000) * np.exp(-t / 0.004) * 0.25 * click
    out = np.tanh(1.5 * body) / np.tanh(1.5) + beater
    if kind == 'acoustic':
        out += shaped_noise(rng, n, 150, 1200) * np.exp(-t / 0.05) * 0.18
        out += np.sin(2 * np.pi * 180 * t) * np.exp(-t / 0.07) * 0.2
    # A softer hit is quieter and duller.
    return out * vel * (0.75 + 0.25 * vel)


def sub_note(freq, seconds, glide_from=None):
    n = int(seconds * SR)
    t = t_of(n)
    f = np.full(n, freq)
    if glide_from:
        f = freq + (glide_from - freq) * np.exp(-t / 0.06)
    ph = 2 * np.pi * np.cumsum(f) / SR
    env = np.minimum(1, t / 0.004) * np.minimum(1, (seconds - t) / 0.02)
    return (np.sin(ph) + 0.15 * np.sin(2 * ph)) * env


def pluck_bass(freq, seconds, cutoff=600, drive=1.0):
    n = int(seconds * SR)
    t = t_of(n)
    sig = saw(freq, n, cutoff) * 0.7 + np.sin(2 * np.pi * freq * t)
    env = np.minimum(1, t / 0.003) * np.exp(-t / (seconds * 0.6))
    return np.tanh(drive * sig * env) / max(1.0, np.tanh(drive))


def clap(rng, flams=3):
    n = int(0.4 * SR)
    t = t_of(n)
    env = np.zeros(n)
    for k in range(flams):
        d = k * 0.011
        env += (t >= d) * np.exp(-np.maximum(t - d, 0) / (0.008 if k < flams - 1 else 0.12))
    return shaped_noise(rng, n, 900, 5000) * env * 0.35


def snare(rng, vel=1.0):
    n = int(0.3 * SR)
    t = t_of(n)
    body = np.sin(2 * np.pi * 185 * t) * np.exp(-t / 0.05)
    wires = shaped_noise(rng, n, 1500, 8000) * np.exp(-t / 0.09)
    return (0.5 * body + 0.45 * wires) * np.minimum(1, t / 0.0008) * vel


def hat(rng, open_hat=False, vel=1.0):
    n = int((0.35 if open_hat else 0.07) * SR)
    t = t_of(n)
    env = np.minimum(1, t / 0.0005) * np.exp(-t / (0.13 if open_hat else 0.018))
    return shaped_noise(rng, n, 6500, 14000) * env * 0.18 * vel


def chord(rng, notes, seconds, cutoff=2500, attack=0.01):
    n = int((seconds + 0.3) * SR)
    t = t_of(n)
    sig = np.zeros(n)
    for m in notes:
        for det in (-6, 6):
            sig += saw(hz(m) * 2 ** (det / 1200), n, cutoff, phase=rng.uniform(0, 6.28))
    env = np.minimum(1, t / attack) * np.where(t > seconds, np.exp(-(t - seconds) / 0.1), 1)
    return sig * env / (2 * len(notes))


def riser(rng, seconds):
    n = int(seconds * SR)
    t = t_of(n)
    lo = 300 + 5000 * (t / seconds) ** 2
    sig = shaped_noise(rng, n, 2000, 9000) * (t / seconds) ** 2
    # A sweep that brightens: a second layer whose weight rises too.
    return sig * 0.6 + np.sin(2 * np.pi * np.cumsum(lo) / SR) * 0.05 * (t / seconds)


# ---------------------------------------------------------------- effects

def reverb(l, r, tmp, params):
    src, dst = os.path.join(tmp, 'dry.wav'), os.path.join(tmp, 'wet.wav')
    # sox clips float input at full scale, so the send goes in with headroom.
    scale = 0.25 / max(np.max(np.abs(l)), np.max(np.abs(r)), 1e-9)
    write_wav_float(src, l * scale, r * scale)
    subprocess.run(['sox', '-R', src, '-e', 'floating-point', '-b', '32', dst, 'reverb', '-w'] + [str(p) for p in params],
                   check=True)
    wl, wr = read_wav(dst)
    return wl[:len(l)] / scale, wr[:len(r)] / scale


def feedback_delay(x, seconds, feedback, wet):
    d = int(seconds * SR)
    y = x.copy()
    echo = np.zeros_like(x)
    k, g = 1, feedback
    while g > 0.01 and k * d < len(x):
        echo[k * d:] += g * x[:len(x) - k * d]
        k, g = k + 1, g * feedback
    return y + wet * echo


def sidechain(n, kicks, depth, release):
    g = np.ones(n)
    for t in kicks:
        i0 = int(round(t * SR))
        m = min(int(release * 4 * SR), n - i0)
        if m > 0:
            g[i0:i0 + m] = np.minimum(g[i0:i0 + m], 1 - depth * np.exp(-t_of(m) / release))
    return g


# ---------------------------------------------------------------- the tracks

def grid(bpm, start=0.0):
    """Time of sixteenth k at a fixed tempo."""
    return lambda k: start + k * 15.0 / bpm


def pump(tmp):
    bpm, bars = 124, 20
    mix = Mix(bars * 4 * 60 / bpm + 1.0, 124)
    s16 = grid(bpm)
    kicks, mids, highs = [], [], []
    drums, bass, music = mix.new(), mix.new(), mix.new()
    roots = [41, 41, 44, 39]  # F2-ish sub line, one root a bar (as MIDI, an octave down below)
    for bar in range(bars):
        half_time = 10 <= bar < 13
        breakdown = 13 <= bar < 16
        root = roots[bar % 4] - 12
        for beat in range(4):
            k = bar * 16 + beat * 4
            if not breakdown and (not half_time or beat == 0):
                vel = mix.rng.uniform(0.55, 1.0)
                kicks.append(drums.add(s16(k), kick(mix.rng, 'punch', vel)))
            if not breakdown and beat in ((2,) if half_time else (1, 3)):
                mids.append(drums.add(s16(k), clap(mix.rng), gain=0.9))
            # The sub-bass sits between the kicks: an off-beat note that swells under the sidechain.
            bass.add(s16(k + 2), sub_note(hz(root), 0.22), gain=0.55)
            if not breakdown and bar >= 2:
                highs.append(drums.add(s16(k + 2), hat(mix.rng, open_hat=(beat == 3), vel=mix.rng.uniform(0.7, 1))))
        music.add(s16(bar * 16), chord(mix.rng, [65, 68, 72] if bar % 2 else [63, 67, 70], 4 * 60 / bpm - 0.05),
                  gain=0.25, pan=0.2)
        if bar == 15:
            music.add(s16(bar * 16), riser(mix.rng, 4 * 60 / bpm), gain=0.3)
    duck = sidechain(mix.n, kicks, 0.8, 0.09)
    for b in (bass, music):
        b.l *= duck
        b.r *= duck
    mix.mix_in(drums)
    mix.mix_in(bass)
    mix.mix_in(music)
    fade = np.clip(0.1 + 0.9 * t_of(mix.n) / 8.0, 0, 1)
    return master(mix, fade=fade, peak=0.9), kicks, mids, highs


def drift(tmp):
    mix = Mix(44.0, 92)
    kicks, mids = [], []
    drums, bass = mix.new(), mix.new()
    # Tempo: 92 BPM for 14 s, a ramp to 128 BPM over 8 s, then 128 BPM. Sixteenths by integrating.
    times, t = [], 0.0
    while t < mix.n / SR - 0.5:
        times.append(t)
        bpm = 92 if t < 14 else 128 if t > 22 else 92 + 36 * (t - 14) / 8
        t += 15.0 / bpm
    hiphop = {0: 1.0, 6: 0.7, 10: 0.85}  # sixteenths of a bar with a kick, and their velocity
    breaks = {0: 1.0, 3: 0.6, 8: 0.8, 10: 0.5, 14: 0.7}
    for k, t in enumerate(times):
        step = k % 16
        if t < 22:
            if step in hiphop:
                kicks.append(drums.add(t, kick(mix.rng, 'boom', hiphop[step] * mix.rng.uniform(0.85, 1.0))))
            elif step in (3, 13) and (k // 16) % 2 == 1:
                # 808 sub notes of their own, gliding in between the kicks: bass, not kicks.
                bass.add(t, sub_note(hz(31 + (step == 13) * 3), 0.35, glide_from=hz(43)), gain=0.6)
            if step in (4, 12):
                mids.append(drums.add(t, snare(mix.rng, 0.9)))
        else:
            kind = 'tight' if (k // 64) % 2 == 0 else 'acoustic'
            if step in breaks:
                kicks.append(drums.add(t, kick(mix.rng, kind, breaks[step] * mix.rng.uniform(0.8, 1.0))))
            if step in (4, 12):
                mids.append(drums.add(t, snare(mix.rng, mix.rng.uniform(0.8, 1.0))))
            if step % 4 == 2:
                bass.add(t, pluck_bass(hz(36 + 5 * ((k // 32) % 2)), 0.2), gain=0.35)
        if step % 2 == 0:
            drums.add(t, hat(mix.rng, vel=0.6 if step % 4 else 0.9), pan=0.3)
    mix.mix_in(drums)
    mix.mix_in(bass)
    music = mix.new()
    for i, t in enumerate(times[::32]):
        music.add(t, chord(mix.rng, [[57, 60, 64], [55, 59, 62]][i % 2], 3.0, cutoff=1800, attack=0.2), gain=0.2)
    mix.mix_in(music)
    return master(mix, peak=0.9), kicks, mids, []


def hall(tmp):
    bpm, bars = 100, 16
    mix = Mix(bars * 4 * 60 / bpm + 1.5, 100)
    s16 = grid(bpm)
    kicks = []
    drums, music = mix.new(), mix.new()
    for bar in range(bars):
        breakdown = 10 <= bar < 12
        for step in range(16):
            k = bar * 16 + step
            if not breakdown and step in (0, 7, 10) or (not breakdown and step == 8 and bar % 2):
                kicks.append(drums.add(s16(k), kick(mix.rng, 'punch', mix.rng.uniform(0.7, 1.0))))
            if step in (4, 12):
                drums.add(s16(k), clap(mix.rng, flams=4), gain=1.1, pan=mix.rng.uniform(-0.2, 0.2))
            if bar % 4 == 3 and step >= 12:
                drums.add(s16(k), snare(mix.rng, 0.4 + 0.15 * (step - 12)))
            drums.add(s16(k), hat(mix.rng, open_hat=(step % 8 == 6), vel=mix.rng.uniform(0.5, 1.0)),
                      pan=mix.rng.uniform(-0.5, 0.5))
        music.add(s16(bar * 16), chord(mix.rng, [[60, 63, 67], [58, 62, 65]][bar % 2], 4 * 60 / bpm, attack=0.3),
                  gain=0.22)
    # A dotted-eighth delay on the whole drum bus: every kick comes back three times.
    drums.l = feedback_delay(drums.l, 0.75 * 60 / bpm, 0.45, 0.6)
    drums.r = feedback_delay(drums.r, 0.75 * 60 / bpm, 0.45, 0.6)
    mix.mix_in(drums)
    mix.mix_in(music)
    wl, wr = reverb(mix.l, mix.r, tmp, [80, 50, 100, 100, 20])
    mix.l, mix.r = 0.7 * mix.l + 0.6 * wl, 0.7 * mix.r + 0.6 * wr
    return master(mix, peak=0.9), kicks, [], []


def whisper(tmp):
    bpm, bars = 120, 18
    mix = Mix(bars * 4 * 60 / bpm + 1.0, 120)
    s16 = grid(bpm)
    kicks, highs = [], []
    drums, bass, music = mix.new(), mix.new(), mix.new()
    line = [33, 33, 36, 33, 40, 38, 36, 31]  # a walking line, one note per off-sixteenth group
    for bar in range(bars):
        for beat in range(4):
            k = bar * 16 + beat * 4
            kicks.append(drums.add(s16(k), kick(mix.rng, 'punch', mix.rng.uniform(0.45, 0.75))))
            if beat in (1, 3):
                drums.add(s16(k), clap(mix.rng, flams=2), gain=0.6)
            highs.append(drums.add(s16(k + 2), hat(mix.rng, vel=mix.rng.uniform(0.6, 0.9))))
            note = line[(bar * 4 + beat) % len(line)]
            bass.add(s16(k + 1), pluck_bass(hz(note), 0.12, cutoff=400), gain=0.45)
            bass.add(s16(k + 3), pluck_bass(hz(note + 12 * (beat % 2)), 0.1, cutoff=400), gain=0.35)
        music.add(s16(bar * 16), chord(mix.rng, [[57, 60, 64, 67], [53, 57, 60, 64]][bar % 2], 4 * 60 / bpm,
                                       cutoff=1500, attack=0.05), gain=0.3)
    duck = sidechain(mix.n, kicks, 0.5, 0.08)
    music.l *= duck
    music.r *= duck
    for b in (drums, bass, music):
        mix.mix_in(b)
    fade_from = mix.n / SR - 9.0
    fade = np.clip(1 - (t_of(mix.n) - fade_from) / 8.0, 0.08, 1)
    return master(mix, fade=fade, peak=0.18), kicks, [], highs


def crush(tmp):
    bpm, bars = 140, 22
    mix = Mix(bars * 4 * 60 / bpm + 1.0, 140)
    s16 = grid(bpm)
    kicks, mids = [], []
    drums, bass, music = mix.new(), mix.new(), mix.new()
    for bar in range(bars):
        breakdown = 12 <= bar < 16
        root = [28, 28, 31, 26][bar % 4]
        for beat in range(4):
            k = bar * 16 + beat * 4
            if not breakdown:
                kicks.append(drums.add(s16(k), kick(mix.rng, 'tight', mix.rng.uniform(0.85, 1.0))))
                for s in (1, 2, 3):  # the rolling bass fills every gap between kicks
                    bass.add(s16(k + s), pluck_bass(hz(root + 12), 0.1, cutoff=900, drive=3.0), gain=0.5)
                if beat in (1, 3):
                    mids.append(drums.add(s16(k), snare(mix.rng)))
                drums.add(s16(k + 2), hat(mix.rng, open_hat=True), gain=1.2)
        music.add(s16(bar * 16), chord(mix.rng, [52, 55, 59, 64], 4 * 60 / bpm, cutoff=4000), gain=0.35)
        if bar == 15:
            music.add(s16(bar * 16 - 16), riser(mix.rng, 8 * 60 / bpm), gain=0.5)
    for b in (drums, bass, music):
        mix.mix_in(b)
    # Driven into a hard clipper: loud, flat and distorted.
    drive = 2.0 / max(np.max(np.abs(mix.l)), np.max(np.abs(mix.r)))
    mix.l = np.clip(drive * mix.l, -1, 1) * 0.99
    mix.r = np.clip(drive * mix.r, -1, 1) * 0.99
    return (mix.l, mix.r), kicks, mids, []


def master(mix, fade=None, peak=0.9):
    l, r = mix.l, mix.r
    if fade is not None:
        l, r = l * fade, r * fade
    g = peak / max(np.max(np.abs(l)), np.max(np.abs(r)))
    return l * g, r * g


TRACKS = [('pump', pump), ('drift', drift), ('hall', hall), ('whisper', whisper), ('crush', crush)]


def write_times(path, times):
    with open(path, 'w') as f:
        for t in sorted(times):
            f.write('%.4f\n' % t)


def main():
    only = set(sys.argv[1:])
    os.makedirs(OUT, exist_ok=True)
    for name, make in TRACKS:
        if only and name not in only:
            continue
        with tempfile.TemporaryDirectory() as tmp:
            (left, right), kicks, mids, highs = make(tmp)
            pcm = np.clip(np.round(np.stack([left, right], axis=1) * 32767), -32768, 32767).astype('<i2')
            wav = os.path.join(tmp, name + '.wav')
            with wave.open(wav, 'wb') as w:
                w.setnchannels(2)
                w.setsampwidth(2)
                w.setframerate(SR)
                w.writeframes(pcm.tobytes())
            if os.environ.get('KEEP_WAV'):
                subprocess.run(['cp', wav, os.path.join(os.environ['KEEP_WAV'], name + '.wav')], check=True)
            subprocess.run(['lame', '--quiet', '-m', 'j', '-b', '96', '--noreplaygain', '--tt', name, '--ta', 'Kelvory',
                            wav, os.path.join(OUT, name + '.mp3')], check=True)
        write_times(os.path.join(OUT, name + '.kicks.txt'), kicks)
        for suffix, times in (('mids', mids), ('highs', highs)):
            path = os.path.join(OUT, '%s.%s.txt' % (name, suffix))
            if times:
                write_times(path, times)
            elif os.path.exists(path):
                os.remove(path)
        print('%-8s %5.1f s  %3d kicks  %3d mids  %3d highs' % (name, len(left) / SR, len(kicks), len(mids), len(highs)))


if __name__ == '__main__':
    main()
