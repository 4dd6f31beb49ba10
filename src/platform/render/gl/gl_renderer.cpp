// The OpenGL ES 3.0 renderer: sun shadow map, sky, world (opaque, blob shadows, transparent,
// particles), UI.
//
// Everything draws into an offscreen (multisampled when asked) framebuffer, which is resolved at
// the end of draw(): that keeps the last frame readable for screenshots whatever the window's
// buffers do after a swap.
#include <algorithm>
#include <cmath>
#include <cstddef>
#include <limits>
#include <string>
#include <vector>

#include "gl/gl_util.h"
#include "gl/mesh_cache.h"
#include "gl/shaders.h"
#include "gl/sprite_store.h"
#include "gl/text_cache.h"
#include "platform/core/log.h"
#include "platform/core/mesh_tools.h"
#include "platform/render/renderer.h"
#include "platform/render/static_batch.h"
#include "platform/render/ui_geometry.h"

namespace engine {

namespace {

using gl::GpuMesh;
using gl::GpuSprite;

// How long unused GPU copies are kept, in frames.
constexpr uint64_t kKeepMeshFrames = 600;
// Text copies are dropped five times sooner than mesh copies: draw() hands 120 to texts_.evict()
// and 600 to meshes_.sweep(), each measured against frame_, which counts drawn frames and not
// time.
constexpr uint64_t kKeepTextFrames = 120;

// The square the shadow map covers: half its side, and how far ahead of the camera its centre
// lies (so the truck the camera follows and the road ahead of it are inside), in metres; and
// how far along the sun's rays before and after that centre casters and receivers may be.
constexpr float kShadowHalfSize = 20, kShadowAhead = 14, kShadowDepth = 60;

// Clamps before rounding, so colours brighter than 1 or below 0 saturate and cannot wrap in the
// byte; 0.5 becomes 127.5 and rounds to 128, 1.7 becomes 255.
uint8_t toByte(float v) {
  return static_cast<uint8_t>(std::lround(clamp01(v) * 255));
}

// Points p with dot(n, p) + d >= 0 are on the inner side. n has unit length once frustumPlanes()
// has filled it, so that sum is a distance in world units.
struct Plane {
  Vec3 n;
  float d;
};

// The six planes of the view volume, pointing inwards (from the rows of the clip matrix).
void frustumPlanes(const Mat4& m, Plane out[6]) {
  // Matrices are stored column by column, so a row is gathered by stepping four floats at a time:
  // row 1 is m[1], m[5], m[9] and m[13].
  auto row = [&](int r) { return Vec4{m.m[r], m.m[4 + r], m.m[8 + r], m.m[12 + r]}; };
  Vec4 r0 = row(0), r1 = row(1), r2 = row(2), r3 = row(3);
  // A point is inside when -w <= x, y, z <= w in clip space. Each bound gives one plane: x >= -w
  // is (row 3 + row 0) . p >= 0, and x <= w is (row 3 - row 0) . p >= 0. This holds for
  // perspective and orthographic matrices alike, so the camera and the shadow map share it.
  const Vec4 planes[6] = {
      {r3.x + r0.x, r3.y + r0.y, r3.z + r0.z, r3.w + r0.w},
      {r3.x - r0.x, r3.y - r0.y, r3.z - r0.z, r3.w - r0.w},
      {r3.x + r1.x, r3.y + r1.y, r3.z + r1.z, r3.w + r1.w},
      {r3.x - r1.x, r3.y - r1.y, r3.z - r1.z, r3.w - r1.w},
      {r3.x + r2.x, r3.y + r2.y, r3.z + r2.z, r3.w + r2.w},
      {r3.x - r2.x, r3.y - r2.y, r3.z - r2.z, r3.w - r2.w},
  };
  // Divided by the length of the normal, d included, because outside() compares the result with a
  // radius. For an orthographic box 40 wide around the origin the left plane starts as n.x = 0.05,
  // d = 1 and ends as n.x = 1, d = 20.
  for (int i = 0; i < 6; ++i) {
    Vec3 n{planes[i].x, planes[i].y, planes[i].z};
    float len = length(n);
    out[i] = {n / len, planes[i].w / len};
  }
}

// True only when the sphere lies wholly behind one plane. A sphere near a corner can be beyond the
// volume and still pass; that costs a draw call but never drops something visible.
bool outside(const Plane planes[6], const BoundingSphere& s) {
  for (int i = 0; i < 6; ++i)
    if (dot(planes[i].n, s.center) + planes[i].d < -s.radius) return true;
  return false;
}

// Runs in a fixed order: init() once, then for each frame beginFrame(), draw() and endFrame().
// beginFrame() sets the size and makes the framebuffers, draw() fills them and leaves the finished
// picture in resolveFbo_, and endFrame() copies that to the window. screenshot() reads the same
// resolveFbo_, so it works after draw() both before and after the swap. Sprites may be added or
// removed by name through SpriteStore, while meshes and strings get their GL copies when a frame
// first asks for them.
class GlRenderer final : public Renderer {
 public:
  GlRenderer(RenderSurface& window, const std::filesystem::path& assetRoot, Log& log,
             RendererOptions options)
      : Renderer(log),
        window_(window),
        samples_(options.msaaSamples),
        uploadBytesPerFrame_(options.uploadBytesPerFrame),
        startTextureThread_(options.textureThread),
        shadowSize_(std::max(0, options.shadowMapSize)),
        meshes_(log),
        sprites_(log, options.sprites),
        texts_(assetRoot / "fonts", log) {
    // Room for a busy scene from the start, so that what comes into view later (the first
    // water or glass, more shadow casters) does not grow the lists mid-drive.
    opaque_.reserve(1024);
    transparent_.reserve(256);
    casters_.reserve(1024);
  }

  // Handles still 0 are skipped, so this also cleans up after an init() that stopped half-way. The
  // caches are members and are destroyed after this body, so the GL context has to stay current
  // until the whole object is gone.
  ~GlRenderer() override {
    releaseTargets();
    if (shadowFbo_) glDeleteFramebuffers(1, &shadowFbo_);
    if (shadowTexture_) glDeleteTextures(1, &shadowTexture_);
    for (GLuint p : {worldProgram_, skyProgram_, billboardProgram_, uiProgram_, shadowProgram_})
      if (p) glDeleteProgram(p);
    for (GLuint v : {emptyVao_, billboardVao_, uiVao_})
      if (v) glDeleteVertexArrays(1, &v);
    for (GLuint s : {repeatSampler_, clampSampler_, textSampler_, shadowSampler_})
      if (s) glDeleteSamplers(1, &s);
  }

  bool init();

