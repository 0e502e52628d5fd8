#pragma once

#include "platform/widgets/Dialogs.h"

// The real boxes and file dialogs. The information box, the question dialog and the error
// box block both windows; the system message box blocks only its owner. The file dialogs
// are Qt's own rather than the desktop's, so that they look the same everywhere and can be
// driven through the accessibility bus.
class QtDialogs : public Dialogs
{
public:
    void showMessage(const QString &text) override;
    DialogButton messageDlg(const QString &text, DialogType type, ButtonSet buttons) override;
    DialogButton messageBox(QWidget *owner, const QString &text, SystemButtons buttons) override;
    void showError(const QString &text) override;
    std::optional<QString> executeSaveDialog(const QString &fileName) override;
    std::optional<QString> executeOpenDialog(const QString &fileName = {}) override;
};
