# QV_SANITIZE builds every library, program and test with AddressSanitizer and
# UndefinedBehaviorSanitizer, with g++ or clang. Undefined behaviour stops the
# program like a memory fault does, so that a test cannot pass over it.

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
endif()
