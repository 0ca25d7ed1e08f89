"""Sounds of the game: table noises and chimes synthesised here, voices spoken by espeak-ng.

All are 16-bit PCM mono at 22050 Hz, short, and peak-normalised to the same loudness.
"""

import math
import os
import subprocess
import tempfile
import wave

import numpy as np

RATE = 22050


def t_axis(seconds):
    return np.arange(int(seconds * RATE), dtype=np.float64) / RATE


def silence(seconds):
    return np.zeros(int(seconds * RATE))


def place(out, clip, at):
    """Mixes clip into out at a time in seconds, easing its last moments so a cut
    tail cannot click."""
    clip = clip.copy()
    n = min(len(clip), int(0.004 * RATE))
    if n:
        clip[-n:] *= np.linspace(1, 0, n)
    i = int(at * RATE)
    end = min(len(out), i + len(clip))
    out[i:end] += clip[: end - i]
    return out


def one_pole_lowpass(x, cutoff):
    a = math.exp(-2 * math.pi * cutoff / RATE)
    y = np.empty_like(x)
    acc = 0.0
    for i, v in enumerate(x):
        acc = (1 - a) * v + a * acc
        y[i] = acc
    return y


def bandpass(x, centre, q):
    """A two-pole resonator (RBJ band-pass, constant peak gain)."""
    w0 = 2 * math.pi * centre / RATE
    alpha = math.sin(w0) / (2 * q)
    b0, b2 = alpha, -alpha
    a0, a1, a2 = 1 + alpha, -2 * math.cos(w0), 1 - alpha
    b0, b2, a1, a2 = b0 / a0, b2 / a0, a1 / a0, a2 / a0
    y = np.zeros_like(x)
    x1 = x2 = y1 = y2 = 0.0
    for i, v in enumerate(x):
        out = b0 * v + b2 * x2 - a1 * y1 - a2 * y2
        x2, x1 = x1, v
        y2, y1 = y1, out
        y[i] = out
    return y


def fade(x, fade_in=0.003, fade_out=0.02):
    x = x.copy()
    n_in, n_out = int(fade_in * RATE), int(fade_out * RATE)
    if n_in:
        x[:n_in] *= np.linspace(0, 1, n_in)
    if n_out:
        x[-n_out:] *= np.linspace(1, 0, n_out)
    return x


def normalise(x, peak=0.8):
    m = np.abs(x).max()
    return x * (peak / m) if m > 0 else x


def bell(freq, seconds, bright=1.0):
    """A struck bell or chime: inharmonic partials, the high ones dying first."""
    t = t_axis(seconds)
    partials = [(1.0, 1.0, 1.0), (2.0, 0.5 * bright, 0.55), (2.76, 0.35 * bright, 0.35),
                (5.4, 0.18 * bright, 0.18), (0.5, 0.25, 1.4)]
    out = np.zeros_like(t)
    for ratio, amp, life in partials:
        out += amp * np.sin(2 * math.pi * freq * ratio * t) * np.exp(-t / (life * seconds / 3))
    attack = np.minimum(1, t / 0.002)
    release = np.minimum(1, (seconds - t) / (0.25 * seconds))
    return out * attack * release


def marimba(freq, seconds):
    t = t_axis(seconds)
    out = np.sin(2 * math.pi * freq * t) * np.exp(-t / 0.18)
    out += 0.3 * np.sin(2 * math.pi * freq * 4 * t) * np.exp(-t / 0.03)
    out += 0.1 * np.sin(2 * math.pi * freq * 10 * t) * np.exp(-t / 0.008)
    return out * np.minimum(1, t / 0.001)


