"""The table of figures, the goals met or missed, and docs/DEVELOPING.md's
Performance section, of which the part between the two markers is rewritten."""

from common import (ALLOCATION_FRAMES, LENS_FRAME_SHARE, MESH_AGAINST_SPRITES, MOVING_MESHES,
                    scenario_frames)

BEGIN = "<!-- bench:begin (written by make bench) -->"
END = "<!-- bench:end -->"

GOAL_OWN_SHARE = 1.0        # percent of a frame's instructions
GOAL_REPLAY_RATIO = 1.10    # frame time / replay time
GOAL_STARTUP_RATIO = 1.20  # start-up / the minimal SDL2 + GL program's
# A lens's meshes: own-code instructions a frame, in place of the share.
GOAL_MESH_OWN_INSTRUCTIONS = 40e6
GOAL_STARBURST_MS = 15.0    # a star's recompute after an f-stop
GOAL_FIT_SECONDS = 2.0      # fitting the double-Gauss's ghosts, as each save of its file does
# The resident size moves by whole pages and the allocator's arenas; below
# this, a growth counts as noise whatever the runs' spread.
NOISE_FLOOR_KIB = 64
# What heaptrack shows to be left of the C heap's growth over F1 switches once
# the program's own share is mended (bench_memory 200 against 50 switches):
# two stacks, both below the program, together about 0.14 KiB a switch.
GROWTH_BELOW = (
    "what grows is below the program: libGLX (libglvnd) adds an entry to its "
    "drawable-to-vendor table at the first glXSwapBuffers of each new window and "
    "removes it only in glXDestroyWindow, which plain X windows never see, or when "
    "the display closes (about 80 bytes a switch); Mesa's swrast_dri.so keeps 12 "
    "blocks (about 60 bytes) from compiling the cylinder's display list in each "
    "context, which neither deleting the list first nor the context frees")

# What the start-up has beyond the minimal program once the program's own part
# up to its first frame is within the goal: the first frame itself, which the
# minimal program's one clear does not have (profiled with perf and a preloaded
# probe that stamps each GL call of the first frame).
FIRST_FRAME_BELOW = (
    "Mesa's llvmpipe building with LLVM, at the first draw in each new combination of GL "
    "state, a pipeline for it (three in this frame: the maze's textured quads, its lit and "
    "textured sphere and the lit cylinder, some 8 to 11 ms each in a profile with the shader "
    "cache warm; with it cold the frame takes about 240 ms), then its threads rasterising "
    "the frame")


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


def mesh_names():
    """The still light's mesh scenarios, each beside its sprite approximation."""
    return [mesh for mesh, _ in MESH_AGAINST_SPRITES]


def mesh_own_line(instructions):
    """The lens's meshes: own code within its budget of instructions a frame,
    the still light's frames (which draw the last frame's meshes again) and,
    reported beside them against the same budget, the moving light's (which
    build every frame's meshes anew)."""
    worst = max(mesh_names(), key=lambda n: instructions[n]["own"].median)
    own = instructions[worst]["own"].median
    line = ("- Own-code instructions of a lens's ghost meshes ≤ %s a frame (the double-Gauss "
            "at f/2, light on the axis and at 10°, standing still): %s (at most %s, %s, "
            "%.2f %% of its frame)."
            % ("{:,}".format(round(GOAL_MESH_OWN_INSTRUCTIONS)),
               verdict(own <= GOAL_MESH_OWN_INSTRUCTIONS), "{:,}".format(round(own)), worst,
               instructions[worst]["share"].median))
    for name in MOVING_MESHES:
        moving = instructions[name]["own"].median
        line += (" With the light moving (%s), every frame building its meshes anew: %s "
                 "against the same budget (%s, %.2f %% of its frame)."
                 % (name, verdict(moving <= GOAL_MESH_OWN_INSTRUCTIONS),
                    "{:,}".format(round(moving)), instructions[name]["share"].median))
    return line


def mesh_against_sprites_line(frames):
    """Each mesh scenario's frame time against its sprite approximation's."""
    pairs = ["%.3f against %.3f ms (%s)" % (frames[m]["frame"].median,
                                             frames[s]["frame"].median, m)
             for m, s in MESH_AGAINST_SPRITES]
    met = all(frames[m]["frame"].median <= frames[s]["frame"].median
              for m, s in MESH_AGAINST_SPRITES)
    return ("- A lens's mesh frame no slower than its sprite approximation's (the printed "
            "chain drawn as a flare file, same view, same run): %s (%s)."
            % (verdict(met), "; ".join(pairs)))


