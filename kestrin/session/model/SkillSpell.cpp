#include "kestrin/session/model/SkillSpell.h"

SkillSpell::SkillSpell() = default;
