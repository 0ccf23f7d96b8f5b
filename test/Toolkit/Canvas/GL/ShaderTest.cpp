#include "GLFixture.hpp"
#include "Toolkit/Canvas/BufferCanvas.hpp"
#include "Toolkit/Canvas/GLTexture.hpp"

#include <vector>

TEST_F(GLFixture, ShadersAllCompile)
{
  using namespace OpenGL;
  const ShaderProgram *const all[] = {
    &solid_shader, &texture_shader, &invert_shader, &alpha_shader,
    &modulate_shader, &dashed_shader, &circle_shader, &filled_circle_shader,
    &segment_shader, &hillshade_shader, &disc_shader,
  };
  for (const ShaderProgram *p : all) {
    EXPECT_TRUE(p->IsDefined());
    EXPECT_GE(p->projection, 0);
    EXPECT_GE(p->translate, 0);
  }
  ShaderProgram *list[11];
  EXPECT_EQ(GetAllPrograms(list), 11u);
  EXPECT_NO_GL_ERROR();

  /* compiling again replaces them without leaving errors behind */
  CompileShaderPrograms();
  EXPECT_TRUE(hillshade_shader.IsDefined());
  EXPECT_NO_GL_ERROR();

  DeleteShaderPrograms();
  for (const ShaderProgram *p : all)
    EXPECT_FALSE(p->IsDefined());
  EXPECT_EQ(GetAllPrograms(list), 0u);

  /* a broken shader names the compiler's complaint */
  try {
    CreateProgram("#version 100\nvoid main() { gl_Position = nonsense; }\n",
                  "#version 100\nvoid main() {}\n");
    FAIL() << "no exception";
  } catch (const std::runtime_error &e) {
    EXPECT_EQ(std::string(e.what()).rfind("Shader compiler failed: ", 0), 0u)
      << e.what();
  }
  EXPECT_NO_GL_ERROR();
}

TEST_F(GLFixture, ShadersHillshadeMarksMissingData)
{
  /* a ramp whose red is the index and whose green is the shade + 64 */
  std::vector<uint8_t> ramp(256 * 128 * 4);
  for (unsigned shade = 0; shade < 128; ++shade)
    for (unsigned index = 0; index < 256; ++index) {
      uint8_t *p = &ramp[(shade * 256 + index) * 4];
      p[0] = uint8_t(index);
      p[1] = uint8_t(shade);
      p[2] = 0;
      p[3] = 255;
    }

  struct Case {
    uint8_t low, high;
    /* expected ramp index */
    int index;
  };
  static constexpr Case cases[] = {
    /* -30000 and below mean no data */
    {208, 138, 255},
    /* -29999, clamped to -16383: the lowest entry */
    {209, 138, 0},
    /* 1000 m with 100 m per entry */
    {0xe8, 0x03, 10},
  };

  BufferCanvas buffer({16, 16}, GL_RGBA);
  for (const Case &c : cases) {
    std::vector<uint8_t> heights(4 * 4 * 2);
    for (unsigned i = 0; i < 16; ++i) {
      heights[2 * i] = c.low;
      heights[2 * i + 1] = c.high;
    }

    GLTexture height_tex(GL_LUMINANCE_ALPHA, {4, 4}, GL_LUMINANCE_ALPHA,
                         GL_UNSIGNED_BYTE, heights.data());
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    glActiveTexture(GL_TEXTURE1);
    GLTexture ramp_tex(GL_RGBA, {256, 128}, GL_RGBA, GL_UNSIGNED_BYTE,
                       ramp.data());
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
    glActiveTexture(GL_TEXTURE0);
    height_tex.Bind();
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);

    buffer.Begin();
    const auto &p = OpenGL::hillshade_shader;
    p.Use();
    glUniform1f(p.height_div, 100);
    glUniform1f(p.do_shading, 0);
    glUniform1f(p.contour_div, 0);
    glUniform2f(p.texel_step, 0.25f, 0.25f);
    glUniform2f(p.height_texel, 0.25f, 0.25f);
    height_tex.Draw({0, 0, 16, 16}, {0, 0, 4, 4});
    OpenGL::solid_shader.Use();

    const RGB pixel = ReadCanvasPixel(8, 8, 16);
    buffer.End();

    EXPECT_TRUE(pixel.Near({c.index, 64, 0})) << pixel << " for "
                                              << int(c.high) << "/"
                                              << int(c.low);
    EXPECT_NO_GL_ERROR();
  }
}
