// The engine as the Python module _varno: jobs of a command line run in
// this process (RunCommandLine), and the energy functions of one strand, of
// one pair and of all pairs of a list. The package varno (python/varno)
// builds the command lines from keyword arguments and reads the results.
//
// The engine keeps module state and ends its jobs through ExitProgram, so
// every call here holds one lock, gives every module its program-start
// state first, and turns ExitProgram into a C++ exception (EngineEnd) that
// is caught here and handed to Python as a status. Long calls run without
// the GIL; with interruptible set they take SIGINT, SIGTERM and SIGHUP
// through the engine's own handlers, so that Ctrl-C stops the engine at its
// next check with its files marked, and put the old handlers back after.
#include <pybind11/numpy.h>
#include <pybind11/pybind11.h>
#include <pybind11/stl.h>
#include <signal.h>

#include <csignal>
#include <cstdint>
#include <exception>
#include <iostream>
#include <mutex>
#include <new>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "modDriver.h"
#include "modRandom.h"
#include "module/modCheck.h"
#include "module/modConfig.h"
#include "module/modDistance.h"
#include "module/modEnergy.h"
#include "module/modEnergyPhysical.h"
#include "module/modOptions.h"
#include "module/modShared.h"

namespace py = pybind11;

// The signals the engine's handlers take during an interruptible call.
static const int aiCaughtSignals[] = {SIGHUP, SIGINT, SIGTERM};

// One engine at a time: its state is the modules' globals.
static std::mutex mtxEngine;
// The conditions the energy module was last prepared for, as the option
// arguments that set them; empty after a job (which may have changed them).
static std::vector<std::string> vsPreparedConditions;
static bool bConditionsPrepared = false;

// Thrown by the exit hook: how the engine ended its job.
struct EngineEnd {
    int iStatus; // the status ExitProgram was given
};

static void ThrowEngineEnd(int iStatus)
{
    throw EngineEnd{iStatus};
}

// Every module at its program-start state, and the energy conditions to
// be prepared anew.
static void ResetEngine()
{
    ResetProgram();
    bConditionsPrepared = false;
}

// What one job printed and how it ended.
struct JobEnd {
    int iStatus = 0;  // the exit status the program would have ended with
    std::string sOut; // standard output
    std::string sErr; // standard error
};

// The console of a job: standard output and error into texts, standard
// input empty, ExitProgram throwing, allocation failures through the
// engine's handler; everything put back by EndCapture.
struct Capture {
    std::ostringstream ossOut, ossErr;
    std::istringstream issIn;
    std::streambuf* psbOut = nullptr;
    std::streambuf* psbErr = nullptr;
    std::streambuf* psbIn = nullptr;
    std::new_handler pfnOldNew = nullptr;
};

static void BeginCapture(Capture& cap)
{
    cap.psbOut = std::cout.rdbuf(cap.ossOut.rdbuf());
    cap.psbErr = std::cerr.rdbuf(cap.ossErr.rdbuf());
    cap.psbIn = std::cin.rdbuf(cap.issIn.rdbuf());
    cap.pfnOldNew = std::set_new_handler(&OutOfMemory);
    pfnExitHook = &ThrowEngineEnd;
}

static void EndCapture(Capture& cap, JobEnd& je)
{
    std::cout.flush();
    std::cerr.flush();
    std::cout.rdbuf(cap.psbOut);
    std::cerr.rdbuf(cap.psbErr);
    std::cin.rdbuf(cap.psbIn);
    std::cin.clear();
    std::cout.clear();
    std::cerr.clear();
    std::set_new_handler(cap.pfnOldNew);
    pfnExitHook = nullptr;
    je.sOut = cap.ossOut.str();
    je.sErr = cap.ossErr.str();
}

// Python's handlers of the caught signals while the engine's are in place.
struct SavedSignals {
    struct sigaction asa[std::size(aiCaughtSignals)];
    bool bSaved = false;
};

// The engine's handlers, noting a signal for its next CheckInterrupt.
static void CatchSignals(SavedSignals& ss)
{
    for (size_t k = 0; k < std::size(aiCaughtSignals); ++k) sigaction(aiCaughtSignals[k], nullptr, &ss.asa[k]);
    ss.bSaved = true;
    InstallInterruptHandlers();
    DeferInterrupts();
}

