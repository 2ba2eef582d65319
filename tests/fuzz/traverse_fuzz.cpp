// Whole traverses of both keys on arbitrary input files: no crash, no hang, no read out of
// bounds, and a run that ends by itself has written its whole signature block last. The first
// byte chooses the key.
#include "traverse/traverse.h"
#include "whole_run_fuzz.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    using namespace topo::fuzz;
    if (size == 0) return 0;
    const bool reduced = data[0] & 1;
    const WholeRun r = runOnBytes(data + 1, size - 1, false,
                                  [&](Bench& b) { topo::computeTraverse(b.session, reduced); });
    if (!r.stopped) expectSignedReport(r.report);
    return 0;
}
