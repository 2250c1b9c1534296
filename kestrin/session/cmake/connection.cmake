# The link to the game server: wire protocol, receive thread, registries.
add_library(kestrin_connection
  ${CMAKE_CURRENT_SOURCE_DIR}/GameConnection.cpp
  ${CMAKE_CURRENT_SOURCE_DIR}/ReceiveRing.cpp
  ${CMAKE_CURRENT_SOURCE_DIR}/LineScrambler.cpp
  ${CMAKE_CURRENT_SOURCE_DIR}/FdLineSocket.cpp
  ${CMAKE_CURRENT_SOURCE_DIR}/SendLine.cpp)
target_include_directories(kestrin_connection PUBLIC ${CMAKE_CURRENT_SOURCE_DIR})
target_link_libraries(kestrin_connection PUBLIC kestrin_model kestrin_state platform_net platform_text
                      platform_ui_core Threads::Threads)

file(GLOB KESTRIN_CONNECTION_TESTS CONFIGURE_DEPENDS
  ${CMAKE_CURRENT_SOURCE_DIR}/tests/Connection*Test.cpp
  ${CMAKE_CURRENT_SOURCE_DIR}/tests/Protocol*Test.cpp)
if(KESTRIN_CONNECTION_TESTS)
  suite_test(kestrin_connection_tests LABEL kestrin_session SOURCES ${KESTRIN_CONNECTION_TESTS}
             LIBS kestrin_connection testserver)
  target_compile_definitions(kestrin_connection_tests PRIVATE
                             CONNECTION_TEST_DATA="${CMAKE_CURRENT_SOURCE_DIR}/tests/data")
endif()
