/*
 * Keeps the defaulted constructor out of line, in one translation unit.
 */
#include "SkillSpell.h"

SkillSpell::SkillSpell() = default;
