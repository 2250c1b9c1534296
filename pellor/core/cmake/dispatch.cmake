# The record dispatcher, the side-list views and the variables (plain C++),
# and their window glue, list widget and online-users dialog (Qt).
get_filename_component(PELLOR_DISPATCH_DIR ${CMAKE_CURRENT_LIST_DIR}/.. ABSOLUTE)

add_library(pellor_dispatch
  ${PELLOR_DISPATCH_DIR}/RecordDispatcher.cpp
  ${PELLOR_DISPATCH_DIR}/SideListViews.cpp
  ${PELLOR_DISPATCH_DIR}/VariableCommand.cpp
  ${PELLOR_DISPATCH_DIR}/VariablesFile.cpp)
target_include_directories(pellor_dispatch PUBLIC ${PELLOR_DISPATCH_DIR})
target_link_libraries(pellor_dispatch PUBLIC pellor_core_model pellor_automation)

suite_test(pellor_dispatch_tests LABEL pellor_core
  SOURCES ${PELLOR_DISPATCH_DIR}/tests/DispatchRecordsTest.cpp
          ${PELLOR_DISPATCH_DIR}/tests/DispatchSideListTest.cpp
          ${PELLOR_DISPATCH_DIR}/tests/VariablesFileTest.cpp
          ${PELLOR_DISPATCH_DIR}/tests/VariablesCommandTest.cpp
  LIBS pellor_dispatch pellor_pattern_matcher)

if(SUITE_BUILD_GUI AND TARGET pellor_console)
  # ConsoleDlg's dispatcher methods live beside the window.
  target_sources(pellor_console PRIVATE
    ${PELLOR_DISPATCH_DIR}/ConsoleDlgRecords.cpp
    ${PELLOR_DISPATCH_DIR}/ObjectListView.cpp
    ${PELLOR_DISPATCH_DIR}/OnlineUsersDlg.cpp)
  target_link_libraries(pellor_console PUBLIC pellor_dispatch)

  suite_test(pellor_dispatch_ui_tests LABEL pellor_core TIMEOUT 120
    SOURCES ${PELLOR_DISPATCH_DIR}/tests/DispatchEndToEndTest.cpp
            ${PELLOR_DISPATCH_DIR}/tests/DispatchWidgetsTest.cpp
            ${PELLOR_DISPATCH_DIR}/tests/VariablesConsoleTest.cpp
    LIBS pellor_console testserver platform_profile platform_profile_testing platform_ui_testing Qt6::Widgets)
endif()
