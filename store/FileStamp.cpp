#include "store/FileStamp.h"

#include "platform/files/FileSystem.h"

#include <QHash>

#include <algorithm>

namespace {

// The bytes are hashed a block at a time, each block's hash seeding the next, so that the
// pieces they come in don't change the stamp. The seed is fixed: stamps are compared only
// within one run, and must agree across calls.
constexpr qsizetype Block = 64 * 1024;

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

FileStamp FileStamp::ofFile(const QString &path)
{
    Builder builder;
    FileSystem::readPieces(
        path, [&builder](QByteArrayView piece, qsizetype) { builder.add(piece); },
        FileSystem::Links::Refuse);
    return builder.stamp();
}
