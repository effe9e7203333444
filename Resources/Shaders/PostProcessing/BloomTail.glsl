#version 450

// The bloom chain's last levels in one group: with M mips, the downsample pairs of mips M - 4 and M - 3 (each a
// halving into the intermediate chain and its blur back into the downsample chain) and the first upsample (mip
// M - 4), each mip written as the programs of one level write it (PostProcessing/Bloom.glsl, BloomBlur.glsl,
// BloomUpsample.glsl). Mip M - 4 is under 16 texels along its shorter side (the chain's mips follow the shorter
// side), so a row of 8 invocations, a block each, walks each level in a few steps. On the CPU device a dispatch
// of levels this small costs more than their work, so one dispatch does what took five. The group runs on one
// thread and reads back through storage images, which cost more per texel than the sampled reads: taking in mip
// M - 5 too (four times the steps) cost about what its three dispatches saved, and so did keeping the levels in
// shared memory, which the device reads one invocation at a time.
#pragma stage compute
// The group reads each level it writes back after a barrier, through the same storage image.
layout(set = 0, binding = 0, rgba16f) coherent uniform image2D o_Down[2]; // the downsample chain's mips M - 4, M - 3
layout(set = 0, binding = 1) uniform texture2D u_Texture; // its mip M - 5, which the first halving reads
layout(set = 0, binding = 2, rgba16f) coherent uniform image2D o_Half[2]; // the intermediate chain's mips M - 4, M - 3
layout(set = 0, binding = 3) writeonly uniform image2D o_Up; // the upsample chain's mip M - 4

#include "Include/Post/BloomBlocks.glslh"

// The levels the group reads back, by number: each call names a constant one, so the switch folds away (the arrays
// of images are indexed by constants only).
#define DOWN(k) (k)
#define HALF(k) (2 + (k))

ivec2 LevelSize(int level)
{
    switch (level) {
    case 0: return imageSize(o_Down[0]);
    case 1: return imageSize(o_Down[1]);
    case 2: return imageSize(o_Half[0]);
    default: return imageSize(o_Half[1]);
    }
}

vec3 LevelTexel(int level, ivec2 texel)
{
    switch (level) {
    case 0: return imageLoad(o_Down[0], texel).rgb;
    case 1: return imageLoad(o_Down[1], texel).rgb;
    case 2: return imageLoad(o_Half[0], texel).rgb;
    default: return imageLoad(o_Half[1], texel).rgb;
    }
}

#define BLOOM_SOURCE int
#define BLOOM_FETCH(source, texel) LevelTexel(source, texel)
#define BLOOM_SIZE(source) LevelSize(source)
#define BLOOM_NAME(name) name##OfLevel
#include "Include/Post/BloomFilters.glslh"

// Writes the block that the level's edge leaves, clamped as the per-level programs write it.
#define STORE_BLOCK(image, first, size, colors)                                                                      \
    [[unroll]] for (int k = 0; k < BLOCK * BLOCK; k++) {                                                             \
        const ivec2 texel = first + ivec2(k % BLOCK, k / BLOCK);                                                     \
        if (all(lessThan(texel, size)))                                                                              \
            imageStore(image, texel, vec4(max(colors[k], vec3(0.0)), 1.0));                                          \
    }

void Sync()
{
    memoryBarrierImage();
    barrier();
}

// The upsample's mean of the downsample chain's texel and the tent of the coarser level.
void Upsample(int coarser, int down, ivec2 first, out vec3 colors[BLOCK * BLOCK])
{
    const ivec2 size = LevelSize(down);
    UpsampleBlockOfLevel(coarser, first, size, colors);
    [[unroll]] for (int k = 0; k < BLOCK * BLOCK; k++)
        colors[k] = 0.5 * (LevelTexel(down, min(first + ivec2(k % BLOCK, k / BLOCK), size - 1)) + colors[k]);
}

// One row of invocations, which walks each level's rows of blocks: the device runs every invocation of a group
// through every step, the ones past a level's edge too, but leaves a loop once no invocation goes on. The loops
// end at the images' sizes, not at a push constant, which the driver would compile into the program.
layout(local_size_x = 8, local_size_y = 1) in;
#define EACH_BLOCK(size, step)                                                                                       \
    for (int y = 0; y < size.y; y += BLOCK) {                                                                        \
        for (int x = column; x < size.x; x += 8 * BLOCK) {                                                           \
            const ivec2 first = ivec2(x, y);                                                                         \
            step                                                                                                     \
        }                                                                                                            \
    }                                                                                                                \
    Sync();

void main()
{
    const int column = int(gl_LocalInvocationID.x) * BLOCK;
    const ivec2 size[2] = ivec2[](imageSize(o_Down[0]), imageSize(o_Down[1]));
    vec3 colors[BLOCK * BLOCK];
    // Barriers only between the steps, which every invocation reaches.
#define HALVE_AND_BLUR(level, halve)                                                                                 \
    EACH_BLOCK(size[level], halve; STORE_BLOCK(o_Half[level], first, size[level], colors))                          \
    EACH_BLOCK(size[level], BlurBlockOfLevel(HALF(level), first, colors);                                            \
                            STORE_BLOCK(o_Down[level], first, size[level], colors))
    HALVE_AND_BLUR(0, DownsampleBlock(u_Texture, first, size[0], colors))
    HALVE_AND_BLUR(1, DownsampleBlockOfLevel(DOWN(0), first, size[1], colors))
    EACH_BLOCK(size[0], Upsample(DOWN(1), DOWN(0), first, colors); STORE_BLOCK(o_Up, first, size[0], colors))
}