def goal_lines(results, scenarios):
    names = [name for name, _ in scenarios]
    shared = [n for n in names if n not in mesh_names() + MOVING_MESHES]
    share = max(results["instructions"][n]["share"].median for n in shared)
    own_allocations = max(results["allocations"][n]["own"].max for n in names)
    ratios = {n: results["frames"][n]["frame"].median / results["replay"][n].median
              for n in names}
    worst = max(ratios, key=ratios.get)
    starburst, fit = results["starburst"], results["fit"]
    return [
        "- Own-code instructions ≤ %g %% of a frame, every scenario but a lens's meshes: "
        "%s (at most %.3f %%)." % (GOAL_OWN_SHARE, verdict(share <= GOAL_OWN_SHARE), share),
        mesh_own_line(results["instructions"]),
        "- No allocation per frame by the program's own code: %s (%s own allocations per frame)."
        % (verdict(own_allocations == 0), "no" if own_allocations == 0 else
           "up to %.2f" % own_allocations),
        "- Frame time ≤ %.2f × the replay limit in every scenario: %s (at most %.2f ×, %s)."
        % (GOAL_REPLAY_RATIO, verdict(ratios[worst] <= GOAL_REPLAY_RATIO), ratios[worst],
           worst),
        mesh_against_sprites_line(results["frames"]),
        "- Starburst recompute after an f-stop ≤ %g ms: %s (%.2f ms, median of the runs)."
        % (GOAL_STARBURST_MS, verdict(starburst.median <= GOAL_STARBURST_MS), starburst.median),
        fit_line(fit),
        startup_line(results["startup"]),
        bounded_line(results["memory"]),
    ]


def fit_line(fit):
    """The goal's line for the double-Gauss's fit, with the one-thread and wide-angle
    figures where the run measured them."""
    others = ""
    if "one_thread" in fit:
        others = "; on %d threads, %.3f s on one; the wide angle %.3f s" % (
            fit["threads"], fit["one_thread"].median, fit["wide"].median)
    return ("- Fitting the double-Gauss's ghosts < %g s: %s (%.3f s, the slowest run %.3f s%s); "
            "a saved lens is fitted behind the window's frames, which go on meanwhile with the "
            "lens in use." % (GOAL_FIT_SECONDS, verdict(fit["seconds"].median < GOAL_FIT_SECONDS),
                              fit["seconds"].median, fit["seconds"].max, others))


def fit_rows(fit):
    """The table's rows of the ghosts' fits: the double-Gauss on the program's
    threads and on one, the wide angle on the program's threads."""
    rows = ["| fitting the double-Gauss's ghosts (%d ghosts, %d channels fitted, %d of them on a "
            "restricted domain)%s | %s s |"
            % (fit["ghosts"], fit["fitted"], fit["restricted"],
               ", %d threads" % fit["threads"] if "threads" in fit else "",
               fit["seconds"].format(3))]
    if "one_thread" in fit:
        rows.append("| the same on one thread | %s s |" % fit["one_thread"].format(3))
    if "wide" in fit:
        rows.append("| fitting the 22 mm wide angle's ghosts (%d ghosts), %d threads | %s s |"
                    % (fit["wide_ghosts"], fit["threads"], fit["wide"].format(3)))
    return rows


def startup_line(startup):
    ratios = (startup["wall_ratio"], startup["cpu_ratio"])
    met = max(ratios) <= GOAL_STARTUP_RATIO
    line = ("- Start-up ≤ %.2f × the minimal program (wall and CPU): %s (%.2f × wall, "
            "%.2f × CPU)" % (GOAL_STARTUP_RATIO, verdict(met), ratios[0], ratios[1]))
    if met:
        return line + "."
    setup = (startup["setup_wall_ratio"], startup["setup_cpu_ratio"])
    minimal, program = startup["minimal"], startup["program"]
    frame = ("its first frame, %.1f ms wall and %.1f ms CPU against the minimal program's "
             "%.1f and %.1f" % (program["frame_wall"].median, program["frame_cpu"].median,
                                minimal["frame_wall"].median, minimal["frame_cpu"].median))
    if max(setup) <= GOAL_STARTUP_RATIO:
        return line + ("; up to its first frame the program is within the goal (%.2f × wall, "
                       "%.2f × CPU), and what is over is %s: %s, below the program."
                       % (setup[0], setup[1], frame, FIRST_FRAME_BELOW))
    return line + ("; up to its first frame %.2f × wall and %.2f × CPU, then %s."
                   % (setup[0], setup[1], frame))


