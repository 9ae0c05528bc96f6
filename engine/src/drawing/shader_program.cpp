#include "drawing/shader_program.h"

namespace QN {

// The device shaders stay: owners delete them through the render system first.
VertexShaderDX8::~VertexShaderDX8() = default;
VertexShader::~VertexShader() = default;
ShaderProgramDX8::~ShaderProgramDX8() = default;
ShaderProgram::~ShaderProgram() = default;

}  // namespace QN
