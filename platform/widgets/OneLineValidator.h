#pragma once

#include <QValidator>

// Keeps a line edit's text on one line. Text that arrives with a line break (CR, LF, U+2028
// or U+2029), as a paste or a drop of several lines does, keeps only what comes before its
// first break; the field's text before and after the insertion stays.
class OneLineValidator : public QValidator
{
    Q_OBJECT

public:
    using QValidator::QValidator;

    // The line edit calls this after every change with the caret behind the inserted text.
    State validate(QString &input, int &position) const override;
};
