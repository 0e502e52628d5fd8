// Writes the code page 932 tables (Cp932Tables.h) as a C++ source file. It asks the C
// library's "CP932" converter for every single byte, every lead × trail pair and every
// UTF-16 unit. The encoder keeps only codes that decode back to the same unit: the C
// library also maps a few characters one way (U+301C → 81 60, U+00A5 → 5C), which Windows
// writes as "?".

#include "platform/text/Cp932Tables.h"

#include <iconv.h>

#include <array>
#include <cerrno>
#include <cstdio>
#include <string>
#include <vector>

namespace {

// Stands for a single byte that is no character, and for a lead × trail pair that is unassigned or
// does not decode to exactly one unit.
constexpr char16_t Replacement = 0xFFFD;

// Converted means all the input was taken. Incomplete means nothing was consumed because the input
// ended inside a character, which marks a lone byte as a lead. Anything else is Invalid.
enum class Outcome { Converted, Invalid, Incomplete };

// Owns one iconv descriptor and cannot be copied, so the descriptor is closed only once. A failed
// iconv_open leaves cd as (iconv_t)-1, which main checks before any conversion.
struct Converter
{
    explicit Converter(const char *to, const char *from)
        : cd(iconv_open(to, from))
    {
    }
    ~Converter()
    {
        if (cd != reinterpret_cast<iconv_t>(-1))
            iconv_close(cd);
    }
    Converter(const Converter &) = delete;
    Converter &operator=(const Converter &) = delete;

    // Converts all of in, or reports why not; a partial conversion counts as invalid.
    Outcome convert(const std::vector<unsigned char> &in, std::vector<unsigned char> &out)
    {
        // Resets the shift state, so each conversion is independent of the previous input.
        iconv(cd, nullptr, nullptr, nullptr, nullptr);
        // 16 bytes hold the output of two input bytes or of one unit. Larger output fails with
        // E2BIG and so counts as Invalid.
        std::array<char, 16> buffer {};
        char *src = const_cast<char *>(reinterpret_cast<const char *>(in.data()));
        size_t srcLeft = in.size();
        char *dst = buffer.data();
        size_t dstLeft = buffer.size();
        if (iconv(cd, &src, &srcLeft, &dst, &dstLeft) == static_cast<size_t>(-1))
            return errno == EINVAL && srcLeft == in.size() ? Outcome::Incomplete : Outcome::Invalid;
        out.assign(buffer.data(), dst);
        return Outcome::Converted;
    }

    iconv_t cd;
};

// One UTF-16 unit from exactly two little-endian bytes, or nothing.
bool singleUnit(const std::vector<unsigned char> &utf16, char16_t &unit)
{
    if (utf16.size() != 2)
        return false;
    // Little-endian means the low byte comes first: bytes 41 30 give U+3041.
    unit = static_cast<char16_t>(utf16[0] | utf16[1] << 8);
    return true;
}

std::string hex(unsigned value)
{
    char text[8];
    std::snprintf(text, sizeof text, "0x%04X", value);
    return text;
}

template<typename Values> void writeRows(std::string &out, const Values &values)
{
    for (size_t i = 0; i < values.size(); ++i) {
        // Writes twelve values per line, each line indented by four spaces.
        out += i % 12 == 0 ? "\n    " : " ";
        out += hex(static_cast<unsigned>(values[i]) & 0xFFFF) + ',';
    }
    out += '\n';
}

// Prints the reason on stderr and returns exit status 1 for main to return.
int fail(const char *what)
{
    std::fprintf(stderr, "Cp932TableGenerator: %s\n", what);
    return 1;
}

} // namespace

