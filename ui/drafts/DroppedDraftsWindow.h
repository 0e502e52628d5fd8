#pragma once

#include "drafts/DroppedDraft.h"

#include <QDateTime>
#include <QDialog>
#include <QList>

class QListWidget;
class QPushButton;

// The changes commands have dropped, newest first, each with its title, time, cause, size and
// first line: 開く hands the chosen one to the main window, 削除 (or Delete in the list) and
// すべて削除 ask it to delete the chosen one or all, 閉じる closes. Owned by the main window, never
// modal: the memo can be edited beside it.
class DroppedDraftsWindow : public QDialog
{
    Q_OBJECT

public:
    explicit DroppedDraftsWindow(QWidget *owner);

    // The list anew. While the window is open the entry chosen before stays chosen while it is
    // listed, else the one at its place; opening it chooses the newest.
    void showDrafts(const QList<DroppedDraft> &drafts, const QDateTime &now);
    // The chosen draft's id; empty when none is chosen.
    QString chosenId() const;

    QListWidget *List = nullptr;
    QPushButton *OpenButton = nullptr;
    QPushButton *RemoveButton = nullptr;
    QPushButton *RemoveAllButton = nullptr;
    QPushButton *CloseButton = nullptr;

signals:
    // The user asked to open the chosen draft (開く, Return or a double click), once per ask.
    void openChosen(const QString &id);
    void removeChosen(const QString &id);
    void removeAll();

protected:
    void changeEvent(QEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void openTheChosen();
    void removeTheChosen();
    // The chosen entry told to a screen reader as the one with the focus.
    void announceChosen();

    // Set while a request is being handled: its questions are modal, a second one waits.
    bool m_handling = false;
};