static void RestoreSignals(SavedSignals& ss)
{
    if (!ss.bSaved) return;
    for (size_t k = 0; k < std::size(aiCaughtSignals); ++k) sigaction(aiCaughtSignals[k], &ss.asa[k], nullptr);
}

// Runs fnJob under the lock, without the GIL, with every module reset
// before and fnAfter reading their state before the reset after; a signal
// noted but not acted on by the engine gives the status the engine would
// have ended with.
template <typename Fn, typename FnAfter>
static JobEnd RunJob(bool bInterruptible, Fn fnJob, FnAfter fnAfter)
{
    JobEnd je;
    py::gil_scoped_release gilFree;
    std::lock_guard<std::mutex> lock(mtxEngine);
    ResetEngine();
    SavedSignals ss;
    if (bInterruptible) CatchSignals(ss);
    Capture cap;
    BeginCapture(cap);
    // Any other failure is handed on once the console, the signals and the
    // modules are as they were.
    std::exception_ptr epFailure;
    try {
        je.iStatus = fnJob();
    } catch (const EngineEnd& ee) {
        je.iStatus = ee.iStatus;
    } catch (const std::bad_alloc&) {
        je.iStatus = 4;
    } catch (...) {
        epFailure = std::current_exception();
    }
    if (je.iStatus == 0 && iInterruptSignal != 0) je.iStatus = 128 + iInterruptSignal;
    EndCapture(cap, je);
    RestoreSignals(ss);
    fnAfter();
    ResetEngine();
    if (epFailure) std::rethrow_exception(epFailure);
    return je;
}

// Argument vector of strings that live as long as the call.
static std::vector<char*> ArgPointers(std::vector<std::string>& vsArgs)
{
    std::vector<char*> vpc;
    for (std::string& s : vsArgs) vpc.push_back(s.data());
    vpc.push_back(nullptr);
    return vpc;
}

// ------------------------------------------------------------ jobs

// The job of argv (argv[0] the program name) in this process: status, the
// console texts and the run's seed. With bAllFailures a check keeps the
// violations of every failing strand (for its JSON file), not only those of
// the first ones the report lists.
static py::dict Run(std::vector<std::string> vsArgs, bool bInterruptible, bool bAllFailures)
{
    uint32_t uiRunSeed = 0;
    std::vector<char*> vpc = ArgPointers(vsArgs);
    const JobEnd je = RunJob(
        bInterruptible,
        [&] {
            if (bAllFailures) uiCheckFailuresHeld = SIZE_MAX;
            return RunCommandLine(int(vsArgs.size()), vpc.data());
        },
        [&] { uiRunSeed = uiSeedUsed; });
    py::dict d;
    d["status"] = je.iStatus;
    d["out"] = je.sOut;
    d["err"] = je.sErr;
    d["seed"] = uiRunSeed;
    return d;
}

// ------------------------------------------------------------ energies

// The option arguments of the conditions; None leaves an option out.
static std::vector<std::string> ConditionArgs(std::optional<double> odTemp, std::optional<double> odMono,
                                              std::optional<double> odDi, std::optional<double> odDntp,
                                              std::optional<double> odStrand, bool bNtthal, bool bPcr)
{
    std::vector<std::string> vs;
    auto add = [&](const char* pcName, std::optional<double> od) {
        if (!od) return;
        std::ostringstream oss;
        oss.precision(17);
        oss << *od;
        vs.push_back(std::string(pcName) + "=" + oss.str());
    };
    add("--temperature", odTemp);
    add("--monovalent", odMono);
    add("--divalent", odDi);
    add("--dntp", odDntp);
    add("--strand-conc", odStrand);
    if (bNtthal) vs.push_back("--ntthal-values");
    if (bPcr) vs.push_back("--pcr-buffer");
    return vs;
}

