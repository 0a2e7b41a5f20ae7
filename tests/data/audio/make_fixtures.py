#!/usr/bin/python3
"""Makes the short audio fixtures of the track tests (deterministic).

tone_bin20.mp3   2.0 s stereo 44.1 kHz, a sine on bin 20 of the 512-band player
                 spectrum (20 * 44100 / 1024 Hz) at half scale, left channel only;
                 the right channel carries a sine on bin 100 so a test can tell them apart.
onsets.mp3       3.0 s stereo 44.1 kHz, silence with 0.25 s bursts of the bin-20 sine
                 starting at 0.5, 1.5 and 2.5 s (both channels).
mono22k.mp3      1.5 s mono 22.05 kHz sine of 440 Hz (format detection).
song6s.mp3       6.4 s stereo 44.1 kHz quiet sine: a short stand-in album track
                 (its measured length is 2 * floor(3.2) = 6 s).
not_an_mp3.mp3   text, no MPEG frame sync anywhere.
Needs python3, numpy and lame.
"""
import os
import subprocess
import tempfile
import wave

import numpy as np

HERE = os.path.dirname(os.path.abspath(__file__))
RATE = 44100
BIN_HZ = RATE / 1024.0


def sine(freq, seconds, rate=RATE, amp=0.5):
    t = np.arange(int(round(seconds * rate))) / rate
    return amp * np.sin(2 * np.pi * freq * t)


def write_mp3(name, channels, rate=RATE):
    """channels: list of equal-length float arrays in -1..1."""
    data = np.stack(channels, axis=1)
    pcm = np.clip(np.round(data * 32767), -32768, 32767).astype('<i2')
    with tempfile.TemporaryDirectory() as tmp:
        wav = os.path.join(tmp, 'in.wav')
        with wave.open(wav, 'wb') as w:
            w.setnchannels(len(channels))
            w.setsampwidth(2)
            w.setframerate(rate)
            w.writeframes(pcm.tobytes())
        mode = 'm' if len(channels) == 1 else 's'
        subprocess.run(['lame', '--quiet', '-m', mode, '-b', '128', '--noreplaygain', wav,
                        os.path.join(HERE, name)], check=True)


def main():
    left = sine(20 * BIN_HZ, 2.0)
    right = sine(100 * BIN_HZ, 2.0)
    write_mp3('tone_bin20.mp3', [left, right])

    n = 3 * RATE
    burst = sine(20 * BIN_HZ, 0.25)
    ramp = np.minimum(1.0, np.arange(burst.size) / 64.0)  # no click spreading before the onset
    sig = np.zeros(n)
    for start in (0.5, 1.5, 2.5):
        i = int(start * RATE)
        sig[i:i + burst.size] = burst * ramp * ramp[::-1]
    write_mp3('onsets.mp3', [sig, sig])

    write_mp3('mono22k.mp3', [sine(440, 1.5, rate=22050)], rate=22050)

    quiet = sine(220, 6.4, amp=0.1)
    write_mp3('song6s.mp3', [quiet, quiet])

    with open(os.path.join(HERE, 'not_an_mp3.mp3'), 'w') as f:
        f.write('this file is text and holds no audio frames\n' * 40)


if __name__ == '__main__':
    main()
