# The tests of the longest run (seconds in the sanitizer build on a loaded
# two-core machine, roughly), so that ctest -j starts them first instead of
# leaving one of them to run alone at the end. ctest orders by this only
# until a run in the same build tree has measured the tests itself; a test
# missing here costs nothing and runs after these.
foreach(entry
    "SearchEquivalence.SeededSetsEqualThoseOfThePlainEngine 156"
    "Improve.SeededRunsRepeatThemselves 117"
    "Improve.ImprovedSetsHoldEveryRuleNeighboursTwoSets 87"
    "Improve.WalkSetIsTheStartOfTheImprovement 65"
    "Records.FileSizeLimitLeavesTheExportsAgreeing 57"
    "Records.KillAtEverySystemCallOfAnImprovedRun 45"
    "CritonLibrary.ParallelEnumerationEqualsSequential 45"
    "Walk.ConstrainedLibraryNearItsClassBound 39"
    "VerifyScans.FirstPlacesAgreeWithThePairScans 35"
    "Improve.ExportsAndDeltaGFollowTheFinalSet 31"
    "Energy.EveryWindowBindsItsSetsAndTheCheckAgrees 28"
    "Exports.StatusLineInEveryPhase 25"
    "SearchEquivalence.LongCritonsEqualThoseOfThePlainEngine 24"
    "Check.StrandsTsvOfARunPasses 22"
    "Improve.ImprovedSetsHoldEveryRuleGCEnds 21"
    "Walk.SetEndsAtThePatienceBoundOrWhenNoStartIsLeft 20"
    "VerifyScans.LongLinesAgreeWithThePairScans 16"
    "Improve.ImprovedSetsHoldEveryRuleAttemptLimit 14"
    "Improve.ImprovedSetsHoldEveryRuleForbiddenIncluded 13"
    "Improve.ImprovedSetsHoldEveryRuleDefault 13"
    "FastForms.IncrementalStrandChecksMatchPlainChecks 11"
    "SearchEquivalence.LongWindowsFallBackToPlainProbes 11"
    "Exports.StatusLineOnATerminal 10"
    "Records.RunsStartedTogetherIntoOneDirectory 9"
    "Walk.TrailCoverComesToTheBound 8"
    "UnitEnergy.AllPairsEqualsAPlainLoopForAnyNumberOfThreads 7"
    "FaultFiles.FileSizeLimitOfABatchScheduler 7"
    "FaultFiles.LongRecordsUnderSigkill 7"
    "Energy.TsvColumnsHoldTheFiguresAndReadBack 7"
    "Exports.ClosingSummaryOnATerminal 6"
    "Cli.NoArgumentUsesOrCreatesConfigTxt 6"
    "FaultFiles.StandardInputClosedAtEveryQuestion 6"
    "Improve.ImprovedSetsHoldEveryRuleOpen 5"
    "Improve.TimeLimitHoldsWithManyJobs 4"
    "FastForms.ForbiddenInProbeMatchesPlainScans 4"
    "Properties.WalkSetsKeepEveryRule 4"
    "UnitChecks.FastStrandChecksAgreeWithThePlainVersions 4"
    "Exports.NoStatusLineWithoutATerminal 4"
    "Exports.WalkStatusLineOnATerminal 3"
    "Improve.KilledDuringImprovementLeavesOneWholeSet 3"
    "FastForms.LetterWiseDecisionMatchesPlainChecks 3"
    "Walk.LargeSetWithExports 3"
    "Cli.ConfigurationErrorsAreListedOnStandardError 3"
    "UnitVerify.PredicatesAgreeWithThePlainRulesAndPointAtTheirWindows 3"
    "Properties.SetsWithFilesAndVariedSettings 3"
    "Faults.ConfigurationFileContents 3"
    "UnitChecks.FastForbiddenTestAgreesWithThePlainVersion 3"
    "FaultFiles.LongIncludedLine 3"
    "Energy.RefusalsEndWithStatus2AndMakeNothing 3"
    "Energy.ARefusedStrandIsAFailedCandidateAndNothingElse 3"
    "UnitEnergy.PrunedDimerEqualsTheLiteralOne 2"
    )
  string(REPLACE " " ";" entry "${entry}")
  list(GET entry 0 name)
  list(GET entry 1 cost)
  set_tests_properties("${name}" PROPERTIES COST ${cost})
endforeach()
