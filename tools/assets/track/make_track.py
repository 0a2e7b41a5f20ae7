#!/usr/bin/python3
"""Composes and renders the album track "Emberlit" into data/05_Emberlit_master3.mp3.

A dark, warm electronic piece in A minor at 96 BPM, 228 s long (see song_plan.py):
  - a sine kick with a falling pitch (under 430 Hz) and a ducked saw bass,
  - claps and chord stabs in the middle band (430 Hz - 2.9 kHz),
  - hi-hats of noise shaped to 2.9 - 4.9 kHz (and a little air above),
  - detuned saw pads, a soft arpeggio, a hiss riser, and the lyric words spoken by
    espeak-ng where their timeline events fire,
  - a half-time kick through the intro from its second bar, four on the floor from the verse,
  - one-beat stops (level drops) and two kick-less stretches of more than 3 s.
It also writes the beat onsets it placed, the ground truth for the beat detector:
kick_times.txt, mid_times.txt, high_times.txt (seconds, one a line) beside this script.

Deterministic: fixed seeds; sox runs with -R and gets float input; lame and
espeak-ng give the same output for the same input. Needs /usr/bin/python3 with
numpy, sox, lame and espeak-ng.
"""
import ctypes
import os
import subprocess
import sys
import tempfile
import wave

import numpy as np

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, HERE)

import song_plan as plan  # noqa: E402

SR = 44100
DATA = os.path.normpath(os.path.join(HERE, '..', '..', '..', 'data'))
OUT_MP3 = os.path.join(DATA, '05_Emberlit_master3.mp3')
LENGTH = plan.TRACK_SECONDS * SR  # whole seconds: lame's gapless header gives it back exactly

rng = np.random.default_rng(20141106)


def hz(midi):
    return 440.0 * 2.0 ** ((midi - 69) / 12.0)


def t_of(n):
    return np.arange(n) / SR


class Bus:
    """A stereo buffer that notes are added into."""

    def __init__(self):
        self.l = np.zeros(LENGTH)
        self.r = np.zeros(LENGTH)

    def add(self, start_s, sig, pan=0.0, gain=1.0):
        """sig: mono array or (left, right) pair; pan -1..1 (equal power)."""
        i0 = int(round(start_s * SR))
        if isinstance(sig, tuple):
            left, right = sig
        else:
            a = (pan + 1) * np.pi / 4
            left, right = sig * np.cos(a) * np.sqrt(2), sig * np.sin(a) * np.sqrt(2)
        n = min(len(left), LENGTH - i0)
        if n <= 0 or i0 < 0:
            return
        self.l[i0:i0 + n] += gain * left[:n]
        self.r[i0:i0 + n] += gain * right[:n]


def band_noise(n, lo, hi, tilt=0.0):
    """White noise kept only between lo and hi Hz (brick wall), optionally tilted."""
    size = 1 << int(np.ceil(np.log2(max(n, 64))))
    spec = np.fft.rfft(rng.standard_normal(size))
    f = np.fft.rfftfreq(size, 1.0 / SR)
    mask = (f >= lo) & (f <= hi)
    if tilt:
        spec *= np.where(mask, (np.maximum(f, 1) / lo) ** tilt, 0)
    else:
        spec *= mask
    out = np.fft.irfft(spec, size)[:n]
    return out / (np.sqrt(np.mean(out ** 2)) + 1e-12)


def bandlimit(sig, lo, hi):
    """Keeps only lo..hi Hz of a finished sound (after its envelope, whose sharp
    edges would otherwise spill into the neighbouring bands)."""
    size = 1 << int(np.ceil(np.log2(len(sig) + 4096)))
    spec = np.fft.rfft(sig, size)
    f = np.fft.rfftfreq(size, 1.0 / SR)
    spec[(f < lo) | (f > hi)] = 0
    return np.fft.irfft(spec, size)[:len(sig)]


def saw(freq, n, cutoff, phase=0.0, odd_only=False):
    """Band-limited saw (or square with odd_only) by adding harmonics up to cutoff."""
    t = t_of(n)
    out = np.zeros(n)
    k = 1
    while k * freq < cutoff:
        if not odd_only or k % 2 == 1:
            out += np.sin(2 * np.pi * k * freq * t + phase * k) / k
        k += 1
    return out


def envelope(n, attack, release_at, release):
    """Linear attack, hold, exponential-ish release starting at release_at seconds."""
    t = t_of(n)
    env = np.minimum(1.0, t / max(attack, 1e-4))
    rel = t > release_at
    env[rel] *= np.exp(-(t[rel] - release_at) / release)
    return env