def startup_rows(startup):
    """The program beside the minimal SDL2 + GL program, medians of the pairs."""
    minimal, program = startup["minimal"], startup["program"]
    peak = (program["peak"].median - minimal["peak"].median) / 1024

    def row(title, kind, last):
        return "| %s | %s ms | %s ms | %s |" % (title, minimal[kind].format(1),
                                                program[kind].format(1), last)

    def more(kind):
        return "%+.1f ms" % (program[kind].median - minimal[kind].median)

    return [
        "Start-up, process start to the first swapped frame: `glarescope --windowed` beside "
        "a minimal SDL2 + GL program (SDL's video, one 800 × 600 window with a 16-bit depth "
        "buffer, a context, one clear, one swap), %d pairs run in turn, both ended at their "
        "first swap by the same preloaded library, which also notes the first glClear, where "
        "each first frame begins; Mesa's shader cache warm (a folder of the bench's own, "
        "filled by one uncounted run of each); load average (1 minute) %s during the pairs."
        % (len(minimal["wall"].values), startup["load"].format(1)),
        "",
        "| | minimal SDL2 + GL program | `glarescope --windowed` | ratio |",
        "|---|---|---|---|",
        row("wall", "wall", "%.2f" % startup["wall_ratio"]),
        row("CPU, all threads", "cpu", "%.2f" % startup["cpu_ratio"]),
        row("wall up to the first frame", "setup_wall", "%.2f" % startup["setup_wall_ratio"]),
        row("CPU up to the first frame", "setup_cpu", "%.2f" % startup["setup_cpu_ratio"]),
        row("wall of the first frame, its clear to its swap", "frame_wall", more("frame_wall")),
        row("CPU of the first frame", "frame_cpu", more("frame_cpu")),
        "| peak resident size | %s KiB | %s KiB | %+.1f MiB |" % (
            minimal["peak"].format_int(), program["peak"].format_int(), peak),
        "",
    ]


def within_noise(tail, level):
    """Whether a growth (Figure over the runs) is within noise of zero: no more
    than the runs' spread of the level it grew from, or the noise floor."""
    noise = max(NOISE_FLOOR_KIB, level.max - level.min)
    return tail.median <= noise, noise


def bounded_line(memory):
    """Resident size and C heap bounded: the growth between the last two
    checkpoints within noise of zero."""
    before, last = memory["checkpoints"][-2], memory["checkpoints"][-1]
    rss_ok, rss_noise = within_noise(memory["rss_tail"], memory["rss"][before])
    heap_ok, heap_noise = within_noise(memory["heap_tail"], memory["heap"][before])
    met = rss_ok and heap_ok
    return ("- Resident size and C heap bounded over F1 switches (growth from %d to %d "
            "switches within noise of zero): %s (resident %+.0f KiB, noise %.0f; heap %+.0f KiB, "
            "noise %.0f)%s." % (before, last, verdict(met),
                                memory["rss_tail"].median, rss_noise,
                                memory["heap_tail"].median, heap_noise,
                                growth_note(met, memory["heap_tail"].median)))


