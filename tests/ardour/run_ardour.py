#!/usr/bin/env python3
"""Ardour as a second real host for the built filigree bundle.

Runs session.lua through ardour7-lua in a throw-away home (bundle copied
with its times, Ardour's scanner first, the plug-in's update check off),
then checks: the wet export differs from the dry one (the effect is there),
the export after a save and reload agrees with the first, and the reloaded
session holds the parameters that were set through the host.

usage: run_ardour.py BUNDLE PAK PRESETS
"""
import array
import math
import os
import shutil
import struct
import subprocess
import sys
import tempfile
import time

HERE = os.path.dirname(os.path.abspath(__file__))
ARDOUR_LIB = "/usr/lib/ardour7"
# Normalised host values: the voice filter and the reverb well in. (No chorus:
# its modulators run on from wherever an export starts, which makes the two
# wet exports differ more than a level check should allow.)
PARAMETERS = {"voice.mix": 0.6, "reverb.mix": 0.8, "reverb.size": 0.5}
# Ardour's own session teardown can hang after the work is done.
TEARDOWN_GRACE = 15
PHASE_LIMIT = 180


def read_wav(path):
    """Interleaved samples scaled to -1..1 and the channel count (PCM 16/24/32, float 32)."""
    with open(path, "rb") as f:
        data = f.read()
    if data[:4] != b"RIFF" or data[8:12] != b"WAVE":
        raise ValueError(path + " is not a WAV file")
    pos, fmt, payload = 12, None, None
    while pos + 8 <= len(data):
        cid, size = data[pos:pos + 4], struct.unpack("<I", data[pos + 4:pos + 8])[0]
        body = data[pos + 8:pos + 8 + size]
        if cid == b"fmt ":
            fmt = struct.unpack("<HHIIHH", body[:16])
        elif cid == b"data":
            payload = body
        pos += 8 + size + (size & 1)
    if fmt is None or payload is None:
        raise ValueError(path + " lacks fmt or data")
    tag, channels, _, _, _, bits = fmt
    if tag == 3 and bits == 32:
        samples = array.array("f", payload[:len(payload) // 4 * 4])
        return list(samples), channels
    if bits == 16:
        return [v / 32768.0 for v in array.array("h", payload[:len(payload) // 2 * 2])], channels
    if bits == 24:
        out = []
        for i in range(0, len(payload) - 2, 3):
            v = int.from_bytes(payload[i:i + 3], "little", signed=True)
            out.append(v / 8388608.0)
        return out, channels
    if bits == 32:
        return [v / 2147483648.0 for v in array.array("i", payload[:len(payload) // 4 * 4])], channels
    raise ValueError("unsupported WAV format in " + path)


def rms(values):
    return math.sqrt(sum(v * v for v in values) / max(1, len(values)))


def run_phase(env, args, log, folder):
    """Runs one phase; True once it printed phase=done (whatever Ardour's teardown does after)."""
    path = os.path.join(folder, "%s.log" % args[0])
    with open(path, "w") as out:
        proc = subprocess.Popen(["ardour7-lua", os.path.join(HERE, "session.lua")] + args, env=env,
                                stdout=out, stderr=subprocess.STDOUT)
        start, done_at, note = time.monotonic(), None, None
        while proc.poll() is None:
            time.sleep(0.2)
            with open(path, errors="replace") as f:
                if done_at is None and "phase=done" in f.read().split():
                    done_at = time.monotonic()
            now = time.monotonic()
            if (done_at is not None and now - done_at > TEARDOWN_GRACE) or now - start > PHASE_LIMIT:
                proc.kill()
                proc.wait()
                note = "teardown hang" if done_at is not None else "time limit"
    with open(path, errors="replace") as f:
        lines = f.read().splitlines()
    if note:
        lines.append("(ardour7-lua stopped by the driver: %s)" % note)
    log.extend(lines)
    return any(l.strip() == "phase=done" for l in lines), lines


def values_of(lines, prefix):
    out = {}
    for line in lines:
        if line.startswith(prefix + ".") and "=" in line:
            key, value = line[len(prefix) + 1:].split("=", 1)
            out[key] = float(value)
    return out


def main():
    if len(sys.argv) != 4:
        print(__doc__)
        return 2
    bundle, pak, presets = sys.argv[1:4]
    if shutil.which("ardour7-lua") is None:
        print("ardour7-lua is not installed (tools/deps.sh installs ardour)")
        return 1

    root = tempfile.mkdtemp(prefix="filigree-ardour-")
    log = []
    try:
        env = dict(os.environ)
        env.update(HOME=os.path.join(root, "home"), XDG_CONFIG_HOME=os.path.join(root, "config"),
                   XDG_CACHE_HOME=os.path.join(root, "cache"), XDG_DATA_HOME=os.path.join(root, "data"),
                   XDG_DATA_DIRS=os.path.join(root, "nodata"))
        resources = os.path.join(root, "data", "stillwater", "filigree")
        settings = os.path.join(root, "config", "stillwater", "filigree")
        for d in (env["HOME"], resources, settings, env["XDG_CACHE_HOME"]):
            os.makedirs(d)
        shutil.copy(pak, resources)
        shutil.copy(presets, resources)
        with open(os.path.join(settings, "filigree.xml"), "w") as f:
            f.write('<?xml version="1.0" encoding="UTF-8"?>\n<PROPERTIES>\n'
                    '  <VALUE name="update_check" val="0"/>\n</PROPERTIES>\n')

        # Ardour reads only its plug-in cache, keyed on the bundle's absolute
        # path, and trusts it only when it is newer than the module.
        plugins = os.path.join(root, "plugins")
        os.makedirs(plugins)
        copied = os.path.join(plugins, os.path.basename(bundle.rstrip("/")))
        shutil.copytree(bundle, copied, symlinks=True)
        time.sleep(1.1)
        scan_env = dict(env, LD_LIBRARY_PATH=ARDOUR_LIB)
        scan = subprocess.run([os.path.join(ARDOUR_LIB, "ardour-vst3-scanner"), "-q", copied], env=scan_env,
                              stdout=subprocess.PIPE, stderr=subprocess.STDOUT, text=True, timeout=120)
        if scan.returncode != 0:
            print(scan.stdout)
            print("FAIL: Ardour's scanner refused the bundle")
            return 1

        session, out = os.path.join(root, "session"), os.path.join(root, "out")
        os.makedirs(out)
        pairs = ["%s=%r" % kv for kv in PARAMETERS.items()]
        failures = []
        # Ardour 7.3 itself now and then aborts in its own start-up or export
        # code before our script has run; such a phase is run again (at most
        # three times), and every attempt's log is kept for a failure report.
        for attempt in range(3):
            shutil.rmtree(session, ignore_errors=True)
            done, first = run_phase(env, ["create", plugins, session, out] + pairs, log, root)
            if done:
                break
            print("note: create attempt %d did not finish" % (attempt + 1))
        if not done:
            failures.append("the create phase did not finish")
        else:
            for attempt in range(3):
                done, second = run_phase(env, ["reload", plugins, session, out] + pairs, log, root)
                if done:
                    break
                print("note: reload attempt %d did not finish" % (attempt + 1))
            if not done:
                failures.append("the reload phase did not finish")

        if not failures:
            set_values, reloaded = values_of(first, "set"), values_of(second, "reloaded")
            for name, value in PARAMETERS.items():
                if abs(set_values.get(name, -1) - value) > 1e-4:
                    failures.append("%s set to %s, the host reports %s" % (name, value, set_values.get(name)))
                if abs(reloaded.get(name, -1) - set_values.get(name, -2)) > 1e-4:
                    failures.append("%s is %s after the reload, %s before" % (name, reloaded.get(name), set_values.get(name)))

            dry, channels = read_wav(os.path.join(out, "dry.wav"))
            wet, _ = read_wav(os.path.join(out, "wet.wav"))
            again, _ = read_wav(os.path.join(out, "reloaded.wav"))
            n = min(len(dry), len(wet), len(again))
            print("export.samples=%d channels=%d" % (n, channels))
            print("export.dry_rms=%.6f wet_rms=%.6f reloaded_rms=%.6f" % (rms(dry[:n]), rms(wet[:n]), rms(again[:n])))
            effect = rms([w - d for w, d in zip(wet[:n], dry[:n])])
            # The modulation runs from wherever each export starts, so the two
            # wet exports agree in level, not sample by sample (a sine through
            # a modulated reverb drifts); the first second, the reverb building up, is left out.
            skip = 48000 * channels
            a, w = rms(again[skip:n]), rms(wet[skip:n])
            level_db = abs(20 * math.log10(max(a, 1e-9) / max(w, 1e-9)))
            print("export.effect_rms=%.6f reloaded_vs_wet_db=%.2f" % (effect, level_db))
            if rms(dry[:n]) < 1e-3:
                failures.append("the dry export is silent: the generator did not run")
            if rms(wet[:n]) < 1e-3:
                failures.append("the wet export is silent")
            if effect < 0.1 * rms(dry[:n]):
                failures.append("the wet export hardly differs from the dry one: no effect")
            if level_db > 1.0:
                failures.append("the export after the reload differs in level from the first wet export by %.2f dB" % level_db)

        for f in failures:
            print("FAIL: " + f)
        if failures:
            print("\n".join(l for l in log if not l.startswith("[")))
            return 1
        print("result=ok")
        return 0
    finally:
        shutil.rmtree(root, ignore_errors=True)


if __name__ == "__main__":
    sys.exit(main())
