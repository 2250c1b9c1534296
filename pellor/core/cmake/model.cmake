# Records, game objects, the own character and the object list model.
add_library(pellor_core_model
  ServerRecord.cpp FightRecord.cpp ExitRecord.cpp UserRecord.cpp GoodsRecord.cpp
  StatusRecord.cpp SpellRecord.cpp SkillRecord.cpp TalkItemRecord.cpp
  GameObject.cpp ObjectContainer.cpp PlayerCharacter.cpp ObjectListBox.cpp TextFormat.cpp)
target_include_directories(pellor_core_model PUBLIC ${CMAKE_CURRENT_SOURCE_DIR})

suite_test(pellor_core_model_tests LABEL pellor_core
  SOURCES tests/TestPatternMatcher.cpp tests/ServerRecordTest.cpp tests/RecordClassesTest.cpp
          tests/GameObjectTest.cpp tests/ObjectContainerTest.cpp tests/PlayerCharacterTest.cpp
          tests/ObjectListBoxTest.cpp
  LIBS pellor_core_model pcre)
