// Screenshots: the frame just drawn, read from the back buffer before the
// swap shows it, written as a PNG by SDL2_image; and the user's pictures
// folder, asked of xdg-user-dir.
//
// SDL2_image is loaded at the first screenshot, not linked: it brings libpng,
// libjpeg, libtiff, libwebp and the libraries behind them, which nothing else
// needs and whose loading would lengthen every start. Only its header is used
// at build time; the package depends on it all the same.
#include "platform/platform.h"

#include <GL/gl.h>
#include <SDL2/SDL.h>
#include <SDL2/SDL_image.h>
#include <fcntl.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

extern char** environ;

namespace {

// SDL2_image's library by its soname, the same for the whole of SDL2_image 2.x.
constexpr const char* kPngWriterLibrary = "libSDL2_image-2.0.so.0";

using SavePngFunction = decltype(&IMG_SavePNG_RW);

// IMG_SavePNG_RW, from SDL2_image loaded at the first call and kept; null
// with *reason set when the library or the function cannot be loaded (tried
// again at the next call).
SavePngFunction LoadPngWriter(std::string* reason) {
  static SavePngFunction save = nullptr;
  if (save != nullptr) {
    return save;
  }
  void* library = SDL_LoadObject(kPngWriterLibrary);
  if (library != nullptr) {
    save = reinterpret_cast<SavePngFunction>(SDL_LoadFunction(library, "IMG_SavePNG_RW"));
  }
  if (save == nullptr) {
    *reason = std::string("the PNG writer, SDL2_image, cannot be loaded: ") + SDL_GetError();
    if (library != nullptr) {
      SDL_UnloadObject(library);
    }
  }
  return save;
}

// The client area's pixels as RGB rows from the top, as a PNG stores them.
SDL_Surface* ReadBackBuffer(int width, int height) {
  SDL_Surface* surface = SDL_CreateRGBSurfaceWithFormat(0, width, height, 24, SDL_PIXELFORMAT_RGB24);
  if (surface == nullptr) {
    return nullptr;
  }
  GLint readBuffer = GL_BACK;
  GLint packAlignment = 4;
  glGetIntegerv(GL_READ_BUFFER, &readBuffer);
  glGetIntegerv(GL_PACK_ALIGNMENT, &packAlignment);
  glReadBuffer(GL_BACK);
  glPixelStorei(GL_PACK_ALIGNMENT, 1);
  const size_t rowBytes = static_cast<size_t>(width) * 3;
  std::vector<uint8_t> bottomUp(rowBytes * static_cast<size_t>(height));
  glReadPixels(0, 0, width, height, GL_RGB, GL_UNSIGNED_BYTE, bottomUp.data());
  glPixelStorei(GL_PACK_ALIGNMENT, packAlignment);
  glReadBuffer(static_cast<GLenum>(readBuffer));
  auto* rows = static_cast<uint8_t*>(surface->pixels);
  for (int y = 0; y < height; ++y) {
    std::memcpy(rows + static_cast<size_t>(y) * static_cast<size_t>(surface->pitch),
                bottomUp.data() + static_cast<size_t>(height - 1 - y) * rowBytes, rowBytes);
  }
  return surface;
}

// Writes the surface into the new file `fd` with `save`, closing it. False
// with *reason set.
bool WritePng(SavePngFunction save, SDL_Surface* surface, int fd, std::string* reason) {
  FILE* file = fdopen(fd, "wb");
  if (file == nullptr) {
    *reason = std::strerror(errno);
    close(fd);
    return false;
  }
  SDL_RWops* out = SDL_RWFromFP(file, SDL_TRUE);
  if (out == nullptr) {
    *reason = SDL_GetError();
    std::fclose(file);
    return false;
  }
  const bool written = save(surface, out, 0) == 0;
  if (!written) {
    *reason = IMG_GetError();
  }
  errno = 0;
  if (SDL_RWclose(out) != 0 && written) {
    *reason = errno != 0 ? std::strerror(errno) : SDL_GetError();
    return false;
  }
  return written;
}

// What `command` printed on standard output, its last newline dropped; ""
// when it could not be run or did not succeed. Run directly, without a shell.
std::string CommandOutput(const char* const* command) {
  int out[2];
  if (pipe2(out, O_CLOEXEC) != 0) {
    return "";
  }
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, STDIN_FILENO, "/dev/null", O_RDONLY, 0);
  posix_spawn_file_actions_adddup2(&actions, out[1], STDOUT_FILENO);
  posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, "/dev/null", O_WRONLY, 0);
  pid_t child = -1;
  const bool started = posix_spawnp(&child, command[0], &actions, nullptr,
                                    const_cast<char* const*>(command), environ) == 0;
  posix_spawn_file_actions_destroy(&actions);
  close(out[1]);
  std::string text;
  char chunk[512];
  ssize_t got = 0;
  while (started && (got = read(out[0], chunk, sizeof chunk)) != 0) {
    if (got > 0) {
      text.append(chunk, static_cast<size_t>(got));
    } else if (errno != EINTR) {
      break;
    }
  }
  close(out[0]);
  int status = 0;
  while (started && waitpid(child, &status, 0) < 0 && errno == EINTR) {
  }
  if (!started || !WIFEXITED(status) || WEXITSTATUS(status) != 0) {
    return "";
  }
  if (!text.empty() && text.back() == '\n') {
    text.pop_back();
  }
  return text;
}

bool IsFolder(const std::string& path) {
  struct stat info;
  return !path.empty() && stat(path.c_str(), &info) == 0 && S_ISDIR(info.st_mode);
}

std::string WithoutTrailingSlash(std::string path) {
  while (path.size() > 1 && path.back() == '/') {
    path.pop_back();
  }
  return path;
}

}  // namespace

SaveResult PlatformSaveScreenshot(PlatformWindow* window, const char* path, std::string* reason) {
  int width = 0;
  int height = 0;
  PlatformGetClientSize(window, &width, &height);
  if (width <= 0 || height <= 0) {
    *reason = "no window to take it from";
    return SaveResult::Failed;
  }
  const SavePngFunction save = LoadPngWriter(reason);
  if (save == nullptr) {
    return SaveResult::Failed;
  }
  const int fd = open(path, O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0644);
  if (fd < 0) {
    if (errno == EEXIST) {
      return SaveResult::Exists;
    }
    *reason = std::strerror(errno);
    return SaveResult::Failed;
  }
  SDL_Surface* surface = ReadBackBuffer(width, height);
  bool saved = false;
  if (surface == nullptr) {
    *reason = SDL_GetError();
    close(fd);
  } else {
    saved = WritePng(save, surface, fd, reason);
    SDL_FreeSurface(surface);
  }
  if (!saved) {
    unlink(path);  // no half-written picture stays behind
    return SaveResult::Failed;
  }
  return SaveResult::Saved;
}

std::string PlatformPicturesFolder() {
  const char* const command[] = {"xdg-user-dir", "PICTURES", nullptr};
  const std::string asked = WithoutTrailingSlash(CommandOutput(command));
  const char* home = std::getenv("HOME");
  const std::string homeFolder = WithoutTrailingSlash(home != nullptr ? home : "");
  // Unconfigured, xdg-user-dir answers the home folder itself.
  if (IsFolder(asked) && asked != homeFolder) {
    return asked;
  }
  if (!homeFolder.empty() && IsFolder(homeFolder + "/Pictures")) {
    return homeFolder + "/Pictures";
  }
  return "";
}
