/*
 * Defines the constructor; the starting values come from the member initializers.
 */
#include "kestrin/session/model/SkillSpell.h"

namespace kestrin {

SkillSpell::SkillSpell() = default;

}  // namespace kestrin
