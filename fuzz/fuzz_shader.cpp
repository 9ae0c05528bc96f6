// Arbitrary text into the shader assembler: it must end in GLSL or in an error that
// names a line, never both, never neither, and never crash.
#include "fuzz_target.h"
#include "platform/shader_assembler.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>

QN_FUZZ_TARGET(shader, data, size) {
    QN::platform::AssembledShader s =
        QN::platform::assembleShader(reinterpret_cast<const char*>(data), size);
    if (s.ok == s.glsl.empty() || s.ok == !s.error.empty()) std::abort();
    if (!s.ok && s.error.compare(0, 5, "line ") != 0) std::abort();
    if (s.ok && s.kind == QN::platform::ShaderKind::None) std::abort();
    return 0;
}
