#include "ui/search/Unit7.h"

#include "platform/richedit/RichEdit.h"
#include "platform/widgets/BusyScope.h"
#include "platform/widgets/Dialogs.h"
#include "platform/widgets/HandlerGuard.h"
#include "platform/widgets/HitTestCodes.h"
#include "platform/widgets/ListBox.h"
#include "platform/widgets/OneLineValidator.h"
#include "search/MemoText.h"
#include "search/SearchPrimitives.h"
#include "ui/ShowInFront.h"
#include "ui/UiTexts.h"
#include "ui/WindowFont.h"
#include "ui/main/Unit6.h"

#include <QCheckBox>
#include <QGuiApplication>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScreen>

#include <optional>

TForm7 *Form7 = nullptr;

TForm7::TForm7(Dialogs &dialogs, QWidget *parent)
    : FramedWindow(parent)
    , m_dialogs(dialogs)
{
    setWindowTitle(UiTexts::searchCaption());
    setFont(windowFont());
    // Closing the search window never ends the program.
    setAttribute(Qt::WA_QuitOnClose, false);

    QWidget *client = clientArea();
    Label1 = new QLabel(UiTexts::searchLabel(), client);
    Label1->setGeometry(8, 12, 48, 13);
    Edit1 = new QLineEdit(client);
    Edit1->setGeometry(62, 8, 264, 21);
    Edit1->setValidator(new OneLineValidator(Edit1));
    Label1->setBuddy(Edit1);
    Edit1->setAccessibleName(UiTexts::searchLabel());
    CheckBox1 = new QCheckBox(UiTexts::searchAllMemos(), client);
    CheckBox1->setGeometry(62, 35, 264, 17);
    Button1 = new QPushButton(UiTexts::executeSearch(), client);
    Button1->setGeometry(116, 58, 94, 25);
    Button1->setAutoDefault(false);
    Button2 = new QPushButton(UiTexts::findNext(), client);
    Button2->setGeometry(237, 58, 89, 25);
    Button2->setAutoDefault(false);
    QWidget::setTabOrder(Edit1, CheckBox1);
    QWidget::setTabOrder(CheckBox1, Button1);
    QWidget::setTabOrder(Button1, Button2);
    Edit1->setFocus();

    const HandlerGuard guard(m_dialogs);
    connect(Button1, &QPushButton::clicked, this, guard.wrap([this] { Button1Click(); }));
    connect(Button2, &QPushButton::clicked, this, guard.wrap([this] { Button2Click(); }));

    setClientSize(334, 94);
    if (const QScreen *screen = QGuiApplication::primaryScreen())
        move(screen->availableGeometry().center() - rect().center());
}

TForm7::~TForm7()
{
    if (Form7 == this)
        Form7 = nullptr;
}

// ---- Shared steps --------------------------------------------------------------------------

void TForm7::countInEditor(const QString &searchText)
{
    CountOccurrences(searchText, CollapseLineBreaks(Form6->RichEdit1->text()), i, counter);
}

void TForm7::showMatch(const QString &searchText)
{
    showInFront(Form6);
    Form6->RichEdit1->setFocus();
    Form6->RichEdit1->setSelStart(i - 1);
    Form6->RichEdit1->setSelLength(int(searchText.size()));
}

void TForm7::showMatchAfterSelection(const QString &searchText)
{
    const RichEdit *editor = Form6->RichEdit1;
    i = FindAfterSelection(searchText, CollapseLineBreaks(editor->text()),
                           editor->selStart() + editor->selLength(), offset);
    showMatch(searchText);
}

bool TForm7::findNextInEditor(const QString &searchText)
{
    countInEditor(searchText);
    if (counter == 0)
        return false;
    showMatchAfterSelection(searchText);
    return true;
}

void TForm7::endSearch()
{
    i = 0;
    counter = 0;
    lc = 0;
    Edit1->clear();
    Button1->setEnabled(true);
    Button2->setEnabled(false);
    close();
}

