// The desktop's calls into SDL, each bound on its first use: the library, and the sound,
// display and input libraries it brings, are mapped only by a process that opens a desktop
// window, not by every command that links the host. A call the desktop starts making is
// added here as one more line.
#include <dlfcn.h>

#include <SDL.h>

#include <cstdio>
#include <cstdlib>

namespace {

void* Library() {
  static void* const library = dlopen("libSDL2-2.0.so.0", RTLD_NOW | RTLD_LOCAL);
  return library;
}

// SDL's own function of the stub's name and type; the desktop cannot go on without it.
template <auto Stub>
decltype(Stub) Real(const char* name) {
  static const auto real = reinterpret_cast<decltype(Stub)>(Library() ? dlsym(Library(), name) : nullptr);
  if (!real) {
    std::fprintf(stderr, "ombrix: SDL's %s is missing: %s\n", name, dlerror());
    std::abort();
  }
  return real;
}

}  // namespace

#define OMBRIX_SDL(name) Real<&name>(#name)

extern "C" {

int SDL_Init(Uint32 flags) { return OMBRIX_SDL(SDL_Init)(flags); }
const char* SDL_GetCurrentVideoDriver(void) { return OMBRIX_SDL(SDL_GetCurrentVideoDriver)(); }
SDL_bool SDL_SetHint(const char* name, const char* value) { return OMBRIX_SDL(SDL_SetHint)(name, value); }
Uint32 SDL_RegisterEvents(int count) { return OMBRIX_SDL(SDL_RegisterEvents)(count); }
int SDL_PushEvent(SDL_Event* event) { return OMBRIX_SDL(SDL_PushEvent)(event); }
int SDL_WaitEvent(SDL_Event* event) { return OMBRIX_SDL(SDL_WaitEvent)(event); }
void SDL_free(void* memory) { OMBRIX_SDL(SDL_free)(memory); }

SDL_Window* SDL_CreateWindow(const char* title, int x, int y, int width, int height, Uint32 flags) {
  return OMBRIX_SDL(SDL_CreateWindow)(title, x, y, width, height, flags);
}
void SDL_DestroyWindow(SDL_Window* window) { OMBRIX_SDL(SDL_DestroyWindow)(window); }
Uint32 SDL_GetWindowID(SDL_Window* window) { return OMBRIX_SDL(SDL_GetWindowID)(window); }
SDL_Window* SDL_GetWindowFromID(Uint32 id) { return OMBRIX_SDL(SDL_GetWindowFromID)(id); }
void SDL_SetWindowTitle(SDL_Window* window, const char* title) { OMBRIX_SDL(SDL_SetWindowTitle)(window, title); }
void SDL_SetWindowSize(SDL_Window* window, int width, int height) { OMBRIX_SDL(SDL_SetWindowSize)(window, width, height); }
void SDL_SetWindowPosition(SDL_Window* window, int x, int y) { OMBRIX_SDL(SDL_SetWindowPosition)(window, x, y); }
int SDL_SetWindowModalFor(SDL_Window* modal, SDL_Window* parent) { return OMBRIX_SDL(SDL_SetWindowModalFor)(modal, parent); }
int SDL_SetWindowInputFocus(SDL_Window* window) { return OMBRIX_SDL(SDL_SetWindowInputFocus)(window); }
SDL_Surface* SDL_GetWindowSurface(SDL_Window* window) { return OMBRIX_SDL(SDL_GetWindowSurface)(window); }
int SDL_UpdateWindowSurface(SDL_Window* window) { return OMBRIX_SDL(SDL_UpdateWindowSurface)(window); }
int SDL_ConvertPixels(int width, int height, Uint32 sourceFormat, const void* source, int sourcePitch,
                      Uint32 targetFormat, void* target, int targetPitch) {
  return OMBRIX_SDL(SDL_ConvertPixels)(width, height, sourceFormat, source, sourcePitch, targetFormat, target, targetPitch);
}

SDL_Window* SDL_GetMouseFocus(void) { return OMBRIX_SDL(SDL_GetMouseFocus)(); }
SDL_Window* SDL_GetKeyboardFocus(void) { return OMBRIX_SDL(SDL_GetKeyboardFocus)(); }
Uint32 SDL_GetMouseState(int* x, int* y) { return OMBRIX_SDL(SDL_GetMouseState)(x, y); }
int SDL_ShowCursor(int toggle) { return OMBRIX_SDL(SDL_ShowCursor)(toggle); }
SDL_Cursor* SDL_CreateSystemCursor(SDL_SystemCursor id) { return OMBRIX_SDL(SDL_CreateSystemCursor)(id); }
void SDL_SetCursor(SDL_Cursor* cursor) { OMBRIX_SDL(SDL_SetCursor)(cursor); }
void SDL_FreeCursor(SDL_Cursor* cursor) { OMBRIX_SDL(SDL_FreeCursor)(cursor); }
void SDL_StartTextInput(void) { OMBRIX_SDL(SDL_StartTextInput)(); }

SDL_bool SDL_HasClipboardText(void) { return OMBRIX_SDL(SDL_HasClipboardText)(); }
char* SDL_GetClipboardText(void) { return OMBRIX_SDL(SDL_GetClipboardText)(); }
int SDL_SetClipboardText(const char* text) { return OMBRIX_SDL(SDL_SetClipboardText)(text); }

}  // extern "C"
