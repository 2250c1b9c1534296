# The login profile and the record stream.
set(_stream ${CMAKE_CURRENT_LIST_DIR}/..)
add_library(pellor_core_stream
  ${_stream}/FilePathParts.cpp
  ${_stream}/LoginProfile.cpp
  ${_stream}/Md5Hex.cpp
  ${_stream}/RecordStream.cpp
  ${_stream}/ScrambleBuffer.cpp)
target_include_directories(pellor_core_stream PUBLIC ${_stream})
find_package(OpenSSL REQUIRED COMPONENTS Crypto)
target_link_libraries(pellor_core_stream PUBLIC platform_net platform_profile platform_text
                      PRIVATE OpenSSL::Crypto)

suite_test(pellor_core_stream_tests LABEL pellor_core
  SOURCES ${_stream}/tests/LoginProfileTest.cpp
          ${_stream}/tests/FilePathPartsTest.cpp
          ${_stream}/tests/Md5HexTest.cpp
          ${_stream}/tests/RecordStreamTest.cpp
  LIBS pellor_core_stream platform_profile_testing)
