#pragma once

#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "Tovin/Editor/NodeGraphEditor/PrototypeBuilder.h"

namespace Tovin {

class GraphAssetBase;
class Node;
class NodeEditorModel;

// Problems found in a design graph, each list in the order found. Any error fails the compile; warnings are
// only logged.
struct GraphValidationResult {
    std::vector<std::string> Errors;
    std::vector<std::string> Warnings;
};

// Compilation of an animation or motion graph asset held by its editor model; the model's kind gives the
// texts, the processor catalogue, the asset class and the bone or body/site look-up. The order in which
// graphs are visited (and so of messages about different graphs) is that of the asset's hash tables.
namespace GraphCompiler {
    struct ValidationContext {
        NodeEditorModel& Model;
        std::vector<std::string>& Errors;
    };

    // Orders the nodes, validates and builds; on success the asset's prototype is replaced. The model shows
    // the same graph afterwards.
    bool CompileAsset(NodeEditorModel& model, GraphAssetBase& asset);
    // The prototype, or none after the joined validation errors (or the build's error) on the console log.
    std::unique_ptr<GraphPrototype> Compile(const CompileContext& context);
    GraphValidationResult ValidateGraph(NodeEditorModel& model);
    void ValidateNode(ValidationContext& context, const Node* node);
    // The node's first problem, empty when none. The value kit's errors (a bone or body/site pin without its
    // name, an asset object without an int64 handle) raise out of it.
    std::string GetNodeError(NodeEditorModel& model, const Node* node);
    std::string JoinStrings(const std::vector<std::string>& strings, std::string_view separator);
}

} // namespace Tovin
