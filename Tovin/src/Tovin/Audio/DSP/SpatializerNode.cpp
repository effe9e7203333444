/*
 * Mixes a block of source channels into output channels through a gain matrix, and passes new
 * matrices from the writing thread to the device thread through one atomic pointer. A writer
 * empties the slot with BeginWrite, fills the spare matrix and stores it with Publish. Process
 * briefly empties the same slot, copies the gains to Target and puts the pointer back, then ramps
 * from Current to Target over the block. SizeGains must have given the matrices their shape before
 * any of this, which CreateSpatializerNode does before the holder receives the node.
 */
#include "Tovin/Audio/DSP/SpatializerNode.h"

#include <thread>

namespace Tovin::Audio::DSP {

namespace {
// The bus counts are left open here; the node config in CreateSpatializerNode supplies one input
// and one output bus.
const Graph::NodeVTable SpatializerVTable{&spatializer_node::Process, Graph::UnknownBusCount,
                                          Graph::UnknownBusCount, 0};

// out[k * outChannels + j] += gain * in[k * inChannels + i], four frames at a time.
void MixConstant(const float* in, float* out, uint32_t frames, uint32_t inChannels, uint32_t outChannels,
                 uint32_t i, uint32_t j, float gain)
{
    uint32_t k = 0;
    for (; k + 4 <= frames; k += 4) {
        out[(k + 0) * outChannels + j] += gain * in[(k + 0) * inChannels + i];
        out[(k + 1) * outChannels + j] += gain * in[(k + 1) * inChannels + i];
        out[(k + 2) * outChannels + j] += gain * in[(k + 2) * inChannels + i];
        out[(k + 3) * outChannels + j] += gain * in[(k + 3) * inChannels + i];
    }
    // Takes the frames left over from the groups of four: of 10 frames, the last two.
    for (; k < frames; ++k)
        out[k * outChannels + j] += gain * in[k * inChannels + i];
}

void MixRamp(const float* in, float* out, uint32_t frames, uint32_t inChannels, uint32_t outChannels, uint32_t i,
             uint32_t j, float from, float to)
{
    // Needs at least one frame, which Process checks beforehand. The ramp stops one step short of
    // the new gain: from 0 to 1 over four frames gives 0, 0.25, 0.5, 0.75, and the next block
    // starts at 1.
    const float step = (to - from) / float(frames);
    uint32_t k = 0;
    for (; k + 4 <= frames; k += 4) {
        // Computed from the frame number instead of summed up, so rounding errors do not
        // accumulate over the block.
        const float g = from + step * float(k);
        out[(k + 0) * outChannels + j] += g * in[(k + 0) * inChannels + i];
        out[(k + 1) * outChannels + j] += (g + step) * in[(k + 1) * inChannels + i];
        out[(k + 2) * outChannels + j] += (g + 2.0f * step) * in[(k + 2) * inChannels + i];
        out[(k + 3) * outChannels + j] += (g + 3.0f * step) * in[(k + 3) * inChannels + i];
    }
    for (; k < frames; ++k)
        out[k * outChannels + j] += (from + step * float(k)) * in[k * inChannels + i];
}
} // namespace

void ResizeGainMatrix(GainMatrix& matrix, uint32_t rows, uint32_t columns)
{
    // One row of zeros serves as the fill value for the matrix rows.
    GainRow row;
    row.Resize(columns, 0.0f);
    matrix.Resize(rows, row);
}

namespace {
// Empties the reader slot and returns the published matrix it held, waiting while it is empty.
GainMatrix* TakeSlot(std::atomic<GainMatrix*>& slot)
{
    for (;;) {
        GainMatrix* published = slot.load(std::memory_order_relaxed);
        // Acquire pairs with the release stores to the slot, so the taker sees the finished gains.
        // The weak exchange may fail without cause and is simply retried. If another thread
        // emptied the slot first, the failed exchange leaves null in published and the check below
        // yields. Whoever gets the matrix must store one back, or the next caller waits forever.
        if (published && slot.compare_exchange_weak(published, nullptr, std::memory_order_acquire,
                                                    std::memory_order_relaxed))
            return published;
        if (!published)
            std::this_thread::yield();
    }
}
} // namespace

void spatializer_node::SizeGains(uint32_t sourceChannels, uint32_t outputChannels)
{
    // A node sized before is stopped, so only another writer can hold the slot.
    if (Published)
        TakeSlot(Reader);
    for (GainMatrix& gains : Gains)
        ResizeGainMatrix(gains, sourceChannels, outputChannels);
    ResizeGainMatrix(Current, sourceChannels, outputChannels);
    ResizeGainMatrix(Target, sourceChannels, outputChannels);
    // The slot is filled last, after both matrices have their shape, so a thread that takes the
    // pointer never meets a half-sized matrix.
    Published = &Gains[0];
    Working = &Gains[1];
    Reader.store(Published, std::memory_order_release);
}

GainMatrix& spatializer_node::BeginWrite()
{
    *Working = *TakeSlot(Reader); // both have the shape SizeGains gave: no allocation
    return *Working;
}

GainMatrix& spatializer_node::BeginWrite(size_t rows, size_t columns)
{
    const GainMatrix& published = *TakeSlot(Reader);
    // All rows have the same length, so the first one stands for the width. For a 2 x 2 matrix,
    // writing 2 x 2 skips the copy, while writing 1 x 2 needs it because the second row would
    // otherwise carry outdated gains. The matrix does not grow for a larger request, so the caller
    // must stay within its size.
    const bool covered = rows >= published.size() && (published.size() == 0 || columns >= published[0].size());
    if (!covered)
        *Working = published;
    return *Working;
}

void spatializer_node::Publish()
{
    // The slot is empty: nothing else reaches either matrix until the store hands the new one over.
    std::swap(Published, Working);
    // Release makes the gains written since BeginWrite visible to the thread that takes the
    // pointer.
    Reader.store(Published, std::memory_order_release);
}

namespace {
// Mono or stereo into stereo, in one pass over the block with every gain in a register; a gain that ramps
// starts at current and moves by (target - current) / frames each frame.
template <uint32_t In>
void MixIntoStereo(const float* __restrict in, float* __restrict out, size_t frames, const GainMatrix& current,
                   const GainMatrix& target)
{
    float g[In][2], step[In][2];
    bool ramp = false;
    for (uint32_t i = 0; i < In; ++i)
        for (uint32_t j = 0; j < 2; ++j) {
            g[i][j] = current[i][j];
            // Equal gains get a step of exactly 0, which lets the block take the constant loop
            // below when no gain changes.
            step[i][j] = target[i][j] == current[i][j] ? 0.0f : (target[i][j] - current[i][j]) / float(frames);
            ramp = ramp || step[i][j] != 0.0f;
        }
    if (!ramp) {
        for (size_t k = 0; k < frames; ++k) {
            if constexpr (In == 1) {
                const float x = in[k];
                out[2 * k] = g[0][0] * x;
                out[2 * k + 1] = g[0][1] * x;
            } else {
                // Both inputs are read before either output is written. With l = 1, r = 0.5 and
                // left gains 0.8 and 0.2, the left output is 0.8 + 0.1 = 0.9.
                const float l = in[2 * k], r = in[2 * k + 1];
                out[2 * k] = g[0][0] * l + g[1][0] * r;
                out[2 * k + 1] = g[0][1] * l + g[1][1] * r;
            }
        }
        return;
    }
    for (size_t k = 0; k < frames; ++k) {
        const float p = float(int32_t(k)); // frames never exceed MaxPeriodFrames
        if constexpr (In == 1) {
            const float x = in[k];
            out[2 * k] = (g[0][0] + step[0][0] * p) * x;
            out[2 * k + 1] = (g[0][1] + step[0][1] * p) * x;
        } else {
            const float l = in[2 * k], r = in[2 * k + 1];
            out[2 * k] = (g[0][0] + step[0][0] * p) * l + (g[1][0] + step[1][0] * p) * r;
            out[2 * k + 1] = (g[0][1] + step[0][1] * p) * l + (g[1][1] + step[1][1] * p) * r;
        }
    }
}
} // namespace

void spatializer_node::Process(Graph::Node* base, const float** in, uint32_t*, float** out, uint32_t* outCount)
{
    auto* node = static_cast<spatializer_node*>(base);
    const uint32_t inChannels = node->GetInputChannels(0);
    const uint32_t outChannels = node->GetOutputChannels(0);
    const uint32_t frames = outCount[0];

    // Reading the flag also resets it, so one publication is picked up once and blocks without
    // news leave the slot alone.
    if (node->NewGains.exchange(1, std::memory_order_acq_rel) == 0) {
        node->Taken = node->Reader.exchange(nullptr, std::memory_order_acq_rel);
        if (node->Taken) {
            if (auto hook = OnGainsTaken.load())
                hook(node);
            const GainMatrix& taken = *node->Taken;
            // Only Target changes here. Current keeps the gains reached so far, and the difference
            // between them is what the block ramps over.
            for (size_t i = 0; i < taken.size() && i < node->Target.size(); ++i)
                node->Target[i] = taken[i];
            if (node->Playback)
                node->Playback->SetDopplerPitch(node->DopplerPitch.load(std::memory_order_relaxed));
            // The same pointer goes back, so Published and Working keep their roles; a writer
            // waiting in TakeSlot can continue from here.
            node->Reader.store(node->Taken, std::memory_order_release);
            node->Taken = nullptr;
        }
    }

    const float* input = in[0];
    // The stereo mixers index the matrices without bounds checks, so the shape has to match the
    // buses first. Other shapes use the bounded loops below.
    const bool sized = node->Current.size() == inChannels && (inChannels == 0 || node->Current[0].size() == outChannels);
    if (input && sized && outChannels == 2 && (inChannels == 1 || inChannels == 2)) {
        if (inChannels == 1)
            MixIntoStereo<1>(input, out[0], frames, node->Current, node->Target);
        else
            MixIntoStereo<2>(input, out[0], frames, node->Current, node->Target);
        // The ramp is complete, so the next block starts from the gains this one was heading for.
        for (uint32_t i = 0; i < inChannels; ++i)
            node->Current[i] = node->Target[i];
        return;
    }

    // The loops below add to the output, so it must start at zero; the stereo path assigns its
    // samples and needs no clearing. Without input the block stays silent and Current is left as
    // it is, so a pending ramp waits for the next block with input.
    Graph::SilenceFrames(out[0], frames, outChannels);
    if (!input || frames == 0)
        return;
    for (uint32_t i = 0; i < inChannels && i < node->Current.size(); ++i) {
        GainRow& current = node->Current[i];
        const GainRow& target = node->Target[i];
        for (uint32_t j = 0; j < outChannels && j < current.size(); ++j) {
            if (target[j] == current[j])
                MixConstant(input, out[0], frames, inChannels, outChannels, i, j, current[j]);
            else
                MixRamp(input, out[0], frames, inChannels, outChannels, i, j, current[j], target[j]);
            // Set only after mixing, since both mixers read the old value.
            current[j] = target[j];
        }
    }
}

bool CreateSpatializerNode(SpatializerNodeResource& holder, uint32_t sourceChannels, uint32_t outputChannels)
{
    // Runs before anything can fail, so a false return leaves the holder empty and not with its
    // old node.
    DestroySpatializerNode(holder);
    Graph::Engine* engine = MiniAudio::GetEngine().Get();
    if (!engine)
        return false;
    MiniAudio::NodeBusConfig buses{{sourceChannels}, {outputChannels}};
    Graph::NodeConfig config = MiniAudio::MakeNodeConfig(buses, false);
    config.VTable = &SpatializerVTable;
    auto node = std::make_unique<spatializer_node>();
    if (node->Init(*engine, config) != Graph::Result::Success)
        return false;
    // Matrices beyond two channels need heap storage, which is obtained here so that the callback
    // does not have to allocate.
    node->SizeGains(sourceChannels, outputChannels);
    holder.Reset(std::move(node));
    return true;
}

void DestroySpatializerNode(SpatializerNodeResource& holder)
{
    spatializer_node* node = holder.Get();
    if (!node)
        return;
    // An empty slot means someone is still using the matrices. The calling thread must not be
    // between BeginWrite and Publish itself, or this would never end. A node without sized gains
    // has nothing to wait for.
    while (node->Published && node->Reader.load(std::memory_order_acquire) == nullptr)
        std::this_thread::yield();
    // The matrices go with the node, once the device thread has finished every period that could see it.
    holder.Release();
}

} // namespace Tovin::Audio::DSP
