#pragma once

#include "tests/support/ProgramFolder.h"

#include <QByteArray>
#include <QString>
#include <QStringList>

// A program folder at the scale of a long-used memo folder, for the benchmarks: a list file
// of many titles and memo files of about 4 KB of Japanese rich text, in the shape the
// Windows rich edit control writes them. It lies in a temporary directory that goes with the
// object (100,000 memos take some 400 MB).
class ScaleFolder
{
public:
    enum class Memos {
        All, // a memo file for every title
        Ends, // memo files only for the first two and the last two titles
    };

    // The number of memos a run asks for in the environment variable PENNROY_BENCH_MEMOS,
    // else fallback; the default runs stay small.
    static int requestedCount(int fallback);

    // count titles; the memo at index marked (if any) ends with the text marker.
    ScaleFolder(int count, Memos memos, const QString &marker = {}, int marked = -1);

    const ProgramFolder &folder() const { return m_folder; }
    const QStringList &titles() const { return m_titles; }
    // The bytes of all memo files written.
    qint64 memoBytes() const { return m_memoBytes; }

    static QString title(int index);
    // About 4 KB of rich text; the number makes each memo's text its own.
    static QByteArray memo(int number, const QString &marker = {});
    // Text as the Windows rich edit control writes it: every byte of a double-byte character
    // as a lowercase \'hh, ASCII as it is.
    static QByteArray escaped(const QString &text);

private:
    ProgramFolder m_folder;
    QStringList m_titles;
    qint64 m_memoBytes = 0;
};
