/*
 * Packs convex hulls and triangle meshes into byte payloads, unpacks them with checks, and
 * measures the volume and surface area of a computed hull. A payload is a four-byte tag, a
 * version, a small header with counts and then the raw points, followed by indices for a mesh. The
 * encoders and decoders have to agree on that order field by field. Decoding goes through
 * PayloadReader, which stops at the first problem and reports a message with the byte offset.
 */
#include "Tovin/Physics/Bullet/BulletCookedShapes.h"

#include <cmath>
#include <cstring>

#include <LinearMath/btConvexHullComputer.h>

namespace Tovin {

namespace {

// Header accepts exactly this value, so raising it makes payloads written before the change fail
// to decode.
constexpr uint32_t PayloadVersion = 1;

// Copies the bytes as they lie in memory, so numbers are stored in the byte order of the machine
// that writes them.
void Put(std::vector<uint8_t>& bytes, const void* data, size_t size)
{
    const auto* begin = static_cast<const uint8_t*>(data);
    bytes.insert(bytes.end(), begin, begin + size);
}

void PutU32(std::vector<uint8_t>& bytes, uint32_t value) { Put(bytes, &value, 4); }

void PutPoints(std::vector<uint8_t>& bytes, const std::vector<glm::vec3>& points)
{
    for (const glm::vec3& point : points)
        Put(bytes, &point[0], 12);
}

// Reads fields off a payload; every read checks the bytes left first.
class PayloadReader {
public:
    PayloadReader(std::span<const uint8_t> payload, CookedPayloadError& error) : m_Payload(payload), m_Error(error) {}