def brass(freq, seconds, vibrato=True):
    """A soft brass note: a band-limited sawtooth behind a swelling filter."""
    t = t_axis(seconds)
    wobble = 0.006 * np.sin(2 * math.pi * 5.5 * t) * np.minimum(1, t / 0.25)
    f = freq * (1 + (wobble if vibrato else 0 * t))
    phase = 2 * math.pi * np.cumsum(f) / RATE
    out = np.zeros_like(t)
    for k in range(1, 12):
        if freq * k > RATE / 2.5:
            break
        out += np.sin(k * phase) / k * (0.85 ** (k - 1))
    env = np.minimum(1, t / 0.03) * np.exp(-t / (seconds * 1.5))
    env *= np.minimum(1, (seconds - t) / 0.06)
    return out * env


# ---------------------------------------------------------------- table sounds


def clack(rng, hardness=1.0):
    """One die striking wood: a click of noise and two short bone-like modes."""
    t = t_axis(0.05)
    noise = rng.normal(0, 1, len(t)) * np.exp(-t / (0.0015 * hardness))
    out = 0.6 * noise
    for f, life in ((rng.uniform(2300, 3100), 0.012), (rng.uniform(4200, 5600), 0.006)):
        out += np.sin(2 * math.pi * f * t + rng.uniform(0, 6.28)) * np.exp(-t / life)
    body = np.sin(2 * math.pi * rng.uniform(480, 640) * t) * np.exp(-t / 0.02)
    return out + 0.8 * body


def dice():
    rng = np.random.default_rng(11)
    out = silence(0.62)
    for start, gain in ((0.0, 1.0), (0.018, 0.85)):
        at, gap, amp = start, 0.085, gain
        while at < 0.5 and amp > 0.08:
            place(out, amp * clack(rng), at)
            at += gap * rng.uniform(0.75, 1.2)
            gap *= 0.78
            amp *= rng.uniform(0.62, 0.8)
    # The dice settle with a short soft roll.
    roll = rng.normal(0, 1, int(0.12 * RATE))
    roll = bandpass(roll, 1800, 1.2) * np.exp(-np.arange(len(roll)) / RATE / 0.05) * 0.25
    place(out, roll, 0.33)
    return fade(normalise(out), 0.001, 0.03)


def slide():
    """A wooden cover running down its groove and stopping with a soft knock."""
    rng = np.random.default_rng(12)
    length = 0.34
    t = t_axis(length)
    noise = rng.normal(0, 1, len(t))
    grain = 1 + 0.6 * np.sin(2 * math.pi * 38 * t + 3 * np.sin(2 * math.pi * 7 * t))
    rub = bandpass(noise, 1100, 0.9) * 0.7 + bandpass(noise, 2600, 2.5) * 0.3
    env = np.minimum(1, t / 0.05) * np.clip((0.26 - t) / 0.04, 0, 1)
    out = rub * grain * env * 0.5
    knock_t = t_axis(0.08)
    knock = np.sin(2 * math.pi * 190 * knock_t) * np.exp(-knock_t / 0.025)
    knock += 0.5 * np.sin(2 * math.pi * 520 * knock_t) * np.exp(-knock_t / 0.012)
    knock += 0.3 * rng.normal(0, 1, len(knock_t)) * np.exp(-knock_t / 0.003)
    place(out, 0.9 * knock, 0.245)
    return fade(normalise(out, 0.7), 0.002, 0.02)


def entered():
    """A doorbell: ding, dong."""
    out = silence(1.1)
    place(out, bell(659.25, 0.9), 0.0)
    place(out, 0.9 * bell(523.25, 0.8), 0.28)
    return fade(normalise(out, 0.7), 0.001, 0.08)


def wonpoint():
    """A bright rising run on a marimba."""
    out = silence(0.75)
    for i, f in enumerate((523.25, 659.25, 783.99, 1046.5)):
        place(out, marimba(f, 0.45) * (0.8 + 0.1 * i), 0.075 * i)
    place(out, 0.5 * bell(1046.5, 0.4, 0.6), 0.3)
    return fade(normalise(out), 0.001, 0.06)


