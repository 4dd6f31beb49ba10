// Small GL helpers shared by the GL renderer's parts. Internal to the platform library.
#pragma once

#include <GLES3/gl3.h>

#include <cstddef>
#include <initializer_list>
#include <string>
#include <vector>

namespace engine {
class Log;
struct Bitmap;
struct MipChain;
}  // namespace engine

namespace engine::gl {

// The device that draws (GL_RENDERER). In a browser tab that is the browser's unmasked renderer
// where it tells it (WebGL hides the device behind "WebKit WebGL"), so a software rasterizer
// there is known as one too.
std::string deviceName();

// A linked program; 0 (with error lines) when a stage does not compile or link.
GLuint buildProgram(const char* vertexSource, const char* fragmentSource, const char* label,
                    Log& log);

// A vertex buffer refilled every frame; grows by doubling and never shrinks.
class StreamBuffer {
 public:
  StreamBuffer() = default;
  StreamBuffer(const StreamBuffer&) = delete;
  StreamBuffer& operator=(const StreamBuffer&) = delete;
  ~StreamBuffer();
  // Binds the buffer to GL_ARRAY_BUFFER and uploads `bytes`.
  void upload(const void* data, size_t bytes);
  GLuint id() const { return id_; }

 private:
  GLuint id_ = 0;
  size_t capacity_ = 0;
};

// Vertex layout of the bound array buffer into the bound vertex array: attribute i takes
// location i. Floats as they are, unsigned bytes read as 0..1.
struct Attribute {
  GLint size;
  GLenum type;
  size_t offset;
};
void setAttributes(GLsizei stride, std::initializer_list<Attribute> attributes);

enum class TextureWrap { Clamp, Repeat };
// RGBA8 texture with trilinear filtering of `picture`'s levels, which stop where it does. The
// levels come made (buildMipChain): a software GL would compile code to make them on the first
// glGenerateMipmap, which costs more at start-up than averaging the pixels here.
GLuint createTexture(const MipChain& picture, TextureWrap wrap);
// An RGBA8 texture of `levels` mip levels, sampled like createTexture's, its pixels still to be
// filled in (glTexSubImage2D); left bound to GL_TEXTURE_2D.
GLuint createEmptyTexture(int width, int height, int levels, TextureWrap wrap);
// Copies rows [firstRow, firstRow + rows) of `image` into mip level `level` of the texture bound
// to GL_TEXTURE_2D.
void copyRows(const Bitmap& image, int level, int firstRow, int rows);

}  // namespace engine::gl