// Prepares the energy module for the conditions of vsConditions, read by
// the option parser itself (the same ranges and messages as the command
// line), unless it is prepared for them already. Called under the lock
// with the console captured; a refused value ends through ExitProgram.
static void PrepareConditions(const std::vector<std::string>& vsConditions)
{
    if (bConditionsPrepared && vsConditions == vsPreparedConditions) return;
    ResetEngine();
    pfnExitHook = &ThrowEngineEnd;
    // A check with --energy is the one job that takes every condition and
    // nothing else; no file is read.
    std::vector<std::string> vsArgs = {"varno", "--check", "-", "--energy"};
    vsArgs.insert(vsArgs.end(), vsConditions.begin(), vsConditions.end());
    std::vector<char*> vpc = ArgPointers(vsArgs);
    ParseOptions(int(vsArgs.size()), vpc.data());
    PhysicalBegin();
    vsPreparedConditions = vsConditions;
    bConditionsPrepared = true;
}

// Raises the error of a refused condition: the parser's message without
// its pointer to the command line's help.
[[noreturn]] static void RaiseRefused(const JobEnd& je)
{
    std::string sMessage = je.sErr;
    const size_t uiHelp = sMessage.find("\nTry 'varno --help'");
    if (uiHelp != std::string::npos) sMessage.erase(uiHelp);
    while (!sMessage.empty() && sMessage.back() == '\n') sMessage.pop_back();
    throw py::value_error(sMessage);
}

// Alignments of more pairs of positions than this (a millisecond or more)
// run without the GIL: long strands take seconds.
constexpr size_t uiGilFreeCells = 100000;

// Runs fnWork at the conditions under the lock, without the GIL when
// uiCells (the pairs of positions it aligns) is above uiGilFreeCells. Short
// work keeps the GIL (its cost would be that of the call); the lock is then
// first tried, so that a thread waiting for a long job does not hold the
// GIL meanwhile.
template <typename Fn>
static auto AtConditions(const std::vector<std::string>& vsConditions, Fn fnWork, size_t uiCells = 0)
{
    std::unique_lock<std::mutex> lock(mtxEngine, std::try_to_lock);
    if (!lock.owns_lock()) {
        py::gil_scoped_release gilFree;
        lock.lock();
    }
    if (!bConditionsPrepared || vsConditions != vsPreparedConditions) {
        Capture cap;
        JobEnd je;
        BeginCapture(cap);
        try {
            PrepareConditions(vsConditions);
        } catch (const EngineEnd& ee) {
            je.iStatus = ee.iStatus;
        }
        EndCapture(cap, je);
        if (je.iStatus != 0) {
            ResetEngine();
            RaiseRefused(je);
        }
    }
    if (uiCells <= uiGilFreeCells) return fnWork();
    py::gil_scoped_release gilFree;
    return fnWork();
}

static py::tuple StructureTuple(const EnergyStructure& es)
{
    return py::make_tuple(es.dDeltaG, es.dTm, es.bFound);
}

#define VARNO_CONDITION_PARAMS                                                                                         \
    std::optional<double> odTemp, std::optional<double> odMono, std::optional<double> odDi,                            \
        std::optional<double> odDntp, std::optional<double> odStrand, bool bNtthal, bool bPcr
#define VARNO_CONDITION_ARGS ConditionArgs(odTemp, odMono, odDi, odDntp, odStrand, bNtthal, bPcr)

static double Tm(const std::string& sStrand, VARNO_CONDITION_PARAMS)
{
    return AtConditions(VARNO_CONDITION_ARGS, [&] { return EnergyTm(sStrand); });
}

// The pybind11 function _tm, which takes every call with conditions.
static PyObject* pobjTmFull = nullptr;

// tm(seq, **conditions): one str and no keywords at the prepared default
// conditions is computed here, the strand read in place; every other call
// goes to _tm.
static PyObject* TmCall(PyObject*, PyObject* const* apobjArgs, Py_ssize_t iArgs, PyObject* pobjNames)
{
    if (iArgs == 1 && pobjNames == nullptr && PyUnicode_Check(apobjArgs[0])) {
        std::unique_lock<std::mutex> lock(mtxEngine, std::try_to_lock);
        if (lock.owns_lock() && bConditionsPrepared && vsPreparedConditions.empty()) {
            Py_ssize_t iSize = 0;
            const char* pcStrand = PyUnicode_AsUTF8AndSize(apobjArgs[0], &iSize);
            if (pcStrand == nullptr) return nullptr;
            return PyFloat_FromDouble(EnergyTm(std::string_view(pcStrand, size_t(iSize))));
        }
    }
    return PyObject_Vectorcall(pobjTmFull, apobjArgs, size_t(iArgs), pobjNames);
}

