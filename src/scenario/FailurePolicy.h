// Whether a scenario run goes on after a failed step (--bail says not).
#pragma once

namespace tavo::scenario {

enum class FailurePolicy { RunEveryStep, StopAtFirstFailure };

}  // namespace tavo::scenario
