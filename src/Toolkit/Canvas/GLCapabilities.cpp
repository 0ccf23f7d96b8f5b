#include "GLCapabilities.hpp"
#include "Shaders.hpp"
#include "Foundation/OS/LogFile.hpp"

#include <SDL.h>

#include <cstring>

namespace OpenGL {

GLCapabilities capabilities;

} // namespace OpenGL

bool
HasGLExtension(const char *extensions, const char *name) noexcept
{
  if (extensions == nullptr || name == nullptr || *name == 0)
    return false;

  const std::size_t length = std::strlen(name);
  const char *p = extensions;
  while ((p = std::strstr(p, name)) != nullptr) {
    const bool starts_word = p == extensions || p[-1] == ' ';
    const char end = p[length];
    if (starts_word && (end == ' ' || end == 0))
      return true;
    p += length;
  }

  return false;
}

bool
HasGLExtension(const char *name) noexcept
{
  return HasGLExtension((const char *)glGetString(GL_EXTENSIONS), name);
}

namespace OpenGL {

DriverInfo
ReadDriverInfo() noexcept
{
  DriverInfo info;
  info.vendor = (const char *)glGetString(GL_VENDOR);
  info.version = (const char *)glGetString(GL_VERSION);
  info.renderer = (const char *)glGetString(GL_RENDERER);
  info.extensions = (const char *)glGetString(GL_EXTENSIONS);
  info.max_texture_size = 0;
  glGetIntegerv(GL_MAX_TEXTURE_SIZE, &info.max_texture_size);
  info.lookup = [](const char *name) -> void * {
    return SDL_GL_GetProcAddress(name);
  };
  return info;
}

GLCapabilities
ProbeCapabilities(const DriverInfo &info) noexcept
{
  GLCapabilities c;

  if (info.vendor != nullptr)
    LogFormat("GL vendor: {}", info.vendor);
  if (info.version != nullptr)
    LogFormat("GL version: {}", info.version);
  if (info.renderer != nullptr)
    LogFormat("GL renderer: {}", info.renderer);

  bool multi_draw_disabled = false;
  if (info.renderer != nullptr &&
      std::strstr(info.renderer, "PowerVR Rogue") != nullptr) {
    // its multi-draw is broken, and the GE8300 loses precision at large map scales
    LogString("GL: multi-draw disabled on PowerVR Rogue");
    multi_draw_disabled = true;
    if (std::strstr(info.renderer, "GE8300") != nullptr)
      c.map_range_limit = 300000;
  }

  const char *const extensions = info.extensions;
  if (extensions != nullptr)
    LogFormat("GL extensions: {}", extensions);

  c.non_power_of_two_textures =
    HasGLExtension(extensions, "GL_OES_texture_npot");

  c.max_texture_size = info.max_texture_size > 0
    ? unsigned(info.max_texture_size)
    : 2048u;
  LogFormat("GL max texture size: {}", c.max_texture_size);

  auto lookup = [&info](const char *name) -> void * {
    return info.lookup ? info.lookup(name) : nullptr;
  };

  if (HasGLExtension(extensions, "GL_OES_mapbuffer")) {
    c.map_buffer_function =
      reinterpret_cast<PFNGLMAPBUFFEROESPROC>(lookup("glMapBufferOES"));
    c.unmap_buffer_function =
      reinterpret_cast<PFNGLUNMAPBUFFEROESPROC>(lookup("glUnmapBufferOES"));
    c.map_buffer = c.map_buffer_function != nullptr &&
      c.unmap_buffer_function != nullptr;
  }

  if (!multi_draw_disabled &&
      HasGLExtension(extensions, "GL_EXT_multi_draw_arrays")) {
    c.multi_draw_arrays = reinterpret_cast<PFNGLMULTIDRAWARRAYSEXTPROC>
      (lookup("glMultiDrawArraysEXT"));
    c.multi_draw_elements = reinterpret_cast<PFNGLMULTIDRAWELEMENTSEXTPROC>
      (lookup("glMultiDrawElementsEXT"));
  }

  if (HasGLExtension(extensions, "GL_EXT_discard_framebuffer"))
    c.discard_framebuffer = reinterpret_cast<PFNGLDISCARDFRAMEBUFFEREXTPROC>
      (lookup("glDiscardFramebufferEXT"));

  c.depth_stencil_format =
    HasGLExtension(extensions, "GL_OES_packed_depth_stencil")
    ? GL_DEPTH24_STENCIL8_OES
    : 0;

  if (HasGLExtension(extensions, "GL_OES_stencil1"))
    c.stencil_format = GL_STENCIL_INDEX1_OES;
  else if (HasGLExtension(extensions, "GL_OES_stencil4"))
    c.stencil_format = GL_STENCIL_INDEX4_OES;
  else if (HasGLExtension(extensions, "GL_OES_stencil8"))
    c.stencil_format = GL_STENCIL_INDEX8;
  else
    c.stencil_format = c.depth_stencil_format;

  return c;
}

} // namespace OpenGL

void
ProbeGLCapabilities()
{
  OpenGL::capabilities = OpenGL::ProbeCapabilities(OpenGL::ReadDriverInfo());

  glDisable(GL_DEPTH_TEST);
  glEnable(GL_DITHER);

  CompileShaderPrograms();
}