# ---------------------------------------------------------------- the score

def beats_in(section_names):
    """Beat indices of bars whose section is one of the names."""
    total_beats = int(plan.TRACK_SECONDS / plan.BEAT)
    return [b for b in range(total_beats) if plan.section_of_bar(b // 4) in section_names]


def beat_time(b, frac=0.0):
    return (b + frac) * plan.BEAT


def stopped(t):
    """True inside a stop beat (everything is silent there)."""
    return any(beat_time(s) - 0.002 <= t < beat_time(s + 1) for s in plan.STOP_BEATS)


def score():
    kicks, claps, stabs, hats, open_hats = [], [], [], [], []
    for b in beats_in({'verse', 'chorus'}):
        bar, beat = divmod(b, 4)
        kicks.append(beat_time(b))
        if plan.section_of_bar(bar) == 'chorus' and beat == 3 and bar % 2 == 1:
            kicks.append(beat_time(b, 0.5))  # a push into every other bar
        if beat in (1, 3):
            claps.append(beat_time(b))
        if plan.section_of_bar(bar) == 'chorus':
            if beat in (0, 2):
                stabs.append((beat_time(b, 0.5), bar))
            open_hats.append(beat_time(b, 0.5))
        else:
            hats.append(beat_time(b, 0.5))
    for b in beats_in({'intro'}):
        bar, beat = divmod(b, 4)
        # A half-time kick from the second bar: the first dogs come within seconds of the start.
        if bar >= plan.INTRO_KICK_BAR and beat in (0, 2):
            kicks.append(beat_time(b))
        if bar >= 4:
            hats.append(beat_time(b, 0.5))
    keep = lambda ts: sorted(t for t in ts if not stopped(t) and t < plan.TRACK_SECONDS - 1)
    return (keep(kicks), keep(claps), sorted((t, bar) for t, bar in stabs if not stopped(t)),
            keep(hats), keep(open_hats))


# ---------------------------------------------------------------- instruments

def kick():
    # Short and falling only to 58 Hz: a long sub tail would flicker in a 23 ms
    # analysis window and read as extra low beats.
    n = int(0.32 * SR)
    t = t_of(n)
    freq = 58.0 + 110.0 * np.exp(-t / 0.03)
    phase = 2 * np.pi * np.cumsum(freq) / SR
    env = np.minimum(1.0, t / 0.0015) * np.exp(-t / 0.075)
    body = np.sin(phase) * env
    # Saturated for weight, then kept below 700 Hz so its click stays out of the upper bands.
    return bandlimit(np.tanh(1.8 * body) / np.tanh(1.8), 20, 700)


def clap():
    n = int(0.35 * SR)
    t = t_of(n)
    noise = band_noise(n, 520, 2400)
    # One sharp slap with a short room after it: a flam would spread the onset over
    # several analysis frames and blur the beat.
    env = np.minimum(1.0, t / 0.0008) * (np.exp(-t / 0.012) + 0.7 * np.exp(-t / 0.09))
    return bandlimit(noise * env, 480, 2400) * 0.34


def stab(bar):
    n = int(0.6 * SR)
    chord = plan.CHORDS[bar % 4]
    sig = np.zeros(n)
    for i, m in enumerate(chord + [chord[0] + 12]):
        note = m + 12
        while hz(note) < 450:  # keep the stab out of the kick's band
            note += 12
        sig += saw(hz(note), n, 2800, phase=0.7 * i, odd_only=(i % 2 == 0))
    t = t_of(n)
    env = np.minimum(1.0, t / 0.002) * np.exp(-t / 0.1)
    # A breathy attack across the middle band makes the onset read at any frame phase.
    attack = band_noise(n, 500, 2700) * np.minimum(1.0, t / 0.001) * np.exp(-t / 0.03)
    return sig * env * 0.3 + bandlimit(attack, 480, 2750) * 0.22


def hat(open_hat):
    n = int((0.3 if open_hat else 0.09) * SR)
    t = t_of(n)
    body = band_noise(n, 3000, 4800)
    air = band_noise(n, 4900, 11000)
    env = np.minimum(1.0, t / 0.0008) * np.exp(-t / (0.12 if open_hat else 0.022))
    return (body + 0.3 * air) * env * (0.16 if open_hat else 0.2)


def pad_note(midi, seconds, detune_cents):
    n = int((seconds + 1.6) * SR)
    f = hz(midi) * 2 ** (detune_cents / 1200.0)
    sig = saw(f, n, 1500, phase=rng.uniform(0, 2 * np.pi))
    return sig * envelope(n, 0.7, seconds, 0.6)


def bass_note(midi):
    """A plucked bass note that sounds with the kick and dies before the next beat."""
    n = int(0.4 * SR)
    t = t_of(n)
    sig = saw(hz(midi), n, 420) + 0.5 * np.sin(2 * np.pi * hz(midi) * t)
    return sig * np.minimum(1.0, t / 0.003) * np.exp(-t / 0.09)


def arp_note(midi, seconds=0.22):
    n = int(seconds * SR)
    t = t_of(n)
    f = hz(midi)
    sig = np.sin(2 * np.pi * f * t) + 0.3 * np.sin(4 * np.pi * f * t)
    return sig * np.minimum(1.0, t / 0.004) * np.exp(-t / 0.07)


def riser(seconds):
    n = int(seconds * SR)
    ramp = np.linspace(0, 1, n) ** 2.5
    return band_noise(n, 900, 7000, tilt=0.4) * ramp


# ---------------------------------------------------------------- voice

def spoken(word, tmp):
    """The word from espeak-ng: low voice, cut to the middle band, trimmed."""
    raw = os.path.join(tmp, 'say_%s.wav' % word)
    shaped = os.path.join(tmp, 'voice_%s.wav' % word)
    subprocess.run(['espeak-ng', '-v', 'en-us', '-s', '105', '-p', '18', '-a', '160', '-w', raw, word], check=True)
    subprocess.run(['sox', '-R', raw, '-e', 'floating-point', '-b', '32', '-r', str(SR), shaped, 'gain', '-8',
                    'highpass', '480', 'highpass', '480', 'lowpass', '2600', 'lowpass', '2600',
                    'pitch', '-250', 'rate', str(SR)], check=True)
    sig = read_wav(shaped)[0]
    loud = np.nonzero(np.abs(sig) > 0.02 * np.max(np.abs(sig)))[0]
    sig = sig[loud[0]:loud[-1] + 1]
    edge = min(len(sig) // 2, int(0.012 * SR))
    sig[:edge] *= np.linspace(0, 1, edge)
    sig[-edge:] *= np.linspace(1, 0, edge)
    sig = bandlimit(sig, 480, 2750)
    return sig / np.max(np.abs(sig))


# ---------------------------------------------------------------- wav helpers

def write_wav_float(path, left, right):
    """32-bit float WAV by hand (the wave module writes only integer PCM)."""
    data = np.stack([left, right], axis=1).astype('<f4').tobytes()
    fmt = (b'fmt ' + (18).to_bytes(4, 'little') + (3).to_bytes(2, 'little') + (2).to_bytes(2, 'little')
           + SR.to_bytes(4, 'little') + (SR * 8).to_bytes(4, 'little') + (8).to_bytes(2, 'little')
           + (32).to_bytes(2, 'little') + (0).to_bytes(2, 'little'))
    fact = b'fact' + (4).to_bytes(4, 'little') + (len(left)).to_bytes(4, 'little')
    with open(path, 'wb') as f:
        f.write(b'RIFF' + (4 + len(fmt) + len(fact) + 8 + len(data)).to_bytes(4, 'little') + b'WAVE'
                + fmt + fact + b'data' + len(data).to_bytes(4, 'little') + data)


def read_wav(path):
    """Reads the float or 16-bit WAVs that sox and espeak-ng write; returns channel arrays."""
    with open(path, 'rb') as f:
        blob = f.read()
    pos, fmt_tag, channels, bits = 12, 1, 1, 16
    while pos < len(blob):
        cid, size = blob[pos:pos + 4], int.from_bytes(blob[pos + 4:pos + 8], 'little')
        body = blob[pos + 8:pos + 8 + size]
        if cid == b'fmt ':
            fmt_tag = int.from_bytes(body[0:2], 'little')
            channels = int.from_bytes(body[2:4], 'little')
            bits = int.from_bytes(body[14:16], 'little')
            if fmt_tag == 0xFFFE:  # extensible: the sub-format's first two bytes
                fmt_tag = int.from_bytes(body[24:26], 'little')
        elif cid == b'data':
            if fmt_tag == 3 and bits == 32:
                x = np.frombuffer(body, dtype='<f4').astype(np.float64)
            else:
                x = np.frombuffer(body, dtype='<i2').astype(np.float64) / 32768.0
            return [x[c::channels] for c in range(channels)]
        pos += 8 + size + (size & 1)
    raise ValueError('no data in ' + path)


def reverb(left, right, tmp, name, params):
    src = os.path.join(tmp, name + '_dry.wav')
    dst = os.path.join(tmp, name + '_wet.wav')
    write_wav_float(src, left, right)
    subprocess.run(['sox', '-R', src, '-e', 'floating-point', '-b', '32', dst, 'reverb', '-w'] + [str(p) for p in params],
                   check=True)
    wl, wr = read_wav(dst)
    return wl[:LENGTH], wr[:LENGTH]


# ---------------------------------------------------------------- render

def render(tmp):
    kicks, claps, stabs, hats, open_hats = score()
    drums, bass, mids, highs, pads, arp, fx, voice = (Bus() for _ in range(8))

    k = kick()
    for t in kicks:
        drums.add(t, k, gain=0.9)
        bar = int(t / plan.BAR + 1e-6)
        bass.add(t, bass_note(plan.BASS_ROOTS[bar % 4] + 12), gain=0.12)
    for t in claps:
        mids.add(t, clap(), pan=rng.uniform(-0.15, 0.15))
    for t, bar in stabs:
        mids.add(t, stab(bar), pan=0.25 if bar % 2 else -0.25)
    for t in hats:
        highs.add(t, hat(False), pan=0.3, gain=rng.uniform(0.85, 1.0))
    for t in open_hats:
        highs.add(t, hat(True), pan=-0.2, gain=rng.uniform(0.85, 1.0))

    bars = int(np.ceil(plan.TRACK_SECONDS / plan.BAR))
    for bar in range(bars):
        section = plan.section_of_bar(bar)
        start = bar * plan.BAR
        chord = plan.CHORDS[bar % 4]
        if section != 'pause':
            level = {'intro': 0.8, 'verse': 0.7, 'chorus': 0.85, 'breakdown': 1.0, 'outro': 0.9}[section]
            for m in chord:
                pads.add(start, (pad_note(m, plan.BAR, -7), pad_note(m, plan.BAR, +7)), gain=0.045 * level)
        if section in ('intro', 'verse', 'chorus', 'breakdown', 'outro'):
            tones = [chord[i % 3] + 12 + 12 * (i // 3 % 2) for i in range(6)]
            step = plan.BEAT / (2 if section in ('intro', 'breakdown', 'outro') else 4)
            for i in range(int(round(plan.BAR / step))):
                arp.add(start + i * step, arp_note(tones[(i * 5) % 6]), pan=0.5 if i % 2 else -0.5, gain=0.05)
    pause = [(a, e) for a, e, name in plan.SECTIONS if name == 'pause'][0]
    rise_start = pause[0] * plan.BAR + 1.5
    fx.add(rise_start, riser(pause[1] * plan.BAR - rise_start), gain=0.08)

    # Sidechain: the bass and pads duck under each kick and swell back.
    duck = np.ones(LENGTH)
    for t in kicks:
        i0 = int(t * SR)
        n = min(int(0.4 * SR), LENGTH - i0)
        duck[i0:i0 + n] = np.minimum(duck[i0:i0 + n], 1 - 0.85 * np.exp(-t_of(n) / 0.11))
    for bus in (bass, pads):
        bus.l *= duck
        bus.r *= duck

    # Lyric words where their events fire, and the song's word at the end.
    words = {}
    for song_t, word, x in plan.LYRICS:
        if word not in words:
            words[word] = spoken(word, tmp)
        voice.add(song_t, words[word], pan=max(-0.6, min(0.6, x / 5)), gain=0.34)
    voice.add(plan.SONG_WORD_TIME, spoken('emberlit', tmp), gain=0.38)

    # Outro: the pads and the arp fade out before the end.
    fade_start = 86 * plan.BAR
    fade = np.clip(1 - (t_of(LENGTH) - fade_start) / (plan.TRACK_SECONDS - 0.8 - fade_start), 0, 1) ** 1.5
    for bus in (pads, arp):
        bus.l *= fade
        bus.r *= fade

    # Space: a dark hall on pads, voice, stabs and claps.
    send_l = 0.6 * pads.l + 0.7 * voice.l + 0.35 * mids.l + 0.3 * arp.l
    send_r = 0.6 * pads.r + 0.7 * voice.r + 0.35 * mids.r + 0.3 * arp.r
    wet_l, wet_r = reverb(send_l, send_r, tmp, 'hall', [70, 80, 100, 100, 25])

    left = drums.l + bass.l + mids.l + highs.l + pads.l + arp.l + fx.l + voice.l + 0.45 * wet_l
    right = drums.r + bass.r + mids.r + highs.r + pads.r + arp.r + fx.r + voice.r + 0.45 * wet_r

    # Stops: everything drops out for one beat.
    gate = np.ones(LENGTH)
    ramp = int(0.004 * SR)
    for s in plan.STOP_BEATS:
        a, b = int(beat_time(s) * SR), int(beat_time(s + 1) * SR)
        gate[a:b] = 0
        gate[a - ramp:a] = np.minimum(gate[a - ramp:a], np.linspace(1, 0, ramp))
        gate[b - ramp:b] = np.minimum(gate[b - ramp:b], 0)
    left *= gate
    right *= gate

    # Loudness by a slow limiter rather than saturation, whose distortion of the loud
    # onsets would spread them into every band.
    peak = max(np.max(np.abs(left)), np.max(np.abs(right)))
    left, right = limit(DRIVE * left / peak, DRIVE * right / peak, 0.93)
    return left, right, kicks, claps, [t for t, _ in stabs], sorted(hats + open_hats)


DRIVE = 1.8


def limit(left, right, ceiling, block=256, hold=24, smooth=9):
    """Look-ahead peak limiter: the gain each block needs, held over neighbouring blocks
    and smoothed, so it moves over tens of milliseconds and adds no distortion."""
    n = len(left)
    blocks = -(-n // block)
    pad = blocks * block - n
    env = np.maximum(np.abs(np.pad(left, (0, pad))), np.abs(np.pad(right, (0, pad)))).reshape(blocks, block).max(axis=1)
    need = np.minimum(1.0, ceiling / np.maximum(env, 1e-9))
    held = np.lib.stride_tricks.sliding_window_view(np.pad(need, hold, mode='edge'), 2 * hold + 1).min(axis=1)
    kernel = np.ones(smooth) / smooth
    gain = np.minimum(np.convolve(np.pad(held, smooth // 2, mode='edge'), kernel, mode='valid'), held)
    centres = (np.arange(blocks) + 0.5) * block
    g = np.interp(np.arange(n), centres, gain)
    return left * g, right * g


def decoded_frames(path):
    """Frames the program's decoder (libmpg123, gapless: encoder delay and padding taken off)
    gets from the file."""
    lib = ctypes.CDLL('libmpg123.so.0')
    lib.mpg123_new.restype = ctypes.c_void_p
    lib.mpg123_open.argtypes = [ctypes.c_void_p, ctypes.c_char_p]
    lib.mpg123_scan.argtypes = lib.mpg123_length.argtypes = lib.mpg123_delete.argtypes = [ctypes.c_void_p]
    lib.mpg123_close.argtypes = [ctypes.c_void_p]
    lib.mpg123_length.restype = ctypes.c_long
    lib.mpg123_init()
    handle = lib.mpg123_new(None, None)
    try:
        if lib.mpg123_open(handle, path.encode()) != 0 or lib.mpg123_scan(handle) != 0:
            raise RuntimeError('libmpg123 cannot read ' + path)
        return lib.mpg123_length(handle)
    finally:
        lib.mpg123_close(handle)
        lib.mpg123_delete(handle)


def write_times(name, times):
    with open(os.path.join(HERE, name), 'w') as f:
        for t in times:
            f.write('%.4f\n' % t)


def main():
    os.makedirs(DATA, exist_ok=True)
    with tempfile.TemporaryDirectory() as tmp:
        left, right, kicks, claps, stab_times, hat_times = render(tmp)
        pcm = np.clip(np.round(np.stack([left, right], axis=1) * 32767), -32768, 32767).astype('<i2')
        wav = os.path.join(tmp, 'master.wav')
        with wave.open(wav, 'wb') as w:
            w.setnchannels(2)
            w.setsampwidth(2)
            w.setframerate(SR)
            w.writeframes(pcm.tobytes())
        if os.environ.get('KEEP_WAV'):
            subprocess.run(['cp', wav, os.environ['KEEP_WAV']], check=True)
        subprocess.run(['lame', '--quiet', '-m', 'j', '-b', '192', '--noreplaygain',
                        '--tt', 'Emberlit', '--ta', 'Kelvory', wav, OUT_MP3], check=True)
    # The timeline measures the length as the player decodes it; it must be the rendered one.
    frames = decoded_frames(OUT_MP3)
    if frames != LENGTH:
        sys.exit('make_track.py: %s decodes to %d frames, not %d' % (OUT_MP3, frames, LENGTH))
    write_times('kick_times.txt', kicks)
    write_times('mid_times.txt', sorted(claps + stab_times))
    write_times('high_times.txt', hat_times)


if __name__ == '__main__':
    main()
