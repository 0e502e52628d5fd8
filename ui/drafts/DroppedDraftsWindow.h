#pragma once

#include "drafts/DroppedDraft.h"

#include <QDialog>
#include <QList>

class QListWidget;
class QPushButton;

// The changes commands have dropped, newest first, each with its time, title and first line:
// 開く hands the chosen one to the main window, 閉じる closes. Owned by the main window, never
// modal: the memo can be edited beside it.
class DroppedDraftsWindow : public QDialog
{
    Q_OBJECT

public:
    explicit DroppedDraftsWindow(QWidget *owner);

    void showDrafts(const QList<DroppedDraft> &drafts);
    // The chosen draft's id; empty when none is chosen.
    QString chosenId() const;

    QListWidget *List = nullptr;
    QPushButton *OpenButton = nullptr;
    QPushButton *CloseButton = nullptr;

signals:
    // The user asked to open the chosen draft (開く, Return or a double click).
    void openChosen(const QString &id);

private:
    void openTheChosen();
};
