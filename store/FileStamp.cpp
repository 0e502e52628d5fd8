#include "store/FileStamp.h"

#include <QHash>

FileStamp FileStamp::of(QByteArrayView bytes)
{
    FileStamp stamp;
    stamp.m_isFile = true;
    stamp.m_size = bytes.size();
    // A fixed seed: stamps are compared only within one run, and must agree across calls.
    stamp.m_hash = qHash(bytes, size_t(0x5bd1e995));
    return stamp;
}
