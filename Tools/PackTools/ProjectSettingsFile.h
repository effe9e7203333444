#pragma once

#include <string>

namespace Tovin {

struct ProjectFile;

// The project settings that "tvpack project" writes into "Project.tdat", as a YAML map:
//   StreamingThreshold: seconds (f64, 10 when absent)
//   Physics: {FixedTimestep, Gravity: [x, y, z], PositionSolverIterations, VelocitySolverIterations, Reserved}
//   Layers: [{Name, CollidesWithSelf, CollidesWith: [layer names]}, ...] in layer order
//   Log: {tag: {Enabled, LevelFilter}, ...} as in "Project.yaml"
//   Network: {ListenAddress: numeric IP address, 127.0.0.1 when absent}
// Absent keys keep the record's defaults; other keys are ignored.
class ProjectSettingsFile {
public:
    // Fills everything of the record but the start scene. False, with what is wrong in error and the record
    // as it was, when the text is not YAML, its root is not a map or a value has the wrong form.
    static bool Read(const std::string& text, ProjectFile& file, std::string& error);
};

} // namespace Tovin
