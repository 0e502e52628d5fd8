#include "platform/richedit/MemoFileFormat.h"

#include <QGuiApplication>
#include <QTextCharFormat>
#include <QTextDocument>

#include <cstdint>
#include <cstdlib>

// Any file can be imported or stand where a memo file should: reading it must never crash or
// hang, and a plain-text read must survive its own export: what the export writes reads back
// as the same text.

extern "C" int LLVMFuzzerInitialize(int *, char ***)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    qputenv("QT_LOGGING_RULES", "qt.qpa.*=false");
    static int argc = 1;
    static char name[] = "memofile_fuzzer";
    static char *argv[] = {name, nullptr};
    // Kept for the whole run: QTextDocument needs the application's fonts.
    static QGuiApplication *application = new QGuiApplication(argc, argv);
    Q_UNUSED(application);
    return 0;
}

namespace {

bool startsAsRtf(const QString &text)
{
    return text.startsWith(QLatin1String("{\\rtf")) || text.startsWith(QLatin1String("{\\urtf"));
}

bool holdsLoneSurrogate(const QString &text)
{
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text.at(i);
        if (c.isHighSurrogate() && i + 1 < text.size() && text.at(i + 1).isLowSurrogate())
            ++i;
        else if (c.isSurrogate())
            return true;
    }
    return false;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QByteArrayView bytes(reinterpret_cast<const char *>(data), qsizetype(size));
    const QTextCharFormat format;
    QTextDocument document;
    document.setUndoRedoEnabled(false);
    MemoFileFormat::load(bytes, &document, format);

    // An export that reads back as RTF, a lone surrogate that UTF-8 can't carry, or a
    // leading U+FEFF that reads back as a byte-order mark can't come back unchanged;
    // everything else must, imported again.
    const QString text = document.toRawText();
    if (startsAsRtf(text) || holdsLoneSurrogate(text) || text.startsWith(QChar(0xFEFF)))
        return 0;
    QTextDocument back;
    back.setUndoRedoEnabled(false);
    MemoFileFormat::load(MemoFileFormat::exportBytes(&document), &back, format,
                         MemoFileFormat::Source::ImportedFile);
    QString expected = text;
    expected.replace(QChar(QChar::LineSeparator), QChar(QChar::ParagraphSeparator));
    if (back.toRawText() != expected)
        abort();
    return 0;
}
