#pragma once

namespace Tovin::MotionGraph {

// How far a chain's end effector is from its target, each squared.
struct IKErrors {
    double PoleAngle = 0.0;   // radians squared
    double Orientation = 0.0; // radians squared; 0 unless the orientation is solved
    double Position = 0.0;    // model length units squared
};

} // namespace Tovin::MotionGraph
