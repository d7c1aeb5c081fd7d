#!/usr/bin/env python3
"""Makes the program's own sounds in resources/Sounds from simple synthesis:
short decaying tones whose pitch and length are chosen here, so every sample
of them has a known origin. Run it again after changing a sound below."""
import math
import struct
import wave
from pathlib import Path

RATE = 22050

# Name: (start and end frequency in Hz, length in ms, ms to fall to 1/e, peak 0..1).
SOUNDS = {
    # A button rising: a short, higher tick.
    "BDown": (1800.0, 1400.0, 30, 6.0, 0.45),
    # A button pressed in: a lower, fuller click.
    "BUp": (1100.0, 800.0, 40, 8.0, 0.5),
}


def tone(start_hz, end_hz, ms, fall_ms, peak):
    count = RATE * ms // 1000
    phase = 0.0
    for i in range(count):
        t = i / RATE
        freq = start_hz + (end_hz - start_hz) * i / count
        phase += 2 * math.pi * freq / RATE
        # A 2 ms attack keeps the start from clicking; the decay shapes the tail.
        attack = min(1.0, t / 0.002)
        level = peak * attack * math.exp(-t * 1000 / fall_ms)
        yield int(32767 * level * math.sin(phase))


def write(path, samples):
    with wave.open(str(path), "wb") as out:
        out.setnchannels(1)
        out.setsampwidth(2)
        out.setframerate(RATE)
        out.writeframes(b"".join(struct.pack("<h", s) for s in samples))


def main():
    folder = Path(__file__).resolve().parent.parent / "resources" / "Sounds"
    folder.mkdir(parents=True, exist_ok=True)
    for name, shape in SOUNDS.items():
        write(folder / f"{name}.wav", tone(*shape))


if __name__ == "__main__":
    main()
