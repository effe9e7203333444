/*
 * Gives scripts noise generators through handles, plus one shared generator for the calls that
 * take no handle. A constructor registers a handle, the property and sampling calls resolve it
 * through FindNoise, and the destructor unregisters it before freeing. The getters and the sampler
 * return zero for an invalid handle.
 */
#include <mutex>
#include <unordered_set>

#include "InternalCalls.g.h"
#include "Tovin/Core/Log.h"
#include "Tovin/Core/Noise.h"

namespace Tovin::InternalCalls {

namespace {

// A script's handle is the address of a cell holding its generator. Only handles made here and not yet
// destroyed are followed: a stale or forged value is reported and changes nothing.
std::mutex s_HandleMutex;
std::unordered_set<uint64_t> s_LiveHandles;

Noise* FindNoise(uint64_t handle)
{
    {
        // The cell is read under the lock, so a destructor on another thread can't free it between
        // the check and the read. The lock ends on return and does not cover use of the generator.
        std::lock_guard lock(s_HandleMutex);
        if (s_LiveHandles.contains(handle))
            return *reinterpret_cast<Noise**>(handle);
    }
    TV_CORE_ERROR_TAG("Scripting", "Noise handle {} is not valid", handle);
    return nullptr;
}

// The generator Noise_Perlin samples and Noise_SetSeed reseeds: the defaults, seed 1337.
Noise& SharedNoise()
{
    static Noise s_Noise(1337);
    return s_Noise;
}

} // namespace

uint64_t Noise_Constructor(int32_t seed)
{
    Noise** cell = new Noise*(nullptr);
    // The cell is filled before its handle is registered, so a lookup can't find an empty one.
    Noise::Create(cell, seed);
    const uint64_t handle = reinterpret_cast<uint64_t>(cell);
    std::lock_guard lock(s_HandleMutex);
    s_LiveHandles.insert(handle);
    return handle;
}

void Noise_Destructor(uint64_t handle)
{
    // Zero is ignored without an error, so a script object that never got a generator can be
    // destroyed quietly.
    if (handle == 0)
        return;
    {
        std::lock_guard lock(s_HandleMutex);
        // Erasing decides who frees: a second call with the same handle finds nothing and is
        // reported.
        if (s_LiveHandles.erase(handle)) {
            Noise** cell = reinterpret_cast<Noise**>(handle);
            Noise::Destroy(cell);
            delete cell;
            return;
        }
    }
    TV_CORE_ERROR_TAG("Scripting", "Noise handle {} is not valid", handle);
}

float Noise_GetFrequency(uint64_t handle)
{
    Noise* noise = FindNoise(handle);
    return noise ? noise->Frequency : 0.0f;
}

void Noise_SetFrequency(uint64_t handle, float frequency)
{
    if (Noise* noise = FindNoise(handle))
        noise->Frequency = frequency;
}

int32_t Noise_GetFractalOctaves(uint64_t handle)
{
    Noise* noise = FindNoise(handle);
    return noise ? noise->Octaves : 0;
}

void Noise_SetFractalOctaves(uint64_t handle, int32_t octaves)
{
    if (Noise* noise = FindNoise(handle)) {
        noise->Octaves = octaves;
        // The fractal bounding is refreshed whenever octaves or gain change; lacunarity and
        // frequency are set without it.
        noise->UpdateFractalBounding();
    }
}

float Noise_GetFractalLacunarity(uint64_t handle)
{
    Noise* noise = FindNoise(handle);
    return noise ? noise->Lacunarity : 0.0f;
}

void Noise_SetFractalLacunarity(uint64_t handle, float lacunarity)
{
    if (Noise* noise = FindNoise(handle))
        noise->Lacunarity = lacunarity;
}

float Noise_GetFractalGain(uint64_t handle)
{
    Noise* noise = FindNoise(handle);
    return noise ? noise->Gain : 0.0f;
}

void Noise_SetFractalGain(uint64_t handle, float gain)
{
    if (Noise* noise = FindNoise(handle)) {
        noise->Gain = gain;
        noise->UpdateFractalBounding();
    }
}

float Noise_Get(uint64_t handle, float x, float y)
{
    Noise* noise = FindNoise(handle);
    return noise ? noise->Get(x, y) : 0.0f;
}

void Noise_SetSeed(int32_t seed) { SharedNoise().SetSeed(seed); }

float Noise_Perlin(float x, float y)
{
    Noise& noise = SharedNoise();
    // Set on every call, so the shared generator samples Perlin noise whatever its default kind.
    noise.Kind = Noise::Perlin;
    return noise.Get(x, y);
}

} // namespace Tovin::InternalCalls
