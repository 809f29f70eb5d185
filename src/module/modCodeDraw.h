// Edit and Sequence-Levenshtein codes of strands too long to list every
// word (--code-draws): candidates drawn from the run's stream, each kept
// when it passes the per-strand rules and lies at least D from every strand
// kept before it (and, with reverse complements, from and to every kept
// strand's reverse complement, its own included). The distances are the
// distance module's bounded forms (a pair far apart costs a few rows of the
// banded table); nothing is listed, so the strands may be up to 32 bases.
//
// The code is judged by the plain check before it is written (modCode).
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "modCodeBuild.h"

// The greedy code of uiDraws drawn words of the rule's length that bPasses
// admits (it also judges a word against its own reverse complement), or
// fewer when dSeconds pass or uiMost strands are kept; uiState is the
// stream. sWhat gets the console's line: draws made, strands kept, why it
// stopped.
std::vector<uint64_t> CodeDrawGreedy(const CodeRule& rule, const std::function<bool(uint64_t)>& bPasses,
                                     uint64_t& uiState, uint64_t uiDraws, double dSeconds, uint64_t uiMost,
                                     std::string& sWhat);
