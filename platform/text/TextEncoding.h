#pragma once

// The encodings a list file, a memo read into the editor or an export can be in.
// Ansi is the system's ANSI code page, which is fixed at AnsiCodePage here.
enum class TextEncoding { Ansi, Utf8, Utf16LE, Utf16BE };

// The code page that stands for the Windows ANSI code page on a Japanese-language system.
inline constexpr int AnsiCodePage = 932;
