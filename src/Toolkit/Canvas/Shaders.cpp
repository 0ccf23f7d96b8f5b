#include "Shaders.hpp"
#include "Foundation/OS/LogFile.hpp"
#include "Foundation/Util/Exception.hpp"

#include <exception>
#include <string>

namespace OpenGL {

SolidProgram solid_shader;
TextureProgram texture_shader;
TextureProgram invert_shader;
AlphaProgram alpha_shader;
TextureProgram modulate_shader;
DashedProgram dashed_shader;
CircleProgram circle_shader;
FilledCircleProgram filled_circle_shader;
DiscProgram disc_shader;
SegmentProgram segment_shader;
HillshadeProgram hillshade_shader;

unsigned
GetAllPrograms(ShaderProgram **out) noexcept
{
  ShaderProgram *const all[] = {
    &solid_shader, &texture_shader, &invert_shader, &alpha_shader,
    &modulate_shader, &dashed_shader, &circle_shader, &filled_circle_shader,
    &segment_shader, &hillshade_shader, &disc_shader,
  };

  unsigned n = 0;
  for (ShaderProgram *p : all)
    if (p->IsDefined())
      out[n++] = p;
  return n;
}

} // namespace OpenGL

using namespace OpenGL;

namespace {

/* Every vertex program: position plus "translate", then "projection". */

constexpr const char *solid_vertex = R"glsl(#version 100
uniform mat4 projection;
uniform mat4 modelview;
uniform vec2 translate;
attribute vec4 position;
attribute vec4 color;
varying vec4 colorv;
void main() {
  vec4 p = modelview * position;
  p.xy += translate;
  gl_Position = projection * p;
  colorv = color;
}
)glsl";

constexpr const char *solid_fragment = R"glsl(#version 100
precision mediump float;
varying vec4 colorv;
void main() {
  gl_FragColor = colorv;
}
)glsl";

constexpr const char *texture_vertex = R"glsl(#version 100
uniform mat4 projection;
uniform vec2 translate;
attribute vec4 position;
attribute vec2 texcoord;
varying vec2 texcoordv;
void main() {
  gl_Position = projection * vec4(position.xy + translate, position.zw);
  texcoordv = texcoord;
}
)glsl";

constexpr const char *texture_fragment = R"glsl(#version 100
precision mediump float;
uniform sampler2D texture;
varying vec2 texcoordv;
void main() {
  gl_FragColor = texture2D(texture, texcoordv);
}
)glsl";

/* The alpha is added as a whole vector: one driver blends wrongly when
   only the alpha component is assigned. */
constexpr const char *invert_fragment = R"glsl(#version 100
precision mediump float;
uniform sampler2D texture;
varying vec2 texcoordv;
void main() {
  vec4 t = texture2D(texture, texcoordv);
  gl_FragColor = vec4(vec3(1.0) - t.rgb, 0.0) + vec4(0.0, 0.0, 0.0, t.a);
}
)glsl";

constexpr const char *alpha_fragment = R"glsl(#version 100
precision mediump float;
uniform sampler2D texture;
uniform vec4 color;
varying vec2 texcoordv;
void main() {
  gl_FragColor = vec4(color.rgb, texture2D(texture, texcoordv).a);
}
)glsl";

constexpr const char *modulate_vertex = R"glsl(#version 100
uniform mat4 projection;
uniform vec2 translate;
attribute vec4 position;
attribute vec2 texcoord;
attribute vec4 color;
varying vec2 texcoordv;
varying vec4 colorv;
void main() {
  gl_Position = projection * vec4(position.xy + translate, position.zw);
  texcoordv = texcoord;
  colorv = color;
}
)glsl";

constexpr const char *modulate_fragment = R"glsl(#version 100
precision mediump float;
uniform sampler2D texture;
varying vec2 texcoordv;
varying vec4 colorv;
void main() {
  gl_FragColor = colorv * texture2D(texture, texcoordv);
}
)glsl";

/* Canvas coordinates reach thousands of pixels: where the fragment stage
   has high precision, use it for positions and distances. */
#define HIGH_PRECISION \
  "#ifdef GL_FRAGMENT_PRECISION_HIGH\n" \
  "#define HIGHP highp\n" \
  "#else\n" \
  "#define HIGHP mediump\n" \
  "#endif\n"

constexpr const char *dashed_vertex = R"glsl(#version 100
uniform mat4 projection;
uniform vec2 translate;
attribute vec4 position;
attribute vec4 color;
varying vec2 ndc;
varying vec4 colorv;
void main() {
  gl_Position = projection * vec4(position.xy + translate, position.zw);
  ndc = gl_Position.xy;
  colorv = color;
}
)glsl";

