// GLSL ES 3.00 sources of the GL renderer's five programs.
#pragma once

namespace engine::gl::shaders {

// Lit (diffuse + hemisphere ambient) or unlit meshes with linear distance fog. Where the sun's
// shadow map covers them, lit surfaces lose the sun's light behind what casts a shadow.
inline constexpr const char* kWorldVertex = R"(#version 300 es
layout(location = 0) in vec3 a_position;
layout(location = 1) in vec3 a_normal;
layout(location = 2) in vec2 a_uv;
layout(location = 3) in vec4 a_color;
uniform mat4 u_viewProj;
uniform mat4 u_model;
uniform mat3 u_normalMatrix;
uniform vec2 u_uvOffset;
uniform mat4 u_shadowMatrix;  // world to shadow-map texture coordinates and depth, 0..1
out vec3 v_world;
out vec3 v_normal;
out vec2 v_uv;
out vec4 v_color;
out vec3 v_shadow;
void main() {
  vec4 world = u_model * vec4(a_position, 1.0);
  v_world = world.xyz;
  v_shadow = (u_shadowMatrix * world).xyz;
  v_normal = u_normalMatrix * a_normal;
  v_uv = a_uv + u_uvOffset;
  v_color = a_color;
  gl_Position = u_viewProj * world;
}
)";

// Light directions point the way the light travels, hence the minus sign in the diffuse term.
// Ambient runs from 1.0 on a normal facing up to 0.6 on one facing down. Shadows fade in over the
// outer sixteenth of the map: at 1/32 from its border they have half strength. The small offset
// taken from the depth keeps a surface from shadowing itself. In an atlas, fract() repeats the
// picture inside its rectangle, whose zw is a size and not a far corner: with x 0.5 and width
// 0.25, a u of 2.25 reads 0.5625. Fog from 50 to 250 is at a quarter at distance 100.
inline constexpr const char* kWorldFragment = R"(#version 300 es
precision highp float;
precision highp sampler2DShadow;
in vec3 v_world;
in vec3 v_normal;
in vec2 v_uv;
in vec4 v_color;
in vec3 v_shadow;
uniform vec4 u_color;
uniform sampler2D u_texture;
uniform float u_textured;
uniform float u_atlas;
uniform vec4 u_uvRect;
uniform float u_unlit;
uniform vec3 u_cameraPos;
uniform vec3 u_lightDir;
uniform vec3 u_lightColor;
uniform vec3 u_ambient;
uniform vec3 u_fogColor;
uniform vec3 u_fog;  // start, 1 / (end - start), on
uniform sampler2DShadow u_shadowMap;
uniform float u_shadowOn;
out vec4 o_color;

// 1 in the sun, 0 in a caster's shadow; the map's filtering softens the edge, and its border
// fades out so the covered square never shows.
float sunlight() {
  vec3 s = v_shadow;
  vec2 edge = min(s.xy, 1.0 - s.xy);
  float inside = clamp(min(edge.x, edge.y) * 16.0, 0.0, 1.0);
  if (inside <= 0.0 || s.z >= 1.0) return 1.0;
  return mix(1.0, texture(u_shadowMap, vec3(s.xy, s.z - 0.0008)), inside);
}

void main() {
  vec4 base = u_color * v_color;
  if (u_textured > 0.5) {
    vec2 uv = u_atlas > 0.5 ? u_uvRect.xy + fract(v_uv) * u_uvRect.zw : v_uv;
    base *= texture(u_texture, uv);
  }
  vec3 rgb = base.rgb;
  vec3 toCamera = u_cameraPos - v_world;
  if (u_unlit < 0.5) {
    vec3 n = normalize(v_normal);
    // Light the side we see, whatever the winding the content came with. The side is the
    // triangle's own (from the screen-space slope of its surface), not the smooth normal's: seen
    // at a grazing angle a smooth normal may lean away from the camera on a face that looks at
    // it, and flipping it there would paint a dark band across a lit slope.
    vec3 face = cross(dFdx(v_world), dFdy(v_world));
    if (dot(face, toCamera) < 0.0) face = -face;
    if (dot(n, face) < 0.0) n = -n;
    float diffuse = max(dot(n, -u_lightDir), 0.0);
    if (u_shadowOn > 0.5 && diffuse > 0.0) diffuse *= sunlight();
    rgb *= u_ambient * (0.8 + 0.2 * n.y) + u_lightColor * diffuse;
  }
  if (u_fog.z > 0.5) {
    float f = clamp((length(toCamera) - u_fog.x) * u_fog.y, 0.0, 1.0);
    rgb = mix(rgb, u_fogColor, f);
  }
  o_color = vec4(rgb, base.a);
}
)";

