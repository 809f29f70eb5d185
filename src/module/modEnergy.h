// Physical checks: the melting temperature of a strand with its complement
// and the free energies of its hairpins and of dimers (partial duplexes with
// mismatches, bulges and loops), at stated conditions. Used by --energy, the
// energy windows of new sets and the report.
//
// Thread use: after EnergySetConditions every function here only reads
// module state, so any number of threads may call them at once.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

// Strands are written 5' to 3' in A C G T (lower case alike; any other
// letter counts as T).

// The conditions every value below is computed at.
struct EnergyConditions {
    double dTempC = 37;        // temperature of the free energies, degrees C
    double dMonovalentMM = 50; // monovalent cations (Na+, K+), mM
    double dDivalentMM = 0;    // divalent cations (Mg2+), mM
    double dDntpMM = 0;        // dNTP, mM (binds divalent cations)
    double dStrandNM = 50;     // concentration of each strand, nM
};

// A structure of one strand (hairpin) or of two (dimer): its free energy at
// the temperature of the conditions and its own melting temperature.
struct EnergyStructure {
    double dDeltaG = 0;  // kcal/mol at ecEnergy.dTempC; 0 when no structure forms
    double dTm = 0;      // degrees C at which the structure melts; 0 when none forms
    bool bFound = false; // a structure with at least one pair was found
};

// A pair of strands of a set and the free energy of their dimer.
struct EnergyPair {
    uint32_t uiA = 0;   // index of the first strand
    uint32_t uiB = 0;   // index of the second strand, above uiA
    double dDeltaG = 0; // kcal/mol of their most stable dimer
};

// Parameter values as Debian's primer3 files hold them, read by the next
// EnergySetConditions: the stack 5'-TA-3' over 3'-AA-5' does not exist and
// no tetraloop whose bonus has an entropy term forms (ntthal's results).
// Off: the published values. ResetEnergy turns it off.
extern bool bEnergyNtthalValues;

// Gives the conditions their defaults (37 C, 50 mM, 0 mM, 0 mM, 50 nM) and
// the published parameter values.
void ResetEnergy();

// Sets the conditions and prepares what depends on them (salt corrections,
// the floors of the pruning). Not to be called while other threads align.
void EnergySetConditions(const EnergyConditions& ec);

// The conditions as one line of text for the outputs that use them:
// "37 C, 50 mM monovalent, 0 mM divalent, 0 mM dNTP, 50 nM strands".
std::string EnergyConditionsText();

// Tm in degrees C of the strand (A C G T) with its perfect complement, at
// the strand concentration of the conditions: the unified nearest-neighbour
// parameters (SantaLucia 1998) with their salt correction of the entropy,
// 0.368 (N - 1) ln [Na+]; divalent cations not bound by dNTP count as
// 120 sqrt([Mg2+ free]) mM of Na+ (von Ahsen et al. 2001); a
// self-complementary strand takes the symmetry term and C instead of C/4.
// Agrees with primer3's `oligotm -tp 1 -sc 1`. Below two bases: 0.
double EnergyTm(std::string_view svStrand);

// The most stable hairpin of the strand: a thermodynamic alignment of the
// strand with itself over the nearest-neighbour model of SantaLucia and
// Hicks (2004): Watson-Crick and single-mismatch stacks, bulges, internal
// loops (up to 30 unpaired bases, with the asymmetry term), hairpin loops
// of 3 to 30 bases with terminal mismatches and the triloop and tetraloop
// bonuses, dangling ends or terminal mismatches outside the stems, and
// the salt correction of the entropy; several stems may stand side by side.
// By default the lowest free energy of these structures at the conditions;
// with bEnergyNtthalValues the structure primer3's ntthal (mode HAIRPIN)
// chooses, whose dDeltaG may be above 0. O(n^2) time, memory of 32 rows of
// n. Not found (all 0) when no stem forms.
EnergyStructure EnergyHairpin(std::string_view svStrand);