constexpr const char *dashed_fragment = "#version 100\n"
  "precision mediump float;\n"
  HIGH_PRECISION
  R"glsl(
uniform HIGHP vec2 resolution;
uniform HIGHP vec2 start;
uniform HIGHP float period;
uniform HIGHP float ratio;
varying HIGHP vec2 ndc;
varying vec4 colorv;
void main() {
  HIGHP vec2 delta = ndc - start;
  HIGHP float dist = length(delta * resolution / 2.0);
  if (fract(dist / period) > ratio)
    discard;
  gl_FragColor = colorv;
}
)glsl";

/* Circles and segments are decided per fragment in canvas coordinates. */
constexpr const char *canvas_position_vertex = R"glsl(#version 100
uniform mat4 projection;
uniform vec2 translate;
attribute vec4 position;
varying vec2 canvas_position;
void main() {
  gl_Position = projection * vec4(position.xy + translate, position.zw);
  canvas_position = position.xy;
}
)glsl";

constexpr const char *circle_fragment = "#version 100\n"
  "precision mediump float;\n"
  HIGH_PRECISION
  R"glsl(
uniform HIGHP vec2 center;
uniform HIGHP float radius1;
uniform HIGHP float radius2;
uniform vec4 color;
varying HIGHP vec2 canvas_position;
void main() {
  HIGHP float d = distance(canvas_position, center);
  if (d < radius1 || d > radius2)
    discard;
  gl_FragColor = color;
}
)glsl";

constexpr const char *filled_circle_fragment = "#version 100\n"
  "precision mediump float;\n"
  HIGH_PRECISION
  R"glsl(
uniform HIGHP vec2 center;
uniform HIGHP float radius1;
uniform HIGHP float radius2;
uniform vec4 color1;
uniform vec4 color2;
varying HIGHP vec2 canvas_position;
void main() {
  HIGHP float d = distance(canvas_position, center);
  if (d > radius2)
    discard;
  gl_FragColor = d <= radius1 ? color1 : color2;
}
)glsl";

/* The same pixels as the solid program's triangles and the filled circle
   program's discs (without outline), many of them in one call. */
constexpr const char *disc_vertex = R"glsl(#version 100
uniform mat4 projection;
uniform vec2 translate;
attribute vec4 position;
attribute vec4 color;
attribute vec4 texcoord;
varying vec3 disc;
varying vec4 colorv;
void main() {
  gl_Position = projection * vec4(position.xy + translate, position.zw);
  /* the offset from the centre is linear across the triangle: one
     varying fewer to set up per triangle than position and centre */
  disc = vec3(position.xy - texcoord.xy, texcoord.z);
  colorv = color;
}
)glsl";

constexpr const char *disc_fragment = "#version 100\n"
  "precision mediump float;\n"
  HIGH_PRECISION
  R"glsl(
varying HIGHP vec3 disc;
varying vec4 colorv;
void main() {
  if (disc.z >= 0.0 && length(disc.xy) > disc.z)
    discard;
  gl_FragColor = colorv;
}
)glsl";

constexpr const char *segment_vertex = R"glsl(#version 100
uniform mat4 projection;
uniform vec2 translate;
attribute vec4 position;
attribute vec4 texcoord;
attribute float radius;
varying vec2 canvas_position;
varying vec4 segment;
varying float segment_radius;
void main() {
  gl_Position = projection * vec4(position.xy + translate, position.zw);
  canvas_position = position.xy;
  segment = texcoord;
  segment_radius = radius;
}
)glsl";

constexpr const char *segment_fragment = "#version 100\n"
  "precision mediump float;\n"
  HIGH_PRECISION
  R"glsl(
uniform float softness;
uniform float min_coverage;
uniform vec4 color;
varying HIGHP vec2 canvas_position;
varying HIGHP vec4 segment;
varying HIGHP float segment_radius;
void main() {
  HIGHP vec2 a = segment.xy;
  HIGHP vec2 ab = segment.zw - a;
  HIGHP float length2 = dot(ab, ab);
  HIGHP float t = length2 > 0.0
    ? clamp(dot(canvas_position - a, ab) / length2, 0.0, 1.0)
    : 0.0;
  HIGHP float d = distance(canvas_position, a + t * ab);
  float coverage = smoothstep(0.0, 1.0, (segment_radius - d) / softness + 0.5);
  if (coverage <= 0.0 || coverage < min_coverage)
    discard;
  gl_FragColor = vec4(color.rgb, color.a * coverage);
}
)glsl";

