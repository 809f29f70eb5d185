# The tests of the longest run (seconds on a loaded two-core machine,
# roughly, in the build where they take longer), so that ctest -j starts
# them first instead of leaving one of them to run alone at the end. ctest
# orders by this only until a run in the same build tree has measured the
# tests itself; a test missing here costs nothing and runs after these.
foreach(entry
    "SearchEquivalence.SeededSetsEqualThoseOfThePlainEngine 70"
    "UnitImproveMoves.ReachTableKeptInStepEqualsTheWholeOne 40"
    "Records.FileSizeLimitLeavesTheExportsAgreeing 60"
    "UnitDistanceSets.FiguresEqualThoseOfEveryPair 42"
    "UnitCriton.ParallelEnumerationEqualsSequential 41"
    "Walk.ConstrainedLibraryNearItsClassBound 38"
    "Code.SeededRunsRepeatAndPassTheCheck 38"
    "Improve.ImprovedSetsHoldEveryRuleNeighboursTwoSets 37"
    "Improve.SeededRunsRepeatThemselves 32"
    "Improve.WalkSetIsTheStartOfTheImprovement 29"
    "Records.KillAtEverySystemCallOfAnImprovedRun 28"
    "Walk.SetEndsAtThePatienceBoundOrWhenNoStartIsLeft 25"
    "Exports.StatusLineInEveryPhase 21"
    "UnitImproveMoves.FreeRunsChangeEqualsTheDifferenceOfWholeCounts 20"
    "UnitCheckScans.LongLinesAgreeWithThePairScans 18"
    "UnitCheckScans.FirstPlacesAgreeWithThePairScans 17"
    "Energy.EveryWindowBindsItsSetsAndTheCheckAgrees 16"
    "Improve.ExportsAndDeltaGFollowTheFinalSet 12"
    "python.module 10"
    "Records.RunsStartedTogetherIntoOneDirectory 9"
    "Walk.TrailCoverComesToTheBound 8"
    "Check.StrandsTsvOfARunPasses 8"
    "Improve.ImprovedSetsHoldEveryRuleGCEnds 8"
    "SearchEquivalence.LongCritonsEqualThoseOfThePlainEngine 8"
    "SearchEquivalence.LongWindowsFallBackToPlainProbes 8"
    "FaultFiles.FileSizeLimitOfABatchScheduler 7"
    "FastForms.IncrementalStrandChecksMatchPlainChecks 7"
    "UnitEnergy.AllPairsEqualsAPlainLoopForAnyNumberOfThreads 7"
    "FastForms.ForbiddenInProbeMatchesPlainScans 7"
    "FaultFiles.LongRecordsUnderSigkill 6"
    "FaultFiles.StandardInputClosedAtEveryQuestion 6"
    "Cli.NoArgumentUsesOrCreatesConfigTxt 6"
    "Improve.ImprovedSetsHoldEveryRuleAttemptLimit 6"
    "Properties.WalkSetsKeepEveryRule 5"
    "Walk.LargeSetWithExports 4"
    "FastForms.LetterWiseDecisionMatchesPlainChecks 4"
    "Improve.ImprovedSetsHoldEveryRuleDefault 4"
    "Energy.ARefusedStrandIsAFailedCandidateAndNothingElse 4"
    "UnitCheck.PredicatesAgreeWithThePlainRulesAndPointAtTheirWindows 4"
    "Exports.ClosingSummaryOnATerminal 4"
    "Exports.NoStatusLineWithoutATerminal 4"
    "UnitChecks.FastStrandChecksAgreeWithThePlainVersions 4"
    "Faults.ConfigurationFileContents 4"
    "UnitChecks.FastForbiddenTestAgreesWithThePlainVersion 4"
    "Energy.RefusalsEndWithStatus2AndMakeNothing 4"
    "Exports.StatusLineOnATerminal 4"
    "Improve.ImprovedSetsHoldEveryRuleForbiddenIncluded 4"
    "UnitEnergy.PrunedDimerEqualsTheLiteralOne 3"
    "Improve.KilledDuringImprovementLeavesOneWholeSet 3"
    "FaultFiles.LongIncludedLine 3"
    "FaultFiles.FullDevice 3"
    )
  string(REPLACE " " ";" entry "${entry}")
  list(GET entry 0 name)
  list(GET entry 1 cost)
  set_tests_properties("${name}" PROPERTIES COST ${cost})
endforeach()
