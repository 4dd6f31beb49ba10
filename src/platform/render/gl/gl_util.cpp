/*
 * Wraps the GL calls that the renderer's parts have in common: building programs, describing
 * vertex layouts, refilling a vertex buffer and creating mipmapped textures. When a shader or
 * program fails to build, the error is logged, the object deleted and 0 returned, so callers have
 * nothing to clean up. Textures are made in two steps, storage first and pixels after. The second
 * step writes to whatever texture is bound, so the same row copy serves a whole picture or a few
 * rows of it.
 */
#include "gl/gl_util.h"

#include <algorithm>

#include "platform/core/log.h"
#include "platform/render/picture_codec.h"

namespace engine::gl {

namespace {

// True when `status` of the shader or program is set; otherwise says why and deletes it.
template <class GetIv, class GetLog, class Delete>
bool check(GLuint object, GLenum status, GetIv getIv, GetLog getLog, Delete del,
           const std::string& what, Log& log) {
  GLint ok = 0;
  getIv(object, status, &ok);
  if (ok) return true;
  char info[2048] = {};
  getLog(object, sizeof info, nullptr, info);
  log.error("renderer: " + what + ": " + info);
  del(object);
  return false;
}

GLuint compile(GLenum stage, const char* source, const char* label, Log& log) {
  GLuint shader = glCreateShader(stage);
  glShaderSource(shader, 1, &source, nullptr);
  glCompileShader(shader);
  std::string what =
      std::string(label) + (stage == GL_VERTEX_SHADER ? " vertex" : " fragment") + " shader";
  return check(shader, GL_COMPILE_STATUS, glGetShaderiv, glGetShaderInfoLog, glDeleteShader, what,
               log)
             ? shader
             : 0;
}

}  // namespace

GLuint buildProgram(const char* vertexSource, const char* fragmentSource, const char* label,
                    Log& log) {
  GLuint vs = compile(GL_VERTEX_SHADER, vertexSource, label, log);
  GLuint fs = compile(GL_FRAGMENT_SHADER, fragmentSource, label, log);
  // Both stages are compiled before either is tested, so one call reports the errors of both.
  if (!vs || !fs) {
    if (vs) glDeleteShader(vs);
    if (fs) glDeleteShader(fs);
    return 0;
  }
  GLuint program = glCreateProgram();
  glAttachShader(program, vs);
  glAttachShader(program, fs);
  glLinkProgram(program);
  // An attached shader is only marked for deletion here and goes when the program does, which
  // leaves the program as the single object to delete.
  glDeleteShader(vs);
  glDeleteShader(fs);
  return check(program, GL_LINK_STATUS, glGetProgramiv, glGetProgramInfoLog, glDeleteProgram,
               std::string(label) + " program", log)
             ? program
             : 0;
}

void setAttributes(GLsizei stride, std::initializer_list<Attribute> attributes) {
  GLuint location = 0;
  for (const Attribute& a : attributes) {
    glEnableVertexAttribArray(location);
    glVertexAttribPointer(location++, a.size, a.type,
                          a.type == GL_UNSIGNED_BYTE ? GL_TRUE : GL_FALSE, stride,
                          reinterpret_cast<void*>(a.offset));
  }
}

StreamBuffer::~StreamBuffer() {
  if (id_) glDeleteBuffers(1, &id_);
}

void StreamBuffer::upload(const void* data, size_t bytes) {
  if (!id_) glGenBuffers(1, &id_);
  glBindBuffer(GL_ARRAY_BUFFER, id_);
  if (bytes > capacity_) {
    // At least doubling keeps reallocations rare: with 1000 bytes held, 1200 gets 2000, while 5000
    // gets exactly 5000. glBufferData drops the old contents, and the upload below starts again
    // from offset 0.
    capacity_ = std::max<size_t>(bytes, capacity_ * 2);
    glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(capacity_), nullptr, GL_STREAM_DRAW);
  }
  if (bytes) glBufferSubData(GL_ARRAY_BUFFER, 0, static_cast<GLsizeiptr>(bytes), data);
}

namespace {

void setSampling(TextureWrap wrap) {
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR_MIPMAP_LINEAR);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
  GLint mode = wrap == TextureWrap::Repeat ? GL_REPEAT : GL_CLAMP_TO_EDGE;
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, mode);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, mode);
}

}  // namespace

GLuint createTexture(const MipChain& picture, TextureWrap wrap) {
  // at() throws on a picture without levels, before any GL object is made.
  const Bitmap& base = picture.levels.at(0);
  GLuint tex =
      createEmptyTexture(base.width, base.height, static_cast<int>(picture.levels.size()), wrap);
  for (std::size_t level = 0; level < picture.levels.size(); ++level)
    copyRows(picture.levels[level], static_cast<int>(level), 0, picture.levels[level].height);
  return tex;
}

GLuint createEmptyTexture(int width, int height, int levels, TextureWrap wrap) {
  GLuint tex = 0;
  glGenTextures(1, &tex);
  glBindTexture(GL_TEXTURE_2D, tex);
  // Immutable storage: sampling stops at its last level by itself.
  glTexStorage2D(GL_TEXTURE_2D, levels, GL_RGBA8, width, height);
  setSampling(wrap);
  return tex;
}

void copyRows(const Bitmap& image, int level, int firstRow, int rows) {
  // At four bytes a pixel each row length is a multiple of 4, so this alignment adds no padding.
  // Both values are set on each call because pixel store state belongs to the whole context.
  glPixelStorei(GL_UNPACK_ALIGNMENT, 4);
  glPixelStorei(GL_UNPACK_ROW_LENGTH, 0);
  glTexSubImage2D(GL_TEXTURE_2D, level, 0, firstRow, image.width, rows, GL_RGBA, GL_UNSIGNED_BYTE,
                  image.pixel(0, firstRow));
}

}  // namespace engine::gl
