#include "store/ListFileWriter.h"

#include "platform/files/FileSystem.h"
#include "platform/files/PlatformError.h"
#include "platform/text/ByteOrderMark.h"
#include "platform/text/TextCodec.h"
#include "store/ListMerge.h"
#include "store/StorageLocations.h"

#include <QSet>

#include <algorithm>

namespace {

// The same title: most entries are the very strings last written, shared with the list.
bool sameEntry(const QString &a, const QString &b)
{
    return (a.constData() == b.constData() && a.size() == b.size()) || a == b;
}

// How many entries at the start and at the end of a list are still the known ones.
struct UnchangedEnds
{
    qsizetype head = 0;
    qsizetype tail = 0;
};

UnchangedEnds unchangedEnds(const QStringList &known, const QStringList &entries)
{
    const qsizetype shorter = std::min(known.size(), entries.size());
    UnchangedEnds ends;
    while (ends.head < shorter && sameEntry(known.at(ends.head), entries.at(ends.head)))
        ++ends.head;
    while (ends.tail < shorter - ends.head
           && sameEntry(known.at(known.size() - 1 - ends.tail),
                        entries.at(entries.size() - 1 - ends.tail)))
        ++ends.tail;
    return ends;
}

bool canEncode(const QStringList &entries, qsizetype from, qsizetype to, TextEncoding encoding)
{
    return std::all_of(
        entries.begin() + from, entries.begin() + to,
        [encoding](const QString &entry) { return TextCodec::canEncode(entry, encoding); });
}

} // namespace

ListFileWriter::ListFileWriter(const QString &path)
    : m_path(path)
{
}

ListFileWriter::ListFileWriter(const QString &path, ListFile::Content read)
    : m_path(path)
    , m_encoding(read.encoding)
    , m_entries(std::move(read.entries))
    , m_readStamp(read.stamp)
{
}

FolderHandle ListFileWriter::openFolder() const
{
    const qsizetype slash = m_path.lastIndexOf(u'/');
    return StorageLocations::openProgramFolder(slash < 0        ? QStringLiteral(".")
                                                   : slash == 0 ? QStringLiteral("/")
                                                                : m_path.left(slash));
}

bool ListFileWriter::holdsKnown(const FolderHandle &folder, const QString &name) const
{
    return m_written ? FileSystem::fileHolds(folder, name, m_bytes)
                     : m_readStamp.isFile() && FileStamp::ofFile(folder, name) == m_readStamp;
}

std::optional<ListFile::Content> ListFileWriter::readChanged() const
{
    const FolderHandle folder = openFolder();
    const QString name = m_path.mid(m_path.lastIndexOf(u'/') + 1);
    try {
        if (holdsKnown(folder, name) || !FileSystem::fileExists(folder, name))
            return std::nullopt;
        return ListFile::read(folder, name);
    } catch (const PlatformError &) {
        return std::nullopt; // unreadable now: nothing to take in
    }
}

void ListFileWriter::takeRead(ListFile::Content read)
{
    *this = ListFileWriter(m_path, std::move(read));
}

QStringList
ListFileWriter::merged(const QStringList &entries, const QStringList &written,
                       const std::function<bool(const QString &title)> &hasMemoFile) const
{
    return merged(openFolder(), m_path.mid(m_path.lastIndexOf(u'/') + 1), entries, written,
                  hasMemoFile);
}

QStringList
ListFileWriter::merged(const FolderHandle &folder, const QString &name, const QStringList &entries,
                       const QStringList &written,
                       const std::function<bool(const QString &title)> &hasMemoFile) const
{
    try {
        if (!holdsKnown(folder, name) && FileSystem::fileExists(folder, name))
            return ListMerge::merge(m_entries, ListFile::read(folder, name).entries, entries,
                                    written, hasMemoFile);
    } catch (const PlatformError &) {
        // Unreadable now: nothing to merge with, the file is written over as always.
    }
    return entries;
}

QStringList ListFileWriter::write(const QStringList &entries, const QStringList &written,
                                  const std::function<bool(const QString &title)> &hasMemoFile)
{
    // The list lies in the program folder, which others may write: the folder is opened once
    // for the whole write, as the user's own, and the file named in it alone.
    const FolderHandle folder = openFolder();
    const QString name = m_path.mid(m_path.lastIndexOf(u'/') + 1);

    QStringList merged = this->merged(folder, name, entries, written, hasMemoFile);

    // A memo written is listed: a title that neither the entries nor the other program's list
    // hold is appended.
    if (!written.isEmpty()) {
        QSet<QString> listed;
        listed.reserve(merged.size());
        for (const QString &entry : std::as_const(merged))
            listed.insert(entry.toCaseFolded());
        for (const QString &title : written) {
            if (!listed.contains(title.toCaseFolded())) {
                merged.append(title);
                listed.insert(title.toCaseFolded());
            }
        }
    }

    const UnchangedEnds ends = unchangedEnds(m_entries, merged);
    ListFile::Serialized serialized = serialize(merged, ends.head, ends.tail);
    FileSystem::writeWholeFile(folder, name, serialized.bytes);

    if (serialized.encoding != m_encoding.value_or(TextEncoding::Ansi))
        m_encoding = serialized.encoding;
    // The known entries take the change in place rather than share the caller's list: a list
    // shared would be copied whole at the caller's next change, and dropped whole here at the
    // next write.
    const qsizetype changedBefore = m_entries.size() - ends.head - ends.tail;
    const qsizetype changedAfter = merged.size() - ends.head - ends.tail;
    if (changedBefore > changedAfter)
        m_entries.remove(ends.head + changedAfter, changedBefore - changedAfter);
    else
        m_entries.insert(ends.head + changedBefore, changedAfter - changedBefore, QString());
    for (qsizetype i = ends.head; i < ends.head + changedAfter; ++i)
        m_entries[i] = merged.at(i);
    m_bytes = std::move(serialized.bytes);
    m_lineEnds = std::move(serialized.lineEnds);
    m_written = true;
    return merged;
}

ListFile::Serialized ListFileWriter::serialize(const QStringList &entries, qsizetype head,
                                               qsizetype tail) const
{
    const TextEncoding encoding = m_encoding.value_or(TextEncoding::Ansi);
    if (m_written) {
        const qsizetype known = m_entries.size();
        // Those lines are copied; the ones between are encoded, unless one of them needs
        // another encoding and with it the whole list.
        if (canEncode(entries, head, entries.size() - tail, encoding)) {
            const qsizetype markSize = ByteOrderMark::markOf(encoding).size();
            const qsizetype from = head > 0 ? m_lineEnds.at(head - 1) : markSize;
            const qsizetype to = known - tail > 0 ? m_lineEnds.at(known - tail - 1) : markSize;
            ListFile::Serialized list {{}, encoding, m_lineEnds.first(head)};
            list.bytes.reserve(m_bytes.size() + 64);
            list.bytes.append(QByteArrayView(m_bytes).first(from));
            list.lineEnds.reserve(entries.size());
            ListFile::appendLines(list, entries, head, entries.size() - tail);
            const qsizetype shift = list.bytes.size() - to;
            list.bytes.append(QByteArrayView(m_bytes).sliced(to));
            for (qsizetype i = known - tail; i < known; ++i)
                list.lineEnds.append(m_lineEnds.at(i) + shift);
            return list;
        }
    }
    return ListFile::serialize(entries, m_encoding);
}