// The memo walk: from the memo at index from on (the index the memo list would select, -1
// for none), while it stands where the walk expects it, each memo is counted from its start
// until one holds the search text, whose first match after the load's selection is then
// shown. True when a match is shown.
//
// The walk works on the list's titles, not on its widgets: each selection or text change of
// a widget is painted and told to the accessibility bus, which costs more than reading the
// memo. So the memos are read and scanned off-screen, and the list, the title field and the
// editor are set once, where the walk stops: on the memo with the match, behind the last title
// when none holds the text (the editor then shows the last memo read), or on the title whose
// memo can't be read (the editor then shows the one read before it). What the walk leaves is
// exactly what selecting and loading each memo in turn would leave.
bool TForm7::walkMemos(const QString &searchText, int from)
{
    const MemoBook &book = Form6->book();
    const QStringList titles = book.titles();
    struct Read
    {
        QString title;
        QByteArray bytes;
    };
    std::optional<Read> lastRead;
    int index = from;
    auto showWhereTheWalkStopped = [&] {
        Form6->selectEntry(index);
        if (lastRead)
            Form6->showMemo(lastRead->title, MemoDocument::read(lastRead->bytes),
                            FileStamp::of(lastRead->bytes), lastRead->bytes);
    };

    BusyScope busy;
    while (index >= 0 && index == lc) {
        busy.keepPainting();
        fn = titles.at(index);
        QByteArray bytes;
        try {
            bytes = book.readMemo(fn);
        } catch (...) {
            showWhereTheWalkStopped();
            throw;
        }
        i = 0;
        CountOccurrences(searchText, MemoText::collapsedText(bytes), i, counter);
        lastRead = Read {fn, bytes};
        if (counter > 0) {
            showWhereTheWalkStopped();
            showMatchAfterSelection(searchText);
            return true;
        }
        ++lc;
        ++index;
        if (index >= titles.size())
            index = -1;
    }
    showWhereTheWalkStopped();
    return false;
}

// ---- Handlers ------------------------------------------------------------------------------

void TForm7::Button1Click()
{
    Button2->setEnabled(true);
    Button1->setEnabled(false);
    const QString searchText = Edit1->text();
    if (searchText.isEmpty()) {
        m_dialogs.showMessage(UiTexts::noSearchText());
        Button1->setEnabled(true);
        return;
    }

    if (!CheckBox1->isChecked()) {
        i = 0;
        countInEditor(searchText);
        if (counter == 0) {
            m_dialogs.showMessage(UiTexts::notFound(searchText));
            close();
            Edit1->clear();
            Button1->setEnabled(true);
            return;
        }
        offset = 0;
        i = AnsiPosFrom(searchText, CollapseLineBreaks(Form6->RichEdit1->text()), 0);
        showMatch(searchText);
        return;
    }

    Form6->activateWindow();
    Form6->ListBox1->setFocus();
    lc = 0;
    if (walkMemos(searchText, Form6->ListBox1->count() > 0 ? 0 : -1))
        return;
    m_dialogs.showMessage(UiTexts::notFound(searchText));
    close();
    Button1->setEnabled(true);
}

void TForm7::Button2Click()
{
    const QString searchText = Edit1->text();
    ListBox *list = Form6->ListBox1;

    if (!CheckBox1->isChecked()) {
        if (findNextInEditor(searchText))
            return;
        m_dialogs.showMessage(UiTexts::searchEnded());
        endSearch();
        return;
    }

    if (list->itemIndex() != lc) {
        endSearch();
        m_dialogs.showMessage(UiTexts::searchEnded());
        return;
    }
    if (findNextInEditor(searchText))
        return;
    ++lc;
    const int next = list->itemIndex() + 1;
    if (walkMemos(searchText, next < list->count() ? next : -1))
        return;
    endSearch();
    m_dialogs.showMessage(UiTexts::searchEnded());
}

void TForm7::FormFrameLeftClick(FrameMessage &message)
{
    // Only the close button does anything here: it ends the search on the press. The window
    // can't be moved, sized, minimised or maximised with the left button.
    message.result = 0;
    if (message.hitTest == HTCLOSE)
        HandlerGuard(m_dialogs).run([this] { endSearch(); });
}
