// The desktop stand-in for the host's GL surface: an OpenGL ES 2.0 context on an EGL
// pbuffer (Mesa's surfaceless platform), the atlas textures the engine draws from, and
// read-back of the framebuffer or a texture. Used by the Java host kit and by native
// render tests.
#include "hostkit/glhost.h"

#include <EGL/egl.h>
#include <EGL/eglext.h>
#include <GLES2/gl2.h>
#include <stb/stb_image.h>
#include <stb/stb_image_write.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace glhost {

namespace {


struct Surface {
  EGLDisplay display = EGL_NO_DISPLAY;
  EGLSurface surface = EGL_NO_SURFACE;
  EGLContext context = EGL_NO_CONTEXT;
  int width = 0;
  int height = 0;
};

Surface current;
std::string last_error_text;

}  // namespace

bool fail(const std::string& text) {
  last_error_text = text;
  std::fprintf(stderr, "hostkit: %s\n", text.c_str());
  return false;
}

std::string egl_error(const char* call) {
  char code[32];
  std::snprintf(code, sizeof code, " failed (EGL error 0x%04x)", eglGetError());
  return std::string(call) + code;
}

// The surfaceless platform needs no X or Wayland display; fall back to the default
// display where the platform extension is missing.
EGLDisplay open_display() {
  setenv("EGL_PLATFORM", "surfaceless", 0);
  const char* client = eglQueryString(EGL_NO_DISPLAY, EGL_EXTENSIONS);
  if (client && std::strstr(client, "EGL_MESA_platform_surfaceless")) {
    auto get_platform_display =
        reinterpret_cast<PFNEGLGETPLATFORMDISPLAYEXTPROC>(eglGetProcAddress("eglGetPlatformDisplayEXT"));
    if (get_platform_display) {
      EGLDisplay d = get_platform_display(EGL_PLATFORM_SURFACELESS_MESA, EGL_DEFAULT_DISPLAY, nullptr);
      if (d != EGL_NO_DISPLAY) return d;
    }
  }
  return eglGetDisplay(EGL_DEFAULT_DISPLAY);
}

void release() {
  if (current.display == EGL_NO_DISPLAY) return;
  eglMakeCurrent(current.display, EGL_NO_SURFACE, EGL_NO_SURFACE, EGL_NO_CONTEXT);
  if (current.context != EGL_NO_CONTEXT) eglDestroyContext(current.display, current.context);
  if (current.surface != EGL_NO_SURFACE) eglDestroySurface(current.display, current.surface);
  // The display stays initialised for the life of the process, as on a device: ending
  // it unloads the driver, which the next surface would load again (and the leak
  // checker would lose the driver's own allocations' origin).
  current = Surface{};
}

bool create(int width, int height) {
  release();
  if (width <= 0 || height <= 0) return fail("surface size must be positive");
  Surface s;
  s.display = open_display();
  if (s.display == EGL_NO_DISPLAY) return fail(egl_error("eglGetDisplay"));
  current = s;
  EGLint major = 0, minor = 0;
  if (!eglInitialize(current.display, &major, &minor)) {
    const std::string text = egl_error("eglInitialize");
    current = Surface{};
    return fail(text);
  }
  if (!eglBindAPI(EGL_OPENGL_ES_API)) {
    const std::string text = egl_error("eglBindAPI");
    release();
    return fail(text);
  }

  const EGLint config_attributes[] = {EGL_SURFACE_TYPE, EGL_PBUFFER_BIT,
                                      EGL_RENDERABLE_TYPE, EGL_OPENGL_ES2_BIT,
                                      EGL_RED_SIZE, 8, EGL_GREEN_SIZE, 8, EGL_BLUE_SIZE, 8,
                                      EGL_ALPHA_SIZE, 8, EGL_DEPTH_SIZE, 16,
                                      EGL_NONE};
  EGLConfig config = nullptr;
  EGLint configs = 0;
  if (!eglChooseConfig(current.display, config_attributes, &config, 1, &configs) || configs < 1) {
    const std::string text = egl_error("eglChooseConfig (RGBA8, depth, pbuffer, ES 2)");
    release();
    return fail(text);
  }
  const EGLint surface_attributes[] = {EGL_WIDTH, width, EGL_HEIGHT, height, EGL_NONE};
  current.surface = eglCreatePbufferSurface(current.display, config, surface_attributes);
  if (current.surface == EGL_NO_SURFACE) {
    const std::string text = egl_error("eglCreatePbufferSurface");
    release();
    return fail(text);
  }
  const EGLint context_attributes[] = {EGL_CONTEXT_CLIENT_VERSION, 2, EGL_NONE};
  current.context = eglCreateContext(current.display, config, EGL_NO_CONTEXT, context_attributes);
  if (current.context == EGL_NO_CONTEXT) {
    const std::string text = egl_error("eglCreateContext (ES 2)");
    release();
    return fail(text);
  }
  if (!eglMakeCurrent(current.display, current.surface, current.surface, current.context)) {
    const std::string text = egl_error("eglMakeCurrent");
    release();
    return fail(text);
  }
  current.width = width;
  current.height = height;
  glViewport(0, 0, width, height);
  last_error_text.clear();
  return true;
}

bool has_context() {
  return current.context != EGL_NO_CONTEXT && eglGetCurrentContext() == current.context;
}