def nopoint():
    """Two falling soft notes: not this time."""
    out = silence(0.7)
    for at, f0, f1, dur in ((0.0, 392.0, 392.0, 0.2), (0.22, 311.1, 277.2, 0.45)):
        t = t_axis(dur)
        f = f0 + (f1 - f0) * (t / dur) ** 2
        phase = 2 * math.pi * np.cumsum(f) / RATE
        tone = np.sin(phase) + 0.3 * np.sin(2 * phase) + 0.12 * np.sin(3 * phase)
        env = np.minimum(1, t / 0.02) * np.minimum(1, (dur - t) / 0.08)
        place(out, tone * env, at)
    return fade(normalise(one_pole_lowpass(out, 1800), 0.65), 0.002, 0.05)


def gameover():
    """A short fanfare to close the game."""
    out = silence(1.55)
    notes = [(0.0, 523.25, 0.13), (0.15, 523.25, 0.13), (0.30, 523.25, 0.13), (0.45, 659.25, 0.3),
             (0.78, 587.33, 0.13), (0.93, 783.99, 0.6)]
    for at, f, dur in notes:
        place(out, brass(f, dur, dur > 0.2) + 0.6 * brass(f / 2, dur, False), at)
    place(out, 0.35 * bell(1567.98, 0.6, 0.5), 0.93)
    return fade(normalise(one_pole_lowpass(out, 3500), 0.8), 0.002, 0.1)


def alert():
    """The short alert for a name without a stored sound."""
    out = silence(0.22)
    place(out, bell(987.77, 0.2, 0.4), 0.0)
    place(out, 0.6 * bell(1318.5, 0.14, 0.4), 0.07)
    return fade(normalise(out, 0.6), 0.001, 0.03)


# ---------------------------------------------------------------- voices


def espeak(text, voice="en-us+m3", pitch=50, speed=150, amplitude=120):
    with tempfile.TemporaryDirectory() as tmp:
        path = os.path.join(tmp, "say.wav")
        subprocess.run(
            ["espeak-ng", "-v", voice, "-p", str(pitch), "-s", str(speed), "-a", str(amplitude),
             "-w", path, text],
            check=True,
        )
        with wave.open(path, "rb") as w:
            rate = w.getframerate()
            data = np.frombuffer(w.readframes(w.getnframes()), dtype="<i2").astype(np.float64)
    if rate != RATE:
        x_old = np.arange(len(data)) / rate
        x_new = np.arange(int(len(data) * RATE / rate)) / RATE
        data = np.interp(x_new, x_old, data)
    data /= 32768.0
    # Trim the silence espeak leaves around the words.
    loud = np.where(np.abs(data) > 0.01)[0]
    if len(loud):
        data = data[max(0, loud[0] - 200) : loud[-1] + 600]
    return data


def room(x, gain=0.18):
    """A little early reflection so the voice sits in the room with the table sounds."""
    out = np.concatenate([x, np.zeros(int(0.12 * RATE))])
    for delay, g in ((0.023, gain), (0.041, gain * 0.7), (0.067, gain * 0.45)):
        out[int(delay * RATE) : int(delay * RATE) + len(x)] += g * x
    return out


def voice(text, **kw):
    return fade(normalise(room(espeak(text, **kw)), 0.8), 0.004, 0.04)


def cough():
    rng = np.random.default_rng(21)
    out = silence(0.9)
    for at, amp in ((0.0, 1.0), (0.34, 0.8)):
        t = t_axis(0.3)
        burst = rng.normal(0, 1, len(t))
        vowel = bandpass(burst, 700, 3) + 0.6 * bandpass(burst, 1250, 4) + 0.3 * bandpass(burst, 2500, 5)
        env = np.minimum(1, t / 0.006) * np.exp(-t / 0.07)
        glottal = np.sign(np.sin(2 * math.pi * 130 * t)) * np.exp(-t / 0.03) * 0.15
        place(out, amp * (vowel * env + glottal * np.minimum(1, t / 0.01)), at)
    return fade(normalise(room(out), 0.8), 0.002, 0.05)


