// Any bytes may stand in a list file. Reading must never crash, and a list written from what
// was read must read back as the same titles: no title may come back altered.

#include "platform/text/TextCodec.h"
#include "store/ListFile.h"

#include <cstdint>
#include <cstdlib>

namespace {

void check(bool holds)
{
    if (!holds)
        std::abort();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    const QByteArrayView bytes(data, qsizetype(size));

    const ListFile::Content content = ListFile::parse(bytes);
    const ListFile::Serialized written = ListFile::serialize(content.entries, content.encoding);
    const ListFile::Content again = ListFile::parse(written.bytes);
    check(again.entries == content.entries);
    check(again.encoding == written.encoding);
    // Written once more, a list that was read back stays byte for byte the same.
    check(ListFile::serialize(again.entries, written.encoding).bytes == written.bytes);

    // The codecs on their own: whatever decode() makes of the bytes, a text that
    // canEncode() accepts comes back unchanged from encode() and decode().
    for (const TextEncoding encoding :
         {TextEncoding::Ansi, TextEncoding::Utf8, TextEncoding::Utf16LE, TextEncoding::Utf16BE}) {
        const QString text = TextCodec::decode(bytes, encoding);
        const QByteArray encoded = TextCodec::encode(text, encoding);
        if (TextCodec::canEncode(text, encoding))
            check(TextCodec::decode(encoded, encoding) == text);
    }
    return 0;
}