def growth_note(met, heap_growth):
    """Where a growth of the C heap comes from: named in full when the goal is
    missed, pointed to when it is met with some growth all the same."""
    if not met:
        return "; " + GROWTH_BELOW
    if heap_growth > 0:
        return ("; what the heap still gains grows below the program, in libGLX (libglvnd) "
                "and Mesa's swrast_dri.so (named below the table)")
    return ""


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
        "",
        "A watched flare file's cost against none (start-up state; the bench's clock is "
        "frozen, so after its first look the watcher only compares the clock, as it does "
        "between its looks twice a second): frame time %+.3f ms, own code %+.0f "
        "instructions a frame." % (
            frames["watched"]["frame"].median - base,
            instructions["watched"]["own"].median - own),
        "",
        "The double-Gauss's ghost meshes against the built-in chain (start-up state: the "
        "light on the axis, where every ghost the lens has lies at the middle of the view): "
        "frame time %+.3f ms, own code %s instructions a frame." % (
            frames["lens"]["frame"].median - base,
            "{:+,}".format(round(instructions["lens"]["own"].median - own))),
    ] + ["",
         "The meshes against their sprite approximation: " + "; ".join(
             "%s %+.3f ms and %s own instructions a frame" % (
                 "light on the axis" if m == "lens" else "light at %.0f°"
                 % frames[m]["light_deg"],
                 frames[m]["frame"].median - frames[s]["frame"].median,
                 "{:+,}".format(round(instructions[m]["own"].median -
                                      instructions[s]["own"].median)))
             for m, s in MESH_AGAINST_SPRITES) + "."] + [
        "",
        "The meshes with the light moving against the same light standing at 10°: " + "; ".join(
            "%s frame time %+.3f ms, own code %s instructions a frame" % (
                name, frames[name]["frame"].median - frames["lens-10"]["frame"].median,
                "{:+,}".format(round(instructions[name]["own"].median -
                                     instructions["lens-10"]["own"].median)))
            for name in MOVING_MESHES) + "."]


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
        "`glretrace --benchmark`, %d frames. A lens scenario counts a %s of the frames of "
        "each measurement (%d timed, %d replayed; callgrind %d; allocations %d), and settles "
        "as much shorter: its frames cost tens of times a plain one's, and stay the same "
        "with the clock frozen." % (
            settings["frames"], settings["replay_frames"],
            "tenth" if LENS_FRAME_SHARE == 10 else "1/%d" % LENS_FRAME_SHARE,
            scenario_frames("lens", settings["frames"]),
            scenario_frames("lens", settings["replay_frames"]),
            scenario_frames("lens", settings["callgrind_frames"]),
            scenario_frames("lens", ALLOCATION_FRAMES)),
        "",
    ]
    lines += scenario_rows(results, scenarios)
    lines += [
        "",
        "Instructions per frame: callgrind, `LP_NUM_THREADS=0`, %d frames per run; own code is "
        "the program's, with the maths library and the C library's memory and string "
        "routines where its own functions call them; below is GL, GLU, SDL, the rest of libc, "
        "Mesa and its compiled shaders. "
        "Allocations: every operator new and malloc of %d steady-state frames."
        % (settings["callgrind_frames"], ALLOCATION_FRAMES),
        "",
    ]
    lines += cost_rows(results, scenarios)
    lines += [""]
    lines += startup_rows(results["startup"])
    lines += [
        "| Starburst, ghost fits and memory over F1 switches | |",
        "|---|---|",
        "| starburst recompute after an f-stop (transform, colours, upload) | %s ms |"
        % results["starburst"].format(2),
    ]
    lines += fit_rows(results["fit"])
    lines += [
        "| peak resident size over the switches | %s KiB |" % memory["peak"].format_int(),
        "| resident size before the first F1 switch, then after %s | %s KiB |"
        % (" / ".join(map(str, memory["checkpoints"])), memory_series(memory, "rss")),
        "| C heap in use at the same moments | %s KiB |" % memory_series(memory, "heap"),
        "",
        "Goals:",
        "",
    ]
    lines += goal_lines(results, scenarios)
    lines += soft_occlusion_lines(results)
    return "\n".join(lines)


def memory_series(memory, kind):
    return " / ".join(memory[kind][n].format_int() for n in [0] + memory["checkpoints"])


def update_doc(path, table):
    """Replaces the text between the markers, adding a Performance section at
    the end of the file when there is none."""
    with open(path) as doc:
        text = doc.read()
    block = "%s\n%s\n%s" % (BEGIN, table, END)
    if BEGIN in text and END in text:
        head, rest = text.split(BEGIN, 1)
        text = head + block + rest.split(END, 1)[1]
    else:
        text = text.rstrip("\n") + "\n\n## Performance\n\n`make bench` measures this table " \
            "(see bench/).\n\n" + block + "\n"
    with open(path, "w") as doc:
        doc.write(text)
