# The session: record dispatch, every record kind, requests and the command
# menu model. Plain C++, no Qt.
add_library(kestrin_session
  ${CMAKE_CURRENT_SOURCE_DIR}/CommandMenu.cpp
  ${CMAKE_CURRENT_SOURCE_DIR}/CommandText.cpp
  ${CMAKE_CURRENT_SOURCE_DIR}/GameSession.cpp
  ${CMAKE_CURRENT_SOURCE_DIR}/PendingTell.cpp)
target_include_directories(kestrin_session PUBLIC ${CMAKE_CURRENT_SOURCE_DIR})
target_link_libraries(kestrin_session PUBLIC kestrin_connection kestrin_model kestrin_state platform_fs platform_text)

file(GLOB KESTRIN_SESSION_TESTS CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/tests/Session*Test.cpp)
if(KESTRIN_SESSION_TESTS)
  suite_test(kestrin_session_tests LABEL kestrin_session SOURCES ${KESTRIN_SESSION_TESTS}
             LIBS kestrin_session testserver platform_ui_core)
  target_compile_definitions(kestrin_session_tests PRIVATE
                             SESSION_TEST_DATA="${CMAKE_CURRENT_SOURCE_DIR}/tests/data")
endif()
