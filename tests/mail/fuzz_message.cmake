# The libFuzzer target for the message decoder, seeded with tests/data. It needs clang; the
# decoder's source is built into it with the fuzzer's coverage and AddressSanitizer.
option(ORVANE_FUZZ "Build the libFuzzer target for the message decoder (clang only)" OFF)
if(ORVANE_FUZZ)
  if(CMAKE_CXX_COMPILER_ID MATCHES "Clang")
    add_executable(fuzz_message fuzz_message.cpp ${PROJECT_SOURCE_DIR}/src/mail/message.cpp)
    target_compile_options(fuzz_message PRIVATE
      -fsanitize=fuzzer,address,undefined -fno-omit-frame-pointer)
    target_link_options(fuzz_message PRIVATE -fsanitize=fuzzer,address,undefined)
    target_link_libraries(fuzz_message PRIVATE orvane_lang PkgConfig::GMIME orvane_warnings)
  else()
    message(STATUS "ORVANE_FUZZ: fuzz_message needs clang; ${CMAKE_CXX_COMPILER_ID} cannot build it")
  endif()
endif()
