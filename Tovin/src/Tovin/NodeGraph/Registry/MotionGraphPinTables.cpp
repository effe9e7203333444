#include "Tovin/NodeGraph/Registry/MotionGraphRegistry.h"

#include "Tovin/NodeGraph/PinTypes.h"

// The rows of the motion graph's two pin tables, keyed by Nodes::MakePinKey of each literal; a repeated key
// keeps its first row. The defaults are the constants the run-time classes read for an unbound input.
namespace Tovin::MotionGraph {

namespace {
    constexpr int Type(Types::EPinType type) { return int(type); }
}

const Nodes::PinTypeOverrideTable& PinTypeOverrides()
{
    static const Nodes::PinTypeOverrideTable s_Table = [] {
        Nodes::PinTypeOverrideTable table = Nodes::MakePinTypeOverrideTable({
            { "MG::MakeVec3::out_Value", Type(Types::EPinType::Vec3) },
        });
        Interim::AddPinRows(table);
        return table;
    }();
    return s_Table;
}

const Nodes::PinDefaultTable& PinDefaultValues()
{
    static const Nodes::PinDefaultTable s_Table = [] {
        Nodes::PinDefaultTable table = Nodes::MakePinDefaultTable({
            { "MG::GetRandom<int64_t>::in_Seed", GraphValue::Value(int32_t(-1)) },
        });
        Interim::AddPinRows(table);
        return table;
    }();
    return s_Table;
}

} // namespace Tovin::MotionGraph
