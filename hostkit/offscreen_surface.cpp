// Native half of hostkit.OffscreenSurface: what the Android host gives the engine, on a
// desktop without a display (the GL work is in glhost.cpp).
#include <GLES2/gl2.h>
#include <jni.h>

#include "hostkit/glhost.h"

using namespace glhost;

namespace {

// Java strings as modified UTF-8; a null string is an error, never a crash.
struct JavaText {
  JNIEnv* env;
  jstring text;
  const char* chars;
  JavaText(JNIEnv* e, jstring t) : env(e), text(t), chars(t ? e->GetStringUTFChars(t, nullptr) : nullptr) {}
  ~JavaText() {
    if (chars) env->ReleaseStringUTFChars(text, chars);
  }
};

}  // namespace

extern "C" {

JNIEXPORT jboolean JNICALL Java_hostkit_OffscreenSurface_create(JNIEnv*, jclass, jint width, jint height) {
  return create(width, height) ? JNI_TRUE : JNI_FALSE;
}

JNIEXPORT void JNICALL Java_hostkit_OffscreenSurface_release(JNIEnv*, jclass) { release(); }

JNIEXPORT jboolean JNICALL Java_hostkit_OffscreenSurface_loadTexture(JNIEnv* env, jclass, jint name, jstring path) {
  JavaText p(env, path);
  if (!p.chars) {
    fail("no image path");
    return JNI_FALSE;
  }
  return load_texture(name, p.chars) ? JNI_TRUE : JNI_FALSE;
}

JNIEXPORT jboolean JNICALL Java_hostkit_OffscreenSurface_writePng(JNIEnv* env, jclass, jstring path) {
  JavaText p(env, path);
  if (!p.chars) {
    fail("no PNG path");
    return JNI_FALSE;
  }
  return write_png(p.chars) ? JNI_TRUE : JNI_FALSE;
}

JNIEXPORT jboolean JNICALL Java_hostkit_OffscreenSurface_writeTexturePng(JNIEnv* env, jclass, jint name, jint width,
                                                                         jint height, jstring path) {
  JavaText p(env, path);
  if (!p.chars) {
    fail("no PNG path");
    return JNI_FALSE;
  }
  return write_texture_png(name, width, height, p.chars) ? JNI_TRUE : JNI_FALSE;
}

JNIEXPORT void JNICALL Java_hostkit_OffscreenSurface_clear(JNIEnv*, jclass, jfloat r, jfloat g, jfloat b, jfloat a) {
  if (!has_context()) return;
  glBindFramebuffer(GL_FRAMEBUFFER, 0);
  glClearColor(r, g, b, a);
  glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
}

JNIEXPORT void JNICALL Java_hostkit_OffscreenSurface_fillRect(JNIEnv*, jclass, jint x, jint y, jint w, jint h,
                                                              jfloat r, jfloat g, jfloat b, jfloat a) {
  if (!has_context() || w <= 0 || h <= 0) return;
  glBindFramebuffer(GL_FRAMEBUFFER, 0);
  glEnable(GL_SCISSOR_TEST);
  glScissor(x, y, w, h);
  glClearColor(r, g, b, a);
  glClear(GL_COLOR_BUFFER_BIT);
  glDisable(GL_SCISSOR_TEST);
}

JNIEXPORT jint JNICALL Java_hostkit_OffscreenSurface_depthBits(JNIEnv*, jclass) {
  if (!has_context()) return 0;
  GLint bits = 0;
  glGetIntegerv(GL_DEPTH_BITS, &bits);
  return bits;
}

JNIEXPORT jstring JNICALL Java_hostkit_OffscreenSurface_glString(JNIEnv* env, jclass, jint which) {
  if (!has_context()) return nullptr;
  static constexpr GLenum names[] = {GL_VENDOR, GL_RENDERER, GL_VERSION, GL_SHADING_LANGUAGE_VERSION};
  if (which < 0 || which >= 4) return nullptr;
  const GLubyte* text = glGetString(names[which]);
  return env->NewStringUTF(text ? reinterpret_cast<const char*>(text) : "");
}

JNIEXPORT jstring JNICALL Java_hostkit_OffscreenSurface_lastError(JNIEnv* env, jclass) {
  return env->NewStringUTF(last_error().c_str());
}

}  // extern "C"