static py::tuple Hairpin(const std::string& sStrand, VARNO_CONDITION_PARAMS)
{
    return StructureTuple(AtConditions(
        VARNO_CONDITION_ARGS, [&] { return EnergyHairpin(sStrand); }, sStrand.size() * sStrand.size()));
}

static py::tuple Homodimer(const std::string& sStrand, VARNO_CONDITION_PARAMS)
{
    return StructureTuple(AtConditions(
        VARNO_CONDITION_ARGS, [&] { return EnergyDimer(sStrand, sStrand); }, sStrand.size() * sStrand.size()));
}

static py::tuple Dimer(const std::string& sA, const std::string& sB, VARNO_CONDITION_PARAMS)
{
    return StructureTuple(AtConditions(
        VARNO_CONDITION_ARGS, [&] { return EnergyDimer(sA, sB); }, sA.size() * sB.size()));
}

// Rows uiFirst, uiFirst + uiStep, ... of the pair matrix: the dG of each
// pair's dimer on both sides of the diagonal, the homodimer on it. Stops
// between rows after a noted signal.
static void PairRows(const std::vector<std::string>& vs, size_t uiFirst, size_t uiStep, double* pd)
{
    const size_t n = vs.size();
    for (size_t i = uiFirst; i < n && iInterruptSignal == 0; i += uiStep)
        for (size_t j = i; j < n; ++j) pd[i * n + j] = pd[j * n + i] = EnergyDimer(vs[i], vs[j]).dDeltaG;
}

// The n x n matrix of dimer dG of every pair of vsStrands, spread over
// uiJobs threads (at most the usable cores; 0 for all of them), the GIL
// released.
static py::array_t<double> AllPairs(std::vector<std::string> vsStrands, unsigned uiJobs, bool bInterruptible,
                                    VARNO_CONDITION_PARAMS)
{
    const size_t n = vsStrands.size();
    py::array_t<double> aPairs({n, n});
    double* pd = aPairs.mutable_data();
    const std::vector<std::string> vsConditions = VARNO_CONDITION_ARGS;
    JobEnd je;
    std::exception_ptr epFailure;
    {
        py::gil_scoped_release gilFree;
        std::lock_guard<std::mutex> lock(mtxEngine);
        SavedSignals ss;
        Capture cap;
        BeginCapture(cap);
        try {
            PrepareConditions(vsConditions);
            // After the reset of the preparation, which would make a
            // signal end the process at once.
            if (bInterruptible) CatchSignals(ss);
            const unsigned uiCores = EnergyUsableCores();
            const unsigned uiThreads = std::max(1u, uiJobs == 0 ? uiCores : std::min(uiJobs, uiCores));
            const unsigned uiParts = unsigned(std::min<size_t>(uiThreads, std::max<size_t>(n, 1)));
            RunThreadParts(uiParts, 0, [&](uint32_t t) { PairRows(vsStrands, t, uiParts, pd); });
        } catch (const EngineEnd& ee) {
            je.iStatus = ee.iStatus;
        } catch (const std::bad_alloc&) {
            je.iStatus = 4;
        } catch (...) {
            epFailure = std::current_exception();
        }
        if (je.iStatus == 0 && iInterruptSignal != 0) je.iStatus = 128 + iInterruptSignal;
        EndCapture(cap, je);
        RestoreSignals(ss);
        iInterruptSignal = 0;
        if (je.iStatus != 0 || epFailure) ResetEngine();
    }
    if (epFailure) std::rethrow_exception(epFailure);
    if (je.iStatus > 128) {
        PyErr_SetNone(PyExc_KeyboardInterrupt);
        throw py::error_already_set();
    }
    if (je.iStatus == 4) throw std::bad_alloc();
    if (je.iStatus != 0) RaiseRefused(je);
    return aPairs;
}

// ------------------------------------------------------------ distances

// The kind of distance a name gives: "hamming", "edit" or "seqlev" (as
// --demux-distance names them); another raises ValueError.
static DistanceKind DistanceKindOf(const std::string& sKind)
{
    if (sKind == "hamming") return dkHamming;
    if (sKind == "edit") return dkEdit;
    if (sKind == "seqlev") return dkSeqLev;
    throw py::value_error("kind needs 'hamming', 'edit' or 'seqlev', not '" + sKind + "'");
}

