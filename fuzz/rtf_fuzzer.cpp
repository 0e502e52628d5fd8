#include "platform/richedit/RtfReader.h"
#include "platform/richedit/RtfWriter.h"

#include <QGuiApplication>
#include <QTextDocument>

#include <cstdint>
#include <cstdlib>

// Memo files come from anywhere; reading one must never crash or hang. What we read must
// also survive our own write and read unchanged.

extern "C" int LLVMFuzzerInitialize(int *, char ***)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    qputenv("QT_LOGGING_RULES", "qt.qpa.*=false");
    static int argc = 1;
    static char name[] = "rtf_fuzzer";
    static char *argv[] = {name, nullptr};
    // Kept for the whole run: QTextDocument needs the application's fonts.
    static QGuiApplication *application = new QGuiApplication(argc, argv);
    Q_UNUSED(application);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QByteArrayView bytes(reinterpret_cast<const char *>(data), qsizetype(size));
    QTextDocument document;
    document.setUndoRedoEnabled(false);
    if (!RtfReader::read(bytes, &document))
        return 0;
    QTextDocument back;
    back.setUndoRedoEnabled(false);
    if (!RtfReader::read(RtfWriter::write(&document), &back))
        abort();
    if (back.toRawText() != document.toRawText())
        abort();
    return 0;
}