// Depth only, from the sun: what casts a shadow, into the shadow map.
inline constexpr const char* kShadowVertex = R"(#version 300 es
layout(location = 0) in vec3 a_position;
uniform mat4 u_lightViewProj;
uniform mat4 u_model;
void main() { gl_Position = u_lightViewProj * u_model * vec4(a_position, 1.0); }
)";

// The depth is written without any help from the shader, so there is no colour output. The empty
// stage is still needed, since an ES program does not link without a fragment shader.
inline constexpr const char* kShadowFragment = R"(#version 300 es
precision mediump float;
void main() {}
)";

// One triangle over the screen; the view ray of each pixel picks the gradient colour.
inline constexpr const char* kSkyVertex = R"(#version 300 es
uniform mat4 u_invViewProj;
out vec4 v_ray;
void main() {
  vec2 p = vec2(gl_VertexID == 1 ? 3.0 : -1.0, gl_VertexID == 2 ? 3.0 : -1.0);
  v_ray = u_invViewProj * vec4(p, 1.0, 1.0);
  gl_Position = vec4(p, 0.0, 1.0);
}
)";

// The division by w turns the unprojected point into a direction from the origin, so u_invViewProj
// should not carry the camera's position. Its y, the sine of the elevation, drives both blends:
// the gradient is halfway at 0.3 and reaches u_top at 0.6, and the fog colour has gone by 0.22.
// Below the horizon the result is plain u_horizon, or plain u_fogColor with fog on, so the sky
// meets fogged ground in the same colour.
inline constexpr const char* kSkyFragment = R"(#version 300 es
precision highp float;
in vec4 v_ray;
uniform vec3 u_top;
uniform vec3 u_horizon;
uniform vec3 u_fogColor;
uniform float u_fogOn;
out vec4 o_color;
void main() {
  float e = normalize(v_ray.xyz / v_ray.w).y;
  vec3 c = mix(u_horizon, u_top, smoothstep(0.0, 0.6, e));
  if (u_fogOn > 0.5) c = mix(u_fogColor, c, smoothstep(0.0, 0.22, e));
  o_color = vec4(c, 1.0);
}
)";

// Particles (square or round) and blob shadows, as quads built on the CPU.
inline constexpr const char* kBillboardVertex = R"(#version 300 es
layout(location = 0) in vec3 a_position;
layout(location = 1) in vec2 a_uv;
layout(location = 2) in vec4 a_color;
layout(location = 3) in float a_shape;
uniform mat4 u_viewProj;
out vec3 v_world;
out vec2 v_uv;
out vec4 v_color;
out float v_shape;
void main() {
  v_world = a_position;
  v_uv = a_uv;
  v_color = a_color;
  v_shape = a_shape;
  gl_Position = u_viewProj * vec4(a_position, 1.0);
}
)";

inline constexpr const char* kBillboardFragment = R"(#version 300 es
precision highp float;
in vec3 v_world;
in vec2 v_uv;
in vec4 v_color;
in float v_shape;  // 0 square, 1 round, 2 blob shadow
uniform vec3 u_cameraPos;
uniform vec3 u_fogColor;
uniform vec3 u_fog;
out vec4 o_color;
void main() {
  float r = length(v_uv * 2.0 - 1.0);
  float a = 1.0;
  if (v_shape > 1.5) a = 1.0 - smoothstep(0.3, 1.0, r);
  else if (v_shape > 0.5) a = 1.0 - smoothstep(0.55, 1.0, r);
  vec4 c = v_color;
  c.a *= a;
  if (u_fog.z > 0.5) {
    float f = clamp((length(u_cameraPos - v_world) - u_fog.x) * u_fog.y, 0.0, 1.0);
    if (v_shape > 1.5) c.a *= 1.0 - f;
    else c.rgb = mix(c.rgb, u_fogColor, f);
  }
  if (c.a < 0.004) discard;
  o_color = c;
}
)";

// Positions are in whatever units u_projection maps to the screen. The z is fixed at 0, so what
// overlaps is settled by drawing order and not by depth written here.
inline constexpr const char* kUiVertex = R"(#version 300 es
layout(location = 0) in vec2 a_position;
layout(location = 1) in vec2 a_uv;
layout(location = 2) in vec4 a_color;
uniform mat4 u_projection;
out vec2 v_uv;
out vec4 v_color;
void main() {
  v_uv = a_uv;
  v_color = a_color;
  gl_Position = u_projection * vec4(a_position, 0.0, 1.0);
}
)";

// Texture and vertex colour are multiplied, alpha included, so a plain coloured shape has to
// sample a white texel.
inline constexpr const char* kUiFragment = R"(#version 300 es
precision mediump float;
in vec2 v_uv;
in vec4 v_color;
uniform sampler2D u_texture;
out vec4 o_color;
void main() { o_color = texture(u_texture, v_uv) * v_color; }
)";

}  // namespace engine::gl::shaders
