#pragma once
// One colour output view: appends lines with "$" colour codes, follows the
// newest line unless the reader moved away from the end, and drops the
// oldest lines so it never grows past a few hundred.
#include "kestrin/state/ColorTable.h"

#include <QTextEdit>

#include <string>
#include <string_view>

namespace kestrin {

class ColorRichEdit : public QTextEdit {
public:
    static constexpr int kMaxLines = 400;
    static constexpr int kMaxChars = 24000;
    static constexpr int kKeepLines = 280;
    static constexpr std::size_t kPiece = 500;

    explicit ColorRichEdit(QWidget* parent = nullptr);

    // Reads color.txt from the path (missing: built-in palette).
    void LoadColors(const std::string& colorFile);
    void AppendText(std::string_view gbkText, bool forceBottom);
    bool SetColorByCode(std::string_view code);
    void ScrollToBottom();
    void TrimLines();
    void Clear();

    int LineCount() const;
    const ColorTable& Colors() const { return colors_; }
    // Pieces written by the last append, for tests of the cut.
    int LastPieces() const { return lastPieces_; }

protected:
    void wheelEvent(QWheelEvent* event) override;

private:
    void WritePending(std::string& pending);

    ColorTable colors_;
    QColor current_;
    int lastPieces_ = 0;
    bool readerAway_ = false; // scrolled up by the reader
};

}  // namespace kestrin
