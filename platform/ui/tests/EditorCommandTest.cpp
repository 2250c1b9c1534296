/*
 * Checks the command line built to open a file: VISUAL is tried first, then EDITOR, then xdg-open,
 * and the path comes last.
 */
#include "platform/ui/EditorCommand.h"

#include <gtest/gtest.h>

#include <cstdlib>

namespace platform {

namespace {

using Words = std::vector<std::string>;

TEST(EditorCommand, VisualThenEditorThenXdgOpenWithThePathWhole)
{
    struct Case {
        const char* visual;
        const char* editor;
        Words words;
    };
    // Spaces, a semicolon and a shell substitution must all stay inside one word.
    const std::string path = "/tmp/my script; rm -rf ~/$(x).ini";
    // Two spaces in a value make no empty word, and a blank value counts as unset.
    const std::vector<Case> cases = {
        {"gvim", "nano", {"gvim", path}},
        {nullptr, "code  --wait", {"code", "--wait", path}},
        {"   ", "kate", {"kate", path}},
        {nullptr, nullptr, {"xdg-open", path}},
        {"", "", {"xdg-open", path}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.visual ? c.visual : "(unset)") + " / " + (c.editor ? c.editor : "(unset)"));
        // A null unsets the variable, while "" sets it to nothing; both must fall through.
        c.visual ? ::setenv("VISUAL", c.visual, 1) : ::unsetenv("VISUAL");
        c.editor ? ::setenv("EDITOR", c.editor, 1) : ::unsetenv("EDITOR");
        EXPECT_EQ(EditorCommand::For(path), c.words);
    }
    ::unsetenv("VISUAL");
    ::unsetenv("EDITOR");
}

} // namespace

}  // namespace platform
