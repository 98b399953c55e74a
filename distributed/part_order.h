// The order in which the ranks' parts lie from the eye, for blending their pictures front to
// back. The parts are slabs across one axis: a ray passes them in order along it, so the slab
// holding the eye comes first and the others by how many slabs lie between (any two on opposite
// sides of the eye are never on one ray).
#pragma once

#include "gl/shader_constants.h"

#include <vector>

// The ranks front to back for an eye at eyeAlongAxis (texture space along the layout's axis,
// 0..1 across the volume, outside it beyond either end); ranks without a part come last.
std::vector<int> partOrderFromEye(const SlabLayout& layout, double eyeAlongAxis, int ranks);
