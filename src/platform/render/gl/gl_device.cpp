/*
 * Asks GL for its renderer string, empty when GL gives none.
 */
#include "gl/gl_util.h"

namespace engine::gl {

std::string deviceName() {
  const GLubyte* name = glGetString(GL_RENDERER);
  return name ? reinterpret_cast<const char*>(name) : "";
}

}  // namespace engine::gl
