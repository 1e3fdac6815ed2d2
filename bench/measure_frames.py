"""Frame time per scenario beside the floor, the empty frame (clear and swap)
in the same window.

Each run is one process of bench_frames: the program's window, 100 frames to
settle, FRAMES timed program frames (DrawScene and swap, the clock frozen so
that the cylinder stands still), then FRAMES timed empty frames (a lens
scenario a tenth of both, scenario_frames). Runs one after the other, never
side by side, with llvmpipe's default threads."""

from common import SCENARIOS, Figure, fields, scenario_frames


def measure(bench, runs, frames):
    """{scenario: {'flare', 'light_deg', 'frames', 'frame', 'floor', 'ratio'}}, each a
    Figure but 'flare', 'light_deg' (the light's angle off the axis) and 'frames'."""
    results = {}
    for scenario, _ in SCENARIOS:
        counted = scenario_frames(scenario, frames)
        command = [bench.program("bench_frames"), scenario, str(counted), "--floor",
                   "--settle=%d" % scenario_frames(scenario, 100)]
        lines = [fields(bench.run(command))
                 for _ in bench.runs("frame time, %s" % scenario, runs)]
        frame = [float(line["frame_ms"]) for line in lines]
        floor = [float(line["floor_ms"]) for line in lines]
        results[scenario] = {
            "flare": lines[0]["flare"],
            "light_deg": float(lines[0]["light_deg"]),
            "frames": counted,
            "frame": Figure(frame),
            "floor": Figure(floor),
            "ratio": Figure(f / e for f, e in zip(frame, floor)),
        }
    return results
