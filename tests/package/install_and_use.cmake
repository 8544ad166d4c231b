# Installs the build into a fresh prefix, checks that only the library's
# public part went there, then configures, builds and runs the consumer
# project in this directory against it through find_package, and builds and
# runs main.cpp once more with nothing but the compiler and pkg-config.
#
# Run with cmake -P and -D for BUILD_DIR (the build to install), SOURCE_DIR
# (this directory), WORK_DIR (emptied first), GENERATOR, CONFIG,
# CXX_COMPILER, CXX_FLAGS, AR (the archiver, to list the library's members)
# and PKG_CONFIG (the pkg-config program; empty skips that consumer).

function(run)
  execute_process(COMMAND ${ARGN} RESULT_VARIABLE status OUTPUT_VARIABLE output ERROR_VARIABLE output)
  if(NOT status EQUAL 0)
    string(REPLACE ";" " " command "${ARGN}")
    message(FATAL_ERROR "failed (${status}): ${command}\n${output}")
  endif()
endfunction()

set(prefix ${WORK_DIR}/prefix)
set(build ${WORK_DIR}/build)
file(REMOVE_RECURSE ${WORK_DIR})
if(CONFIG)
  set(config_option --config ${CONFIG})
  set(ctest_config -C ${CONFIG})
endif()

run(${CMAKE_COMMAND} --install ${BUILD_DIR} --prefix ${prefix} ${config_option})

file(GLOB_RECURSE headers RELATIVE ${prefix}/include ${prefix}/include/*)
list(SORT headers)
if(NOT headers STREQUAL "bottleneck_pairing/bottleneck_pairing.hpp;bottleneck_pairing/point.hpp")
  message(FATAL_ERROR "installed headers other than the public ones: ${headers}")
endif()
file(GLOB_RECURSE exports ${prefix}/*/bottleneck_pairing-targets*.cmake)
foreach(export IN LISTS exports)
  file(READ ${export} text)
  if(text MATCHES "bottleneck_pairing_(program|reference|warnings)")
    message(FATAL_ERROR "${export} exports more than the library")
  endif()
endforeach()
# The plain reference method is the tests' and no part of the library.  A
# shared build (BUILD_SHARED_LIBS) installs a shared library instead, whose
# parts cannot be listed.
file(GLOB_RECURSE archives ${prefix}/*libbottleneck_pairing.a)
file(GLOB_RECURSE shared_libraries ${prefix}/*libbottleneck_pairing.so)
if(NOT archives AND NOT shared_libraries)
  message(FATAL_ERROR "no libbottleneck_pairing.a or .so installed under ${prefix}")
endif()
foreach(archive IN LISTS archives)
  execute_process(COMMAND ${AR} t ${archive} OUTPUT_VARIABLE members RESULT_VARIABLE status)
  if(NOT status EQUAL 0 OR NOT members MATCHES "solver\\.cpp\\.o")
    message(FATAL_ERROR "cannot list the members of ${archive}: ${members}")
  endif()
  if(members MATCHES "pairing\\.cpp|plain_solver")
    message(FATAL_ERROR "${archive} holds the reference method:\n${members}")
  endif()
endforeach()

run(${CMAKE_COMMAND} -S ${SOURCE_DIR} -B ${build} -G ${GENERATOR}
  -DCMAKE_PREFIX_PATH=${prefix}
  -DCMAKE_FIND_USE_PACKAGE_REGISTRY=OFF
  -DCMAKE_BUILD_TYPE=${CONFIG}
  -DCMAKE_CXX_COMPILER=${CXX_COMPILER}
  "-DCMAKE_CXX_FLAGS=${CXX_FLAGS}")
file(STRINGS ${build}/CMakeCache.txt found REGEX "^bottleneck_pairing_DIR:")
if(NOT found MATCHES "=${prefix}/")
  message(FATAL_ERROR "the package was not found in the installed prefix: ${found}")
endif()
run(${CMAKE_COMMAND} --build ${build} ${config_option})
run(${CMAKE_CTEST_COMMAND} --test-dir ${build} ${ctest_config} --output-on-failure)

# The same consumer built the way a project without CMake builds it.
if(NOT PKG_CONFIG)
  message(STATUS "pkg-config was not found: the pkg-config consumer is skipped")
  return()
endif()
file(GLOB_RECURSE pc_files ${prefix}/*/pkgconfig/bottleneck_pairing.pc)
if(NOT pc_files)
  message(FATAL_ERROR "no bottleneck_pairing.pc installed under ${prefix}")
endif()
get_filename_component(pc_dir ${pc_files} DIRECTORY)
set(ENV{PKG_CONFIG_PATH} ${pc_dir})
execute_process(COMMAND ${PKG_CONFIG} --cflags --libs bottleneck_pairing
  RESULT_VARIABLE status OUTPUT_VARIABLE flags ERROR_VARIABLE flags OUTPUT_STRIP_TRAILING_WHITESPACE)
if(NOT status EQUAL 0)
  message(FATAL_ERROR "pkg-config does not know bottleneck_pairing: ${flags}")
endif()
separate_arguments(flags UNIX_COMMAND "${flags}")
separate_arguments(cxx_flags UNIX_COMMAND "${CXX_FLAGS}")
run(${CXX_COMPILER} ${cxx_flags} ${SOURCE_DIR}/main.cpp ${flags} -o ${WORK_DIR}/pkg_config_consumer)
# Where a shared library is, for this run only.
set(ENV{LD_LIBRARY_PATH} ${pc_dir}/..)
run(${WORK_DIR}/pkg_config_consumer)