// Takes the output path as its only argument. Every check before the file is opened stops without
// creating the file.
int main(int argc, char **argv)
{
    using namespace Cp932Tables;
    if (argc != 2)
        return fail("usage: Cp932TableGenerator <output.cpp>");

    Converter decoder("UTF-16LE", "CP932");
    Converter encoder("CP932", "UTF-16LE");
    if (decoder.cd == reinterpret_cast<iconv_t>(-1) || encoder.cd == reinterpret_cast<iconv_t>(-1))
        return fail("the C library has no CP932 converter");

    std::array<char16_t, 256> single {};
    std::array<int, 256> row {};
    std::vector<unsigned char> leads;
    std::vector<unsigned char> out;
    for (unsigned b = 0; b < 256; ++b) {
        // Each byte starts as neither a lead (-1) nor a character (U+FFFD); only a Converted or
        // Incomplete result changes that.
        row[b] = -1;
        single[b] = Replacement;
        switch (decoder.convert({static_cast<unsigned char>(b)}, out)) {
        case Outcome::Converted:
            if (!singleUnit(out, single[b]))
                return fail("a single byte decodes to more than one unit");
            break;
        case Outcome::Incomplete:
            // Rows are numbered in the order leads are found, so leads[r] is the lead byte of row
            // r.
            row[b] = static_cast<int>(leads.size());
            leads.push_back(static_cast<unsigned char>(b));
            break;
        case Outcome::Invalid:
            break;
        }
    }
    // leadRow is stored as std::int8_t, so row numbers must fit in 0..127.
    if (leads.size() > 127)
        return fail("too many lead bytes for a signed row index");

    std::vector<std::array<char16_t, TrailCount>> pairs(leads.size());
    for (size_t r = 0; r < leads.size(); ++r) {
        // All 256 trails are tried, not only the trail range, to prove that no valid code uses a
        // trail outside it.
        for (unsigned t = 0; t < 256; ++t) {
            const auto trail = static_cast<unsigned char>(t);
            char16_t unit = Replacement;
            const bool valid = decoder.convert({leads[r], trail}, out) == Outcome::Converted
                && singleUnit(out, unit);
            // The decoder steps over a lead byte and a byte outside this range separately.
            if (valid && !isTrailByte(trail))
                return fail("a code has a trail byte outside the trail range");
            // Column t - FirstTrail runs from 0 for trail 0x40 to 188 for 0xFC. The 0x7F column
            // always holds U+FFFD, since a valid code there has already failed the check above.
            if (t >= FirstTrail && t <= LastTrail)
                pairs[r][t - FirstTrail] = valid ? unit : Replacement;
        }
    }

    // Every unit starts as NoCode; surrogates and units the encoder rejects keep it.
    std::vector<std::uint16_t> codes(0x10000, NoCode);
    for (unsigned u = 0; u < 0x10000; ++u) {
        if (u >= 0xD800 && u <= 0xDFFF)
            continue;
        const std::vector<unsigned char> in {static_cast<unsigned char>(u),
                                             static_cast<unsigned char>(u >> 8)};
        if (encoder.convert(in, out) != Outcome::Converted)
            continue;
        // A code is kept only when decoding it gives u back. That is either a single byte that is
        // not a lead, or a lead and a valid trail whose doubleByte entry equals u.
        if (out.size() == 1 && row[out[0]] < 0 && single[out[0]] == u)
            codes[u] = out[0];
        else if (out.size() == 2 && row[out[0]] >= 0 && isTrailByte(out[1])
                 && pairs[row[out[0]]][out[1] - FirstTrail] == u)
            codes[u] = static_cast<std::uint16_t>(out[0] << 8 | out[1]);
    }

    // The output is C++ source defining the four tables that Cp932Tables.h declares.
    std::string text = "// Generated by Cp932TableGenerator from the C library's CP932 converter.\n"
                       "#include \"platform/text/Cp932Tables.h\"\n\n"
                       "namespace Cp932Tables {\n\n";
    text += "const char16_t singleByte[256] = {";
    writeRows(text, single);
    text += "};\n\nconst std::int8_t leadRow[256] = {";
    // leadRow is written in decimal, sixteen values per line, because it holds -1.
    for (unsigned b = 0; b < 256; ++b)
        text += (b % 16 == 0 ? "\n    " : " ") + std::to_string(row[b]) + ',';
    text += "\n};\n\nconst char16_t doubleByte[][TrailCount] = {\n";
    // Rows are written in the same order as leads, each headed by its lead byte in hex.
    for (size_t r = 0; r < leads.size(); ++r) {
        text += "    { // lead " + hex(leads[r]);
        writeRows(text, pairs[r]);
        text += "    },\n";
    }
    text += "};\n\nconst std::uint16_t unitCode[0x10000] = {";
    writeRows(text, codes);
    text += "};\n\n} // namespace Cp932Tables\n";

    std::FILE *file = std::fopen(argv[1], "wb");
    if (!file)
        return fail("cannot create the output file");
    const bool written = std::fwrite(text.data(), 1, text.size(), file) == text.size();
    // fclose flushes buffered data, so its result is checked along with fwrite's.
    if (std::fclose(file) != 0 || !written)
        return fail("cannot write the output file");
    return 0;
}
