#include "Toolkit/Canvas/GLCapabilities.hpp"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

TEST(GLCapabilitiesTest, ExtensionsAreWholeWords)
{
  struct Case {
    const char *extensions;
    const char *name;
    bool expected;
  };
  static constexpr Case cases[] = {
    {"GL_OES_texture_npot", "GL_OES_texture_npot", true},
    {"GL_A GL_OES_texture_npot GL_B", "GL_OES_texture_npot", true},
    {"GL_A GL_OES_texture_npot", "GL_OES_texture_npot", true},
    /* a longer name first, the name itself later */
    {"GL_OES_stencil8x GL_OES_stencil8", "GL_OES_stencil8", true},
    {"GL_OES_stencil8x", "GL_OES_stencil8", false},
    /* only with a letter in front */
    {"XGL_OES_stencil8", "GL_OES_stencil8", false},
    {"GL_A XGL_OES_stencil8 GL_B", "GL_OES_stencil8", false},
    {"", "GL_OES_stencil8", false},
    {nullptr, "GL_OES_stencil8", false},
  };

  for (const Case &c : cases)
    EXPECT_EQ(HasGLExtension(c.extensions, c.name), c.expected)
      << (c.extensions != nullptr ? c.extensions : "(null)");
}

namespace {

/* Every entry point resolves to a distinct dummy address, except those
   named in "missing". */
OpenGL::DriverInfo
FakeDriver(const char *renderer, const char *extensions,
           GLint max_texture_size = 4096, std::string missing = {})
{
  OpenGL::DriverInfo info;
  info.vendor = "Test";
  info.version = "OpenGL ES 2.0";
  info.renderer = renderer;
  info.extensions = extensions;
  info.max_texture_size = max_texture_size;
  info.lookup = [missing](const char *name) -> void * {
    if (!missing.empty() && missing == name)
      return nullptr;
    static char dummies[64];
    return dummies + std::strlen(name) % 64;
  };
  return info;
}

} // namespace

TEST(GLCapabilitiesTest, ProbeFromDriverStrings)
{
  const auto c = OpenGL::ProbeCapabilities(
    FakeDriver("llvmpipe",
               "GL_OES_texture_npot GL_OES_mapbuffer GL_EXT_multi_draw_arrays "
               "GL_EXT_discard_framebuffer GL_OES_packed_depth_stencil "
               "GL_OES_stencil8 GL_OES_stencil4"));
  EXPECT_TRUE(c.non_power_of_two_textures);
  EXPECT_EQ(c.max_texture_size, 4096u);
  EXPECT_TRUE(c.map_buffer);
  EXPECT_NE(c.multi_draw_arrays, nullptr);
  EXPECT_NE(c.multi_draw_elements, nullptr);
  EXPECT_NE(c.discard_framebuffer, nullptr);
  EXPECT_EQ(c.depth_stencil_format, GLenum(GL_DEPTH24_STENCIL8_OES));
  /* the smaller stencil wins, whatever the order in the string */
  EXPECT_EQ(c.stencil_format, GLenum(GL_STENCIL_INDEX4_OES));
  EXPECT_EQ(c.map_range_limit, 0u);
}

TEST(GLCapabilitiesTest, ProbeFallbacks)
{
  /* nothing offered, no texture limit reported */
  for (const GLint reported : {0, -1}) {
    const auto c = OpenGL::ProbeCapabilities(FakeDriver("x", "", reported));
    EXPECT_FALSE(c.non_power_of_two_textures);
    EXPECT_EQ(c.max_texture_size, 2048u);
    EXPECT_FALSE(c.map_buffer);
    EXPECT_EQ(c.multi_draw_arrays, nullptr);
    EXPECT_EQ(c.discard_framebuffer, nullptr);
    EXPECT_EQ(c.depth_stencil_format, 0u);
    /* off-screen canvases get no stencil buffer */
    EXPECT_EQ(c.stencil_format, 0u);
  }

  /* no extension string at all */
  EXPECT_FALSE(OpenGL::ProbeCapabilities(FakeDriver(nullptr, nullptr))
               .non_power_of_two_textures);

  /* packed depth-stencil serves as stencil */
  auto c = OpenGL::ProbeCapabilities(
    FakeDriver("x", "GL_OES_packed_depth_stencil"));
  EXPECT_EQ(c.stencil_format, GLenum(GL_DEPTH24_STENCIL8_OES));

  c = OpenGL::ProbeCapabilities(
    FakeDriver("x", "GL_OES_stencil8 GL_OES_stencil1"));
  EXPECT_EQ(c.stencil_format, GLenum(GL_STENCIL_INDEX1_OES));

  /* one missing entry point disables the mapping */
  c = OpenGL::ProbeCapabilities(
    FakeDriver("x", "GL_OES_mapbuffer", 4096, "glUnmapBufferOES"));
  EXPECT_FALSE(c.map_buffer);
}

TEST(GLCapabilitiesTest, PowerVRRogue)
{
  const char *extensions = "GL_EXT_multi_draw_arrays";

  auto c = OpenGL::ProbeCapabilities(
    FakeDriver("PowerVR Rogue GE8300", extensions));
  EXPECT_EQ(c.multi_draw_arrays, nullptr);
  EXPECT_EQ(c.multi_draw_elements, nullptr);
  EXPECT_EQ(c.map_range_limit, 300000u);

  c = OpenGL::ProbeCapabilities(FakeDriver("PowerVR Rogue GX6250", extensions));
  EXPECT_EQ(c.multi_draw_arrays, nullptr);
  EXPECT_EQ(c.map_range_limit, 0u);

  c = OpenGL::ProbeCapabilities(FakeDriver("GE8300", extensions));
  EXPECT_NE(c.multi_draw_arrays, nullptr);
  EXPECT_EQ(c.map_range_limit, 0u);
}
