# Records, game objects, the own character and the object list model.
get_filename_component(PELLOR_MODEL_DIR ${CMAKE_CURRENT_LIST_DIR}/.. ABSOLUTE)

set(PELLOR_MODEL_SOURCES
  ServerRecord.cpp FightRecord.cpp ExitRecord.cpp UserRecord.cpp GoodsRecord.cpp
  StatusRecord.cpp SpellRecord.cpp SkillRecord.cpp TalkItemRecord.cpp
  GameObject.cpp ObjectContainer.cpp PlayerCharacter.cpp ObjectListBox.cpp TextFormat.cpp)
list(TRANSFORM PELLOR_MODEL_SOURCES PREPEND ${PELLOR_MODEL_DIR}/)
add_library(pellor_core_model ${PELLOR_MODEL_SOURCES})
target_include_directories(pellor_core_model PUBLIC ${PELLOR_MODEL_DIR})

# The searches' pattern test over the automation's regular expressions:
# one adapter for the window and the tests alike.
add_library(pellor_pattern_matcher ${PELLOR_MODEL_DIR}/RegexPatternMatcher.cpp)
target_link_libraries(pellor_pattern_matcher PUBLIC pellor_core_model pellor_automation)

set(PELLOR_MODEL_TESTS
  ServerRecordTest.cpp RecordClassesTest.cpp GameObjectTest.cpp
  ObjectContainerTest.cpp PlayerCharacterTest.cpp ObjectListBoxTest.cpp)
list(TRANSFORM PELLOR_MODEL_TESTS PREPEND ${PELLOR_MODEL_DIR}/tests/)
suite_test(pellor_core_model_tests LABEL pellor_core SOURCES ${PELLOR_MODEL_TESTS} LIBS pellor_pattern_matcher)
