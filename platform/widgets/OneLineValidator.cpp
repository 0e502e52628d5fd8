#include "platform/widgets/OneLineValidator.h"

#include <algorithm>

namespace {

bool isLineBreak(QChar character)
{
    return character == u'\r' || character == u'\n' || character == QChar::LineSeparator
        || character == QChar::ParagraphSeparator;
}

} // namespace

QValidator::State OneLineValidator::validate(QString &input, int &position) const
{
    const auto firstBreak = std::find_if(input.cbegin(), input.cend(), isLineBreak);
    if (firstBreak == input.cend())
        return Acceptable;
    // The field held one line before, so the break belongs to the text just inserted, which
    // ends at the caret: the rest of that text goes, the field's own text after it stays.
    const int cut = int(firstBreak - input.cbegin());
    const int insertedEnd = qMax(cut, position);
    input = input.left(cut) + input.mid(insertedEnd);
    // A text set whole by the program has no caret to go by: no break is left in any case.
    input.erase(std::remove_if(input.begin(), input.end(), isLineBreak), input.end());
    position = cut;
    return Acceptable;
}
