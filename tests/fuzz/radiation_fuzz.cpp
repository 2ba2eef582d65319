// Whole radiations of both keys on arbitrary input files: no crash, no hang, no read out of
// bounds; a run that ends by itself has written its whole signature block last, and under key 5
// a coordinate list whose every complete line holds a name and three fields. The first byte
// chooses the key.
#include "radiation/radiation.h"
#include "whole_run_fuzz.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    using namespace topo::fuzz;
    if (size == 0) return 0;
    const bool reduced = data[0] & 1;
    const WholeRun r = runOnBytes(data + 1, size - 1, reduced,
                                  [&](Bench& b) { topo::computeRadiation(b.session, reduced); });
    if (!r.stopped) expectSignedReport(r.report);
    return 0;
}
