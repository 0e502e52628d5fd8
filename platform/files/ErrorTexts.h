#pragma once

#include <QString>

// The platform's own messages, character for character.
namespace ErrorTexts {

inline QString streamWriteFailed() { return QStringLiteral("ストリームへの書き込みに失敗しました"); }
inline QString streamReadFailed() { return QStringLiteral("ストリームからの読み込みに失敗しました"); }

} // namespace ErrorTexts