    bool Read(void* destination, uint64_t size, const char* what)
    {
        // m_At does not pass the payload's size, so the subtraction cannot wrap, whereas m_At +
        // size could for a huge size.
        if (size > m_Payload.size() - m_At)
            return Fail(what);
        std::memcpy(destination, m_Payload.data() + m_At, size_t(size));
        m_At += size;
        return true;
    }
    bool ReadU32(uint32_t& value, const char* what) { return Read(&value, 4, what); }
    // Checks that count items would fit without consuming anything. It divides because count *
    // each could overflow: with 100 bytes left and 12 per item, 8 fit and 9 fail.
    bool Expect(uint64_t count, uint64_t each, const char* what)
    {
        if (each != 0 && count > (m_Payload.size() - m_At) / each)
            return Fail(what);
        return true;
    }
    bool Header(const char* tag)
    {
        char found[4] = {};
        if (!Read(found, 4, "payload shorter than its tag"))
            return false;
        if (std::memcmp(found, tag, 4) != 0) {
            // Back to the start, so the reported offset is that of the tag and not of the byte
            // after it.
            m_At = 0;
            return Fail("unknown payload tag");
        }
        uint32_t version = 0;
        if (!ReadU32(version, "payload shorter than its version"))
            return false;
        if (version != PayloadVersion) {
            m_At -= 4;
            return Fail("unknown payload version");
        }
        return true;
    }
    bool ReadPoints(std::vector<glm::vec3>& points, uint32_t count, const char* what)
    {
        // Comes before the resize, so a corrupt count fails here instead of asking for a huge
        // allocation. It also means the reads in the loop cannot run out of bytes.
        if (!Expect(count, 12, what))
            return false;
        points.resize(count);
        for (glm::vec3& point : points)
            Read(&point[0], 12, what);
        return true;
    }
    // Returns false in every case so that callers can report and leave in one statement.
    bool Fail(const char* what)
    {
        m_Error = {what, m_At};
        return false;
    }
    bool AtEnd(const char* what) { return m_At == m_Payload.size() || Fail(what); }
    uint64_t Position() const { return m_At; }

private:
    std::span<const uint8_t> m_Payload;
    CookedPayloadError& m_Error;
    uint64_t m_At = 0;
};

} // namespace

std::vector<uint8_t> EncodeCookedConvex(const CookedConvex& convex)
{
    std::vector<uint8_t> bytes;
    // Tag, version, margin and point count take 4 bytes each; a hull of 4 points comes to 16 + 48
    // = 64 bytes.
    bytes.reserve(16 + convex.Points.size() * 12);
    Put(bytes, "BTCV", 4);
    PutU32(bytes, PayloadVersion);
    Put(bytes, &convex.Margin, 4);
    PutU32(bytes, uint32_t(convex.Points.size()));
    PutPoints(bytes, convex.Points);
    return bytes;
}

std::vector<uint8_t> EncodeCookedTriangles(const CookedTriangles& triangles)
{
    std::vector<uint8_t> bytes;
    bytes.reserve(16 + triangles.Vertices.size() * 12 + triangles.Indices.size() * 4);
    Put(bytes, "BTTM", 4);
    PutU32(bytes, PayloadVersion);
    PutU32(bytes, uint32_t(triangles.Vertices.size()));
    // The count is in triangles, so Indices has to hold whole groups of three. One triangle with 3
    // vertices takes 16 + 36 + 12 = 64 bytes.
    PutU32(bytes, uint32_t(triangles.Indices.size() / 3));
    PutPoints(bytes, triangles.Vertices);
    for (uint32_t index : triangles.Indices)
        PutU32(bytes, index);
    return bytes;
}

// The output is filled while reading, so after a failure it may hold part of the payload and must
// not be used.
bool DecodeCookedConvex(std::span<const uint8_t> payload, CookedConvex& convex, CookedPayloadError& error)
{
    PayloadReader reader(payload, error);
    uint32_t count = 0;
    if (!reader.Header("BTCV") || !reader.Read(&convex.Margin, 4, "payload shorter than its margin") ||
        !reader.ReadU32(count, "payload shorter than its point count"))
        return false;
    return reader.ReadPoints(convex.Points, count, "hull point count past the payload") &&
           reader.AtEnd("bytes after the hull points");
}

bool DecodeCookedTriangles(std::span<const uint8_t> payload, CookedTriangles& triangles, CookedPayloadError& error)
{
    PayloadReader reader(payload, error);
    uint32_t vertexCount = 0, triangleCount = 0;
    if (!reader.Header("BTTM") || !reader.ReadU32(vertexCount, "payload shorter than its vertex count") ||
        !reader.ReadU32(triangleCount, "payload shorter than its triangle count"))
        return false;
    // The triangle count is checked after the vertices are consumed, because it is measured
    // against the bytes left at that point.
    if (!reader.ReadPoints(triangles.Vertices, vertexCount, "vertex count past the payload") ||
        !reader.Expect(triangleCount, 12, "triangle count past the payload"))
        return false;
    triangles.Indices.resize(size_t(triangleCount) * 3);
    for (uint32_t& index : triangles.Indices) {
        // Taken before the read, so the error points at the bad index and not behind it.
        const uint64_t at = reader.Position();
        reader.ReadU32(index, "triangle count past the payload");
        // With 3 vertices the valid indices are 0 to 2. This also refuses any triangle when there
        // are no vertices.
        if (index >= vertexCount) {
            error = {"triangle index past the vertex count", at};
            return false;
        }
    }
    return reader.AtEnd("bytes after the triangles");
}

double ComputedHullVolume(const btConvexHullComputer& hull, const btVector3& scale, double* surfaceArea)
{
    if (surfaceArea)
        *surfaceArea = 0.0;
    if (hull.vertices.size() == 0)
        return 0.0;
    // Measuring from a corner of the hull keeps the numbers small when it lies far from the
    // origin. The scale is applied to the points first, since an uneven one changes each face's
    // area differently.
    const btVector3 origin = hull.vertices[0] * scale;
    double volume = 0.0;
    for (int f = 0; f < hull.faces.size(); f++) {
        const btConvexHullComputer::Edge* first = &hull.edges[hull.faces[f]];
        const btVector3 a = hull.vertices[first->getSourceVertex()] * scale - origin;
        const btConvexHullComputer::Edge* edge = first->getNextEdgeOfFace();
        btVector3 b = hull.vertices[edge->getSourceVertex()] * scale - origin;
        // Splits the face into a fan of triangles around its first corner; a face with 5 corners
        // gives 3.
        for (edge = edge->getNextEdgeOfFace(); edge != first; edge = edge->getNextEdgeOfFace()) {
            const btVector3 c = hull.vertices[edge->getSourceVertex()] * scale - origin;
            // The signed volume of the tetrahedron between the origin point and the triangle.
            // Edges of length 1 along x, y and z give 1/6.
            volume += double(a.dot(b.cross(c))) / 6.0;
            if (surfaceArea)
                *surfaceArea += double((b - a).cross(c - a).length()) / 2.0;
            b = c;
        }
    }
    // The sign of the sum follows the winding of the faces, and a mirroring scale flips it.
    return std::abs(volume);
}

// Runs the full decode and throws the result away, so it accepts exactly what the decoders accept.
// An empty payload passes, and types other than Convex are read as triangles.
bool CheckCookedPayload(MeshColliderType type, std::span<const uint8_t> payload, CookedPayloadError& error)
{
    if (payload.empty())
        return true;
    if (type == MeshColliderType::Convex) {
        CookedConvex convex;
        return DecodeCookedConvex(payload, convex, error);
    }
    CookedTriangles triangles;
    return DecodeCookedTriangles(payload, triangles, error);
}

} // namespace Tovin
