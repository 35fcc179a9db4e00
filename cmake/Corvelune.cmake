# corvelune_test(NAME sources... LIBS libs...)
# One Qt Test program per test file; ctest runs them in parallel, each with its own
# temporary HOME and XDG folders (set up by the test's main) and the offscreen platform. The
# sanitizer's runtime accepts a preloaded library before it (the test run's eatmydata).
function(corvelune_test nom)
    cmake_parse_arguments(T "" "" "LIBS" ${ARGN})
    add_executable(${nom} ${T_UNPARSED_ARGUMENTS})
    target_link_libraries(${nom} PRIVATE corvelune_test_support Qt6::Test ${T_LIBS})
    add_test(NAME ${nom} COMMAND ${nom})
    set_tests_properties(${nom} PROPERTIES
        ENVIRONMENT "QT_QPA_PLATFORM=offscreen;OMP_THREAD_LIMIT=1;CORVELUNE_SORTIE_AUDIO=null;LSAN_OPTIONS=suppressions=${PROJECT_SOURCE_DIR}/tests/lsan.supp;ASAN_OPTIONS=detect_leaks=1:verify_asan_link_order=0;UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1"
        TIMEOUT 300)
endfunction()

# corvelune_outil(NOM [PROGRAMME] [MODULE sources...])
# A part's two libraries: corvelune_NOM from the folder's own sources (its logic, no widgets) and,
# when ui/ holds sources, corvelune_NOM_ui (its windows), which the program links. PROGRAMME has
# the program link the logic library too, for what it needs before the window exists. The
# sources named after MODULE are left out: they are the part's engine module (corvelune_module).
function(corvelune_outil nom)
    cmake_parse_arguments(O "PROGRAMME" "" "MODULE" ${ARGN})
    file(GLOB sources CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp ${CMAKE_CURRENT_SOURCE_DIR}/*.h)
    foreach(source ${O_MODULE})
        list(REMOVE_ITEM sources ${CMAKE_CURRENT_SOURCE_DIR}/${source})
    endforeach()
    add_library(corvelune_${nom} STATIC ${sources})
    target_include_directories(corvelune_${nom} PUBLIC ${PROJECT_SOURCE_DIR}/src)
    if(O_PROGRAMME)
        set_property(GLOBAL APPEND PROPERTY corvelune_bibliotheques_ui corvelune_${nom})
    endif()
    file(GLOB sources_ui CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/ui/*.cpp ${CMAKE_CURRENT_SOURCE_DIR}/ui/*.h)
    if(sources_ui)
        add_library(corvelune_${nom}_ui STATIC ${sources_ui})
        target_link_libraries(corvelune_${nom}_ui PUBLIC corvelune_${nom} corvelune_widgets)
        set_property(GLOBAL APPEND PROPERTY corvelune_bibliotheques_ui corvelune_${nom}_ui)
    endif()
endfunction()

# corvelune_tests_dossier(LIBS libs... [SOURCES extra sources...])
# One test program per tst_*.cpp of the calling folder, each linking LIBS; the names made are
# left in `tests_dossier` for the folder's own settings.
function(corvelune_tests_dossier)
    cmake_parse_arguments(T "" "" "LIBS;SOURCES" ${ARGN})
    file(GLOB tests CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/tst_*.cpp)
    set(noms)
    foreach(source ${tests})
        get_filename_component(nom ${source} NAME_WE)
        corvelune_test(${nom} ${source} ${T_SOURCES} LIBS ${T_LIBS})
        list(APPEND noms ${nom})
    endforeach()
    set(tests_dossier ${noms} PARENT_SCOPE)
endfunction()

# corvelune_module(NOM sources... LIBS libs...)
# An engine that only one tool needs, built as the module NOM.so that ModuleMoteur opens on first
# use: its own sources and libraries; everything else of the program's (Qt aside) comes from the
# program that opens it, which exports its symbols. Within the module its own definitions come
# first, since the program may hold functions of the same name that open it. The program target
# depends on every module, and they are installed beside it. Each module names the version it was
# built for (VERSION, by default the project's), which the program checks before using it.
function(corvelune_module nom)
    cmake_parse_arguments(M "" "VERSION" "LIBS" ${ARGN})
    set(cible corvelune_module_${nom})
    if(NOT M_VERSION)
        set(M_VERSION ${PROJECT_VERSION})
    endif()
    add_library(${cible} MODULE ${M_UNPARSED_ARGUMENTS} ${PROJECT_SOURCE_DIR}/src/platform/module/VersionModule.cpp)
    target_compile_definitions(${cible} PRIVATE CORVELUNE_VERSION_MODULE="${M_VERSION}")
    set_target_properties(${cible} PROPERTIES OUTPUT_NAME ${nom} PREFIX ""
                          LIBRARY_OUTPUT_DIRECTORY ${CORVELUNE_DOSSIER_MODULES})
    target_include_directories(${cible} PRIVATE ${PROJECT_SOURCE_DIR}/src)
    target_link_libraries(${cible} PRIVATE Qt6::Core ${M_LIBS})
    target_link_options(${cible} PRIVATE -Wl,-Bsymbolic)
    install(TARGETS ${cible} LIBRARY DESTINATION lib/corvelune)
    set_property(GLOBAL APPEND PROPERTY corvelune_modules ${cible})
endfunction()
