// The libraries the binding's tests load, where the build placed them.
#pragma once

#include <filesystem>

#include "TestFiles.h"

namespace tavo::test_support {

inline const std::filesystem::path kStandIn = BuildTreePath(TAVO_STANDIN_LIBRARY);
inline const std::filesystem::path kPartial = BuildTreePath(TAVO_PARTIAL_LIBRARY);

}  // namespace tavo::test_support
