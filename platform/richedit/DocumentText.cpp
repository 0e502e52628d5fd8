/*
 * Turns the editor's paragraph and line separators into CR LF in a counted pass.
 */
#include "platform/richedit/DocumentText.h"

#include <QTextDocument>

namespace DocumentText {

QString withCrLf(const QTextDocument *document)
{
    // toRawText(), not toPlainText(): the latter turns no-break spaces into spaces.
    const QString raw = document->toRawText();
    const auto isBreak = [](QChar c) { return c == u'\u2029' || c == u'\u2028'; };
    const qsizetype breaks = std::count_if(raw.cbegin(), raw.cend(), isBreak);
    if (breaks == 0)
        return raw;
    // Each break adds one character, so "a", separator, "b" (3) becomes "a\r\nb" (4), written
    // exactly into place.
    QString text(raw.size() + breaks, Qt::Uninitialized);
    QChar *out = text.data();
    for (const QChar c : raw) {
        if (isBreak(c)) {
            *out++ = u'\r';
            *out++ = u'\n';
        } else {
            *out++ = c;
        }
    }
    return text;
}

} // namespace DocumentText
