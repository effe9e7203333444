#pragma once

#include <cstdint>
#include <vector>

#include "Tovin/Core/Ref.h"
#include "Tovin/Renderer/MeshSource.h"
#include "Tovin/Renderer/TrackCodec.h"

namespace Tovin::Testing {

// Three vertices facing +Z at (0, 0, 0), (1, 0, 0) and (0, 1, 0).
std::vector<Vertex> TriangleVertices();
// One triangle over TriangleVertices, a skeleton Root -> Arm (at (1, 0, 0)), one bone info per bone, every
// vertex on bone info 1, and a root node naming submesh 0.
Ref<MeshSource> RiggedTriangleSource();
// Tracks that move along x by 0.1 per sample, track i at y = i; track 0 is the root, the others its children.
CompressedTracks* LinearClip(uint32_t trackCount, uint32_t samples, float sampleRate);
// Writes the source's pack record through the active asset manager (the source is added as a memory-only
// asset and removed again).
std::vector<uint8_t> MeshSourceRecord(const Ref<MeshSource>& source);

} // namespace Tovin::Testing
