#include "GLState.hpp"
#include "Shaders.hpp"

#include <cmath>

GLMatrix
MultiplyMatrix(const GLMatrix &a, const GLMatrix &b) noexcept
{
  GLMatrix r{};
  for (unsigned column = 0; column < 4; ++column)
    for (unsigned row = 0; row < 4; ++row) {
      GLfloat sum = 0;
      for (unsigned k = 0; k < 4; ++k)
        sum += a[k * 4 + row] * b[column * 4 + k];
      r[column * 4 + row] = sum;
    }
  return r;
}

GLMatrix
RotateMatrix(const GLMatrix &m, double radians,
             float x, float y, float z) noexcept
{
  const double length = std::sqrt(double(x) * x + double(y) * y +
                                   double(z) * z);
  if (length <= 0)
    return m;

  const double ax = x / length, ay = y / length, az = z / length;
  const double c = std::cos(radians), s = std::sin(radians);
  const double t = 1 - c;

  /* column-major rotation about (ax, ay, az) */
  const GLMatrix r = {
    GLfloat(t * ax * ax + c), GLfloat(t * ax * ay + s * az),
    GLfloat(t * ax * az - s * ay), 0,

    GLfloat(t * ax * ay - s * az), GLfloat(t * ay * ay + c),
    GLfloat(t * ay * az + s * ax), 0,

    GLfloat(t * ax * az + s * ay), GLfloat(t * ay * az - s * ax),
    GLfloat(t * az * az + c), 0,

    0, 0, 0, 1,
  };

  return MultiplyMatrix(m, r);
}

std::array<GLfloat, 4>
TransformVector(const GLMatrix &m, const std::array<GLfloat, 4> &v) noexcept
{
  std::array<GLfloat, 4> r{};
  for (unsigned row = 0; row < 4; ++row)
    for (unsigned k = 0; k < 4; ++k)
      r[row] += m[k * 4 + row] * v[k];
  return r;
}

std::array<GLfloat, 4>
ScaleVector(const std::array<GLfloat, 4> &v, GLfloat factor) noexcept
{
  return {v[0] * factor, v[1] * factor, v[2] * factor, v[3] * factor};
}

std::array<GLfloat, 4>
AddVectors(const std::array<GLfloat, 4> &a,
           const std::array<GLfloat, 4> &b) noexcept
{
  return {a[0] + b[0], a[1] + b[1], a[2] + b[2], a[3] + b[3]};
}

unsigned
GetOrientationDegrees(ScreenOrientation o) noexcept
{
  static constexpr unsigned degrees[] = {0, 90, 0, 270, 180};
  const unsigned i = unsigned(o);
  return i < std::size(degrees) ? degrees[i] : 0;
}

bool
AreAxesSwapped(ScreenOrientation o) noexcept
{
  return o == ScreenOrientation::PORTRAIT ||
    o == ScreenOrientation::REVERSE_PORTRAIT;
}

ProjectionSetup
BuildProjection(PixelSize physical, ScreenOrientation o) noexcept
{
  const PixelSize logical = AreAxesSwapped(o)
    ? PixelSize{physical.height, physical.width}
    : physical;

  GLMatrix ortho = IdentityMatrix();
  /* an empty window must not turn the matrix into infinities */
  ortho[0] = 2.f / GLfloat(std::max(logical.width, 1u));
  ortho[5] = -2.f / GLfloat(std::max(logical.height, 1u));
  ortho[10] = -1;
  ortho[12] = -1;
  ortho[13] = 1;
  ortho[14] = 0;
  ortho[15] = 1;

  const GLMatrix rotation =
    RotateMatrix(IdentityMatrix(),
                 GetOrientationDegrees(o) * 0.017453292519943295,
                 0, 0, 1);

  return {MultiplyMatrix(rotation, ortho), logical};
}

PixelRect
ToScissorRect(PixelRect r, PixelPoint translate, PixelSize screen_size,
              ScreenOrientation o) noexcept
{
  r.Offset(translate);

  const int32_t W = int32_t(screen_size.width);
  const int32_t H = int32_t(screen_size.height);

  switch (o) {
  case ScreenOrientation::DEFAULT:
  case ScreenOrientation::LANDSCAPE:
    return {r.left, H - r.bottom, r.right, H - r.top};

  case ScreenOrientation::PORTRAIT:
    return {r.top, r.left, r.bottom, r.right};

  case ScreenOrientation::REVERSE_PORTRAIT:
    return {H - r.bottom, W - r.right, H - r.top, W - r.left};

  case ScreenOrientation::REVERSE_LANDSCAPE:
    return {W - r.right, r.top, W - r.left, r.bottom};
  }

  return r;
}

namespace OpenGL {

GLMatrix projection_matrix = IdentityMatrix();
PixelPoint translate;
PixelSize screen_size;
PixelSize viewport_size;
ScreenOrientation orientation = ScreenOrientation::DEFAULT;

PixelRect
ToScissorRect(const PixelRect &r) noexcept
{
  return ::ToScissorRect(r, translate, screen_size, orientation);
}

std::array<GLfloat, 2>
ToNormalisedDeviceCoordinates(PixelPoint p) noexcept
{
  const auto v = TransformVector(projection_matrix,
                                 {GLfloat(p.x + translate.x),
                                  GLfloat(p.y + translate.y), 0, 1});
  return {v[0], v[1]};
}

void
EnableAlphaBlend() noexcept
{
  glEnable(GL_BLEND);
  glBlendFuncSeparate(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA,
                      GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
}

void
SetColor(const Color &c) noexcept
{
  glVertexAttrib4f(ATTRIB_COLOR, c.Red(), c.Green(), c.Blue(), c.Alpha());
}

void
ApplyPen(const Pen &pen) noexcept
{
  SetColor(pen.color);
  if (pen.width > 0)
    glLineWidth(pen.width);
}

} // namespace OpenGL

using namespace OpenGL;

PixelSize
SetupViewport(PixelSize physical) noexcept
{
  viewport_size = physical;
  glViewport(0, 0, GLsizei(physical.width), GLsizei(physical.height));

  const ProjectionSetup p = BuildProjection(physical, orientation);
  projection_matrix = p.matrix;
  screen_size = p.screen_size;

  UploadProjection();
  return screen_size;
}

void
SetScreenOrientation(ScreenOrientation o) noexcept
{
  orientation = o;
  SetupViewport(viewport_size);
}

void
UploadProjection() noexcept
{
  ShaderProgram *programs[11];
  const unsigned n = GetAllPrograms(programs);
  for (unsigned i = 0; i < n; ++i) {
    programs[i]->Use();
    glUniformMatrix4fv(programs[i]->projection, 1, GL_FALSE,
                       projection_matrix.data());
    if (programs[i] == &dashed_shader)
      glUniform2f(dashed_shader.resolution, GLfloat(screen_size.width),
                  GLfloat(screen_size.height));
  }

  if (solid_shader.IsDefined())
    solid_shader.Use();
}

void
UploadTranslate() noexcept
{
  ShaderProgram *programs[11];
  const unsigned n = GetAllPrograms(programs);
  for (unsigned i = 0; i < n; ++i) {
    programs[i]->Use();
    glUniform2f(programs[i]->translate, GLfloat(translate.x),
                GLfloat(translate.y));
  }

  if (solid_shader.IsDefined())
    solid_shader.Use();
}

void
SetScissor(const PixelRect &r) noexcept
{
  const PixelRect s = OpenGL::ToScissorRect(r);
  glScissor(s.left, s.top, s.right - s.left, s.bottom - s.top);
}
