# Helpers that keep the build graph equal to the architecture: every folder of src/
# has a <folder>_core library (standard C++ only) and a <folder> shell on Qt.

set_property(GLOBAL PROPERTY PELLAMY_CORE_TARGETS "")

function(pellamy_core_library name)
    add_library(${name} STATIC ${ARGN})
    target_include_directories(${name} PUBLIC ${PROJECT_SOURCE_DIR}/src)
    set_target_properties(${name} PROPERTIES AUTOMOC OFF AUTORCC OFF AUTOUIC OFF)
    set_property(GLOBAL APPEND PROPERTY PELLAMY_CORE_TARGETS ${name})
endfunction()

function(pellamy_shell_library name)
    add_library(${name} STATIC ${ARGN})
    target_include_directories(${name} PUBLIC ${PROJECT_SOURCE_DIR}/src)
endfunction()

# A core that links Qt, directly or through another library, fails the configure step.
function(pellamy_check_cores_are_qt_free)
    get_property(cores GLOBAL PROPERTY PELLAMY_CORE_TARGETS)
    foreach(core IN LISTS cores)
        set(pending ${core})
        set(seen "")
        while(pending)
            list(POP_FRONT pending current)
            if(current IN_LIST seen)
                continue()
            endif()
            list(APPEND seen ${current})
            if(current MATCHES "^Qt6?::")
                message(FATAL_ERROR "${core} must not depend on Qt (reaches ${current})")
            endif()
            if(TARGET ${current})
                get_target_property(libs ${current} LINK_LIBRARIES)
                if(libs)
                    list(APPEND pending ${libs})
                endif()
            endif()
        endwhile()
    endforeach()
endfunction()

# A GoogleTest program registered with ctest, run on Qt's offscreen platform.
function(pellamy_test name)
    add_executable(${name} ${ARGN})
    set_target_properties(${name} PROPERTIES AUTOMOC OFF AUTORCC OFF AUTOUIC OFF)
    target_link_libraries(${name} PRIVATE GTest::gtest GTest::gtest_main)
    gtest_discover_tests(${name}
        PROPERTIES ENVIRONMENT "QT_QPA_PLATFORM=offscreen"
        DISCOVERY_TIMEOUT 60)
endfunction()
