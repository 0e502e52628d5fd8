#pragma once

#include "platform/text/TextEncoding.h"

#include <QByteArray>
#include <QByteArrayView>

#include <optional>

namespace ByteOrderMark {

// The list file tests EF BB BF, then FF FE, then FE FF.
std::optional<TextEncoding> detectListOrder(QByteArrayView bytes);
// The editor tests FF FE, then FE FF, then EF BB BF.
std::optional<TextEncoding> detectEditorOrder(QByteArrayView bytes);
// The mark of an encoding; empty for the ANSI code page.
QByteArray markOf(TextEncoding encoding);

} // namespace ByteOrderMark
