#include "drafts/DraftFile.h"

#include <QCryptographicHash>
#include <QtEndian>

namespace {

constexpr QByteArrayView Magic("PNRYDRFT");
constexpr quint32 Version = 1;
constexpr qsizetype ChecksumSize = 32;
// title, body, readFrom, readStamp, savedAt, firstLine
constexpr int FieldCount = 6;

void appendField(QByteArray &out, QByteArrayView field)
{
    char length[4];
    qToBigEndian(quint32(field.size()), length);
    out.append(length, 4);
    out.append(field);
}

QByteArray timeBytes(const QDateTime &time)
{
    // An invalid time is kept as no bytes rather than as some arbitrary instant.
    if (!time.isValid())
        return {};
    QByteArray bytes(8, '\0');
    qToBigEndian(qint64(time.toMSecsSinceEpoch()), bytes.data());
    return bytes;
}

// Reads the fields one after another, refusing any length that runs past the end.
class FieldReader
{
public:
    explicit FieldReader(QByteArrayView bytes)
        : m_bytes(bytes)
    {
    }

    std::optional<QByteArrayView> next()
    {
        if (m_bytes.size() < 4)
            return std::nullopt;
        const quint32 length = qFromBigEndian<quint32>(m_bytes.data());
        m_bytes = m_bytes.sliced(4);
        if (length > quint64(m_bytes.size()))
            return std::nullopt;
        const QByteArrayView field = m_bytes.first(qsizetype(length));
        m_bytes = m_bytes.sliced(qsizetype(length));
        return field;
    }

    bool atEnd() const { return m_bytes.isEmpty(); }

private:
    QByteArrayView m_bytes;
};

} // namespace

namespace DraftFile {

QByteArray serialize(const Draft &draft)
{
    QByteArray out;
    out.reserve(Magic.size() + 4 + FieldCount * 4 + draft.body.size() + draft.title.size() * 3
                + draft.readFrom.size() * 3 + draft.firstLine.size() * 3 + 64 + ChecksumSize);
    out.append(Magic);
    char version[4];
    qToBigEndian(Version, version);
    out.append(version, 4);
    appendField(out, draft.title.toUtf8());
    appendField(out, draft.body);
    appendField(out, draft.readFrom.toUtf8());
    appendField(out, draft.readStamp.toBytes());
    appendField(out, timeBytes(draft.savedAt));
    appendField(out, draft.firstLine.toUtf8());
    out.append(QCryptographicHash::hash(out, QCryptographicHash::Sha256));
    return out;
}

std::optional<Draft> parse(QByteArrayView bytes)
{
    if (bytes.size() < Magic.size() + 4 + ChecksumSize || !bytes.startsWith(Magic))
        return std::nullopt;
    const QByteArrayView content = bytes.first(bytes.size() - ChecksumSize);
    if (QCryptographicHash::hash(content, QCryptographicHash::Sha256) != bytes.last(ChecksumSize))
        return std::nullopt;
    if (qFromBigEndian<quint32>(content.data() + Magic.size()) != Version)
        return std::nullopt;

    FieldReader reader(content.sliced(Magic.size() + 4));
    std::optional<QByteArrayView> fields[FieldCount];
    for (auto &field : fields) {
        field = reader.next();
        if (!field)
            return std::nullopt;
    }
    if (!reader.atEnd())
        return std::nullopt;

    const std::optional<FileStamp> stamp = FileStamp::fromBytes(*fields[3]);
    if (!stamp)
        return std::nullopt;
    const QByteArrayView time = *fields[4];
    if (!time.isEmpty() && time.size() != 8)
        return std::nullopt;

    Draft draft;
    draft.title = QString::fromUtf8(*fields[0]);
    draft.body = fields[1]->toByteArray();
    draft.readFrom = QString::fromUtf8(*fields[2]);
    draft.readStamp = *stamp;
    if (!time.isEmpty())
        draft.savedAt
            = QDateTime::fromMSecsSinceEpoch(qFromBigEndian<qint64>(time.data()), Qt::UTC);
    draft.firstLine = QString::fromUtf8(*fields[5]);
    return draft;
}

} // namespace DraftFile
