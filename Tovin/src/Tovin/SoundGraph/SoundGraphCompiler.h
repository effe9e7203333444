#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "Tovin/Core/Ref.h"
#include "Tovin/SoundGraph/SoundGraphPrototype.h"

namespace Tovin {
class SoundGraphAsset;
}

namespace Tovin::SoundGraph {

// A read sound graph document as the compiled graph a build makes a live graph of. Every node spawned from the
// registry becomes a processor of its entry (NodeGraph/Registry/SoundGraphRegistry.h), ordered producers of
// values first and otherwise as the document lists them; Input Action's "Play", Output Audio's "Left" and
// "Right", On Finished, the graph inputs and the local variables read become the graph's own endpoints;
// comments are dropped. Unlinked value inputs give the processors' default values in the runtime's form.
struct CompileResult {
    Ref<Prototype> Compiled;           // null when any problem was found
    std::vector<std::string> Problems; // "Sound graph '<file>': ...", every one found
};

// Any thread; reads the asset only. The walk keeps its own stack, so a long chain needs no deep call stack.
CompileResult CompileDocument(const SoundGraphAsset& asset, std::string_view fileName);

} // namespace Tovin::SoundGraph
