# What `cmake --graphviz=build/libraries.dot build` draws: the program's
# libraries and its two programs, without the tests, fuzzers, benchmarks, the
# tests' private server and the libraries from outside. `dot -Tsvg
# build/libraries.dot` renders it.
set(GRAPHVIZ_GRAPH_NAME "Enocell")
set(GRAPHVIZ_EXTERNAL_LIBS FALSE)
set(GRAPHVIZ_INTERFACE_LIBS FALSE)
set(GRAPHVIZ_IGNORE_TARGETS "^test_" "^enocell_test" "^bench_" "^fuzz_" "^enocell_pgcluster$")
set(GRAPHVIZ_GENERATE_PER_TARGET FALSE)
set(GRAPHVIZ_GENERATE_DEPENDERS FALSE)
