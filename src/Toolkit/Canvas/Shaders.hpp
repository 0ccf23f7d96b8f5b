#pragma once

#include "Color.hpp"

#include <GLES2/gl2.h>

namespace OpenGL {

/** Vertex attribute locations, the same in every program. */
enum Attribute : GLuint {
  ATTRIB_POSITION = 1,
  ATTRIB_TEXCOORD = 2,
  ATTRIB_COLOR = 3,
  ATTRIB_RADIUS = 4,
};

/** A linked program and the uniforms every program has. */
struct ShaderProgram {
  GLuint id = 0;
  GLint projection = -1;
  GLint translate = -1;

  bool IsDefined() const noexcept { return id != 0; }
  void Use() const noexcept { glUseProgram(id); }
};

struct SolidProgram : ShaderProgram {
  GLint modelview = -1;
};

/** texture, invert and modulate. */
struct TextureProgram : ShaderProgram {
  GLint texture = -1;
};

struct AlphaProgram : ShaderProgram {
  GLint texture = -1, color = -1;
};

struct DashedProgram : ShaderProgram {
  GLint resolution = -1, start = -1, period = -1, ratio = -1;
};

struct CircleProgram : ShaderProgram {
  GLint center = -1, radius1 = -1, radius2 = -1, color = -1;
};

struct FilledCircleProgram : ShaderProgram {
  GLint center = -1, radius1 = -1, radius2 = -1, color1 = -1, color2 = -1;
};

/** Triangles with a colour per vertex; where "texcoord" holds a centre
    and a radius of at least 0, only the pixels of that disc are drawn. */
struct DiscProgram : ShaderProgram {};

struct SegmentProgram : ShaderProgram {
  GLint softness = -1, min_coverage = -1, color = -1;
};

struct HillshadeProgram : ShaderProgram {
  GLint height_tex = -1, ramp_tex = -1, texel_step = -1, sun = -1,
    contrast = -1, height_slope_factor = -1, height_div = -1, q = -1,
    do_shading = -1, contour_div = -1, contour_thickness = -1,
    height_texel = -1;
};

extern SolidProgram solid_shader;
extern TextureProgram texture_shader;
extern TextureProgram invert_shader;
extern AlphaProgram alpha_shader;
extern TextureProgram modulate_shader;
extern DashedProgram dashed_shader;
extern CircleProgram circle_shader;
extern FilledCircleProgram filled_circle_shader;
extern SegmentProgram segment_shader;
/** Optional: id 0 when it did not build; terrain then shades on the CPU. */
extern HillshadeProgram hillshade_shader;
extern DiscProgram disc_shader;

/**
 * Every existing program in the order the projection and translate
 * uploads visit them; fills @p out (11 entries) and returns the count.
 */
unsigned
GetAllPrograms(ShaderProgram **out) noexcept;

} // namespace OpenGL

/**
 * Creates a program with both shaders attached (the shader objects are
 * released once attached).  Throws "Shader compiler failed: {}".
 */
GLuint
CreateProgram(const char *vertex_source, const char *fragment_source);

/** Links; throws "Shader linker failed: {}". */
void
LinkProgram(GLuint program);

/**
 * Deletes existing programs, then builds all ten.  Throws when one of the
 * nine required programs fails; a failing hill-shading program is logged
 * and left out.
 */
void
CompileShaderPrograms();

void
DeleteShaderPrograms() noexcept;

/** The alpha program with @p color, for text and masks. */
void
UseAlphaProgram(const Color &color) noexcept;

/**
 * Draws textures with an overall opacity: picks the program and blending
 * for the lifetime of the object, then returns to the solid program.
 */
class ScopeTextureAlpha {
  bool enabled;

public:
  ScopeTextureAlpha(bool texture_has_alpha, float alpha) noexcept;
  ~ScopeTextureAlpha() noexcept;

  ScopeTextureAlpha(const ScopeTextureAlpha &) = delete;
  ScopeTextureAlpha &operator=(const ScopeTextureAlpha &) = delete;
};
