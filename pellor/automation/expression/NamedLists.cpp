#include "pellor/automation/expression/NamedLists.h"

#include "pellor/patterns/SubstitutePlaceholders.h"
#include "pellor/automation/expression/ArrayText.h"
#include "pellor/automation/expression/ExpressionHost.h"

#include <algorithm>
#include <strings.h>

namespace pellor {

namespace {

// The same conversion the script's own list entries went through.
std::string ListEntry(const ScriptLists& script, std::string element, bool isPattern)
{
    SubstitutePlaceholders(element, script.Name, script.ID, script.TransObj, isPattern, false);
    return element;
}

} // namespace

// The values from the last to the first, each to the capture list or to
// the named pattern list; other names are ignored.
int NamedLists::Edit(ExpressionHost& host, const std::string& list, const std::string& values, bool add)
{
    ScriptLists& script = host.Script();
    const std::vector<std::string> elements = ArrayText::Split(values);
    const bool seek = ::strcasecmp(list.c_str(), "seek") == 0;
    std::vector<std::string>* target = seek ? nullptr : script.ByName(list);
    for (auto element = elements.rbegin(); element != elements.rend(); ++element) {
        if (seek) {
            const bool done = add ? host.AddCapturePattern(*element)
                                  : host.RemoveCapturePatterns(ListEntry(script, *element, false));
            if (!done) {
                host.PrintUnavailable(add ? "!addlist(seek)" : "!dellist(seek)");
                break;
            }
        } else if (target && add) {
            target->push_back(ListEntry(script, *element, true));
        } else if (target) {
            const std::string entry = ListEntry(script, *element, true);
            target->erase(std::remove(target->begin(), target->end(), entry), target->end());
        }
    }
    return 1;
}

}  // namespace pellor
