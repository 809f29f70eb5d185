/*
 * Computes the single-strand figures one by one in the calling thread, then leaves the pair
 * figures to one all-pairs call that receives uiJobs.
 */
#include "modPhysical.h"

void PhysicalCompute(const std::vector<std::string>& vsStrands, unsigned uiJobs, size_t uiKeepPairs,
                     PhysicalFigures& pf)
{
    const size_t n = vsStrands.size();
    // resize also cuts a reused pf down, so no entries of a longer earlier set remain.
    pf.vdTm.resize(n);
    pf.vdHairpin.resize(n);
    pf.vdHomodimer.resize(n);
    for (size_t i = 0; i < n; ++i) {
        pf.vdTm[i] = EnergyTm(vsStrands[i]);
        pf.vdHairpin[i] = EnergyHairpin(vsStrands[i]).dDeltaG;
        pf.vdHomodimer[i] = EnergyDimer(vsStrands[i], vsStrands[i]).dDeltaG;
    }
    EnergyAllPairs(vsStrands, uiJobs, uiKeepPairs, pf.vdWorstDimer, pf.vuiPartner, pf.vepWorstPairs);
}
