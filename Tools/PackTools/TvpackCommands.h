#pragma once

#include <iosfwd>

namespace Tovin {

// "tvpack build <dir> [--build-version N] [--app-binary F]": writes dir/Assets/AssetPack.tap from the project's
// registered assets: one scene record per Scene, every other asset once and listed under every scene, the
// app binary F (or an empty one), build N (1 unless given). A project with Audio assets also gets
// dir/Assets/SoundBank.tsb with every one of them; one that cannot be packed fails the build before anything
// is written.
int RunTvpackBuild(int argc, const char* const* argv, std::ostream& out, std::ostream& err);
// "tvpack project <dir> --start-scene <path | handle> [--settings F]": writes dir/Project.tdat with the given
// registered Scene as the start scene and the settings of F (YAML, relative to dir; ProjectSettingsFile.h).
int RunTvpackProject(int argc, const char* const* argv, std::ostream& out, std::ostream& err);
// "tvpack tones <description.yaml> <dir>": the sine tones of the description (ToneFiles.h).
int RunTvpackTones(int argc, const char* const* argv, std::ostream& out, std::ostream& err);
// "tvpack motion <description.yaml> <dir>": the reference motions of the description (MotionFiles.h).
int RunTvpackMotion(int argc, const char* const* argv, std::ostream& out, std::ostream& err);
// "tvpack images <description.yaml> <dir>": the band PNGs and sky HDR files of the description (ImageDescriptions.h).
int RunTvpackImages(int argc, const char* const* argv, std::ostream& out, std::ostream& err);
// Prints the usage on `err`; returns 2.
int TvpackUsage(std::ostream& err);

} // namespace Tovin