// The most stable dimer of two strands in any alignment (ntthal's mode
// ANY): the model of EnergyHairpin for one partial duplex of the strands,
// with the duplex initiation (SantaLucia and Hicks 2004), and C instead of
// C/4 in the Tm of a self-complementary strand with itself. By default the
// structure of lowest free energy at the temperature and salt of the
// conditions (each structure with its own salt correction), so that no
// dimer of the model is more stable; not found (all 0) when none lies
// below 0. With bEnergyNtthalValues the structure is chosen as ntthal
// chooses it: the lowest free energy at 37 C and 1 M NaCl, its ends by
// their melting temperature; its dDeltaG and dTm then follow at the
// conditions and may lie above 0. Either order of the strands gives the
// same figure. Time O(n1 n2) with at most 31 rows of predecessors per
// pair, memory of 32 rows above 200 x 200 positions. A strand with itself
// gives its homodimer.
EnergyStructure EnergyDimer(std::string_view svA, std::string_view svB);

// The cores this process may run on (its affinity mask; at least 1): more
// threads than these only share them.
unsigned EnergyUsableCores();

// The most stable dimer of two strands whose structure pairs the last base
// of a 3' end (of either strand; a polymerase could extend it): the model
// and the choice of EnergyDimer, with the pair at the 3' end required
// (ntthal's modes END1 and END2, the lower of the two). The same figure for
// either order; a strand with itself gives its 3' homodimer. Never below
// the floor of EnergyDimer's structures, and by default never more stable
// than EnergyDimer. Not found (all 0) when none lies below 0 (by default).
// Time at most O(n1 n2) with 31 rows of predecessors per pair, twice.
EnergyStructure EnergyDimer3End(std::string_view svA, std::string_view svB);

// EnergyDimer3End where only a figure at dAboveKcal or below matters (a
// window, the most stable partner so far): exact there, else some figure
// above dAboveKcal or not found; by default the alignment leaves out what
// cannot come down to the bound (with bEnergyNtthalValues it is exact).
EnergyStructure EnergyDimer3EndBelow(std::string_view svA, std::string_view svB, double dAboveKcal);

// Every pair of distinct strands once, spread over uiJobs threads (at most
// EnergyUsableCores) with the
// same result for any number: per strand the lowest heterodimer dG and its
// partner (vdWorst, vuiPartner; 0 and the strand itself without a partner
// below 0; the lowest index on ties), and the uiKeep most stable pairs, most
// stable first (ties by indexes). Pairs that provably cannot change these
// results (a floor on their dG lies above them) are not aligned. Given
// pvdWorst3 and pvuiPartner3, likewise the lowest EnergyDimer3End per
// strand and its partner, aligned only for pairs whose floor (by default:
// whose dimer) does not lie above both strands' figures so far.
void EnergyAllPairs(const std::vector<std::string>& vsStrands, unsigned uiJobs, size_t uiKeep,
                    std::vector<double>& vdWorst, std::vector<uint32_t>& vuiPartner, std::vector<EnergyPair>& vepWorst,
                    std::vector<double>* pvdWorst3 = nullptr, std::vector<uint32_t>* pvuiPartner3 = nullptr);

// A base pair of a drawn structure: its bases as positions from the 5' end
// (0 first) of the first strand and of the second (of a hairpin: both of
// the one strand, iFirst below iSecond).
struct EnergyBasePair {
    int iFirst = 0;  // position in the first strand
    int iSecond = 0; // position in the second strand
};

// Largest product of two strands' lengths whose dimer EnergyDimerStructure
// traces, and the square of the longest strand whose hairpin
// EnergyHairpinStructure traces (4 bytes per pair of positions).
constexpr size_t kuiDrawnCells = size_t(4000) * 4000;

// The dimer of EnergyDimer, the same figures, with vbp set to its pairs in
// order along svA (positions in svA and in svB, each from its 5' end);
// empty where none forms or the strands are too long to trace
// (kuiDrawnCells, then all 0). Slower than EnergyDimer: for drawing only.
EnergyStructure EnergyDimerStructure(std::string_view svA, std::string_view svB, std::vector<EnergyBasePair>& vbp);

// The hairpin of EnergyHairpin, the same figures, with vbp set to the pairs
// of its stems along the strand (each stem outer pair first; iFirst below
// iSecond); empty where none forms or the strand is longer than
// kuiDrawnCells allows (then all 0). For drawing only.
EnergyStructure EnergyHairpinStructure(std::string_view svStrand, std::vector<EnergyBasePair>& vbp);