/* mediump only: it must run on GPUs without fragment highp, which is why
   heights are clamped to +-16383. */
constexpr const char *hillshade_fragment = R"glsl(#version 100
precision mediump float;
uniform sampler2D height_tex;
uniform sampler2D ramp_tex;
uniform vec2 texel_step;
uniform vec3 sun;
uniform float contrast;
uniform float height_slope_factor;
uniform float height_div;
uniform float q;
uniform float do_shading;
uniform float contour_div;
uniform float contour_thickness;
uniform vec2 height_texel;
varying vec2 texcoordv;

/* low byte, high byte */
vec2 Bytes(vec2 uv) {
  vec4 t = texture2D(height_tex, uv);
  return floor(vec2(t.r, t.a) * 255.0 + 0.5);
}

/* heights of -30000 and below mark missing data */
bool IsSpecial(vec2 b) {
  return b.y >= 128.0 && (b.y < 138.0 || (b.y == 138.0 && b.x <= 208.0));
}

float Height(vec2 b) {
  float h = b.y >= 128.0 ? (b.y - 256.0) * 256.0 + b.x : b.y * 256.0 + b.x;
  return clamp(h, -16383.0, 16383.0);
}

float Truncate(float x) {
  return sign(x) * floor(abs(x));
}

float Interval(vec2 uv) {
  vec2 b = Bytes(uv);
  if (IsSpecial(b))
    return 0.0;
  float h = Height(b);
  return h <= 0.0 ? 0.0 : min(254.0, floor(h / contour_div));
}

bool OnContour(vec2 uv) {
  float c = Interval(uv);
  return c != Interval(uv - vec2(0.0, height_texel.y)) ||
    c != Interval(uv - vec2(height_texel.x, 0.0));
}

void main() {
  vec2 b = Bytes(texcoordv);
  if (IsSpecial(b)) {
    gl_FragColor = texture2D(ramp_tex, vec2(255.5 / 256.0, 64.5 / 128.0));
    return;
  }

  float h = Height(b);
  float index = min(254.0, max(0.0, floor(h / height_div)));
  float shade = 0.0;

  if (do_shading > 0.5) {
    vec2 above = Bytes(texcoordv - vec2(0.0, texel_step.y));
    vec2 below = Bytes(texcoordv + vec2(0.0, texel_step.y));
    vec2 left = Bytes(texcoordv - vec2(texel_step.x, 0.0));
    vec2 right = Bytes(texcoordv + vec2(texel_step.x, 0.0));
    if (!IsSpecial(above) && !IsSpecial(below) &&
        !IsSpecial(left) && !IsSpecial(right)) {
      float p32 = clamp(Height(above) - Height(below), -512.0, 512.0);
      float p22 = clamp(Height(right) - Height(left), -512.0, 512.0);
      float span = max(2.0 * q, 1.0);
      vec3 n = vec3(p22 / span, p32 / span, height_slope_factor);
      float magnitude = length(n);
      float sval = magnitude > 0.0
        ? Truncate((n.z * sun.z + n.x * sun.x + n.y * sun.y) / magnitude)
        : 0.0;
      shade = clamp(Truncate((sval - sun.z) * contrast / 128.0), -63.0, 63.0);
    }
  }

  if (contour_div > 0.5) {
    bool contour = OnContour(texcoordv);
    if (!contour && contour_thickness > 1.5) {
      float low = -floor((contour_thickness - 1.0) / 2.0);
      float high = floor(contour_thickness / 2.0);
      for (int i = -3; i <= 3; ++i) {
        for (int j = -3; j <= 3; ++j) {
          float fi = float(i), fj = float(j);
          if ((i != 0 || j != 0) && fi >= low && fi <= high &&
              fj >= low && fj <= high &&
              OnContour(texcoordv + vec2(fi, fj) * height_texel))
            contour = true;
        }
      }
    }
    if (contour)
      shade = -64.0;
  }

  gl_FragColor = texture2D(ramp_tex,
                           vec2((index + 0.5) / 256.0, (shade + 64.5) / 128.0));
}
)glsl";

