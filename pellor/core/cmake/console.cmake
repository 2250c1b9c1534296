# The console window, its connection and output (Qt).
if(SUITE_BUILD_GUI)
  set(_console ${CMAKE_CURRENT_LIST_DIR}/..)
  add_library(pellor_console
    ${_console}/ConsoleAutomation.cpp
    ${_console}/ConsoleDlg.cpp
    ${_console}/ConsoleOutput.cpp
    ${_console}/ServerSocket.cpp
    ${_console}/TextClientApp.cpp)
  # ConsoleDlg::HandleRecord and the list widgets come with the dispatcher (dispatch.cmake).
  target_include_directories(pellor_console PUBLIC ${_console})
  target_link_libraries(pellor_console PUBLIC pellor_core_stream pellor_pattern_matcher
                        platform_ui platform_fs platform_text_qt platform_net Qt6::Widgets)

  suite_test(pellor_console_tests LABEL pellor_core TIMEOUT 90
    SOURCES ${_console}/tests/ServerSocketTest.cpp
            ${_console}/tests/ConsoleOutputTest.cpp
            ${_console}/tests/ConsoleStartupTest.cpp
    LIBS pellor_console testserver platform_profile platform_profile_testing
         platform_ui_testing Qt6::Widgets)
endif()