  // Must come before draw(), which takes its size and targets from here. With a zero width or
  // height the old targets stay, draw() does nothing, and endFrame() can still show the last
  // picture.
  void beginFrame(int w, int h) override {
    width_ = w;
    height_ = h;
    stats_.drawCalls = stats_.triangles = stats_.culled = 0;
    // Done before hasFrame_ is tested below: a change of size clears that flag, which puts off the
    // start of the texture thread until a frame has been drawn at the new size.
    if (w > 0 && h > 0) ensureTargets(w, h);
    if (startTextureThread_ && hasFrame_) {
      // Its GL context is made as the second frame begins: nothing is uploaded before then
      // that could not be copied in a frame, and the first frame does not wait for it.
      startTextureThread_ = false;
      sprites_.useUploader(gl::TextureUploader::start(window_, log_));
    }
    // Moves pending sprite uploads on by a limited number of bytes, so that a large picture is
    // spread over several frames and does not stall one.
    sprites_.pump(uploadBytesPerFrame_);
  }
  void draw(const RenderFrame& frame) override;
  void endFrame() override;
  bool screenshot(const std::filesystem::path& png) override;
  const RenderStats& stats() const override { return stats_; }

  bool addSprite(std::string_view name, const Bitmap& image, SpriteBorder border) override {
    return sprites_.add(name, image, border);
  }
  // Hands out a copy of the info, so the caller holds no pointer into the store that a later
  // removeSprite() could leave dangling.
  std::optional<SpriteInfo> sprite(std::string_view name) const override {
    const GpuSprite* s = sprites_.find(name);
    if (!s) return std::nullopt;
    return s->info;
  }
  void removeSprite(std::string_view name) override { sprites_.remove(name); }
  SpriteUpload uploadSprite(std::string_view name,
                            std::shared_ptr<const MipChain> picture) override {
    return sprites_.upload(name, std::move(picture));
  }

 private:
  // One mesh to draw this frame. The pointers lead into the caller's RenderFrame, its batches, the
  // caches and identity_, so a DrawRef is good only during the draw() that made it; collect()
  // clears the lists before filling them again.
  struct DrawRef {
    const GpuMesh* mesh;
    const Mat4* model;
    const Material* material;
    Vec2 uvOffset;
    const GpuSprite* texture;
    float distance;
  };
  // The layout is repeated by offset in init(): position at 0, u and v at 12, four colour bytes at
  // 20, shape at 24, 28 bytes in all. A changed field needs the attribute list there and the
  // billboard shader changed with it. shape is 0 for a square particle, 1 for a round one and 2
  // for a blob shadow.
  struct BillboardVertex {
    float x, y, z, u, v;
    uint8_t r, g, b, a;
    float shape;
  };
  // A run of vertices in uiVertices_ that share a texture and are drawn in one call; first and
  // count are in vertices, not bytes.
  struct UiBatch {
    GLuint texture;
    GLuint sampler;
    GLint first;
    GLsizei count;
  };

  bool createShadowMap();
  // Fits the shadow map to the frame's camera and sun and draws the casters into it; false (and
  // no shadow map this frame) when it is off or nothing casts.
  bool drawShadowMap(const RenderFrame& frame);
  // Has meaning only after drawShadowMap() returned true this frame, since shadowMatrix_ otherwise
  // holds an older frame's values; buildBillboards() tests shadowActive_ first.
  bool insideShadowMap(Vec3 world) const;
  void ensureTargets(int w, int h);
  void releaseTargets();
  // Where the scene and UI are drawn. ensureTargets() sets samples_ to 0 when it falls back, so
  // this never picks a multisampled framebuffer that could not be made.
  GLuint drawTarget() const { return samples_ ? msaaFbo_ : resolveFbo_; }
  const GpuSprite* lookup(const std::string& name);
  void collect(const RenderFrame& frame, const Mat4& viewProj);
  void addRef(const GpuMesh* gpu, const Mat4& model, const Material& material, Vec2 uvOffset,
              const Plane planes[6], Vec3 eye);
  void drawSky(const RenderFrame& frame, const Mat4& proj);
  void drawRefs(const std::vector<DrawRef>& refs);
  void buildBillboards(const RenderFrame& frame);
  void drawBillboards(GLint first, GLsizei count);
  void drawUi(const RenderFrame& frame);
  void count(GLsizei triangles) {
    ++stats_.drawCalls;
    stats_.triangles += triangles;
  }

  RenderSurface& window_;
  // Holds the requested count until init() settles it, and from then on is 0 for no multisampling
  // or at least 2.
  int samples_;
  std::size_t uploadBytesPerFrame_;
  bool startTextureThread_;  // still to start, once the first frame is up
  int shadowSize_;
  int width_ = 0, height_ = 0;
  // The size the framebuffers were made with. It can differ from width_ and height_ after a
  // beginFrame() with an empty size, so endFrame() and screenshot() go by these.
  int targetW_ = 0, targetH_ = 0;
  GLuint msaaFbo_ = 0, msaaColor_ = 0, msaaDepth_ = 0;
  // resolveDepth_ is made only without multisampling; with it, depth lives in msaaDepth_ and the
  // resolve framebuffer has colour alone.
  GLuint resolveFbo_ = 0, resolveColor_ = 0, resolveDepth_ = 0;
  // True while resolveFbo_ holds a finished picture: set at the end of draw(), cleared whenever
  // the targets are released.
  bool hasFrame_ = false;
  bool reportedGlError_ = false;
  // Logs the first GL error there is (once a run).
  void reportGlError();
  // Counts the draws that got past the early return in draw(). It is the clock by which the mesh
  // and text caches judge age.
  uint64_t frame_ = 0;
  RenderStats stats_;

  gl::MeshCache meshes_;
  gl::SpriteStore sprites_;
  gl::TextCache texts_;
  gl::StringMap<bool> reported_;  // missing sprite names already logged

  GLuint worldProgram_ = 0, skyProgram_ = 0, billboardProgram_ = 0, uiProgram_ = 0;
  GLuint shadowProgram_ = 0, shadowFbo_ = 0, shadowTexture_ = 0, shadowSampler_ = 0;
  GLint shadowLightViewProj_ = -1, shadowModel_ = -1;
  Mat4 shadowMatrix_;  // world to the map's texture coordinates and depth
  bool shadowActive_ = false;
  GLuint emptyVao_ = 0, billboardVao_ = 0, uiVao_ = 0;
  GLuint repeatSampler_ = 0, clampSampler_ = 0, textSampler_ = 0;
  gl::StreamBuffer billboardBuffer_, uiBuffer_;
  struct {
    GLint viewProj, model, normalMatrix, uvOffset, color, texture, textured, atlas, uvRect, unlit,
        cameraPos, lightDir, lightColor, ambient, fogColor, fog, shadowMatrix, shadowMap, shadowOn;
  } wu_{};
  struct {
    GLint invViewProj, top, horizon, fogColor, fogOn;
  } su_{};
  struct {
    GLint viewProj, cameraPos, fogColor, fog;
  } bu_{};
  GLint uiProjection_ = -1, uiTexture_ = -1;

