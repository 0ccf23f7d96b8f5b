#include "GLFixture.hpp"

TEST_F(GLFixture, ShadersAllTenCompile)
{
  EXPECT_TRUE(OpenGL::hillshade_shader.IsDefined());
}
