from ._varno import tm, hairpin, dimer, all_pairs, run, options, version
