# corvelune_test(NAME sources... LIBS libs...)
# One Qt Test program per test file; ctest runs them in parallel, each with its own
# temporary HOME and XDG folders (set up by the test's main) and the offscreen platform.
function(corvelune_test nom)
    cmake_parse_arguments(T "" "" "LIBS" ${ARGN})
    add_executable(${nom} ${T_UNPARSED_ARGUMENTS})
    target_link_libraries(${nom} PRIVATE corvelune_test_support Qt6::Test ${T_LIBS})
    add_test(NAME ${nom} COMMAND ${nom})
    set_tests_properties(${nom} PROPERTIES
        ENVIRONMENT "QT_QPA_PLATFORM=offscreen;OMP_THREAD_LIMIT=1;CORVELUNE_SORTIE_AUDIO=null;LSAN_OPTIONS=suppressions=${PROJECT_SOURCE_DIR}/tests/lsan.supp;ASAN_OPTIONS=detect_leaks=1;UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1"
        TIMEOUT 300)
endfunction()
