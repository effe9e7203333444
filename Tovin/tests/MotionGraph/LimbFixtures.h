#pragma once

#include <string>

namespace Tovin::Testing {

// A planar arm of three hinges about y (links 0.3, 0.3, 0.2 m) with position servos and a tip site, optionally
// on a free-joint base; "side" hangs off the world beside it.
inline std::string ArmXml(bool freeBase)
{
    const std::string links = R"(
      <body name="upper"><joint name="shoulder" axis="0 1 0" range="-2.5 2.5" limited="true"/>
        <geom type="capsule" fromto="0 0 0 0.3 0 0" size="0.02"/>
        <body name="lower" pos="0.3 0 0"><joint name="elbow" axis="0 1 0" range="-2.5 2.5" limited="true"/>
          <geom type="capsule" fromto="0 0 0 0.3 0 0" size="0.02"/><site name="elbowsite"/>
          <body name="hand" pos="0.3 0 0"><joint name="wrist" axis="0 1 0" range="-2.5 2.5" limited="true"/>
            <geom type="capsule" fromto="0 0 0 0.2 0 0" size="0.02"/><site name="tip" pos="0.2 0 0"/>
          </body>
        </body>
      </body>)";
    return std::string(R"(<mujoco><compiler angle="radian"/><worldbody>
      <body name="side" pos="1 0 0"><geom type="sphere" size="0.05"/></body>)") +
        (freeBase ? R"(<body name="base" pos="0 0 1"><freejoint name="free"/><geom type="box" size="0.1 0.1 0.1"/>)" + links + "</body>" : links) +
        R"(</worldbody><actuator>
      <position joint="shoulder" kp="100"/><position joint="elbow" kp="100"/><position joint="wrist" kp="100"/>
    </actuator></mujoco>)";
}

// The same arm with a twist hinge about x at the shoulder, so that the middle body can swing around the
// root-to-tip axis.
inline std::string TwistArmXml()
{
    std::string xml = ArmXml(false);
    xml.replace(xml.find("<joint name=\"shoulder\""), 0, R"(<joint name="twist" axis="1 0 0" range="-2.5 2.5" limited="true"/>)");
    xml.replace(xml.find("</actuator>"), 0, R"(<position joint="twist" kp="100"/>)");
    return xml;
}

// A limited ball joint at the shoulder (qpos 0..3) above a limited elbow hinge (qpos 4), a tip site at the end.
inline const char* BallArmXml = R"(<mujoco><compiler angle="radian"/><worldbody>
  <body name="upper"><joint name="ball" type="ball" range="0 1" limited="true"/>
    <geom type="capsule" fromto="0 0 0 0.3 0 0" size="0.02"/>
    <body name="lower" pos="0.3 0 0"><joint name="elbow" axis="0 1 0" range="-2.5 2.5" limited="true"/>
      <geom type="capsule" fromto="0 0 0 0.3 0 0" size="0.02"/><site name="tip" pos="0.3 0 0"/>
    </body>
  </body>
</worldbody><actuator>
  <motor joint="ball" gear="1 0 0 0 0 0"/><position joint="elbow" kp="100"/>
</actuator></mujoco>)";

} // namespace Tovin::Testing