// Android uploads bitmaps with premultiplied alpha, and the engine blends with
// GL_ONE, GL_ONE_MINUS_SRC_ALPHA accordingly; the desktop host does the same.
void premultiply(unsigned char* rgba, size_t pixels) {
  for (size_t i = 0; i < pixels; i++) {
    unsigned char* p = rgba + 4 * i;
    const unsigned a = p[3];
    for (int c = 0; c < 3; c++) p[c] = static_cast<unsigned char>((p[c] * a + 127) / 255);
  }
}

bool load_texture(int name, const char* path) {
  if (!has_context()) return fail("no current GL context of the host kit on this thread");
  if (name <= 0) return fail("texture name must be positive");
  int w = 0, h = 0, channels = 0;
  unsigned char* pixels = stbi_load(path, &w, &h, &channels, 4);
  if (!pixels) return fail(std::string("cannot decode ") + path + ": " + stbi_failure_reason());
  premultiply(pixels, static_cast<size_t>(w) * static_cast<size_t>(h));
  // Texture names are bound as they are: in ES 2.0 binding an unused name creates it,
  // so the engine finds the atlases at exactly the names it expects.
  glBindTexture(GL_TEXTURE_2D, static_cast<GLuint>(name));
  glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
  glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA, w, h, 0, GL_RGBA, GL_UNSIGNED_BYTE, pixels);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
  glBindTexture(GL_TEXTURE_2D, 0);
  stbi_image_free(pixels);
  const GLenum error = glGetError();
  if (error != GL_NO_ERROR) {
    char text[64];
    std::snprintf(text, sizeof text, "texture upload failed (GL error 0x%04x)", error);
    return fail(text);
  }
  return glIsTexture(static_cast<GLuint>(name)) == GL_TRUE || fail("texture was not created");
}

// GL rows run bottom-up, PNG rows top-down.
bool write_rows(const char* path, int w, int h, std::vector<unsigned char>& rgba) {
  const size_t stride = static_cast<size_t>(w) * 4;
  std::vector<unsigned char> row(stride);
  for (int y = 0; y < h / 2; y++) {
    unsigned char* a = rgba.data() + static_cast<size_t>(y) * stride;
    unsigned char* b = rgba.data() + static_cast<size_t>(h - 1 - y) * stride;
    std::memcpy(row.data(), a, stride);
    std::memcpy(a, b, stride);
    std::memcpy(b, row.data(), stride);
  }
  if (!stbi_write_png(path, w, h, 4, rgba.data(), static_cast<int>(stride)))
    return fail(std::string("cannot write ") + path);
  return true;
}

bool read_pixels(int w, int h, std::vector<unsigned char>& rgba) {
  rgba.assign(static_cast<size_t>(w) * static_cast<size_t>(h) * 4, 0);
  glFinish();
  glPixelStorei(GL_PACK_ALIGNMENT, 1);
  glReadPixels(0, 0, w, h, GL_RGBA, GL_UNSIGNED_BYTE, rgba.data());
  const GLenum error = glGetError();
  if (error == GL_NO_ERROR) return true;
  char text[64];
  std::snprintf(text, sizeof text, "glReadPixels failed (GL error 0x%04x)", error);
  return fail(text);
}

bool write_png(const char* path) {
  if (!has_context()) return fail("no current GL context of the host kit on this thread");
  std::vector<unsigned char> rgba;
  glBindFramebuffer(GL_FRAMEBUFFER, 0);
  return read_pixels(current.width, current.height, rgba) &&
         write_rows(path, current.width, current.height, rgba);
}

// A texture is read through a framebuffer object it is attached to; the engine's own
// framebuffer binding (the default one) is restored afterwards.
bool write_texture_png(int name, int w, int h, const char* path) {
  if (!has_context()) return fail("no current GL context of the host kit on this thread");
  if (name <= 0 || w <= 0 || h <= 0) return fail("texture name and size must be positive");
  // No texture is larger than this; a bigger size would only ask for a huge read-back buffer.
  GLint max_size = 0;
  glGetIntegerv(GL_MAX_TEXTURE_SIZE, &max_size);
  if (w > max_size || h > max_size) return fail("texture size exceeds GL_MAX_TEXTURE_SIZE");
  if (glIsTexture(static_cast<GLuint>(name)) != GL_TRUE) return fail("no such texture");
  GLuint fbo = 0;
  glGenFramebuffers(1, &fbo);
  glBindFramebuffer(GL_FRAMEBUFFER, fbo);
  glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, static_cast<GLuint>(name), 0);
  bool ok = glCheckFramebufferStatus(GL_FRAMEBUFFER) == GL_FRAMEBUFFER_COMPLETE ||
            fail("texture cannot be read back (framebuffer incomplete)");
  std::vector<unsigned char> rgba;
  ok = ok && read_pixels(w, h, rgba);
  glBindFramebuffer(GL_FRAMEBUFFER, 0);
  glDeleteFramebuffers(1, &fbo);
  // Row 0 of the texture is the first (top) row of the image it was made from, so the
  // rows are written in the order they were read.
  if (!ok) return false;
  if (!stbi_write_png(path, w, h, 4, rgba.data(), w * 4)) return fail(std::string("cannot write ") + path);
  return true;
}


const std::string& last_error() { return last_error_text; }
int width() { return current.width; }
int height() { return current.height; }

}  // namespace glhost
