/*
 * Asks whichever vendor extension is present and widens its kilobytes before the shift, since
 * 2097152 << 10 overflows a 32-bit int.
 */
#include "gl/texture_memory.h"

#include <GL/glew.h>

size_t driverTextureMemory()
{
    GLint kilobytes[4] = {0, 0, 0, 0};
    if (GLEW_NVX_gpu_memory_info)
        glGetIntegerv(GL_GPU_MEMORY_INFO_CURRENT_AVAILABLE_VIDMEM_NVX, kilobytes);
    else if (GLEW_ATI_meminfo)
        glGetIntegerv(GL_TEXTURE_FREE_MEMORY_ATI, kilobytes);
    return kilobytes[0] > 0 ? size_t(kilobytes[0]) << 10 : 0;
}
