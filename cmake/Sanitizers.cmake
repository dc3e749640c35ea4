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
  # The programs that play video also pass over the media framework's own
  # reports; LeakSanitizer reads one file, so the two are joined.
  file(READ ${CMAKE_CURRENT_LIST_DIR}/LeakSuppressions.txt qv_leaks)
  file(READ ${CMAKE_CURRENT_LIST_DIR}/MediaLeakSuppressions.txt qv_media_leaks)
  file(WRITE ${CMAKE_BINARY_DIR}/MediaLeakSuppressions.txt "${qv_leaks}\n${qv_media_leaks}")
  set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS
               ${CMAKE_CURRENT_LIST_DIR}/LeakSuppressions.txt ${CMAKE_CURRENT_LIST_DIR}/MediaLeakSuppressions.txt)
  set(qv_media_sanitizer_test_properties
      ENVIRONMENT_MODIFICATION "LSAN_OPTIONS=set:suppressions=${CMAKE_BINARY_DIR}/MediaLeakSuppressions.txt")
  # A video drawn by the software renderer has its frames converted by Qt on
  # worker threads, each with an OpenGL context of Mesa's of its own; once such
  # threads have come and gone, LeakSanitizer's pass at exit mostly dies
  # ("Tracer caught signal 11") before it reports anything. Those programs run
  # with the address and undefined-behaviour checks alone.
  set(qv_unchecked_leaks_test_properties ENVIRONMENT_MODIFICATION "LSAN_OPTIONS=set:detect_leaks=0")
endif()
if(qv_fuzzing)
  add_compile_options(-fsanitize=fuzzer-no-link)
endif()
