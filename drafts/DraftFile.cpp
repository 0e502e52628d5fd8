/*
 * Turns a Draft into the bytes of its file and back: version 3 is written, and versions 1, 2 and 3
 * are read. serialize writes the magic, the version and the header's length, then length-prefixed
 * header fields, the header's SHA-256 and the body. parse checks the version, then the header's
 * checksum through parseHeaderFields, then the body's size and hash. headerEnd tells a caller how
 * many leading bytes hold the header, and parseHeader turns those bytes into a DroppedDraft
 * without its body. A version 1 file has no header of its own, so it is checked and decoded whole,
 * and only its body's size and hash are kept.
 */
#include "drafts/DraftFile.h"

#include <QCryptographicHash>
#include <QtEndian>

namespace {

// Eight bytes of magic, four of version and four of header length make the 16-byte prefix,
// DraftFile::prefixSize.
constexpr QByteArrayView Magic("PNRYDRFT");
constexpr quint32 FirstVersion = 1;
constexpr quint32 SecondVersion = 2;
constexpr quint32 Version = 3;
// The size of a SHA-256 digest in bytes.
constexpr qsizetype ChecksumSize = 32;
// Version 1: title, body, readFrom, readStamp, savedAt, first line
constexpr int FirstVersionFieldCount = 6;
// Version 3's header: title, readFrom, readStamp, savedAt, preview, preview kind, cause,
// body size, body checksum. Version 2's has no preview kind: its preview is the first line.
constexpr int HeaderFieldCount = 9;
// The list shows the start of the line; a memo of one long line must not make every header
// as long as the memo.
constexpr qsizetype previewLimit = 200;

// Big-endian, so a file reads the same on any machine; 300, for example, is written as 00 00 01
// 2C.
void appendLength(QByteArray &out, quint32 value)
{
    char length[4];
    qToBigEndian(value, length);
    out.append(length, 4);
}

void appendField(QByteArray &out, QByteArrayView field)
{
    appendLength(out, quint32(field.size()));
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

// Empty bytes give an invalid time, which is what timeBytes writes for one; exactly eight bytes
// give a UTC instant; any other size gives no value and the file is refused.
std::optional<QDateTime> timeFrom(QByteArrayView bytes)
{
    if (bytes.isEmpty())
        return QDateTime();
    if (bytes.size() != 8)
        return std::nullopt;
    return QDateTime::fromMSecsSinceEpoch(qFromBigEndian<qint64>(bytes.data()), Qt::UTC);
}

QByteArray sha256(QByteArrayView bytes)
{
    return QCryptographicHash::hash(bytes, QCryptographicHash::Sha256);
}

// Reads the fields one after another, refusing any length that runs past the end.
class FieldReader
{
public:
    explicit FieldReader(QByteArrayView bytes)
        : m_bytes(bytes)
    {
    }

    // For example, 00 00 00 03 'a' 'b' 'c' 'd' yields "abc" and leaves "d". A length beyond what
    // is left gives no value instead of a read past the end.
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

// No value when there are fewer than twelve bytes or the magic is wrong; the version is whatever
// the next four bytes hold, and callers check it.
std::optional<quint32> versionOf(QByteArrayView bytes)
{
    if (bytes.size() < Magic.size() + 4 || !bytes.startsWith(Magic))
        return std::nullopt;
    return qFromBigEndian<quint32>(bytes.data() + Magic.size());
}

// The checksum covers everything before the last 32 bytes, magic and version included. Exactly six
// fields must follow, with nothing after them. previewKind and cause keep their defaults,
// FirstLine and Unknown.
std::optional<Draft> parseFirstVersion(QByteArrayView bytes)
{
    if (bytes.size() < Magic.size() + 4 + ChecksumSize)
        return std::nullopt;
    const QByteArrayView content = bytes.first(bytes.size() - ChecksumSize);
    if (sha256(content) != bytes.last(ChecksumSize))
        return std::nullopt;

    FieldReader reader(content.sliced(Magic.size() + 4));
    std::optional<QByteArrayView> fields[FirstVersionFieldCount];
    for (auto &field : fields) {
        field = reader.next();
        if (!field)
            return std::nullopt;
    }
    if (!reader.atEnd())
        return std::nullopt;

    const std::optional<FileStamp> stamp = FileStamp::fromBytes(*fields[3]);
    const std::optional<QDateTime> time = timeFrom(*fields[4]);
    if (!stamp || !time)
        return std::nullopt;

    Draft draft;
    draft.title = QString::fromUtf8(*fields[0]);
    draft.body = fields[1]->toByteArray();
    draft.readFrom = QString::fromUtf8(*fields[2]);
    draft.readStamp = *stamp;
    draft.savedAt = *time;
    draft.preview = QString::fromUtf8(*fields[5]);
    return draft;
}

// A version 2 or 3 header: the draft without its body, the body's size and checksum, and where
// the body starts.
struct Header
{
    DroppedDraft dropped;
    qsizetype bodyStart = 0;
};

// bytes.size() < *end refuses a prefix cut off before the header's checksum. For a header length
// of 100, end is 16 + 100 + 32 = 148, and the checksum is bytes 116 to 147, covering all that
// comes before it.
std::optional<Header> parseHeaderFields(QByteArrayView bytes)
{
    const std::optional<qsizetype> end = DraftFile::headerEnd(bytes);
    if (!end || bytes.size() < *end)
        return std::nullopt;
    const QByteArrayView header = bytes.first(*end - ChecksumSize);
    if (sha256(header) != bytes.sliced(*end - ChecksumSize, ChecksumSize))
        return std::nullopt;

    // Version 2 stores eight fields, so slot 5 is given a one-byte FirstLine kind, and both
    // versions pass through the same checks below.
    const bool withKind = versionOf(bytes) == Version;
    FieldReader reader(header.sliced(DraftFile::prefixSize));
    std::optional<QByteArrayView> fields[HeaderFieldCount];
    static constexpr char firstLine[] = {char(PreviewKind::FirstLine)};
    for (int i = 0; i < HeaderFieldCount; ++i) {
        // Version 2 has no kind between the preview and the cause.
        fields[i] = !withKind && i == 5 ? QByteArrayView(firstLine, 1) : reader.next();
        if (!fields[i])
            return std::nullopt;
    }
    if (!reader.atEnd())
        return std::nullopt;

    const std::optional<FileStamp> stamp = FileStamp::fromBytes(*fields[2]);
    const std::optional<QDateTime> time = timeFrom(*fields[3]);
    if (!stamp || !time || fields[5]->size() != 1 || fields[6]->size() != 1
        || fields[7]->size() != 8 || fields[8]->size() != ChecksumSize)
        return std::nullopt;
    const quint8 kind = quint8(fields[5]->front());
    const quint8 cause = quint8(fields[6]->front());
    const qint64 bodySize = qFromBigEndian<qint64>(fields[7]->data());
    // A byte beyond an enum's last value, or a negative size, refuses the header rather than
    // making an enum value that no case names.
    if (kind > quint8(PreviewKind::Unchanged) || cause > quint8(DropCause::DeletedMemo)
        || bodySize < 0)
        return std::nullopt;

    Header result;
    Draft &draft = result.dropped.draft;
    draft.title = QString::fromUtf8(*fields[0]);
    draft.readFrom = QString::fromUtf8(*fields[1]);
    draft.readStamp = *stamp;
    draft.savedAt = *time;
    draft.preview = QString::fromUtf8(*fields[4]);
    draft.previewKind = PreviewKind(kind);
    draft.cause = DropCause(cause);
    result.dropped.bodySize = bodySize;
    result.dropped.bodyHash = fields[8]->toByteArray();
    // The body follows the header's checksum directly.
    result.bodyStart = *end;
    return result;
}

} // namespace

namespace DraftFile {

QByteArray serialize(const Draft &draft)
{
    const QByteArray bodyHash = sha256(draft.body);
    QByteArray header;
    header.append(Magic);
    appendLength(header, Version);
    // The length is known only once the fields are appended.
    appendLength(header, 0); // the header's length, known at the end
    appendField(header, draft.title.toUtf8());
    appendField(header, draft.readFrom.toUtf8());
    appendField(header, draft.readStamp.toBytes());
    appendField(header, timeBytes(draft.savedAt));
    // The preview is cut to 200 UTF-16 units before it is encoded.
    appendField(header, draft.preview.left(previewLimit).toUtf8());
    appendField(header, QByteArray(1, char(draft.previewKind)));
    appendField(header, QByteArray(1, char(draft.cause)));
    QByteArray size(8, '\0');
    qToBigEndian(qint64(draft.body.size()), size.data());
    appendField(header, size);
    appendField(header, bodyHash);
    // The header's length counts what follows the 16-byte prefix, up to but not including the
    // header's checksum.
    qToBigEndian(quint32(header.size() - prefixSize), header.data() + Magic.size() + 4);

    QByteArray out;
    out.reserve(header.size() + ChecksumSize + draft.body.size());
    out.append(header);
    out.append(sha256(header));
    out.append(draft.body);
    return out;
}

// Any bytes after the body make its size differ from the declared one, so the file is refused.
std::optional<Draft> parse(QByteArrayView bytes)
{
    const std::optional<quint32> version = versionOf(bytes);
    if (version == FirstVersion)
        return parseFirstVersion(bytes);
    if (version != Version && version != SecondVersion)
        return std::nullopt;
    std::optional<Header> header = parseHeaderFields(bytes);
    if (!header)
        return std::nullopt;
    const QByteArrayView body = bytes.sliced(header->bodyStart);
    // The declared size and hash both have to match the bytes that follow the header.
    if (body.size() != header->dropped.bodySize || sha256(body) != header->dropped.bodyHash)
        return std::nullopt;
    Draft draft = std::move(header->dropped.draft);
    draft.body = body.toByteArray();
    return draft;
}

// Only the 16-byte prefix is needed. A length over headerSizeLimit is refused, so a damaged length
// can't make a caller read megabytes. The result is the count of bytes through the header's
// checksum.
std::optional<qsizetype> headerEnd(QByteArrayView prefix)
{
    if (prefix.size() < prefixSize)
        return std::nullopt;
    const std::optional<quint32> version = versionOf(prefix);
    if (version != Version && version != SecondVersion)
        return std::nullopt;
    const quint32 length = qFromBigEndian<quint32>(prefix.data() + Magic.size() + 4);
    if (length > quint32(headerSizeLimit))
        return std::nullopt;
    return prefixSize + qsizetype(length) + ChecksumSize;
}

// A version 1 file must be read whole. Its body's size and hash are computed here, so the list
// compares the bodies of every version the same way.
std::optional<DroppedDraft> parseHeader(QByteArrayView bytes)
{
    if (versionOf(bytes) == FirstVersion) {
        std::optional<Draft> draft = parseFirstVersion(bytes);
        if (!draft)
            return std::nullopt;
        DroppedDraft dropped;
        dropped.bodySize = draft->body.size();
        dropped.bodyHash = sha256(draft->body);
        dropped.draft = std::move(*draft);
        dropped.draft.body.clear();
        return dropped;
    }
    std::optional<Header> header = parseHeaderFields(bytes);
    if (!header)
        return std::nullopt;
    return std::move(header->dropped);
}

} // namespace DraftFile
