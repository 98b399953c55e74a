// What the driver reports free for textures (GL_NVX_gpu_memory_info, GL_ATI_meminfo).
#pragma once

#include <cstddef>

// In bytes; 0 where the driver reports nothing (a context is current).
size_t driverTextureMemory();
