#pragma once

#include "platform/widgets/FramedWindow.h"

#include <QString>

class Dialogs;
class QCheckBox;
class QLabel;
class QLineEdit;
class QPushButton;

// The search window: finds a text in the memo the main window shows, or walks all memos in
// the order of the memo list, one match at a time. It keeps only its search state and works
// on the main window's memo list, title field and editor through Form6.
class TForm7 : public FramedWindow
{
    Q_OBJECT

public:
    explicit TForm7(Dialogs &dialogs, QWidget *parent = nullptr);
    ~TForm7() override;

    QLabel *Label1 = nullptr;
    QLineEdit *Edit1 = nullptr; // the search field
    QCheckBox *CheckBox1 = nullptr; // all memos
    QPushButton *Button1 = nullptr; // execute search
    QPushButton *Button2 = nullptr; // find next

    void Button1Click();
    void Button2Click();

    // The search state the next find goes on from.
    struct SearchState
    {
        int i = 0;
        int counter = 0;
        int offset = 0;
        int lc = 0;
        QString fn;
    };
    SearchState searchState() const { return {i, counter, offset, lc, fn}; }

protected:
    void FormFrameLeftClick(FrameMessage &message) override;

private:
    void countInEditor(const QString &searchText);
    bool walkMemos(const QString &searchText, int from);
    void showMatch(const QString &searchText);
    // The first match after the editor's selection, shown.
    void showMatchAfterSelection(const QString &searchText);
    // Counts in the editor; when it holds the text, shows the match after the selection.
    bool findNextInEditor(const QString &searchText);
    void endSearch();

    Dialogs &m_dialogs;

    // The search state, kept while the window is hidden.
    int i = 0; // position of the match shown last (1-based), 0 = none
    int counter = 0; // occurrences found by the last count
    int offset = 0; // the offset last used to pick a match
    int lc = 0; // the memo list index the memo walk expects to find selected
    QString fn; // the title the memo walk loaded last
};

extern TForm7 *Form7;
