#pragma once
// Runs a check once for every instruction set the vector code was compiled
// for and this processor runs (AVX-512, AVX2, SSE4, ... down to the plain
// fallback), so that each dispatched version is proven, not only the best.
#include <gtest/gtest.h>
#include <hwy/targets.h>

template <typename Check>
void ForEachSimdTarget(Check check) {
  for (const int64_t target : hwy::SupportedAndGeneratedTargets()) {
    SCOPED_TRACE(hwy::TargetName(target));
    hwy::SetSupportedTargetsForTest(target);
    check();
  }
  hwy::SetSupportedTargetsForTest(0);
}
