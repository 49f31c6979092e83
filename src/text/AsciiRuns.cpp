// The conversions' kernel choice, made once per process.
#include "AsciiRuns.h"

namespace tavo::text::detail {

namespace {
std::atomic<Kernel> g_kernel{HasVectorKernel() ? Kernel::Vector : Kernel::Plain};
}  // namespace

Kernel ActiveKernel() { return g_kernel.load(std::memory_order_relaxed); }

void UseKernel(Kernel kernel) {
    g_kernel.store(HasVectorKernel() ? kernel : Kernel::Plain, std::memory_order_relaxed);
}

}  // namespace tavo::text::detail
