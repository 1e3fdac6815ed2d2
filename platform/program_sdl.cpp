// The program's lifetime under SDL on X11: termination signals, a display
// connection that breaks, and the helper process SDL forks for each message
// box. Everything here that runs in a signal handler or in a fork child calls
// only async-signal-safe functions.
// The program's own headers come first: Xlib's macros (None, Bool, ...) would
// break their names.
#include "platform/platform.h"
#include "platform/program_sdl.h"

#include <SDL2/SDL.h>
#include <SDL2/SDL_syswm.h>
#include <X11/Xlib.h>
#include <fcntl.h>
#include <poll.h>
#include <pthread.h>
#include <signal.h>
#include <sys/prctl.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>

namespace {

constexpr int kEndSignals[] = {SIGTERM, SIGINT, SIGHUP};

volatile sig_atomic_t g_EndSignal = 0;   // a termination signal arrived, not yet taken
volatile sig_atomic_t g_SignalInBox = 0;  // one arrived while a box was up
// The pipe over which a box's helper process sends its pid: -1 while no box is up.
volatile sig_atomic_t g_BoxPidReadFd = -1;
volatile sig_atomic_t g_BoxPidWriteFd = -1;

// How long a signal handler waits for a just-forked helper to send its pid.
constexpr int kHelperPidWaitMs = 500;

void WriteError(const char* text, size_t length) {
  ssize_t written = write(STDERR_FILENO, text, length);
  (void)written;
}

// Xlib calls this when the connection to the X server is gone; returning would
// exit through the exit handlers, whose X calls on the dead connection never end.
int OnDisplayLost(Display*) {
  static const char kText[] = "glarescope: the connection to the X display is broken\n";
  WriteError(kText, sizeof kText - 1);
  _exit(1);
}

void KillBoxHelper() {
  pollfd pipe = {g_BoxPidReadFd, POLLIN, 0};
  pid_t helper = 0;
  if (poll(&pipe, 1, kHelperPidWaitMs) > 0 &&
      read(g_BoxPidReadFd, &helper, sizeof helper) == static_cast<ssize_t>(sizeof helper)) {
    kill(helper, SIGKILL);  // its window goes with its connection
  } else {
    _exit(0);  // the box runs in this process and cannot be closed from here
  }
}

void OnEndSignal(int) {
  g_EndSignal = 1;
  if (g_BoxPidReadFd >= 0) {
    g_SignalInBox = 1;
    KillBoxHelper();
  }
}

// In every child forked while a box is up (SDL's helper): it sends its pid,
// dies with the program, and takes the default action of termination signals.
void InForkedChild() {
  if (g_BoxPidWriteFd < 0) {
    return;
  }
  for (int sig : kEndSignals) {
    signal(sig, SIG_DFL);
  }
  prctl(PR_SET_PDEATHSIG, SIGKILL);
  const pid_t self = getpid();
  ssize_t written = write(g_BoxPidWriteFd, &self, sizeof self);
  (void)written;
  g_BoxPidReadFd = -1;
  g_BoxPidWriteFd = -1;
}

void InstallEndSignalHandlers() {
  struct sigaction action = {};
  action.sa_handler = OnEndSignal;
  sigemptyset(&action.sa_mask);
  for (int sig : kEndSignals) {
    sigaddset(&action.sa_mask, sig);
  }
  action.sa_flags = SA_RESTART;
  for (int sig : kEndSignals) {
    sigaction(sig, &action, nullptr);
  }
}

// The X connection of SDL's video, or null (not X11, or video not up).
Display* VideoDisplay() {
  if (SDL_WasInit(SDL_INIT_VIDEO) == 0) {
    return nullptr;
  }
  SDL_Window* window = SDL_GL_GetCurrentWindow();
  SDL_SysWMinfo info;
  SDL_VERSION(&info.version);
  if (window == nullptr || !SDL_GetWindowWMInfo(window, &info) ||
      info.subsystem != SDL_SYSWM_X11) {
    return nullptr;
  }
  return info.info.x11.display;
}

int RemainingMs(std::chrono::steady_clock::time_point deadline) {
  const auto left = deadline - std::chrono::steady_clock::now();
  return static_cast<int>(std::chrono::duration_cast<std::chrono::milliseconds>(left).count());
}

}  // namespace

void PlatformStartProgram() {
  XSetIOErrorHandler(OnDisplayLost);
  SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
  InstallEndSignalHandlers();
  pthread_atfork(nullptr, nullptr, InForkedChild);
}

void PlatformEndProgram() { SDL_Quit(); }

bool TakeEndSignal() {
  if (g_EndSignal == 0) {
    return false;
  }
  g_EndSignal = 0;
  return true;
}

namespace {

// Ends the program as the user's Escape would: the desktop's mode back, SDL down.
[[noreturn]] void EndFromBox() {
  PlatformRestoreDisplayMode();
  PlatformEndProgram();
  std::exit(0);
}

}  // namespace

void BeginBox() {
  if (g_EndSignal != 0) {
    EndFromBox();
  }
  int fds[2];
  if (pipe2(fds, O_CLOEXEC | O_NONBLOCK) == 0) {
    g_BoxPidWriteFd = fds[1];
    g_BoxPidReadFd = fds[0];
  }
}

void EndBox() {
  const int readFd = g_BoxPidReadFd;
  const int writeFd = g_BoxPidWriteFd;
  g_BoxPidReadFd = -1;
  g_BoxPidWriteFd = -1;
  if (readFd >= 0) {
    close(readFd);
    close(writeFd);
  }
  if (g_SignalInBox != 0) {
    EndFromBox();
  }
}

void SleepWatchingDisplay(uint32_t milliseconds) {
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(milliseconds);
  Display* display = VideoDisplay();
  for (int left = RemainingMs(deadline); left > 0 && g_EndSignal == 0;
       left = RemainingMs(deadline)) {
    pollfd connection = {display != nullptr ? ConnectionNumber(display) : -1, POLLIN, 0};
    if (poll(&connection, 1, left) > 0 && display != nullptr) {
      XPending(display);  // reads what came; a closed connection calls OnDisplayLost
    }
  }
}

void ResetLifetimeState() {
  g_EndSignal = 0;
  g_SignalInBox = 0;
  g_BoxPidReadFd = -1;
  g_BoxPidWriteFd = -1;
}
