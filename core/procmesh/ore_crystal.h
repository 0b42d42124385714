#pragma once
// One ore crystal: a six-sided column narrowing to a pointed tip, whose vertex
// colours carry the ore-crystal shading's data (height fraction, glow phase,
// highlight weight) rather than colours.

#include "core/mesh_data.h"

namespace mirt::core::procmesh {

// A crystal of height h and foot radius r standing on y = 0 along +y: the
// shoulder ring at (1 - f) h shrunk by the taper t, the tip at h, the rings
// turned by phi radians. 18 flat facets, 54 vertices, no cap under the foot.
MeshData ore_rock_mesh(float h, float r, float taper, float tip, float phase, float hero, float phi);

}  // namespace mirt::core::procmesh
