#!/usr/bin/env python3
"""Writes resources/filigree.presets, the factory presets.

Each preset lists all 23 parameters: the defaults below with the preset's own
changes. Run from the repository root: python3 tools/make_presets.py
"""
import pathlib
from xml.sax.saxutils import quoteattr

# Parameter order and defaults as the processor declares them.
DEFAULTS = [
    ("zoomer.mix", 0), ("zoomer.speed", 50),
    ("phaser.mix", 0), ("phaser.speed", 25), ("phaser.width", 0), ("phaser.depth", 50), ("phaser.overdrive", 0),
    ("voice.mix", 0), ("voice.vowel", 50), ("voice.tone", 50),
    ("chorus.mix", 0), ("chorus.halo", 0.25), ("chorus.tone", 50), ("chorus.invertedmono", 0),
    ("reverb.mix", 0), ("reverb.size", 70), ("reverb.shape", 70), ("reverb.tone", 40), ("sparkle", 0),
    ("reverb.percmode", 0),
    ("level", 0), ("grit", 50), ("bypass", 0),
]

# Ensemble models by halo position: 0 drift, 1 spin, 2 arc, 3 home, 4 flat,
# 5 heat, 6 glow, 7 neon, 8 glaze. Reverb mix 100 is fully wet (for sends);
# chorus mix 100 is fully wet too, so inserts stay well below it.
PRESETS = [
    ("[argh] Talking Robot Swarm", {"voice.mix": 90, "voice.vowel": 30, "voice.tone": 70, "zoomer.mix": 60,
                                    "zoomer.speed": 80, "grit": 85, "level": -12}),
    ("[argh] Jet Engine Meltdown", {"zoomer.mix": 100, "zoomer.speed": 20, "phaser.mix": 80, "phaser.overdrive": 1,
                                    "phaser.depth": 90, "phaser.width": 80, "grit": 100, "level": -20}),
    ("[argh] Haunted Shimmer Choir", {"voice.mix": 55, "voice.vowel": 20, "chorus.mix": 70, "chorus.halo": 8,
                                      "reverb.mix": 85, "reverb.size": 100, "reverb.shape": 90, "sparkle": 100,
                                      "level": -6}),

    ("[bass] Subtle Bass Chorus", {"chorus.mix": 35, "chorus.halo": 4, "chorus.tone": 30, "grit": 30}),
    ("[bass] Vowel Funk Bass", {"voice.mix": 60, "voice.vowel": 35, "voice.tone": 40, "grit": 45}),
    ("[bass] Growling Phaser Bass", {"phaser.mix": 55, "phaser.overdrive": 1, "phaser.speed": 15,
                                     "phaser.depth": 60, "grit": 70, "level": -8}),

    ("[drive] Overdriven Opto Phaser", {"phaser.mix": 70, "phaser.overdrive": 1, "phaser.speed": 30,
                                        "phaser.depth": 70, "phaser.width": 40, "grit": 80, "level": -10}),
    ("[drive] Gritty Ensemble Crunch", {"chorus.mix": 50, "chorus.halo": 5, "chorus.tone": 60, "grit": 95,
                                        "level": -6}),
    ("[drive] Hot Vowel Drive", {"voice.mix": 70, "voice.vowel": 60, "voice.tone": 65, "grit": 90, "level": -8}),

    ("[filter] Open Vowel Ah", {"voice.mix": 80, "voice.vowel": 15, "voice.tone": 55}),
    ("[filter] Nasal Formant Ee", {"voice.mix": 75, "voice.vowel": 85, "voice.tone": 65}),
    ("[filter] Wide Phaser Notches", {"phaser.mix": 60, "phaser.width": 80, "phaser.depth": 80,
                                      "phaser.speed": 10, "grit": 20}),

    ("[modulation] Classic Slow Flange", {"zoomer.mix": 60, "zoomer.speed": 25, "grit": 40}),
    ("[modulation] Deep Vintage Chorus", {"chorus.mix": 65, "chorus.halo": 0, "chorus.tone": 45}),
    ("[modulation] Spinning Phaser", {"phaser.mix": 60, "phaser.speed": 60, "phaser.width": 50,
                                      "phaser.depth": 60}),

    ("[digital] Neon Glass Chorus", {"chorus.mix": 60, "chorus.halo": 7, "chorus.tone": 80, "grit": 10}),
    ("[digital] Clean Through-Zero Flange", {"zoomer.mix": 80, "zoomer.speed": 40, "grit": 0}),
    ("[digital] Glazed Wide Stereo", {"chorus.mix": 55, "chorus.halo": 8, "chorus.tone": 70, "grit": 5,
                                      "reverb.mix": 15, "reverb.size": 40}),

    ("[reverb] Small Warm Room", {"reverb.mix": 25, "reverb.size": 25, "reverb.shape": 30, "reverb.tone": 30}),
    ("[reverb] Lush Plate", {"reverb.mix": 35, "reverb.size": 70, "reverb.shape": 80, "reverb.tone": 50}),
    ("[reverb] Shimmer Cathedral", {"reverb.mix": 45, "reverb.size": 95, "reverb.shape": 90, "reverb.tone": 55,
                                    "sparkle": 50}),

    ("[reverb-send] Shimmer Hall", {"reverb.mix": 100, "reverb.size": 85, "reverb.shape": 75, "reverb.tone": 50,
                                    "sparkle": 70}),
    ("[reverb-send] Dark Plate Send", {"reverb.mix": 100, "reverb.size": 65, "reverb.shape": 90,
                                       "reverb.tone": 15}),
    ("[reverb-send] Chorused Hall Send", {"chorus.mix": 40, "chorus.halo": 6, "reverb.mix": 100,
                                          "reverb.size": 80, "reverb.shape": 60, "reverb.tone": 45}),

    # No delay unit: echoes come from the reverb's pre-delay at very small
    # sizes and from the chorus voices' short delays.
    ("[delay] Slapback Room", {"reverb.mix": 30, "reverb.size": 3, "reverb.shape": 20, "reverb.tone": 50}),
    ("[delay] Analog Doubler", {"chorus.mix": 45, "chorus.halo": 1, "chorus.tone": 55, "grit": 35}),
    ("[delay] Flanged Echo Space", {"zoomer.mix": 35, "zoomer.speed": 30, "reverb.mix": 30, "reverb.size": 5,
                                    "reverb.shape": 30}),

    ("[delay-send] Slap Echo Send", {"reverb.mix": 100, "reverb.size": 2, "reverb.shape": 10,
                                     "reverb.tone": 50}),
    ("[delay-send] Modulated Echo Send", {"chorus.mix": 50, "chorus.halo": 2, "reverb.mix": 100,
                                          "reverb.size": 6, "reverb.shape": 25, "reverb.tone": 45}),

    ("[drum-real] Tight Drum Room", {"reverb.mix": 25, "reverb.size": 30, "reverb.shape": 40, "reverb.tone": 45,
                                     "reverb.percmode": 1}),
    ("[drum-real] Big Snare Plate", {"reverb.mix": 35, "reverb.size": 65, "reverb.shape": 85, "reverb.tone": 55,
                                     "reverb.percmode": 1}),
    ("[drum-real] Overhead Jet Flange", {"zoomer.mix": 50, "zoomer.speed": 15, "grit": 40}),

    ("[drum-elec] Phased Hats", {"phaser.mix": 60, "phaser.speed": 45, "phaser.width": 60, "phaser.depth": 70,
                                 "grit": 30}),
    ("[drum-elec] Short Perc Space", {"reverb.mix": 40, "reverb.size": 40, "reverb.shape": 20,
                                      "reverb.percmode": 1, "grit": 60}),
    ("[drum-elec] Crushed Vowel Beat", {"voice.mix": 55, "voice.vowel": 70, "voice.tone": 60, "grit": 85,
                                        "level": -8}),

    ("[synth] Wide Ensemble Pad", {"chorus.mix": 70, "chorus.halo": 6, "chorus.tone": 60, "reverb.mix": 25,
                                   "reverb.size": 75}),
    ("[synth] String Machine Ensemble", {"chorus.mix": 80, "chorus.halo": 3, "chorus.tone": 40}),
    ("[synth] Sparkling Lead", {"chorus.mix": 30, "chorus.halo": 2, "reverb.mix": 30, "reverb.size": 60,
                                "sparkle": 40}),

    ("[guit-dist] Phased Lead Drive", {"phaser.mix": 50, "phaser.overdrive": 1, "phaser.speed": 35,
                                       "phaser.depth": 55, "grit": 75, "reverb.mix": 15, "level": -8}),
    ("[guit-dist] Jet Flanger Rhythm", {"zoomer.mix": 70, "zoomer.speed": 30, "grit": 70, "level": -4}),
    ("[guit-dist] Vowel Wah Lead", {"voice.mix": 70, "voice.vowel": 40, "voice.tone": 60, "grit": 65,
                                    "reverb.mix": 15}),

    ("[guit-crunch] Vintage Phaser Crunch", {"phaser.mix": 45, "phaser.speed": 20, "phaser.depth": 50,
                                             "grit": 60}),
    ("[guit-crunch] Chorus Crunch Rhythm", {"chorus.mix": 40, "chorus.halo": 1, "chorus.tone": 55, "grit": 65}),

    ("[guit-clean] Sparkle Clean Chorus", {"chorus.mix": 50, "chorus.halo": 2, "chorus.tone": 65,
                                           "reverb.mix": 20, "sparkle": 25}),
    ("[guit-clean] Liquid Flange Arpeggio", {"zoomer.mix": 45, "zoomer.speed": 35, "grit": 20,
                                             "reverb.mix": 20, "reverb.size": 55}),
    ("[guit-clean] Inverted Mono Swirl", {"chorus.mix": 60, "chorus.halo": 4, "chorus.invertedmono": 1}),
]

MIXES = ("zoomer.mix", "phaser.mix", "voice.mix", "chorus.mix", "reverb.mix")


def number(v):
    return str(int(v)) if float(v).is_integer() else repr(float(v))


def main():
    known = {k for k, _ in DEFAULTS}
    lines = ['<?xml version="1.0" encoding="UTF-8"?>', "<presets>"]
    for name, changes in PRESETS:
        unknown = set(changes) - known
        assert not unknown, (name, unknown)
        assert any(changes.get(m, 0) > 0 for m in MIXES), name
        lines.append(f"  <filigree id={quoteattr(name)}>")
        for pid, default in DEFAULTS:
            lines.append(f'    <PARAM id="{pid}" value="{number(changes.get(pid, default))}"/>')
        lines.append("  </filigree>")
    lines.append("</presets>")
    out = pathlib.Path(__file__).resolve().parent.parent / "resources" / "filigree.presets"
    out.write_text("\n".join(lines) + "\n", encoding="utf-8")
    print(f"{len(PRESETS)} presets -> {out}")


if __name__ == "__main__":
    main()
