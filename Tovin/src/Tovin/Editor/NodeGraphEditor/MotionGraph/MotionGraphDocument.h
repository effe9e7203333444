#pragma once

#include <string>

#include "Tovin/NodeGraph/MotionGraphAsset.h"

namespace Tovin {

// The .tmograph document. On false `asset` holds its old asset when the text does not parse, else a new
// empty asset; `name` is only used in messages. Any thread.
bool DeserializeFromYAML(const std::string& text, const std::string& name, Ref<MotionGraphAsset>& asset);
std::string SerializeToYAML(const Ref<MotionGraphAsset>& asset);

} // namespace Tovin