def snoring():
    rng = np.random.default_rng(22)
    out = silence(2.4)
    # Breath in: a rattling low buzz.
    t = t_axis(1.1)
    pulses = (np.sin(2 * math.pi * 34 * t + 0.4 * np.sin(2 * math.pi * 3 * t)) > 0.6).astype(float)
    noise = rng.normal(0, 1, len(t))
    flutter = one_pole_lowpass(pulses, 300)  # the soft palate flapping
    rasp = one_pole_lowpass(one_pole_lowpass(noise * (0.25 + flutter), 650), 650)
    rasp += 0.5 * bandpass(noise * flutter, 380, 2.5) + 0.3 * np.sin(2 * math.pi * 68 * t) * flutter
    env = np.sin(math.pi * t / t[-1]) ** 1.5
    place(out, rasp * env, 0.0)
    # Breath out: a soft whistling sigh.
    t2 = t_axis(0.9)
    sigh = bandpass(rng.normal(0, 1, len(t2)), 1400, 6) * 0.5 + one_pole_lowpass(rng.normal(0, 1, len(t2)), 500) * 0.6
    whistle = 0.08 * np.sin(2 * math.pi * (1500 - 300 * t2) * t2)
    env2 = np.sin(math.pi * t2 / t2[-1]) ** 2 * 0.6
    place(out, (sigh + whistle) * env2, 1.3)
    return fade(normalise(out, 0.75), 0.01, 0.1)


def sneezing():
    rng = np.random.default_rng(23)
    ah = espeak("ah, ah", voice="en-us+m3", pitch=60, speed=110)
    t = t_axis(0.35)
    burst = rng.normal(0, 1, len(t))
    choo = bandpass(burst, 3200, 1.5) + 0.5 * bandpass(burst, 5200, 2)
    choo = choo * np.minimum(1, t / 0.008) * np.exp(-t / 0.09)
    oo = espeak("choo", voice="en-us+m3", pitch=70, speed=220)
    tail = np.concatenate([choo * 1.4, np.zeros(max(0, len(oo) - len(choo)))])
    tail[: len(oo)] += 0.6 * oo[: len(tail)]
    out = np.concatenate([ah, silence(0.12), tail])
    return fade(normalise(room(out), 0.8), 0.004, 0.05)


def make_all():
    """Every sound as {resource path: samples in -1..1}."""
    out = {
        "sounds/dice.wav": dice(),
        "sounds/entered.wav": entered(),
        "sounds/gameover.wav": gameover(),
        "sounds/nopoint.wav": nopoint(),
        "sounds/slide.wav": slide(),
        "sounds/wonpoint.wav": wonpoint(),
        "sounds/fallback/alert.wav": alert(),
        "sounds/wave1.wav": voice("Doh!", voice="en-us+m1", pitch=25, speed=120),
        "sounds/wave2.wav": cough(),
        "sounds/wave3.wav": voice("Hello!", voice="en-us+f3", pitch=60, speed=150),
        "sounds/wave4.wav": voice("Thank you!", voice="en-us+m3", pitch=50, speed=150),
        "sounds/wave5.wav": voice("Where have you been?", voice="en-us+f2", pitch=55, speed=160),
        "sounds/wave6.wav": snoring(),
        "sounds/wave7.wav": sneezing(),
        "sounds/wave8.wav": voice("Sorry!", voice="en-us+f3", pitch=45, speed=130),
        "sounds/wave9.wav": voice("Welcome!", voice="en-us+m3", pitch=55, speed=140),
        "sounds/wave10.wav": voice("Yee haw!", voice="en-us+m7", pitch=75, speed=150),
        "sounds/wave11.wav": voice("Yippee!", voice="en-us+f4", pitch=85, speed=160),
        "sounds/wave12.wav": voice("Oh no!", voice="en-us+m3", pitch=40, speed=110),
    }
    return out


def write_wav(path, samples):
    pcm = np.clip(np.round(samples * 32767), -32768, 32767).astype("<i2")
    with wave.open(path, "wb") as w:
        w.setnchannels(1)
        w.setsampwidth(2)
        w.setframerate(RATE)
        w.writeframes(pcm.tobytes())