std::string
GetInfoLog(GLuint object, bool is_program) noexcept
{
  GLint length = 0;
  if (is_program)
    glGetProgramiv(object, GL_INFO_LOG_LENGTH, &length);
  else
    glGetShaderiv(object, GL_INFO_LOG_LENGTH, &length);
  if (length <= 0)
    return {};

  std::string log(std::size_t(length), '\0');
  GLsizei written = 0;
  if (is_program)
    glGetProgramInfoLog(object, length, &written, log.data());
  else
    glGetShaderInfoLog(object, length, &written, log.data());
  log.resize(std::size_t(std::max(written, 0)));
  if (log.size() > 1000)
    log.resize(1000);
  return log;
}

void
CompileAndAttach(GLuint program, GLenum type, const char *source)
{
  const GLuint shader = glCreateShader(type);
  glShaderSource(shader, 1, &source, nullptr);
  glCompileShader(shader);

  GLint status = GL_FALSE;
  glGetShaderiv(shader, GL_COMPILE_STATUS, &status);
  if (status != GL_TRUE) {
    const std::string log = GetInfoLog(shader, false);
    glDeleteShader(shader);
    throw FmtRuntimeError("Shader compiler failed: {}", log);
  }

  glAttachShader(program, shader);
  /* the program keeps it alive while attached */
  glDeleteShader(shader);
}

void
DeleteProgram(ShaderProgram &p) noexcept
{
  if (p.id != 0) {
    glDeleteProgram(p.id);
    p.id = 0;
  }
}

/** Creates, binds the attribute locations, links and reads the common uniforms. */
void
Build(ShaderProgram &p, const char *vertex, const char *fragment)
{
  DeleteProgram(p);

  const GLuint id = CreateProgram(vertex, fragment);
  glBindAttribLocation(id, ATTRIB_POSITION, "position");
  glBindAttribLocation(id, ATTRIB_TEXCOORD, "texcoord");
  glBindAttribLocation(id, ATTRIB_COLOR, "color");
  glBindAttribLocation(id, ATTRIB_RADIUS, "radius");

  try {
    LinkProgram(id);
  } catch (...) {
    glDeleteProgram(id);
    throw;
  }

  p.id = id;
  p.projection = glGetUniformLocation(id, "projection");
  p.translate = glGetUniformLocation(id, "translate");
}

void
BuildTexture(TextureProgram &p, const char *vertex, const char *fragment)
{
  Build(p, vertex, fragment);
  p.texture = glGetUniformLocation(p.id, "texture");
  p.Use();
  glUniform1i(p.texture, 0);
}

void
BuildHillshade()
{
  HillshadeProgram &p = hillshade_shader;
  Build(p, texture_vertex, hillshade_fragment);
  p.height_tex = glGetUniformLocation(p.id, "height_tex");
  p.ramp_tex = glGetUniformLocation(p.id, "ramp_tex");
  p.texel_step = glGetUniformLocation(p.id, "texel_step");
  p.sun = glGetUniformLocation(p.id, "sun");
  p.contrast = glGetUniformLocation(p.id, "contrast");
  p.height_slope_factor = glGetUniformLocation(p.id, "height_slope_factor");
  p.height_div = glGetUniformLocation(p.id, "height_div");
  p.q = glGetUniformLocation(p.id, "q");
  p.do_shading = glGetUniformLocation(p.id, "do_shading");
  p.contour_div = glGetUniformLocation(p.id, "contour_div");
  p.contour_thickness = glGetUniformLocation(p.id, "contour_thickness");
  p.height_texel = glGetUniformLocation(p.id, "height_texel");
  p.Use();
  glUniform1i(p.height_tex, 0);
  glUniform1i(p.ramp_tex, 1);
}

} // namespace

GLuint
CreateProgram(const char *vertex_source, const char *fragment_source)
{
  const GLuint program = glCreateProgram();
  try {
    CompileAndAttach(program, GL_VERTEX_SHADER, vertex_source);
    CompileAndAttach(program, GL_FRAGMENT_SHADER, fragment_source);
  } catch (...) {
    glDeleteProgram(program);
    throw;
  }
  return program;
}

void
LinkProgram(GLuint program)
{
  glLinkProgram(program);

  GLint status = GL_FALSE;
  glGetProgramiv(program, GL_LINK_STATUS, &status);
  if (status != GL_TRUE)
    throw FmtRuntimeError("Shader linker failed: {}",
                          GetInfoLog(program, true));
}

