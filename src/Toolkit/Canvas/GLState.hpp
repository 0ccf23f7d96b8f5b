#pragma once

#include "PixelTypes.hpp"
#include "Color.hpp"
#include "Pen.hpp"

#include <GLES2/gl2.h>

#include <array>
#include <cstdint>

enum class ScreenOrientation : uint8_t {
  DEFAULT = 0,
  PORTRAIT = 1,
  LANDSCAPE = 2,
  REVERSE_PORTRAIT = 3,
  REVERSE_LANDSCAPE = 4,
};

/** 4×4, column-major, as GL takes it. */
using GLMatrix = std::array<GLfloat, 16>;

constexpr GLMatrix
IdentityMatrix() noexcept
{
  return {1, 0, 0, 0,
          0, 1, 0, 0,
          0, 0, 1, 0,
          0, 0, 0, 1};
}

/** a × b */
GLMatrix
MultiplyMatrix(const GLMatrix &a, const GLMatrix &b) noexcept;

/** m × R, R rotating by @p radians about the (normalised) axis. */
GLMatrix
RotateMatrix(const GLMatrix &m, double radians,
             float x, float y, float z) noexcept;

/** m × (x, y, z, w) */
std::array<GLfloat, 4>
TransformVector(const GLMatrix &m, const std::array<GLfloat, 4> &v) noexcept;

std::array<GLfloat, 4>
ScaleVector(const std::array<GLfloat, 4> &v, GLfloat factor) noexcept;

std::array<GLfloat, 4>
AddVectors(const std::array<GLfloat, 4> &a,
           const std::array<GLfloat, 4> &b) noexcept;

/** 0, 90, 0, 270 or 180; values above 4 give 0. */
[[gnu::const]] unsigned
GetOrientationDegrees(ScreenOrientation o) noexcept;

/** Portrait and Reverse Portrait exchange width and height. */
[[gnu::const]] bool
AreAxesSwapped(ScreenOrientation o) noexcept;

struct ProjectionSetup {
  GLMatrix matrix;
  /** the logical screen */
  PixelSize screen_size;
};

/** The orthographic projection, rotated for the orientation. */
[[gnu::pure]] ProjectionSetup
BuildProjection(PixelSize physical, ScreenOrientation o) noexcept;

/**
 * A canvas rectangle as a GL scissor rectangle (left, top, right, bottom in
 * GL's window coordinates, y up) for the given state.
 */
[[gnu::pure]] PixelRect
ToScissorRect(PixelRect r, PixelPoint translate, PixelSize screen_size,
              ScreenOrientation o) noexcept;

namespace OpenGL {

/* The process-wide GL state; UI thread only. */
extern GLMatrix projection_matrix;
/** Sum of the offsets of the canvases being painted. */
extern PixelPoint translate;
/** The logical screen, after rotation. */
extern PixelSize screen_size;
/** The physical drawable. */
extern PixelSize viewport_size;
extern ScreenOrientation orientation;

/** The canvas rectangle under the current state. */
PixelRect
ToScissorRect(const PixelRect &r) noexcept;

/** A canvas point in normalised device coordinates. */
std::array<GLfloat, 2>
ToNormalisedDeviceCoordinates(PixelPoint p) noexcept;

/** Colour: SRC_ALPHA / ONE_MINUS_SRC_ALPHA; alpha: ONE / ONE_MINUS_SRC_ALPHA. */
void
EnableAlphaBlend() noexcept;

/** The constant colour of attribute 3. */
void
SetColor(const Color &c) noexcept;

/** Constant colour plus glLineWidth; the caller skips pens of width 0. */
void
ApplyPen(const Pen &pen) noexcept;

/**
 * Binds a vertex array to attribute 1 ("position") for the lifetime of
 * the object; the array is disabled again afterwards.
 */
class ScopeVertexPointer {
public:
  explicit ScopeVertexPointer(const BulkPixelPoint *p) noexcept {
    Bind(GL_SHORT, p);
  }
  /** 16.16 fixed point (GL_FIXED) pairs. */
  explicit ScopeVertexPointer(const GLfixed *p) noexcept {
    Bind(GL_FIXED, p);
  }
  explicit ScopeVertexPointer(const FloatPoint2D *p) noexcept {
    Bind(GL_FLOAT, p);
  }
  explicit ScopeVertexPointer(const GLfloat *p) noexcept {
    Bind(GL_FLOAT, p);
  }

  ~ScopeVertexPointer() noexcept {
    glDisableVertexAttribArray(1);
  }

  ScopeVertexPointer(const ScopeVertexPointer &) = delete;
  ScopeVertexPointer &operator=(const ScopeVertexPointer &) = delete;

private:
  static void Bind(GLenum type, const void *p) noexcept {
    glEnableVertexAttribArray(1);
    glVertexAttribPointer(1, 2, type, GL_FALSE, 0, p);
  }
};

} // namespace OpenGL

/**
 * Stores the drawable size, sets the GL viewport, builds and uploads the
 * projection for the current orientation; returns the logical size.
 */
PixelSize
SetupViewport(PixelSize physical) noexcept;

/** Stores @p o and sets the viewport up again for the stored size. */
void
SetScreenOrientation(ScreenOrientation o) noexcept;

/** The projection to every program (and the screen size to the dashed one). */
void
UploadProjection() noexcept;

/** The current translate to every program. */
void
UploadTranslate() noexcept;

/** glScissor for a canvas rectangle. */
void
SetScissor(const PixelRect &r) noexcept;

/** Clips drawing to a rectangle of the canvas for its lifetime; the
    scissor test is off after it. */
class ScopedScissor {
public:
  explicit ScopedScissor(const PixelRect &rc) noexcept {
    SetScissor(rc);
    glEnable(GL_SCISSOR_TEST);
  }

  ~ScopedScissor() noexcept {
    glDisable(GL_SCISSOR_TEST);
  }

  ScopedScissor(const ScopedScissor &) = delete;
  ScopedScissor &operator=(const ScopedScissor &) = delete;
};

/** The content may set its own scissor; the screen's comes back. */
class ScissorRestore {
  bool enabled;
  std::array<GLint, 4> box{};

public:
  ScissorRestore() noexcept :enabled(glIsEnabled(GL_SCISSOR_TEST)) {
    glGetIntegerv(GL_SCISSOR_BOX, box.data());
  }

  ~ScissorRestore() noexcept {
    glScissor(box[0], box[1], box[2], box[3]);
    if (enabled)
      glEnable(GL_SCISSOR_TEST);
    else
      glDisable(GL_SCISSOR_TEST);
  }

  ScissorRestore(const ScissorRestore &) = delete;
  ScissorRestore &operator=(const ScissorRestore &) = delete;
};
