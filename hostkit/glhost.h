// The desktop GL host: one OpenGL ES 2.0 context on an EGL pbuffer with a depth buffer,
// current on the thread that created it. Outside the engine; the Java host kit and the
// native render tests stand on it in place of an Android surface.
#pragma once

#include <cstddef>
#include <string>
#include <vector>

namespace glhost {

// Replaces any earlier surface; false (with last_error) when EGL refuses.
bool create(int width, int height);
void release();
// True when this thread has the host's context current.
bool has_context();
// Uploads a PNG (premultiplied, as Android does) to texture `name`.
bool load_texture(int name, const char* path);
// The default framebuffer's pixels, bottom row first (GL order), RGBA.
bool read_pixels(int w, int h, std::vector<unsigned char>& rgba);
bool write_png(const char* path);
bool write_texture_png(int name, int w, int h, const char* path);
// Records a failure, logs it to stderr and returns false.
bool fail(const std::string& text);
const std::string& last_error();
// Surface size of the current surface (0 without one).
int width();
int height();

}  // namespace glhost
