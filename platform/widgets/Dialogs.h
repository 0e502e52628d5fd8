#pragma once

#include <QString>

#include <optional>

class QWidget;

enum class DialogType { Confirmation, Warning, Information };
enum class DialogButton { None, Yes, No, Ok, Cancel };
enum class ButtonSet { YesCancel, YesNo, Ok };
enum class SystemButtons { YesNo, Ok };

// Every box and file dialog the two windows show. The windows only ever talk to this
// interface, so tests can hand in answers instead of real modal boxes.
class Dialogs
{
public:
    virtual ~Dialogs() = default;

    // The information box: the text, no icon, one "OK", the application title as caption.
    virtual void showMessage(const QString &text) = 0;
    // The question dialog; Esc and the close box answer Cancel, also for the Yes+No set.
    virtual DialogButton messageDlg(const QString &text, DialogType type, ButtonSet buttons) = 0;
    // The system message box of the frame presses: blocks only its owner window.
    virtual DialogButton messageBox(QWidget *owner, const QString &text, SystemButtons buttons) = 0;
    // The error box every failed file operation ends in.
    virtual void showError(const QString &text) = 0;

    // The export's save dialog, preset with fileName: the chosen file, none when cancelled.
    virtual std::optional<QString> executeSaveDialog(const QString &fileName) = 0;
    // The import's open dialog, preset with fileName if any: the chosen file, none when
    // cancelled.
    virtual std::optional<QString> executeOpenDialog(const QString &fileName = {}) = 0;
};
