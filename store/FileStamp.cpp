#include "store/FileStamp.h"

#include "platform/files/FileSystem.h"

#include <QHash>
#include <QtEndian>

#include <algorithm>

namespace {

// The bytes are hashed a block at a time, each block's hash seeding the next, so that the
// pieces they come in don't change the stamp. The seed is fixed: stamps are compared only
// within one run, and must agree across calls.
constexpr qsizetype Block = 64 * 1024;

// A flag byte, then the size and the hash as 64-bit big-endian numbers.
constexpr qsizetype StampBytes = 1 + 8 + 8;

} // namespace

void FileStamp::Builder::add(QByteArrayView piece)
{
    m_size += piece.size();
    while (!piece.isEmpty()) {
        if (m_pending.isEmpty() && piece.size() >= Block) {
            m_hash = qHashBits(piece.data(), Block, m_hash);
            piece = piece.sliced(Block);
            continue;
        }
        const qsizetype taken = std::min(Block - m_pending.size(), piece.size());
        m_pending.append(piece.first(taken));
        piece = piece.sliced(taken);
        if (m_pending.size() == Block) {
            m_hash = qHashBits(m_pending.constData(), Block, m_hash);
            m_pending.clear();
        }
    }
}

FileStamp FileStamp::Builder::stamp() const
{
    FileStamp stamp;
    stamp.m_isFile = true;
    stamp.m_size = m_size;
    stamp.m_hash = m_pending.isEmpty()
        ? m_hash
        : qHashBits(m_pending.constData(), size_t(m_pending.size()), m_hash);
    return stamp;
}

FileStamp FileStamp::of(QByteArrayView bytes)
{
    Builder builder;
    builder.add(bytes);
    return builder.stamp();
}

FileStamp FileStamp::ofFile(const FolderHandle &folder, const QString &name)
{
    Builder builder;
    FileSystem::readPieces(
        folder, name, [&builder](QByteArrayView piece, qsizetype) { builder.add(piece); },
        FileSystem::Links::Refuse);
    return builder.stamp();
}

QByteArray FileStamp::toBytes() const
{
    QByteArray bytes(StampBytes, '\0');
    bytes[0] = m_isFile ? 1 : 0;
    qToBigEndian(quint64(m_size), bytes.data() + 1);
    qToBigEndian(quint64(m_hash), bytes.data() + 9);
    return bytes;
}

std::optional<FileStamp> FileStamp::fromBytes(QByteArrayView bytes)
{
    if (bytes.size() != StampBytes || (bytes[0] != 0 && bytes[0] != 1))
        return std::nullopt;
    FileStamp stamp;
    stamp.m_isFile = bytes[0] == 1;
    stamp.m_size = qsizetype(qFromBigEndian<quint64>(bytes.data() + 1));
    stamp.m_hash = size_t(qFromBigEndian<quint64>(bytes.data() + 9));
    // A stamp for no file is only ever the default one.
    if (!stamp.m_isFile && stamp != FileStamp())
        return std::nullopt;
    if (stamp.m_size < 0)
        return std::nullopt;
    return stamp;
}
