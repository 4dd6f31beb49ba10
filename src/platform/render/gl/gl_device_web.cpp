#include <emscripten.h>

#include <cstdlib>

#include "gl/gl_util.h"

namespace engine::gl {

namespace {

// The current WebGL context's unmasked renderer (WEBGL_debug_renderer_info), else its plain
// one; a string the caller frees.
EM_JS(char*, chWebGlRenderer, (), {
  const gl = GLctx;
  if (!gl) return 0;
  const info = gl.getExtension("WEBGL_debug_renderer_info");
  const name =
      (info && gl.getParameter(info.UNMASKED_RENDERER_WEBGL)) || gl.getParameter(gl.RENDERER) || "";
  const size = lengthBytesUTF8(name) + 1;
  const text = _malloc(size);
  stringToUTF8(name, text, size);
  return text;
});

}  // namespace

std::string deviceName() {
  char* name = chWebGlRenderer();
  if (!name) return "";
  std::string out = name;
  std::free(name);
  return out;
}

}  // namespace engine::gl