// The distance of kind sKind between a and b, or with bRc between a and the
// reverse complement of b. The distance module keeps no state: no lock.
static uint32_t Distance(const std::string& sA, const std::string& sB, const std::string& sKind, bool bRc)
{
    const DistanceKind eKind = DistanceKindOf(sKind);
    auto fnDistance = [&] { return bRc ? DistanceRcOf(eKind, sA, sB) : DistanceOf(eKind, sA, sB); };
    // Short strands keep the GIL, as the energies of one pair do.
    if (sA.size() * sB.size() <= uiGilFreeCells) return fnDistance();
    py::gil_scoped_release gilFree;
    return fnDistance();
}

// Rows uiFirst, uiFirst + uiStep, ... of the distance matrix; stops between
// rows after a noted signal.
static void DistanceRows(const std::vector<std::string>& vs, DistanceKind eKind, bool bRc, size_t uiFirst,
                         size_t uiStep, uint32_t* pui)
{
    const size_t n = vs.size();
    for (size_t i = uiFirst; i < n && iInterruptSignal == 0; i += uiStep)
        for (size_t j = bRc ? 0 : i; j < n; ++j) {
            if (bRc) pui[i * n + j] = DistanceRcOf(eKind, vs[i], vs[j]);
            else pui[i * n + j] = pui[j * n + i] = DistanceOf(eKind, vs[i], vs[j]);
        }
}

// The n x n matrix of the distances of every pair of vsStrands (with bRc:
// row i, column j the distance of strand i to the reverse complement of
// strand j), on uiJobs threads (0: every usable core), the GIL released.
static py::array_t<uint32_t> DistanceMatrix(std::vector<std::string> vsStrands, const std::string& sKind, bool bRc,
                                            unsigned uiJobs, bool bInterruptible)
{
    const DistanceKind eKind = DistanceKindOf(sKind);
    const size_t n = vsStrands.size();
    py::array_t<uint32_t> aDistances({n, n});
    uint32_t* pui = aDistances.mutable_data();
    int iSignal = 0;
    {
        py::gil_scoped_release gilFree;
        // The signal handlers and iInterruptSignal are the engine's.
        std::lock_guard<std::mutex> lock(mtxEngine);
        SavedSignals ss;
        if (bInterruptible) CatchSignals(ss);
        const unsigned uiCores = EnergyUsableCores();
        const unsigned uiThreads = std::max(1u, uiJobs == 0 ? uiCores : std::min(uiJobs, uiCores));
        const unsigned uiParts = unsigned(std::min<size_t>(uiThreads, std::max<size_t>(n, 1)));
        RunThreadParts(uiParts, 0, [&](uint32_t t) { DistanceRows(vsStrands, eKind, bRc, t, uiParts, pui); });
        iSignal = iInterruptSignal;
        RestoreSignals(ss);
        iInterruptSignal = 0;
    }
    if (iSignal != 0) {
        PyErr_SetNone(PyExc_KeyboardInterrupt);
        throw py::error_already_set();
    }
    return aDistances;
}

// The figures of one distance of a set, as the check's distance report
// gives them: least, pairs at it (their count and the first ones kept),
// each strand's nearest distance and the strands per nearest distance.
static py::tuple DistanceSet(std::vector<std::string> vsStrands, const std::string& sKind, bool bRc)
{
    const DistanceKind eKind = DistanceKindOf(sKind);
    DistanceFigures df;
    {
        py::gil_scoped_release gilFree;
        df = DistanceMeasure(vsStrands, eKind, bRc);
    }
    return py::make_tuple(df.uiMin, df.uiPairsAtMin, df.vPairsAtMin, df.vuiNearest, df.vuiHistogram);
}

// ------------------------------------------------------------ files

// The strands of a file's text as --check reads them (set files, FASTA,
// tables, one strand per line), named sName in the reports of lines that
// are none. No state: no lock needed.
static py::dict ReadStrands(const std::string& sText, const std::string& sName)
{
    CheckRead cr;
    std::istringstream iss(sText);
    ReadCheckStrands(iss, sName, cr);
    py::dict d;
    d["strands"] = cr.vsStrands;
    d["sets"] = cr.vuiSet;
    d["set_names"] = cr.vsSetNames;
    d["not_strands"] = cr.vsNotStrands;
    d["interrupted"] = cr.vsInterrupted;
    return d;
}

