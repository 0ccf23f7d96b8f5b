#pragma once

/*
 * Counts the draw calls of the benchmark program: glDrawArrays and
 * glDrawElements are defined here, in the executable, so that every call
 * of the program's own code comes here first; each is counted and passed
 * on to the driver's function.  Include from one file of a program only.
 */

#include <GLES2/gl2.h>

#include <dlfcn.h>

namespace GLCallCount {

inline unsigned long draw_calls = 0;

template<typename F>
F
Next(const char *name) noexcept
{
  return reinterpret_cast<F>(dlsym(RTLD_NEXT, name));
}

} // namespace GLCallCount

extern "C" {

GL_APICALL void GL_APIENTRY
glDrawArrays(GLenum mode, GLint first, GLsizei count)
{
  using F = void (*)(GLenum, GLint, GLsizei);
  static const F next = GLCallCount::Next<F>("glDrawArrays");
  ++GLCallCount::draw_calls;
  next(mode, first, count);
}

GL_APICALL void GL_APIENTRY
glDrawElements(GLenum mode, GLsizei count, GLenum type, const void *indices)
{
  using F = void (*)(GLenum, GLsizei, GLenum, const void *);
  static const F next = GLCallCount::Next<F>("glDrawElements");
  ++GLCallCount::draw_calls;
  next(mode, count, type, indices);
}

} // extern "C"
