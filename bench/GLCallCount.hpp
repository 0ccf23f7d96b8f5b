#pragma once

/*
 * Counts the draw calls of the benchmark program: glDrawArrays and
 * glDrawElements are defined here, in the executable, so that every call
 * of the program's own code comes here first; each is counted and passed
 * on to the driver's function.  Include from one file of a program only.
 */

#include <GLES2/gl2.h>

#include <dlfcn.h>
#include <ctime>

namespace GLCallCount {

inline unsigned long draw_calls = 0;
/* the vertices (or indices) of those calls */
inline unsigned long draw_vertices = 0;
/* the thread's CPU time in those calls, in ms */
inline double draw_ms = 0;
inline double
ThreadCpuMs() noexcept
{
  timespec ts;
  clock_gettime(CLOCK_THREAD_CPUTIME_ID, &ts);
  return ts.tv_sec * 1e3 + ts.tv_nsec / 1e6;
}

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
  GLCallCount::draw_vertices += unsigned(count);
  const double t0 = GLCallCount::ThreadCpuMs();
  next(mode, first, count);
  GLCallCount::draw_ms += GLCallCount::ThreadCpuMs() - t0;
}

GL_APICALL void GL_APIENTRY
glDrawElements(GLenum mode, GLsizei count, GLenum type, const void *indices)
{
  using F = void (*)(GLenum, GLsizei, GLenum, const void *);
  static const F next = GLCallCount::Next<F>("glDrawElements");
  ++GLCallCount::draw_calls;
  GLCallCount::draw_vertices += unsigned(count);
  const double t0 = GLCallCount::ThreadCpuMs();
  next(mode, count, type, indices);
  GLCallCount::draw_ms += GLCallCount::ThreadCpuMs() - t0;
}

} // extern "C"
