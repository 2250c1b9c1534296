# The value tree and the server objects: plain C++, no Qt.
add_library(kestrin_model
  ${CMAKE_CURRENT_SOURCE_DIR}/ValueArray.cpp
  ${CMAKE_CURRENT_SOURCE_DIR}/ValueTree.cpp
  ${CMAKE_CURRENT_SOURCE_DIR}/PropertySet.cpp
  ${CMAKE_CURRENT_SOURCE_DIR}/WorldObject.cpp
  ${CMAKE_CURRENT_SOURCE_DIR}/Character.cpp
  ${CMAKE_CURRENT_SOURCE_DIR}/Item.cpp
  ${CMAKE_CURRENT_SOURCE_DIR}/Room.cpp
  ${CMAKE_CURRENT_SOURCE_DIR}/RoomExit.cpp
  ${CMAKE_CURRENT_SOURCE_DIR}/Skill.cpp
  ${CMAKE_CURRENT_SOURCE_DIR}/SkillSpell.cpp
  ${CMAKE_CURRENT_SOURCE_DIR}/EquipSlotName.cpp)
target_include_directories(kestrin_model PUBLIC ${CMAKE_CURRENT_SOURCE_DIR})

file(GLOB KESTRIN_MODEL_TESTS CONFIGURE_DEPENDS
  ${CMAKE_CURRENT_SOURCE_DIR}/tests/Model*Test.cpp
  ${CMAKE_CURRENT_SOURCE_DIR}/tests/ValueTree*Test.cpp)
if(KESTRIN_MODEL_TESTS)
  suite_test(kestrin_model_tests LABEL kestrin_session SOURCES ${KESTRIN_MODEL_TESTS} LIBS kestrin_model)
endif()
