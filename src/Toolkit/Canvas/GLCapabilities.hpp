#pragma once

#include <GLES2/gl2.h>
#include <GLES2/gl2ext.h>

#include <functional>

/**
 * What the GL driver offers beyond plain OpenGL ES 2.0.  Written once by
 * the probe after the context exists, read by the drawing code.
 */
struct GLCapabilities {
  /** "GL_OES_texture_npot": otherwise textures get power-of-two sides. */
  bool non_power_of_two_textures = false;

  /** GL_MAX_TEXTURE_SIZE; 2048 when the driver reports nothing useful. */
  unsigned max_texture_size = 2048;

  /** "GL_OES_mapbuffer" with both entry points found. */
  bool map_buffer = false;
  PFNGLMAPBUFFEROESPROC map_buffer_function = nullptr;
  PFNGLUNMAPBUFFEROESPROC unmap_buffer_function = nullptr;

  /** "GL_EXT_multi_draw_arrays", not on PowerVR Rogue. */
  PFNGLMULTIDRAWARRAYSEXTPROC multi_draw_arrays = nullptr;
  PFNGLMULTIDRAWELEMENTSEXTPROC multi_draw_elements = nullptr;

  /** "GL_EXT_discard_framebuffer". */
  PFNGLDISCARDFRAMEBUFFEREXTPROC discard_framebuffer = nullptr;

  /** GL_DEPTH24_STENCIL8_OES with "GL_OES_packed_depth_stencil", else 0. */
  GLenum depth_stencil_format = 0;

  /** The smallest stencil format offered, else depth_stencil_format; 0: none. */
  GLenum stencil_format = 0;

  /** Bound for the map scale; 0 = no limit. */
  unsigned map_range_limit = 0;
};

namespace OpenGL {

/** The process-wide record; UI thread only. */
extern GLCapabilities capabilities;

/** What the probe reads from the driver; a null string is a missing one. */
struct DriverInfo {
  const char *vendor = nullptr;
  const char *version = nullptr;
  const char *renderer = nullptr;
  const char *extensions = nullptr;
  GLint max_texture_size = 0;
  /** Looks up an entry point by name; null when absent. */
  std::function<void *(const char *)> lookup;
};

/** Reads the strings and the texture limit of the current context. */
DriverInfo
ReadDriverInfo() noexcept;

/** Builds the record from @p info, logging what it finds. */
GLCapabilities
ProbeCapabilities(const DriverInfo &info) noexcept;

} // namespace OpenGL

/**
 * Whether the space-separated @p extensions contain @p name as a whole
 * word.  A null string has no extensions.
 */
[[gnu::pure]] bool
HasGLExtension(const char *extensions, const char *name) noexcept;

/** The same against the current context's extension string. */
bool
HasGLExtension(const char *name) noexcept;

/**
 * Fills OpenGL::capabilities from the current context, sets the fixed
 * state and compiles the shader programs (throws when a required one
 * fails).
 */
void
ProbeGLCapabilities();
