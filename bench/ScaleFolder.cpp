/*
 * Builds a benchmark program folder. The constructor makes every title, writes the list file
 * naming all of them, then writes memo files through `memo`, which builds rich text from lines
 * passed through `escaped`. The constructor also adds up the bytes written.
 */
#include "ScaleFolder.h"

#include "platform/text/Cp932.h"
#include "store/ListFile.h"

#include <QDir>

#include <optional>

using namespace Qt::StringLiterals;

namespace {

constexpr qsizetype MemoBytes = 4000;

} // namespace

int ScaleFolder::requestedCount(int fallback)
{
    // Unset, unparsable, zero or negative values all give fallback.
    bool ok = false;
    const int count = qEnvironmentVariableIntValue("PENNROY_BENCH_MEMOS", &ok);
    return ok && count > 0 ? count : fallback;
}

ScaleFolder::ScaleFolder(int count, Memos memos, const QString &marker, int marked)
{
    m_titles.reserve(count);
    for (int k = 0; k < count; ++k)
        m_titles.append(title(k));
    m_folder.write(u"list"_s, ListFile::serialize(m_titles, std::nullopt).bytes);
    QDir().mkpath(m_folder.memoFolder());
    for (int k = 0; k < count; ++k) {
        // With Ends and count 10, only memos 0, 1, 8 and 9 are written; the list still names all
        // ten.
        if (memos == Memos::Ends && k >= 2 && k < count - 2)
            continue;
        const QByteArray bytes = memo(k, k == marked ? marker : QString());
        m_folder.write(u"memo/"_s + m_titles.at(k), bytes);
        m_memoBytes += bytes.size();
    }
}

QString ScaleFolder::title(int index)
{
    // The index is zero-padded to six digits, so 42 gives "メモ 000042 の題名"; text order matches
    // number order up to 999,999.
    return u"メモ %1 の題名"_s.arg(index, 6, 10, QLatin1Char('0'));
}

QByteArray ScaleFolder::memo(int number, const QString &marker)
{
    // Japanese prose with some ASCII, a size change now and then, \par at every line end.
    static const QByteArray line
        = escaped(u"今日の予定は会議と資料の確認です。Meeting at 10:00 で、駅前の店に寄る。"_s);
    QByteArray rtf = "{\\rtf1\\ansi\\ansicpg932\\deff0\\nouicompat\\deflang1033\\deflangfe1041"
                     "{\\fonttbl{\\f0\\fnil\\fcharset128 Tahoma;}}\r\n"
                     "{\\*\\generator Riched20 10.0.19041}\\viewkind4\\uc1 \r\n"
                     "\\pard\\f0\\fs20\\lang1041 "_ba;
    const QByteArray tag = QByteArray::number(number) + ' ';
    // A line is added only while it fits below MemoBytes, but the tag and \par come on top, so a
    // memo can run slightly past 4,000 bytes.
    for (int k = 1; rtf.size() + line.size() < MemoBytes; ++k) {
        rtf += tag;
        rtf += line;
        // After every seventh line, the following line switches from 10 pt (\fs20) to 12 pt
        // (\fs24).
        rtf += k % 7 == 0 ? "\\par\r\n\\fs24 " : "\\par\r\n\\fs20 ";
    }
    if (!marker.isEmpty())
        rtf += escaped(marker) + "\\par\r\n";
    rtf += "}\r\n";
    rtf += '\0';
    return rtf;
}

QByteArray ScaleFolder::escaped(const QString &text)
{
    QByteArray rtf;
    for (const char byte : Cp932::encode(text)) {
        const auto unit = static_cast<unsigned char>(byte);
        if (unit >= 0x80) {
            rtf += "\\'";
            rtf += QByteArray::number(unit, 16).rightJustified(2, '0');
        } else {
            // Backslashes and braces are escaped because RTF reads them as control characters.
            if (byte == '\\' || byte == '{' || byte == '}')
                rtf += '\\';
            rtf += byte;
        }
    }
    return rtf;
}
