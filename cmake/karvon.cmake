# Building blocks of the engine build.
#
# Every subsystem folder is an object library of its *.cpp files. Each also gets a
# static library karvon_<name> that links the subsystems it builds on, so a test of
# one subsystem links only what it needs. `karvon` is the one static library holding
# all engine code; `karvonjni` (libkarvonjni.so) is the shared library the Java host loads.

set(KARVON_SUBSYSTEMS "" CACHE INTERNAL "")

# External libraries each subsystem calls.
set(KARVON_LIBS_platform Threads::Threads)
set(KARVON_LIBS_core m)
set(KARVON_LIBS_view PkgConfig::STB Threads::Threads)
set(KARVON_LIBS_render PkgConfig::GLESV2 PkgConfig::SQLITE3 PkgConfig::SPATIALITE)
set(KARVON_LIBS_host PkgConfig::SQLITE3 PkgConfig::SPATIALITE PkgConfig::GLESV2)

function(karvon_subsystem name)
  file(GLOB sources CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/${name}/*.cpp)
  set(deps ${ARGN})
  set(links)
  foreach(dep IN LISTS deps)
    if(TARGET karvon_${dep})
      list(APPEND links karvon_${dep})
    elseif(DEFINED KARVON_CHAIN_${dep})
      list(APPEND links ${KARVON_CHAIN_${dep}})
    endif()
  endforeach()
  if(sources)
    add_library(karvon_${name}_obj OBJECT ${sources})
    target_include_directories(karvon_${name}_obj PRIVATE ${JNI_INCLUDE_DIRS})
    foreach(lib IN LISTS KARVON_LIBS_${name})
      if(TARGET ${lib})
        target_link_libraries(karvon_${name}_obj PUBLIC ${lib})
      endif()
    endforeach()
    add_library(karvon_${name} STATIC $<TARGET_OBJECTS:karvon_${name}_obj>)
    target_link_libraries(karvon_${name} PUBLIC ${links} ${KARVON_LIBS_${name}})
    set(KARVON_SUBSYSTEMS ${KARVON_SUBSYSTEMS} ${name} CACHE INTERNAL "")
  else()
    # Not built yet: stand for whatever it builds on, so later subsystems still link.
    set(KARVON_CHAIN_${name} ${links} PARENT_SCOPE)
  endif()
endfunction()

function(karvon_engine_libraries)
  set(objects)
  set(libs)
  foreach(name IN LISTS KARVON_SUBSYSTEMS)
    list(APPEND objects $<TARGET_OBJECTS:karvon_${name}_obj>)
    list(APPEND libs ${KARVON_LIBS_${name}})
  endforeach()
  list(REMOVE_DUPLICATES libs)
  add_library(karvon STATIC ${objects})
  target_link_libraries(karvon PUBLIC ${libs})
  add_library(karvonjni SHARED ${objects})
  target_link_libraries(karvonjni PRIVATE ${libs})
  set_target_properties(karvonjni PROPERTIES OUTPUT_NAME karvonjni)
endfunction()

# karvon_gtest(<name> <libraries...>): tests/<name>/*.cpp as one GoogleTest executable,
# each test discovered and run by ctest in its own process (engine state is process-wide).
# Parameterised cases are listed under the names their generators give, without the
# printed parameter (NO_PRETTY_VALUES).
function(karvon_gtest name)
  file(GLOB sources CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/${name}/*.cpp)
  if(NOT sources)
    return()
  endif()
  add_executable(test_${name} ${sources})
  target_link_libraries(test_${name} PRIVATE karvon_testkit ${ARGN} GTest::gtest GTest::gmock GTest::gtest_main)
  target_compile_definitions(test_${name} PRIVATE KARVON_SOURCE_DIR="${CMAKE_SOURCE_DIR}"
                                                  KARVON_BUILD_DIR="${CMAKE_BINARY_DIR}")
  if(KARVON_TSAN)
    # Only the tests that run threads against each other.
    gtest_discover_tests(test_${name} DISCOVERY_TIMEOUT 60 NO_PRETTY_VALUES TEST_FILTER "${KARVON_THREAD_TESTS}"
                         PROPERTIES LABELS threads TIMEOUT 600)
  else()
    gtest_discover_tests(test_${name} DISCOVERY_TIMEOUT 60 NO_PRETTY_VALUES
                         PROPERTIES LABELS unit TIMEOUT 300)
  endif()
endfunction()

# The threaded tests, by GoogleTest filter: suites named *Threads and the tile reader's.
set(KARVON_THREAD_TESTS "*Threads.*:TileReader.*")
