/*
 * Answers queries over recorded drawing: copies of the texts equal to a given string, in recorded
 * order, and the number of shapes of one kind.
 */
#include "kestrin/view/tests/RecordingCanvas.h"

namespace kestrin {

std::vector<RecordingCanvas::Text> RecordingCanvas::TextsOf(const std::string& text) const
{
    std::vector<Text> out;
    for (const Text& t : texts)
        if (t.text == text)
            out.push_back(t);
    return out;
}

int RecordingCanvas::Count(char kind) const
{
    int n = 0;
    for (const Shape& s : shapes)
        n += s.kind == kind;
    return n;
}

}  // namespace kestrin
