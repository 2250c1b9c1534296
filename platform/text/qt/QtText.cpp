/*
 * Moves text between GBK bytes and QString through UTF-16, which QString stores natively, leaving
 * the conversion to TextCodec, and wraps plain text for tooltips.
 */
#include "platform/text/qt/QtText.h"
#include "platform/text/TextCodec.h"

namespace platform {

QString QtText::FromGbk(std::string_view gbk)
{
    std::u16string u = TextCodec::GbkToUtf16(gbk);
    return QString(reinterpret_cast<const QChar*>(u.data()), static_cast<qsizetype>(u.size()));
}

std::string QtText::ToGbk(const QString& text)
{
    return TextCodec::Utf16ToGbk(std::u16string_view(reinterpret_cast<const char16_t*>(text.utf16()),
                                                     static_cast<std::size_t>(text.size())));
}

QString QtText::PlainTip(const QString& text)
{
    if (text.isEmpty())
        return text;
    // The pre style keeps line breaks and runs of spaces that rich text would otherwise collapse.
    return QStringLiteral("<p style='white-space:pre'>") + text.toHtmlEscaped() + QStringLiteral("</p>");
}

}  // namespace platform
