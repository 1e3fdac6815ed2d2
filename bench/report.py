"""The table of figures, the goals met or missed, and README.md's
Performance section, of which the part between the two markers is rewritten."""

from common import ALLOCATION_FRAMES

BEGIN = "<!-- bench:begin (written by make bench) -->"
END = "<!-- bench:end -->"

GOAL_OWN_SHARE = 1.0        # percent of a frame's instructions
GOAL_REPLAY_RATIO = 1.10    # frame time / replay time
GOAL_STARTUP_MS = 150.0
GOAL_GROWTH_KIB = 256


def verdict(met):
    return "**met**" if met else "**missed**"


def scenario_rows(results, scenarios):
    frames, replay = results["frames"], results["replay"]
    rows = ["| Scenario | light | frame ms | floor ms | frame / floor | replay ms "
            "| frame / replay |",
            "|---|---|---|---|---|---|---|"]
    for name, title in scenarios:
        f = frames[name]
        ratio = f["frame"].median / replay[name].median
        rows.append("| %s | %s | %s | %s | %s | %s | %.2f |" % (
            title, f["flare"], f["frame"].format(3), f["floor"].format(3),
            f["ratio"].format(2), replay[name].format(3), ratio))
    return rows


def cost_rows(results, scenarios):
    instructions, allocations = results["instructions"], results["allocations"]
    rows = ["| Scenario | instructions / frame | own code / frame | own share "
            "| own allocations / frame | allocations below / frame |",
            "|---|---|---|---|---|---|"]
    for name, title in scenarios:
        i, a = instructions[name], allocations[name]
        rows.append("| %s | %s | %s | %s %% | %s | %s (%s KiB) |" % (
            title, i["total"].format_int(), i["own"].format_int(), i["share"].format(3),
            a["own"].format(2), a["below"].format(1), a["below_kib"].format(0)))
    return rows


def goal_lines(results, scenarios):
    names = [name for name, _ in scenarios]
    share = max(results["instructions"][n]["share"].median for n in names)
    own_allocations = max(results["allocations"][n]["own"].max for n in names)
    ratios = {n: results["frames"][n]["frame"].median / results["replay"][n].median
              for n in names}
    worst = max(ratios, key=ratios.get)
    startup = results["startup"].median
    growth = results["memory"]["growth"].median
    return [
        "- Own-code instructions ≤ %g %% of a frame: %s (at most %.3f %%)."
        % (GOAL_OWN_SHARE, verdict(share <= GOAL_OWN_SHARE), share),
        "- No allocation per frame by the program's own code: %s (%s own allocations per frame)."
        % (verdict(own_allocations == 0), "no" if own_allocations == 0 else
           "up to %.2f" % own_allocations),
        "- Frame time ≤ %.2f × the replay limit in every scenario: %s (at most %.2f ×, %s)."
        % (GOAL_REPLAY_RATIO, verdict(ratios[worst] <= GOAL_REPLAY_RATIO), ratios[worst],
           worst),
        "- Start-up to first frame ≤ %.0f ms: %s (%.1f ms)."
        % (GOAL_STARTUP_MS, verdict(startup <= GOAL_STARTUP_MS), startup),
        "- Resident-size growth over %d F1 switches ≤ %d KiB: %s (%.0f KiB)."
        % (results["settings"]["switches"], GOAL_GROWTH_KIB,
           verdict(growth <= GOAL_GROWTH_KIB), growth),
    ]


def soft_occlusion_lines(results):
    """Soft occlusion against the mode off, both in the start-up state."""
    frames, instructions = results["frames"], results["instructions"]
    base = frames["maze"]["frame"].median
    own = instructions["maze"]["own"].median
    return [
        "",
        "Soft occlusion's cost against the mode off (start-up state, light visible): "
        "frame time %+.3f ms with the light visible and %+.3f ms half covered; own code "
        "%+.0f and %+.0f instructions a frame." % (
            frames["soft"]["frame"].median - base, frames["soft-half"]["frame"].median - base,
            instructions["soft"]["own"].median - own,
            instructions["soft-half"]["own"].median - own),
    ]


def render_table(results, scenarios):
    settings, memory = results["settings"], results["memory"]
    lines = [
        "Measured %s on %s." % (results["when"], results["machine"]),
        "Display: %s. Release build. Each figure is the median [min–max] of %d runs "
        "(callgrind: %d runs); a single number means every run gave it."
        % (results["display"], settings["runs"], settings["callgrind_runs"]),
        "",
        "Frame time over %d frames per run (clock frozen, llvmpipe's default threads); floor: "
        "clear and swap in the same window; replay: the same frames recorded by apitrace, "
        "`glretrace --benchmark`, %d frames." % (settings["frames"], settings["replay_frames"]),
        "",
    ]
    lines += scenario_rows(results, scenarios)
    lines += [
        "",
        "Instructions per frame: callgrind, `LP_NUM_THREADS=0`, %d frames per run; own code is "
        "the program's, below is GL, GLU, SDL, libc, Mesa and its compiled shaders. "
        "Allocations: every operator new and malloc of %d steady-state frames."
        % (settings["callgrind_frames"], ALLOCATION_FRAMES),
        "",
    ]
    lines += cost_rows(results, scenarios)
    lines += [
        "",
        "| Start-up and memory | |",
        "|---|---|",
        "| process start to first swapped frame | %s ms |" % results["startup"].format(1),
        "| peak resident size | %s KiB |" % memory["peak"].format_int(),
        "| resident growth over %d F1 switches | %s KiB (first switch %s, the other %d %s) |"
        % (settings["switches"], memory["growth"].format_int(), memory["first"].format_int(),
           settings["switches"] - 1, memory["later"].format_int()),
        "| C heap in use, growth over the same switches | %s KiB |"
        % memory["heap_growth"].format_int(),
        "",
        "Goals:",
        "",
    ]
    lines += goal_lines(results, scenarios)
    lines += soft_occlusion_lines(results)
    return "\n".join(lines)


def update_readme(path, table):
    """Replaces the text between the markers, adding a Performance section at
    the end of the file when there is none."""
    with open(path) as readme:
        text = readme.read()
    block = "%s\n%s\n%s" % (BEGIN, table, END)
    if BEGIN in text and END in text:
        head, rest = text.split(BEGIN, 1)
        text = head + block + rest.split(END, 1)[1]
    else:
        text = text.rstrip("\n") + "\n\n## Performance\n\n`make bench` measures this table " \
            "(see bench/).\n\n" + block + "\n"
    with open(path, "w") as readme:
        readme.write(text)
