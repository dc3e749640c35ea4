# QV_SANITIZE builds every library, program and test with AddressSanitizer and
# UndefinedBehaviorSanitizer, with g++ or clang. Undefined behaviour stops the
# program like a memory fault does, so that a test cannot pass over it.
#
# QV_FUZZ adds the libFuzzer harnesses of fuzz/. They need clang; the project's
# own code is then also instrumented for coverage, so that the fuzzer sees
# which branches an input reached.

set(qv_fuzzing OFF)
if(QV_FUZZ)
  if(CMAKE_CXX_COMPILER_ID STREQUAL "Clang")
    set(qv_fuzzing ON)
    set(QV_SANITIZE ON)
  else()
    message(WARNING "QV_FUZZ needs clang, and ${CMAKE_CXX_COMPILER_ID} was found: the fuzzers are not built. "
                    "Configure a fresh build folder with -DCMAKE_CXX_COMPILER=clang++ (scripts/setup fuzz installs it).")
  endif()
endif()

if(QV_SANITIZE)
  set(qv_sanitizers -fsanitize=address,undefined)
  add_compile_options(${qv_sanitizers} -fno-sanitize-recover=undefined -fno-omit-frame-pointer)
  add_link_options(${qv_sanitizers})
  # GCC's flow analysis loses track of initialisation through the address
  # checks it inserts (a std::variant move, for one), so this warning is only
  # sound in the plain build, which keeps it.
  if(CMAKE_CXX_COMPILER_ID STREQUAL "GNU")
    add_compile_options(-Wno-maybe-uninitialized)
  endif()
  # The tests add this to their environment: the reports that are not leaks of
  # a program of ours, and why, are in the file.
  set(qv_sanitizer_test_properties
      ENVIRONMENT_MODIFICATION "LSAN_OPTIONS=set:suppressions=${CMAKE_CURRENT_LIST_DIR}/LeakSuppressions.txt")
endif()
if(qv_fuzzing)
  add_compile_options(-fsanitize=fuzzer-no-link)
endif()