// ------------------------------------------------------------ options

// The rows of the option table: long name, kind and whether it takes a value.
static py::list OptionTable()
{
    static const char* const apcKinds[] = {"flag", "stop", "end", "whole", "decimal", "text", "setting"};
    static_assert(std::size(apcKinds) == eOptionSetting + 1, "a name for every kind of option");
    py::list l;
    for (size_t k = 0; k < uiOptionCount; ++k) {
        const OptionRow& row = aOptions[k];
        l.append(py::make_tuple(row.pcLong, apcKinds[row.eKind], row.pcMeta != nullptr));
    }
    return l;
}

PYBIND11_MODULE(_varno, m)
{
    m.doc() = "The VARNO engine; use the package varno.";
    m.attr("version") = version;
    m.def("options", &OptionTable);
    m.def("default_config", &DefaultConfigText);
    m.def("read_strands", &ReadStrands, py::arg("text"), py::arg("name"));
    m.def("run", &Run, py::arg("args"), py::arg("interruptible"), py::arg("all_failures") = false);
    const auto aTemp = py::arg("temperature") = py::none();
    const auto aMono = py::arg("monovalent") = py::none();
    const auto aDi = py::arg("divalent") = py::none();
    const auto aDntp = py::arg("dntp") = py::none();
    const auto aStrand = py::arg("strand_conc") = py::none();
    const auto aNtthal = py::arg("ntthal_values") = false;
    const auto aPcr = py::arg("pcr_buffer") = false;
    m.def("_tm", &Tm, py::arg("seq"), py::kw_only(), aTemp, aMono, aDi, aDntp, aStrand, aNtthal, aPcr);
    // tm itself is a plain CPython function: the call of one strand, the
    // common one in loops, then costs what a built-in's call costs.
    static const char* const pcTmDoc = R"(Melting temperature in degrees C of seq (5' to 3', A C G T) with its
perfect complement, at the conditions given (the options of the command
line: temperature in C, monovalent, divalent and dntp in mM, strand_conc in
nM, ntthal_values, pcr_buffer; None or False for their defaults). Below two
bases: 0. A value out of its option's range raises ValueError.

>>> round(varno.tm("ACGTACGTACGTAGCTAGCTAGCA"), 2)
57.17
>>> round(varno.tm("ACGTACGTACGTAGCTAGCTAGCA", monovalent=100), 2)
60.56
)";
    static PyMethodDef mdTm = {"tm", reinterpret_cast<PyCFunction>(reinterpret_cast<void (*)()>(&TmCall)),
                               METH_FASTCALL | METH_KEYWORDS, pcTmDoc};
    pobjTmFull = m.attr("_tm").ptr();
    m.attr("tm") = py::reinterpret_steal<py::object>(PyCFunction_NewEx(&mdTm, nullptr, m.ptr()));
    m.def("homodimer", &Homodimer, py::arg("seq"), py::kw_only(), aTemp, aMono, aDi, aDntp, aStrand, aNtthal, aPcr);
    m.def("hairpin", &Hairpin, py::arg("seq"), py::kw_only(), aTemp, aMono, aDi, aDntp, aStrand, aNtthal, aPcr);
    m.def("dimer", &Dimer, py::arg("a"), py::arg("b"), py::kw_only(), aTemp, aMono, aDi, aDntp, aStrand, aNtthal, aPcr);
    m.def("distance", &Distance, py::arg("a"), py::arg("b"), py::arg("kind"), py::arg("rc"));
    m.def("distance_matrix", &DistanceMatrix, py::arg("strands"), py::arg("kind"), py::arg("rc"), py::arg("jobs"),
          py::arg("interruptible"));
    m.def("distance_set", &DistanceSet, py::arg("strands"), py::arg("kind"), py::arg("rc"));
    m.def("all_pairs", &AllPairs, py::arg("strands"), py::kw_only(), py::arg("jobs") = 0u,
          py::arg("interruptible") = false, aTemp, aMono, aDi, aDntp, aStrand, aNtthal, aPcr);
}
