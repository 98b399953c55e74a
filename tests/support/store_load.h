// A store read as the viewer reads it under the given texture budget and host memory (0: the
// default), its console lines swallowed; the budgets are back to their defaults afterwards.
#pragma once

#include "import/zarr_volume.h"
#include "volume/texture_budget.h"
#include "volume/volume.h"

#include <gtest/gtest.h>

#include <string>

inline bool readStoreWithin(const std::string& path, size_t textureBytes, size_t hostBytes, Volume& volume,
    SamplePassOutputs& outputs, std::string& error)
{
    textureKnobs.budgetOption = textureBytes;
    hostMemoryOption = hostBytes;
    ::testing::internal::CaptureStdout();
    const bool loaded = readStoreVolumeFile(path, volume, &error, VolumeSizeCheck(), &outputs);
    ::testing::internal::GetCapturedStdout();
    hostMemoryOption = 0;
    textureKnobs.budgetOption = 0;
    return loaded;
}