void
CompileShaderPrograms()
{
  DeleteShaderPrograms();

  Build(solid_shader, solid_vertex, solid_fragment);
  solid_shader.modelview = glGetUniformLocation(solid_shader.id, "modelview");
  {
    static constexpr GLfloat identity[16] = {
      1, 0, 0, 0,
      0, 1, 0, 0,
      0, 0, 1, 0,
      0, 0, 0, 1,
    };
    solid_shader.Use();
    glUniformMatrix4fv(solid_shader.modelview, 1, GL_FALSE, identity);
  }

  BuildTexture(texture_shader, texture_vertex, texture_fragment);
  BuildTexture(invert_shader, texture_vertex, invert_fragment);

  Build(alpha_shader, texture_vertex, alpha_fragment);
  alpha_shader.texture = glGetUniformLocation(alpha_shader.id, "texture");
  alpha_shader.color = glGetUniformLocation(alpha_shader.id, "color");
  alpha_shader.Use();
  glUniform1i(alpha_shader.texture, 0);

  BuildTexture(modulate_shader, modulate_vertex, modulate_fragment);

  Build(dashed_shader, dashed_vertex, dashed_fragment);
  dashed_shader.resolution =
    glGetUniformLocation(dashed_shader.id, "resolution");
  dashed_shader.start = glGetUniformLocation(dashed_shader.id, "start");
  dashed_shader.period = glGetUniformLocation(dashed_shader.id, "period");
  dashed_shader.ratio = glGetUniformLocation(dashed_shader.id, "ratio");

  Build(circle_shader, canvas_position_vertex, circle_fragment);
  circle_shader.center = glGetUniformLocation(circle_shader.id, "center");
  circle_shader.radius1 = glGetUniformLocation(circle_shader.id, "radius1");
  circle_shader.radius2 = glGetUniformLocation(circle_shader.id, "radius2");
  circle_shader.color = glGetUniformLocation(circle_shader.id, "color");

  Build(filled_circle_shader, canvas_position_vertex, filled_circle_fragment);
  {
    FilledCircleProgram &p = filled_circle_shader;
    p.center = glGetUniformLocation(p.id, "center");
    p.radius1 = glGetUniformLocation(p.id, "radius1");
    p.radius2 = glGetUniformLocation(p.id, "radius2");
    p.color1 = glGetUniformLocation(p.id, "color1");
    p.color2 = glGetUniformLocation(p.id, "color2");
  }

  Build(segment_shader, segment_vertex, segment_fragment);
  segment_shader.softness = glGetUniformLocation(segment_shader.id, "softness");
  segment_shader.min_coverage =
    glGetUniformLocation(segment_shader.id, "min_coverage");
  segment_shader.color = glGetUniformLocation(segment_shader.id, "color");

  Build(disc_shader, disc_vertex, disc_fragment);

  try {
    BuildHillshade();
  } catch (...) {
    DeleteProgram(hillshade_shader);
    LogFormat("OpenGL: hillshade shader failed ({}); using CPU",
              GetFullMessage(std::current_exception()));
  }

  solid_shader.Use();
}

void
DeleteShaderPrograms() noexcept
{
  DeleteProgram(solid_shader);
  DeleteProgram(texture_shader);
  DeleteProgram(invert_shader);
  DeleteProgram(alpha_shader);
  DeleteProgram(modulate_shader);
  DeleteProgram(dashed_shader);
  DeleteProgram(circle_shader);
  DeleteProgram(filled_circle_shader);
  DeleteProgram(segment_shader);
  DeleteProgram(hillshade_shader);
  DeleteProgram(disc_shader);
}

void
UseAlphaProgram(const Color &color) noexcept
{
  alpha_shader.Use();
  glUniform4f(alpha_shader.color, color.Red(), color.Green(), color.Blue(),
              color.Alpha());
}

ScopeTextureAlpha::ScopeTextureAlpha(bool texture_has_alpha,
                                     float alpha) noexcept
  :enabled(texture_has_alpha || alpha < 1)
{
  texture_shader.Use();
  if (!enabled)
    return;

  glEnable(GL_BLEND);
  if (!texture_has_alpha) {
    glBlendFunc(GL_CONSTANT_ALPHA, GL_ONE_MINUS_CONSTANT_ALPHA);
    glBlendColor(0, 0, 0, alpha);
  } else if (alpha >= 1) {
    glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
  } else {
    /* the texture's own alpha times the overall opacity */
    glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    glVertexAttrib4f(ATTRIB_COLOR, 1, 1, 1, alpha);
    modulate_shader.Use();
  }
}

ScopeTextureAlpha::~ScopeTextureAlpha() noexcept
{
  if (enabled)
    glDisable(GL_BLEND);
  solid_shader.Use();
}