  // Per-frame scratch, kept for its capacity.
  std::vector<DrawRef> opaque_, transparent_;
  // Points into frame.items, so it is valid only within the drawShadowMap() call that filled it.
  std::vector<const DrawItem*> casters_;
  std::vector<BillboardVertex> billboards_;
  std::vector<UiVertex> uiVertices_;
  std::vector<UiBatch> uiBatches_;
  float cullDistance_ = 0;
  Vec3 camRight_, camUp_;
  // The model matrix of every static batch group. It is a member and not a temporary because
  // addRef() keeps the address for drawRefs() to read later.
  const Mat4 identity_ = Mat4::identity();
};

bool GlRenderer::init() {
  worldProgram_ =
      gl::buildProgram(gl::shaders::kWorldVertex, gl::shaders::kWorldFragment, "world", log_);
  skyProgram_ = gl::buildProgram(gl::shaders::kSkyVertex, gl::shaders::kSkyFragment, "sky", log_);
  billboardProgram_ = gl::buildProgram(gl::shaders::kBillboardVertex,
                                       gl::shaders::kBillboardFragment, "billboard", log_);
  uiProgram_ = gl::buildProgram(gl::shaders::kUiVertex, gl::shaders::kUiFragment, "ui", log_);
  // These four programs are required, and any one missing fails the set-up. The shadow program is
  // made later and may fail without stopping the renderer.
  if (!worldProgram_ || !skyProgram_ || !billboardProgram_ || !uiProgram_) return false;

  auto loc = [](GLuint p, const char* name) { return glGetUniformLocation(p, name); };
  GLuint w = worldProgram_;
  // Filled by position, so the order here must match the order of the fields in wu_; two swapped
  // names would still compile and set the wrong uniforms. The same goes for su_ and bu_.
  wu_ = {loc(w, "u_viewProj"),   loc(w, "u_model"),        loc(w, "u_normalMatrix"),
         loc(w, "u_uvOffset"),   loc(w, "u_color"),        loc(w, "u_texture"),
         loc(w, "u_textured"),   loc(w, "u_atlas"),        loc(w, "u_uvRect"),
         loc(w, "u_unlit"),      loc(w, "u_cameraPos"),    loc(w, "u_lightDir"),
         loc(w, "u_lightColor"), loc(w, "u_ambient"),      loc(w, "u_fogColor"),
         loc(w, "u_fog"),        loc(w, "u_shadowMatrix"), loc(w, "u_shadowMap"),
         loc(w, "u_shadowOn")};
  su_ = {loc(skyProgram_, "u_invViewProj"), loc(skyProgram_, "u_top"),
         loc(skyProgram_, "u_horizon"), loc(skyProgram_, "u_fogColor"),
         loc(skyProgram_, "u_fogOn")};
  bu_ = {loc(billboardProgram_, "u_viewProj"), loc(billboardProgram_, "u_cameraPos"),
         loc(billboardProgram_, "u_fogColor"), loc(billboardProgram_, "u_fog")};
  uiProjection_ = loc(uiProgram_, "u_projection");
  uiTexture_ = loc(uiProgram_, "u_texture");

  // The sky is drawn without vertex data, but a vertex array is bound for it all the same, so that
  // it does not depend on whichever one was bound last.
  glGenVertexArrays(1, &emptyVao_);

  // Stream layouts: the buffers exist from the first upload on, so give them a byte now.
  const uint8_t zero[64] = {};
  glGenVertexArrays(1, &billboardVao_);
  glBindVertexArray(billboardVao_);
  // The upload comes before setAttributes() because GL records, for each attribute, the buffer
  // bound at that moment. After that, binding the vertex array alone is enough to draw.
  billboardBuffer_.upload(zero, sizeof zero);
  gl::setAttributes(sizeof(BillboardVertex), {{3, GL_FLOAT, 0},
                                              {2, GL_FLOAT, offsetof(BillboardVertex, u)},
                                              {4, GL_UNSIGNED_BYTE, offsetof(BillboardVertex, r)},
                                              {1, GL_FLOAT, offsetof(BillboardVertex, shape)}});

  glGenVertexArrays(1, &uiVao_);
  glBindVertexArray(uiVao_);
  uiBuffer_.upload(zero, sizeof zero);
  gl::setAttributes(sizeof(UiVertex), {{2, GL_FLOAT, 0},
                                       {2, GL_FLOAT, offsetof(UiVertex, u)},
                                       {4, GL_UNSIGNED_BYTE, offsetof(UiVertex, r)}});
  glBindVertexArray(0);

  // Material textures tile; UI pictures must not bleed in from their opposite edge.
  glGenSamplers(1, &repeatSampler_);
  glGenSamplers(1, &clampSampler_);
  // Sampler objects override the filter and wrap settings of the texture itself, so one sprite can
  // tile on a mesh and be clamped in the UI without being stored twice.
  for (GLuint s : {repeatSampler_, clampSampler_}) {
    glSamplerParameteri(s, GL_TEXTURE_MIN_FILTER, GL_LINEAR_MIPMAP_LINEAR);
    glSamplerParameteri(s, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    GLint wrap = s == repeatSampler_ ? GL_REPEAT : GL_CLAMP_TO_EDGE;
    glSamplerParameteri(s, GL_TEXTURE_WRAP_S, wrap);
    glSamplerParameteri(s, GL_TEXTURE_WRAP_T, wrap);
  }
  // Strings are drawn at their own size and have no mipmaps.
  glGenSamplers(1, &textSampler_);
  glSamplerParameteri(textSampler_, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
  glSamplerParameteri(textSampler_, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
  glSamplerParameteri(textSampler_, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
  glSamplerParameteri(textSampler_, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);

  const std::string device = gl::deviceName();
  if (samples_ == RendererOptions::kAutoMsaa) {
    // These are software rasterizers, where each extra sample costs processor time; automatic
    // choice gives them none and all other devices 4.
    bool software = device.find("llvmpipe") != std::string::npos ||
                    device.find("softpipe") != std::string::npos ||
                    device.find("SwiftShader") != std::string::npos;
    samples_ = software ? 0 : 4;
  }
  if (samples_ > 1) {
    GLint maxSamples = 0;
    glGetIntegerv(GL_MAX_SAMPLES, &maxSamples);
    samples_ = std::min(samples_, static_cast<int>(maxSamples));
  }
  // One sample is no multisampling, so it takes the plain path. A request for 8 on a device with
  // at most 4 gives 4; a request for 1, or a device limit of 1, gives 0.
  if (samples_ < 2) samples_ = 0;
  // A failure here is not fatal: with shadowSize_ at 0, drawShadowMap() returns false every frame
  // and buildBillboards() draws all blobs. Whatever was already made is freed by the destructor.
  if (shadowSize_ > 0 && !createShadowMap()) {
    log_.error("renderer: no shadow map; blob shadows only");
    shadowSize_ = 0;
  }
  log_.info("renderer: " + device + ", " + reinterpret_cast<const char*>(glGetString(GL_VERSION)) +
            ", msaa " + std::to_string(samples_));
  return true;
}

bool GlRenderer::createShadowMap() {
  shadowProgram_ =
      gl::buildProgram(gl::shaders::kShadowVertex, gl::shaders::kShadowFragment, "shadow", log_);
  if (!shadowProgram_) return false;
  shadowLightViewProj_ = glGetUniformLocation(shadowProgram_, "u_lightViewProj");
  shadowModel_ = glGetUniformLocation(shadowProgram_, "u_model");
  GLint most = 0;
  glGetIntegerv(GL_MAX_TEXTURE_SIZE, &most);
  // Stored back into the member because the viewport and the texel size in drawShadowMap() must
  // match the texture as it was really made.
  shadowSize_ = std::min(shadowSize_, static_cast<int>(most));
  glGenTextures(1, &shadowTexture_);
  glBindTexture(GL_TEXTURE_2D, shadowTexture_);
  glTexImage2D(GL_TEXTURE_2D, 0, GL_DEPTH_COMPONENT24, shadowSize_, shadowSize_, 0,
               GL_DEPTH_COMPONENT, GL_UNSIGNED_INT, nullptr);
  glBindTexture(GL_TEXTURE_2D, 0);
  // Compared as it is sampled; linear filtering blends four comparisons into a soft edge.
  glGenSamplers(1, &shadowSampler_);
  glSamplerParameteri(shadowSampler_, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
  glSamplerParameteri(shadowSampler_, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
  glSamplerParameteri(shadowSampler_, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
  glSamplerParameteri(shadowSampler_, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
  // Makes a lookup return the result of "reference depth <= stored depth", so 1 means lit and 0
  // means something nearer the sun is in the way.
  glSamplerParameteri(shadowSampler_, GL_TEXTURE_COMPARE_MODE, GL_COMPARE_REF_TO_TEXTURE);
  glSamplerParameteri(shadowSampler_, GL_TEXTURE_COMPARE_FUNC, GL_LEQUAL);
  glGenFramebuffers(1, &shadowFbo_);
  glBindFramebuffer(GL_FRAMEBUFFER, shadowFbo_);
  glFramebufferTexture2D(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_TEXTURE_2D, shadowTexture_, 0);
  const GLenum none = GL_NONE;
  // The framebuffer has a depth attachment only, so colour drawing and reading are switched off to
  // match.
  glDrawBuffers(1, &none);
  glReadBuffer(GL_NONE);
  const bool ok = glCheckFramebufferStatus(GL_FRAMEBUFFER) == GL_FRAMEBUFFER_COMPLETE;
  glBindFramebuffer(GL_FRAMEBUFFER, 0);
  return ok;
}

// Aims an orthographic view along the sun, picks the casters inside it, draws their depth and sets
// shadowMatrix_ for the world shader. It leaves its own framebuffer and viewport bound, which
// draw() has to set back. Only frame.items cast here; the static batches do not.
bool GlRenderer::drawShadowMap(const RenderFrame& frame) {
  if (shadowSize_ <= 0) return false;
  const CameraView& cam = frame.camera;
  const Vec3 sun = normalize(frame.light.direction);
  // The square's centre: on the ground ahead of the camera, however the camera pitches.
  Vec3 ahead = cam.rotation.normalized() * Vec3::forward();
  ahead.y = 0;
  // Looking straight up or down leaves nothing after y is dropped, and normalizing that would
  // divide by zero; a fixed direction is used then.
  ahead = dot(ahead, ahead) > 1e-6f ? normalize(ahead) : Vec3::forward();
  const Vec3 centre = cam.position + ahead * kShadowAhead;
  // With the sun almost overhead, its direction and the up vector are nearly parallel and fix no
  // sideways axis, so another reference is taken beyond 0.99.
  const Quat facing =
      Quat::lookRotation(sun, std::fabs(sun.y) < 0.99f ? Vec3::up() : Vec3::forward());
  // A rotation without a translation, so light space keeps the world's origin. That gives the
  // rounding below a grid that stays put while the camera moves.
  const Mat4 view = Mat4::rotation(facing.conjugate());
  Vec3 c = view.transformPoint(centre);
  // Whole texels only: the square moves with the camera without its edges crawling.
  const float texel = 2 * kShadowHalfSize / static_cast<float>(shadowSize_);
  c.x = std::floor(c.x / texel) * texel;
  c.y = std::floor(c.y / texel) * texel;
  const Mat4 lightViewProj =
      Mat4::orthographic(c.x - kShadowHalfSize, c.x + kShadowHalfSize, c.y - kShadowHalfSize,
                         c.y + kShadowHalfSize, c.z - kShadowDepth, c.z + kShadowDepth) *
      view;

  casters_.clear();
  Plane planes[6];
  frustumPlanes(lightViewProj, planes);
  for (const DrawItem& item : frame.items) {
    // The map stores one depth and knows no partial shadow, so anything see-through would cast a
    // solid one. Unlit items are left out too.
    if (item.material.unlit || item.material.transparent || item.material.color.a < 1.0f) continue;
    const GpuMesh* gpu = meshes_.get(item.mesh, frame_);
    if (gpu && !outside(planes, transformBounds(gpu->bounds, item.model)))
      casters_.push_back(&item);
  }
  // Leaves before any GL state is touched, and shadowMatrix_ keeps its old value; the caller
  // switches the map off in the shader through shadowActive_.
  if (casters_.empty()) return false;

  glBindFramebuffer(GL_FRAMEBUFFER, shadowFbo_);
  glViewport(0, 0, shadowSize_, shadowSize_);
  glEnable(GL_DEPTH_TEST);
  glDepthFunc(GL_LEQUAL);
  // glClear() obeys the depth mask, and the previous frame's UI left it off, so it must be on
  // before the clear or old depths would remain.
  glDepthMask(GL_TRUE);
  glDisable(GL_BLEND);
  glClear(GL_DEPTH_BUFFER_BIT);
  // Pushed back along the rays by the slope too, so lit faces do not shadow themselves.
  glEnable(GL_POLYGON_OFFSET_FILL);
  glPolygonOffset(2.0f, 4.0f);
  glUseProgram(shadowProgram_);
  glUniformMatrix4fv(shadowLightViewProj_, 1, GL_FALSE, lightViewProj.m);
  for (const DrawItem* item : casters_) {
    const GpuMesh* gpu = meshes_.get(item->mesh, frame_);
    glUniformMatrix4fv(shadowModel_, 1, GL_FALSE, item->model.m);
    glBindVertexArray(gpu->vao);
    glDrawElements(GL_TRIANGLES, gpu->indexCount, GL_UNSIGNED_INT, nullptr);
    count(gpu->indexCount / 3);
  }
  glDisable(GL_POLYGON_OFFSET_FILL);
  // Clip space (-1..1) to texture coordinates and depth (0..1).
  const Mat4 toTexture = Mat4::translation({0.5f, 0.5f, 0.5f}) * Mat4::scaling({0.5f, 0.5f, 0.5f});
  shadowMatrix_ = toTexture * lightViewProj;
  return true;
}

bool GlRenderer::insideShadowMap(Vec3 world) const {
  const Vec3 s = shadowMatrix_.transformPoint(world);
  // Leaves a border of 5 percent on each side, 0.05 * 40 = 2 m, where blobs are still drawn,
  // because a shadow close to the edge may be cut off. Only the blob's centre is tested, not its
  // radius.
  return s.x > 0.05f && s.x < 0.95f && s.y > 0.05f && s.y < 0.95f && s.z > 0 && s.z < 1;
}

// Safe to call on a half-built set, since each handle is tested and set back to 0. Clearing the
// size makes the next ensureTargets() build anew.
void GlRenderer::releaseTargets() {
  for (GLuint* f : {&msaaFbo_, &resolveFbo_})
    if (*f) glDeleteFramebuffers(1, f), *f = 0;
  for (GLuint* r : {&msaaColor_, &msaaDepth_, &resolveColor_, &resolveDepth_})
    if (*r) glDeleteRenderbuffers(1, r), *r = 0;
  targetW_ = targetH_ = 0;
  hasFrame_ = false;
}

// Returns at once when the size is unchanged, so calling it every frame is cheap. If nothing can
// be made, resolveFbo_ stays 0, draw() returns early, and the next beginFrame() tries again.
void GlRenderer::ensureTargets(int w, int h) {
  if (w == targetW_ && h == targetH_ && resolveFbo_) return;
  releaseTargets();
  // Writes the new handle straight into the member, so that releaseTargets() finds it even if a
  // later step fails.
  auto storage = [&](GLuint& rb, GLenum format, int samples) {
    glGenRenderbuffers(1, &rb);
    glBindRenderbuffer(GL_RENDERBUFFER, rb);
    if (samples)
      glRenderbufferStorageMultisample(GL_RENDERBUFFER, samples, format, w, h);
    else
      glRenderbufferStorage(GL_RENDERBUFFER, format, w, h);
  };
  // The first pass is multisampled if that is wanted, the second is the fallback without it. With
  // samples_ at 0 both passes are plain and the second is a second try.
  for (bool tryMsaa : {samples_ > 0, false}) {
    glGenFramebuffers(1, &resolveFbo_);
    glBindFramebuffer(GL_FRAMEBUFFER, resolveFbo_);
    storage(resolveColor_, GL_RGBA8, 0);
    glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_RENDERBUFFER, resolveColor_);
    if (!tryMsaa) {
      storage(resolveDepth_, GL_DEPTH_COMPONENT24, 0);
      glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_RENDERBUFFER,
                                resolveDepth_);
    }
    bool ok = glCheckFramebufferStatus(GL_FRAMEBUFFER) == GL_FRAMEBUFFER_COMPLETE;
    if (ok && tryMsaa) {
      glGenFramebuffers(1, &msaaFbo_);
      glBindFramebuffer(GL_FRAMEBUFFER, msaaFbo_);
      storage(msaaColor_, GL_RGBA8, samples_);
      glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_RENDERBUFFER, msaaColor_);
      storage(msaaDepth_, GL_DEPTH_COMPONENT24, samples_);
      glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_RENDERBUFFER, msaaDepth_);
      ok = glCheckFramebufferStatus(GL_FRAMEBUFFER) == GL_FRAMEBUFFER_COMPLETE;
    }
    if (ok) {
      targetW_ = w;
      targetH_ = h;
      return;
    }
    // Drops what this pass made, complete or not, before the next pass makes its handles;
    // otherwise the members would be overwritten and the old objects lost.
    releaseTargets();
    if (tryMsaa) {
      log_.error("renderer: multisampled framebuffer incomplete; drawing without msaa");
      samples_ = 0;
    }
  }
  log_.error("renderer: cannot create the " + std::to_string(w) + "x" + std::to_string(h) +
             " framebuffer");
}

const GpuSprite* GlRenderer::lookup(const std::string& name) {
  if (const GpuSprite* s = sprites_.find(name)) return s;
  // One line for each missing name in the life of the renderer, since lookup() runs for every item
  // in every frame.
  if (reported_.find(name) == reported_.end()) {
    reported_.emplace(name, true);
    log_.error("renderer: no sprite named \"" + name + "\"; drawn plain");
  }
  return nullptr;
}

void GlRenderer::addRef(const GpuMesh* gpu, const Mat4& model, const Material& material,
                        Vec2 uvOffset, const Plane planes[6], Vec3 eye) {
  BoundingSphere world = transformBounds(gpu->bounds, model);
  // Measured to the centre for sorting, but culling takes the radius off, so that a large object
  // whose near side is in view stays. With fog ending at 200, a centre at 215 is skipped with
  // radius 10 (205) and kept with radius 20 (195).
  float dist = distance(world.center, eye);
  if (outside(planes, world) || dist - world.radius > cullDistance_) {
    ++stats_.culled;
    return;
  }
  const GpuSprite* tex = material.texture.empty() ? nullptr : lookup(material.texture);
  DrawRef ref{gpu, &model, &material, uvOffset, tex, dist};
  (material.transparent || material.color.a < 1.0f ? transparent_ : opaque_).push_back(ref);
}

// Fills the two draw lists from single items and static batches alike; both go through addRef(),
// which culls them and picks the list.
void GlRenderer::collect(const RenderFrame& frame, const Mat4& viewProj) {
  opaque_.clear();
  transparent_.clear();
  Plane planes[6];
  frustumPlanes(viewProj, planes);
  Vec3 eye = frame.camera.position;
  // Past the end of the fog everything is drawn in the fog colour, which the sky shows at the
  // horizon anyway: skip it.
  cullDistance_ = frame.fog.enabled ? std::max(frame.fog.end, frame.fog.start)
                                    : std::numeric_limits<float>::infinity();
  for (const DrawItem& item : frame.items)
    if (const GpuMesh* gpu = meshes_.get(item.mesh, frame_))
      addRef(gpu, item.model, item.material, item.uvOffset, planes, eye);
  for (StaticBatch* batch : frame.batches) {
    if (!batch) continue;
    for (size_t i = 0; i < batch->groups().size(); ++i) {
      const StaticBatch::Group& g = batch->groups()[i];
      const GpuMesh* gpu = meshes_.get(g.mesh, frame_);
      // A level's merged scenery is tens of megabytes of vertices, never read again once the GL
      // has its copy (kept for as long as the batch lives).
      batch->releaseVertices(i);
      if (gpu) addRef(gpu, identity_, g.material, {}, planes, eye);
    }
  }
  // Opaque: by texture to save binds, then near to far so hidden pixels fail the depth test
  // early. Transparent: far to near.
  std::sort(opaque_.begin(), opaque_.end(), [](const DrawRef& a, const DrawRef& b) {
    if (a.texture != b.texture) return a.texture < b.texture;
    return a.distance < b.distance;
  });
  // Blending depends on order, so distance alone decides here, even where it costs extra texture
  // binds.
  std::sort(transparent_.begin(), transparent_.end(),
            [](const DrawRef& a, const DrawRef& b) { return a.distance > b.distance; });
}

void GlRenderer::drawSky(const RenderFrame& frame, const Mat4& proj) {
  // Only the camera's rotation goes in, so the sky turns with the view but does not shift as the
  // camera travels. The inverse leads from clip space back to a direction for each pixel.
  Mat4 viewRotation = Mat4::rotation(frame.camera.rotation.normalized().conjugate());
  Mat4 inv = (proj * viewRotation).inverse();
  glUseProgram(skyProgram_);
  glUniformMatrix4fv(su_.invViewProj, 1, GL_FALSE, inv.m);
  const Sky& sky = frame.sky;
  glUniform3f(su_.top, sky.top.r, sky.top.g, sky.top.b);
  glUniform3f(su_.horizon, sky.horizon.r, sky.horizon.g, sky.horizon.b);
  const Color& fc = frame.fog.color;
  glUniform3f(su_.fogColor, fc.r, fc.g, fc.b);
  glUniform1f(su_.fogOn, frame.fog.enabled ? 1.0f : 0.0f);
  glBindVertexArray(emptyVao_);
  // A single triangle large enough to cover the view, with corners the vertex shader must work out
  // by itself as no attributes are supplied.
  glDrawArrays(GL_TRIANGLES, 0, 3);
  count(1);
}

// Needs the world program in use and texture unit 0 active with its sampler bound. It is called
// once for opaque and once for transparent refs and sets everything that varies between them.
void GlRenderer::drawRefs(const std::vector<DrawRef>& refs) {
  const GpuSprite* bound = nullptr;
  bool first = true;
  float nm[9];
  for (const DrawRef& r : refs) {
    // first is needed because bound starts as null, which is also the value for "no texture":
    // without it, a list that starts with an untextured mesh would keep the u_textured setting of
    // the list before.
    if (first || r.texture != bound) {
      bound = r.texture;
      first = false;
      glUniform1f(wu_.textured, bound ? 1.0f : 0.0f);
      if (bound) {
        glBindTexture(GL_TEXTURE_2D, bound->texture);
        glUniform1f(wu_.atlas, bound->inAtlas ? 1.0f : 0.0f);
        const UvRect& uv = bound->uv;
        // Passed as corner and size, so the shader can wrap a tiling coordinate to 0..1 and then
        // place it inside the sprite's part of the atlas.
        glUniform4f(wu_.uvRect, uv.u0, uv.v0, uv.u1 - uv.u0, uv.v1 - uv.v0);
      }
    }
    glUniformMatrix4fv(wu_.model, 1, GL_FALSE, r.model->m);
    normalMatrix(*r.model, nm);
    glUniformMatrix3fv(wu_.normalMatrix, 1, GL_FALSE, nm);
    const Color& c = r.material->color;
    glUniform4f(wu_.color, c.r, c.g, c.b, c.a);
    glUniform1f(wu_.unlit, r.material->unlit ? 1.0f : 0.0f);
    glUniform2f(wu_.uvOffset, r.uvOffset.x, r.uvOffset.y);
    glBindVertexArray(r.mesh->vao);
    glDrawElements(GL_TRIANGLES, r.mesh->indexCount, GL_UNSIGNED_INT, nullptr);
    count(r.mesh->indexCount / 3);
  }
}

// Writes blob shadows first and particles after them into one buffer. draw() relies on that order
// to find where the particles begin, and on every particle giving exactly six vertices.
void GlRenderer::buildBillboards(const RenderFrame& frame) {
  billboards_.clear();
  auto quad = [&](Vec3 c0, Vec3 c1, Vec3 c2, Vec3 c3, Color col, float shape) {
    uint8_t r = toByte(col.r), g = toByte(col.g), b = toByte(col.b), a = toByte(col.a);
    BillboardVertex v0{c0.x, c0.y, c0.z, 0, 0, r, g, b, a, shape};
    BillboardVertex v1{c1.x, c1.y, c1.z, 1, 0, r, g, b, a, shape};
    BillboardVertex v2{c2.x, c2.y, c2.z, 1, 1, r, g, b, a, shape};
    BillboardVertex v3{c3.x, c3.y, c3.z, 0, 1, r, g, b, a, shape};
    // Two triangles that share the diagonal from v0 to v2, since there is no index buffer here.
    billboards_.insert(billboards_.end(), {v0, v1, v2, v0, v2, v3});
  };
  for (const ShadowItem& s : frame.shadows) {
    if (shadowActive_ && insideShadowMap(s.position)) continue;  // the map has its real shadow
    // Lifted a little over the ground; polygon offset does the rest.
    Vec3 c = s.position + Vec3{0, 0.02f, 0};
    float r = s.radius;
    // Lies flat, level with the world's axes, whatever the slope of the ground; the shape value 2
    // marks it for the shader.
    quad(c + Vec3{-r, 0, r}, c + Vec3{r, 0, r}, c + Vec3{r, 0, -r}, c + Vec3{-r, 0, -r},
         Color{0, 0, 0, clamp01(s.strength)}, 2.0f);
  }
  for (const Particle& p : frame.particles) {
    float h = p.size * 0.5f, rad = p.rotation * kDeg2Rad;
    // At rotation 0 the axes are camRight_ and camUp_ times half the size, so the quad faces the
    // camera. At 90 degrees ax becomes camUp_ and ay becomes minus camRight_, a turn anticlockwise
    // on the screen.
    float cs = std::cos(rad) * h, sn = std::sin(rad) * h;
    Vec3 ax = camRight_ * cs + camUp_ * sn;  // the quad's rotated half axes
    Vec3 ay = camUp_ * cs - camRight_ * sn;
    quad(p.position - ax + ay, p.position + ax + ay, p.position + ax - ay, p.position - ax - ay,
         p.color, p.shape == ParticleShape::Round ? 1.0f : 0.0f);
  }
  if (!billboards_.empty())
    billboardBuffer_.upload(billboards_.data(), billboards_.size() * sizeof(BillboardVertex));
}

void GlRenderer::drawBillboards(GLint first, GLsizei vertices) {
  if (vertices <= 0) return;
  glBindVertexArray(billboardVao_);
  glDrawArrays(GL_TRIANGLES, first, vertices);
  count(vertices / 3);
}

// Builds the vertices of all items first and uploads them once, then draws batch by batch. Items
// are painted in the order of frame.ui, later ones on top, as there is no depth test.
void GlRenderer::drawUi(const RenderFrame& frame) {
  uiVertices_.clear();
  uiBatches_.clear();
  for (const UiItem& item : frame.ui) {
    size_t before = uiVertices_.size();
    GLuint texture = 0, sampler = clampSampler_;
    if (item.kind == UiKind::Text) {
      const gl::TextCache::Entry* text = texts_.get(item, frame_);
      if (!text) continue;
      texture = text->texture;
      sampler = textSampler_;
      appendTextGeometry(uiVertices_, item, static_cast<float>(text->width),
                         static_cast<float>(text->height));
    } else {
      const GpuSprite* s = item.sprite.empty() ? nullptr : lookup(item.sprite);
      // A missing or unnamed sprite uses the white one, so the item still shows as a plain quad;
      // no sprite info is passed then, as there is no picture size or border to respect.
      const GpuSprite& use = s ? *s : sprites_.white();
      texture = use.texture;
      appendQuadGeometry(uiVertices_, item, use.uv, s ? &s->info : nullptr);
    }
    auto added = static_cast<GLsizei>(uiVertices_.size() - before);
    if (added == 0) continue;
    // Only neighbours are joined, because joining across another texture would change what covers
    // what. Textures A, A, B, A give three batches, not two.
    if (!uiBatches_.empty() && uiBatches_.back().texture == texture)
      uiBatches_.back().count += added;
    else
      uiBatches_.push_back({texture, sampler, static_cast<GLint>(before), added});
  }
  if (uiBatches_.empty()) return;
  uiBuffer_.upload(uiVertices_.data(), uiVertices_.size() * sizeof(UiVertex));
  glDisable(GL_DEPTH_TEST);
  glDepthMask(GL_FALSE);
  glEnable(GL_BLEND);
  // Alpha has its own factors so that the target stays opaque: over a cleared alpha of 1, a source
  // of 0.25 gives 0.25 + 1 * 0.75 = 1, where the colour factors would give 0.8125.
  glBlendFuncSeparate(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
  glUseProgram(uiProgram_);
  Mat4 proj =
      Mat4::orthographic(0, static_cast<float>(width_), 0, static_cast<float>(height_), -1, 1);
  glUniformMatrix4fv(uiProjection_, 1, GL_FALSE, proj.m);
  glUniform1i(uiTexture_, 0);
  glActiveTexture(GL_TEXTURE0);
  glBindVertexArray(uiVao_);
  for (const UiBatch& b : uiBatches_) {
    glBindSampler(0, b.sampler);
    glBindTexture(GL_TEXTURE_2D, b.texture);
    glDrawArrays(GL_TRIANGLES, b.first, b.count);
    count(b.count / 3);
  }
}

// The passes depend on each other's order: shadow map, sky, opaque, blob shadows, transparent,
// particles, UI and last the resolve. The UI is drawn even when drawWorld is off, over the clear
// colour.
void GlRenderer::draw(const RenderFrame& frame) {
  if (width_ <= 0 || height_ <= 0 || !resolveFbo_) return;
  // Raised before the caches are used, so that what this frame asks for is stamped with the new
  // number.
  ++frame_;
  meshes_.sweep(frame_, kKeepMeshFrames);
  texts_.evict(frame_, kKeepTextFrames);

  glBindFramebuffer(GL_FRAMEBUFFER, drawTarget());
  glViewport(0, 0, width_, height_);
  glDisable(GL_CULL_FACE);
  glDisable(GL_SCISSOR_TEST);
  // The UI pass of the last frame switched depth writes off, and glClear() would then leave the
  // old depths in place.
  glDepthMask(GL_TRUE);
  const Color& cc = frame.clearColor;
  glClearColor(cc.r, cc.g, cc.b, 1);
  glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);

  if (frame.drawWorld) {
    shadowActive_ = drawShadowMap(frame);
    // drawShadowMap() may have left its own framebuffer and its square viewport bound.
    glBindFramebuffer(GL_FRAMEBUFFER, drawTarget());
    glViewport(0, 0, width_, height_);
    const CameraView& cam = frame.camera;
    Mat4 proj = projectionMatrix(cam, static_cast<float>(width_) / static_cast<float>(height_));
    Mat4 viewProj = proj * viewMatrix(cam);
    Quat rot = cam.rotation.normalized();
    camRight_ = rot * Vec3::right();
    camUp_ = rot * Vec3::up();
    // With the depth test off nothing is written to depth either, so the sky stays behind
    // everything that follows.
    glDisable(GL_DEPTH_TEST);
    glDisable(GL_BLEND);
    drawSky(frame, proj);

    collect(frame, viewProj);
    const Fog& fog = frame.fog;
    // Turned into a factor so the shader multiplies instead of dividing: fog from 10 to 50 gives 1
    // / 40 = 0.025. The lower bound avoids a division by zero when start and end are equal.
    float fogScale = 1.0f / std::max(fog.end - fog.start, 1e-3f);
    Vec3 light = normalize(frame.light.direction);
    glUseProgram(worldProgram_);
    glUniformMatrix4fv(wu_.viewProj, 1, GL_FALSE, viewProj.m);
    glUniform3f(wu_.cameraPos, cam.position.x, cam.position.y, cam.position.z);
    glUniform3f(wu_.lightDir, light.x, light.y, light.z);
    const Color &lc = frame.light.color, &ac = frame.light.ambient;
    glUniform3f(wu_.lightColor, lc.r, lc.g, lc.b);
    glUniform3f(wu_.ambient, ac.r, ac.g, ac.b);
    glUniform3f(wu_.fogColor, fog.color.r, fog.color.g, fog.color.b);
    glUniform3f(wu_.fog, fog.start, fogScale, fog.enabled ? 1.0f : 0.0f);
    glUniform1i(wu_.texture, 0);
    // The shadow map has unit 1 to itself, because its comparing sampler must not meet the colour
    // textures on unit 0. Unit 0 is made active again below, as drawRefs() binds to the active
    // unit.
    glUniform1i(wu_.shadowMap, 1);
    glUniform1f(wu_.shadowOn, shadowActive_ ? 1.0f : 0.0f);
    glUniformMatrix4fv(wu_.shadowMatrix, 1, GL_FALSE, shadowMatrix_.m);
    glActiveTexture(GL_TEXTURE1);
    glBindTexture(GL_TEXTURE_2D, shadowTexture_);
    glBindSampler(1, shadowSampler_);
    glActiveTexture(GL_TEXTURE0);
    glBindSampler(0, repeatSampler_);
    glEnable(GL_DEPTH_TEST);
    glDepthFunc(GL_LEQUAL);
    drawRefs(opaque_);

    buildBillboards(frame);
    auto particleVertices = static_cast<GLsizei>(frame.particles.size() * 6);
    // The blobs are whatever is not a particle, as some may have been skipped. With 3 blobs and 10
    // particles there are 78 vertices: 60 for particles, 18 for blobs, so the particles start at
    // vertex 18.
    auto shadowVertices = static_cast<GLsizei>(billboards_.size()) - particleVertices;
    glEnable(GL_BLEND);
    glBlendFuncSeparate(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
    // From here on things are still hidden by opaque surfaces but do not hide each other; a pane
    // of glass that wrote depth would cut out the particles behind it.
    glDepthMask(GL_FALSE);
    if (shadowVertices || particleVertices) {
      glUseProgram(billboardProgram_);
      glUniformMatrix4fv(bu_.viewProj, 1, GL_FALSE, viewProj.m);
      glUniform3f(bu_.cameraPos, cam.position.x, cam.position.y, cam.position.z);
      glUniform3f(bu_.fogColor, fog.color.r, fog.color.g, fog.color.b);
      glUniform3f(bu_.fog, fog.start, fogScale, fog.enabled ? 1.0f : 0.0f);
      glEnable(GL_POLYGON_OFFSET_FILL);
      // Pulls the blobs towards the camera so that they win the depth test against the ground they
      // lie on.
      glPolygonOffset(-1, -2);
      drawBillboards(0, shadowVertices);
      glDisable(GL_POLYGON_OFFSET_FILL);
    }
    if (!transparent_.empty()) {
      // Uniforms belong to their program and keep their values, so selecting it again is enough.
      // The same holds for the billboard program below, set up once for both of its draws.
      glUseProgram(worldProgram_);
      drawRefs(transparent_);
    }
    if (particleVertices) {
      glUseProgram(billboardProgram_);
      drawBillboards(shadowVertices, particleVertices);
    }
  }

  drawUi(frame);

  glBindVertexArray(0);
  // A sampler left bound would go on overriding the settings of any texture used on that unit
  // between frames.
  glBindSampler(0, 0);
  glBindSampler(1, 0);
  if (samples_) {
    glBindFramebuffer(GL_READ_FRAMEBUFFER, msaaFbo_);
    glBindFramebuffer(GL_DRAW_FRAMEBUFFER, resolveFbo_);
    // Merges the samples of each pixel into one. GL wants equal sizes for this, so scaling to the
    // window is left to endFrame().
    glBlitFramebuffer(0, 0, width_, height_, 0, 0, width_, height_, GL_COLOR_BUFFER_BIT,
                      GL_NEAREST);
    const GLenum discard[2] = {GL_COLOR_ATTACHMENT0, GL_DEPTH_ATTACHMENT};
    glBindFramebuffer(GL_FRAMEBUFFER, msaaFbo_);
    // Tells the driver that the multisampled contents are no longer needed, which saves tile-based
    // GPUs from writing them to memory. The next draw() starts with a clear, so nothing relies on
    // them.
    glInvalidateFramebuffer(GL_FRAMEBUFFER, 2, discard);
  }
  hasFrame_ = true;
  // Asked once a second, not every frame: the question waits for the GL to catch up, which in a
  // browser is a round trip to its GPU process. A screenshot, which waits anyway, asks too.
  if (frame_ % 60 == 1) reportGlError();
  stats_.cachedMeshes = static_cast<int>(meshes_.size());
  stats_.cachedTexts = static_cast<int>(texts_.size());
}

// Swaps even when there is no picture. hasFrame_ stays set, so if the next draw() is skipped, the
// last picture is shown again.
void GlRenderer::endFrame() {
  if (hasFrame_) {
    PixelSize out = window_.drawableSize();
    glBindFramebuffer(GL_READ_FRAMEBUFFER, resolveFbo_);
    glBindFramebuffer(GL_DRAW_FRAMEBUFFER, 0);
    // Equal sizes are copied pixel for pixel; otherwise, as when the window has just been resized,
    // the picture is stretched smoothly.
    bool same = out.width == targetW_ && out.height == targetH_;
    glBlitFramebuffer(0, 0, targetW_, targetH_, 0, 0, out.width, out.height, GL_COLOR_BUFFER_BIT,
                      same ? GL_NEAREST : GL_LINEAR);
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
  }
  window_.swap();
}

void GlRenderer::reportGlError() {
  if (reportedGlError_) return;  // once: a broken state would repeat every frame
  if (GLenum error = glGetError(); error != GL_NO_ERROR) {
    reportedGlError_ = true;
    log_.error("renderer: GL error " + std::to_string(error) + " in frame " +
               std::to_string(frame_));
  }
}

bool GlRenderer::screenshot(const std::filesystem::path& png) {
  if (!hasFrame_) {
    log_.error("renderer: no frame drawn yet for " + png.string());
    return false;
  }
  reportGlError();
  Bitmap image(targetW_, targetH_);
  glBindFramebuffer(GL_READ_FRAMEBUFFER, resolveFbo_);
  glPixelStorei(GL_PACK_ALIGNMENT, 4);
  glReadPixels(0, 0, targetW_, targetH_, GL_RGBA, GL_UNSIGNED_BYTE, image.rgba.data());
  glBindFramebuffer(GL_READ_FRAMEBUFFER, 0);
  // GL rows run bottom-up; pictures top-down. The window is opaque whatever alpha says.
  const size_t rowBytes = static_cast<size_t>(targetW_) * 4;
  std::vector<uint8_t> row(rowBytes);
  // Swaps rows from both ends towards the middle. With a height of 5, row 0 changes with 4 and 1
  // with 3, while row 2 stays where it is.
  for (int y = 0; y < targetH_ / 2; ++y) {
    uint8_t* a = image.pixel(0, y);
    uint8_t* b = image.pixel(0, targetH_ - 1 - y);
    std::copy(a, a + rowBytes, row.data());
    std::copy(b, b + rowBytes, a);
    std::copy(row.begin(), row.end(), b);
  }
  for (size_t i = 3; i < image.rgba.size(); i += 4)
    image.rgba[i] = 255;
  return savePng(image, png, log_);
}

}  // namespace

// Returns null after logging when set-up fails; what was made until then is freed by the
// destructor. The window is kept by reference and must outlive the renderer.
std::unique_ptr<Renderer> createGlRenderer(RenderSurface& window,
                                           const std::filesystem::path& assetRoot, Log& log,
                                           RendererOptions options) {
  auto renderer = std::make_unique<GlRenderer>(window, assetRoot, log, options);
  if (!renderer->init()) {
    log.error("renderer: GL set-up failed");
    return nullptr;
  }
  return renderer;
}

}  // namespace engine
