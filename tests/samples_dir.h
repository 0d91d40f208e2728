// The folder of the sample drawings, as the build configuration found it: VELSORN_SAMPLES when set,
// otherwise shared/samples beside the checkout. Empty when neither was found.
#pragma once

#include <filesystem>

#ifndef VELSORN_SAMPLES_DIR
#define VELSORN_SAMPLES_DIR ""
#endif

namespace velsorn {

inline std::filesystem::path SamplesDir() { return VELSORN_SAMPLES_DIR; }

}  // namespace velsorn
