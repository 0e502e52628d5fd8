#include "ui/main/Unit6.h"

#include "book/MemoFolderWatcher.h"
#include "drafts/Draft.h"
#include "drafts/DraftKeeper.h"
#include "platform/files/FileSystem.h"
#include "platform/files/PlatformError.h"
#include "platform/richedit/RichEdit.h"
#include "platform/widgets/AlertLabel.h"
#include "platform/widgets/BusyScope.h"
#include "platform/widgets/DialogTexts.h"
#include "platform/widgets/Dialogs.h"
#include "platform/widgets/HandlerGuard.h"
#include "platform/widgets/HitTestCodes.h"
#include "platform/widgets/ListBox.h"
#include "platform/widgets/OneLineValidator.h"
#include "store/StorageLocations.h"
#include "ui/ShowInFront.h"
#include "ui/UiTexts.h"
#include "ui/WindowFont.h"
#include "ui/drafts/DraftDescriptions.h"
#include "ui/drafts/DroppedDraftsWindow.h"
#include "ui/main/DraftsOfOpenMemo.h"
#include "ui/main/StartUpReader.h"
#include "ui/search/Unit7.h"

#include <QApplication>
#include <QCloseEvent>
#include <QDateTime>
#include <QFileInfo>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QPointer>
#include <QPushButton>
#include <QScopeGuard>
#include <QScopedValueRollback>
#include <QScrollBar>
#include <QTextDocument>
#include <QTimer>

#include <cmath>

TForm6 *Form6 = nullptr;

namespace {

// A menu named like its member, its menu-bar or submenu entry as well.
QMenu *named(QMenu *menu, const QString &name)
{
    menu->setObjectName(name);
    menu->menuAction()->setObjectName(name);
    return menu;
}

// The label's Japanese text is wider than its designed 62 pixels at the window's font size.
// It keeps that size and runs on into the gap before the field it names; where even the gap
// is too narrow, the glyphs are set a little closer, never smaller or over the field.
void fitIntoGap(QLabel *label, const QWidget *next)
{
    label->resize(next->x() - label->x(), label->height());
    QFont font = label->font();
    const int advance = QFontMetrics(font).horizontalAdvance(label->text());
    if (advance > label->width()) {
        const qreal characters = label->text().size();
        font.setLetterSpacing(QFont::AbsoluteSpacing,
                              std::floor(10 * (label->width() - advance) / characters) / 10);
        label->setFont(font);
    }
}

} // namespace

TForm6::TForm6(Dialogs &dialogs, const QString &executablePath, QWidget *parent)
    : TForm6(dialogs, executablePath,
             std::make_unique<StartUpReader>(StorageLocations::programDirectory(executablePath)),
             parent)
{
}

TForm6::TForm6(Dialogs &dialogs, const QString &executablePath,
               std::unique_ptr<StartUpReader> startUpReads, QWidget *parent)
    : FramedWindow(parent)
    , m_dialogs(dialogs)
    , m_startUpReader(std::move(startUpReads))
    , filename(executablePath)
{
    setWindowTitle(DialogTexts::applicationTitle());
    setFont(windowFont());
    createControls();
    createMenus();
    createPopupMenus();
    setClientSize(730, 491);
    HandlerGuard(m_dialogs).run([this] { FormCreate(); });
    m_startUpReader->finish();
}

TForm6::~TForm6()
{
    if (Form6 == this)
        Form6 = nullptr;
}

void TForm6::createControls()
{
    QWidget *client = clientArea();
    auto place = [](QWidget *control, int left, int top, int width, int height) {
        control->setGeometry(left, top, width, height);
    };

    Label1 = new QLabel(UiTexts::titleLabel(), client);
    place(Label1, 8, 10, 62, 13);
    Edit1 = new QLineEdit(client);
    place(Edit1, 76, 8, 349, 21);
    Edit1->setValidator(new OneLineValidator(Edit1));
    fitIntoGap(Label1, Edit1);
    Label1->setBuddy(Edit1);
    Edit1->setAccessibleName(UiTexts::titleLabel());

    RichEdit1 = new RichEdit(client);
    place(RichEdit1, 8, 41, 513, 442);
    RichEdit1->setAccessibleName(UiTexts::editorName());
    RichEdit1->setContextMenuPolicy(Qt::CustomContextMenu);

    ListBox1 = new ListBox(client);
    place(ListBox1, 534, 40, 188, 153);
    ListBox1->setAccessibleName(UiTexts::memoListName());
    connect(ListBox1, &ListBox::picked, this, guarded(&TForm6::ListBox1Click));

    auto button = [&](const QString &caption, int top, Handler handler) {
        auto *b = new QPushButton(caption, client);
        place(b, 534, top, 188, 25);
        b->setAutoDefault(false);
        connect(b, &QPushButton::clicked, this, guarded(handler));
        return b;
    };
    Button5 = button(UiTexts::newMemo(), 8, &TForm6::Button5Click);
    Button1 = button(UiTexts::saveMemo(), 199, &TForm6::Button1Click);
    Button7 = button(UiTexts::overwriteMemo(), 230, &TForm6::Button7Click);
    Button4 = button(UiTexts::deleteMemo(), 261, &TForm6::Button4Click);
    Button8 = button(UiTexts::countCharacters(), 308, &TForm6::Button8Click);
    Button9 = button(UiTexts::search(), 339, &TForm6::Button9Click);
    Button2 = button(UiTexts::copyAll(), 372, &TForm6::Button2Click);
    Button6 = button(UiTexts::copySelection(), 403, &TForm6::Button6Click);
    Button3 = button(UiTexts::exit(), 457, &TForm6::Button3Click);

    // Notices in the gaps between the button groups, hidden until there is something to say:
    // set apart, and a notification to a screen reader, as each means something is not safe.
    auto notice = [&](const QString &text, int top) {
        auto *label = new AlertLabel(text, client);
        place(label, 534, top, 188, 21);
        label->hide();
        return label;
    };
    GuardNotice = notice(UiTexts::unguarded(), 286);
    DraftsNotice = notice(UiTexts::draftsNotKept(), 432);
    // Where the drafts notice would be: it shows only while drafts are kept, the notice only
    // when not.
    DraftStatus = new QLabel(client);
    place(DraftStatus, 534, 432, 188, 21);
    DraftStatus->hide();
    // Below the memo list, which gives up its lower part while there is something to say.
    FolderNotice = new AlertLabel(QString(), client);
    FolderNotice->hide();

    // The Tab key visits the controls in this order.
    const QList<QWidget *> focusOrder = {RichEdit1, ListBox1, Button1, Edit1,   Button2, Button3,
                                         Button4,   Button5,  Button6, Button7, Button8, Button9};
    for (qsizetype k = 0; k + 1 < focusOrder.size(); ++k)
        QWidget::setTabOrder(focusOrder[k], focusOrder[k + 1]);
    RichEdit1->setFocus();
}

std::function<void()> TForm6::guarded(Handler handler)
{
    // Every handler runs inside the guard that turns a platform failure into the error box.
    return HandlerGuard(m_dialogs).wrap([this, handler] { (this->*handler)(); });
}

QAction *TForm6::addCommand(QMenu *menu, const QString &name, const QString &caption,
                            Handler handler, const QKeySequence &shortcut)
{
    QAction *action = menu->addAction(caption);
    action->setObjectName(name);
    if (!shortcut.isEmpty()) {
        action->setShortcut(shortcut);
        action->setShortcutContext(Qt::ApplicationShortcut);
        m_shortcutActions.append(action);
    }
    connect(action, &QAction::triggered, this, guarded(handler));
    return action;
}

QAction *TForm6::addSeparator(QMenu *menu, const QString &name)
{
    QAction *separator = menu->addSeparator();
    separator->setObjectName(name);
    return separator;
}

QMenu *TForm6::addMenu(QMenuBar *bar, const QString &name, const QString &caption)
{
    return named(bar->addMenu(caption), name);
}

QMenu *TForm6::addMenu(QMenu *parent, const QString &name, const QString &caption)
{
    return named(parent->addMenu(caption), name);
}

void TForm6::createMenus()
{
    MainMenu1 = new QMenuBar(this);
    setMenuBar(MainMenu1);

    F1 = addMenu(MainMenu1, QStringLiteral("F1"), UiTexts::fileMenu());
    N1 = addCommand(F1, QStringLiteral("N1"), UiTexts::newMemo(), &TForm6::N1Click,
                    Qt::CTRL | Qt::Key_N);
    N2 = addCommand(F1, QStringLiteral("N2"), UiTexts::saveMemo(), &TForm6::N2Click,
                    Qt::CTRL | Qt::Key_S);
    N3 = addCommand(F1, QStringLiteral("N3"), UiTexts::overwriteMemo(), &TForm6::N3Click,
                    Qt::CTRL | Qt::Key_U);
    N4 = addSeparator(F1, QStringLiteral("N4"));
    N33 = addCommand(F1, QStringLiteral("N33"), UiTexts::readText(), &TForm6::N33Click,
                     Qt::CTRL | Qt::Key_R);
    N34 = addSeparator(F1, QStringLiteral("N34"));
    N5 = addCommand(F1, QStringLiteral("N5"), UiTexts::deleteMemo(), &TForm6::N5Click,
                    Qt::CTRL | Qt::Key_D);
    N7 = addSeparator(F1, QStringLiteral("N7"));
    N6 = addCommand(F1, QStringLiteral("N6"), UiTexts::exit(), &TForm6::N6Click,
                    Qt::CTRL | Qt::Key_Q);
    N35 = addSeparator(F1, QStringLiteral("N35"));
    N36 = addCommand(F1, QStringLiteral("N36"), UiTexts::droppedChangesItem(), &TForm6::N36Click);

    E1 = addMenu(MainMenu1, QStringLiteral("E1"), UiTexts::editMenu());
    N14 = addCommand(E1, QStringLiteral("N14"), UiTexts::undo(), &TForm6::N14Click);
    N15 = addCommand(E1, QStringLiteral("N15"), UiTexts::redo(), &TForm6::N15Click);
    N13 = addSeparator(E1, QStringLiteral("N13"));
    N16 = addMenu(E1, QStringLiteral("N16"), UiTexts::changeSize());
    N8pt1 = addCommand(N16, QStringLiteral("N8pt1"), UiTexts::size8(), &TForm6::N8pt1Click);
    N9ot1 = addCommand(N16, QStringLiteral("N9ot1"), UiTexts::size9(), &TForm6::N9ot1Click);
    N10pt1 = addCommand(N16, QStringLiteral("N10pt1"), UiTexts::size10(), &TForm6::N10pt1Click);
    N11pt1 = addCommand(N16, QStringLiteral("N11pt1"), UiTexts::size11(), &TForm6::N11pt1Click);
    N12pt1 = addCommand(N16, QStringLiteral("N12pt1"), UiTexts::size12(), &TForm6::N12pt1Click);
    N17 = addCommand(E1, QStringLiteral("N17"), UiTexts::cut(), &TForm6::N17Click,
                     Qt::CTRL | Qt::Key_X);
    N18 = addCommand(E1, QStringLiteral("N18"), UiTexts::paste(), &TForm6::N18Click,
                     Qt::CTRL | Qt::Key_V);
    N8 = addCommand(E1, QStringLiteral("N8"), UiTexts::copyAll(), &TForm6::N8Click,
                    Qt::CTRL | Qt::ALT | Qt::Key_C);
    N9 = addCommand(E1, QStringLiteral("N9"), UiTexts::copySelection(), &TForm6::N9Click,
                    Qt::CTRL | Qt::Key_C);
    N19 = addSeparator(E1, QStringLiteral("N19"));
    N11 = addCommand(E1, QStringLiteral("N11"), UiTexts::countCharacters(), &TForm6::N11Click,
                     Qt::CTRL | Qt::Key_T);
    N12 = addCommand(E1, QStringLiteral("N12"), UiTexts::search(), &TForm6::N12Click,
                     Qt::CTRL | Qt::Key_F);

    H1 = addMenu(MainMenu1, QStringLiteral("H1"), UiTexts::helpMenu());
    N10 = addCommand(H1, QStringLiteral("N10"), UiTexts::versionInformation(), &TForm6::N10Click);
}

void TForm6::createPopupMenus()
{
    PopupMenu1 = named(new QMenu(this), QStringLiteral("PopupMenu1"));
    N20 = addCommand(PopupMenu1, QStringLiteral("N20"), UiTexts::undo(), &TForm6::N20Click);
    N21 = addCommand(PopupMenu1, QStringLiteral("N21"), UiTexts::redo(), &TForm6::N21Click);
    N26 = addSeparator(PopupMenu1, QStringLiteral("N26"));
    N24 = addCommand(PopupMenu1, QStringLiteral("N24"), UiTexts::cut(), &TForm6::N24Click);
    N25 = addCommand(PopupMenu1, QStringLiteral("N25"), UiTexts::paste(), &TForm6::N25Click);
    N22 = addCommand(PopupMenu1, QStringLiteral("N22"), UiTexts::copyAll(), &TForm6::N22Click);
    N23 = addCommand(PopupMenu1, QStringLiteral("N23"), UiTexts::copySelection(),
                     &TForm6::N23Click);

    PopupMenu2 = named(new QMenu(this), QStringLiteral("PopupMenu2"));
    N31 = addCommand(PopupMenu2, QStringLiteral("N31"), UiTexts::moveUp(), &TForm6::N31Click);
    N32 = addCommand(PopupMenu2, QStringLiteral("N32"), UiTexts::moveDown(), &TForm6::N32Click);
    N30 = addSeparator(PopupMenu2, QStringLiteral("N30"));
    N29 = addCommand(PopupMenu2, QStringLiteral("N29"), UiTexts::exportText(), &TForm6::N29Click);
    N28 = addSeparator(PopupMenu2, QStringLiteral("N28"));
    N27 = addCommand(PopupMenu2, QStringLiteral("N27"), UiTexts::deleteMemo(), &TForm6::N27Click);

    connect(RichEdit1, &QWidget::customContextMenuRequested, this, [this](const QPoint &at) {
        PopupMenu1->popup(RichEdit1->viewport()->mapToGlobal(at));
    });
    ListBox1->setContextMenu(PopupMenu2);
}

void TForm6::writeListFile()
{
    m_book.writeList();
    showTitles();
}

void TForm6::showTitles()
{
    const QStringList &titles = m_book.titles();
    const QStringList shown = ListBox1->entries();
    // One entry more or less at the end (a memo listed, an entry taken out again): the rest of
    // the list, its selection and current entry stay as they are.
    if (titles.size() == shown.size() + 1 && titles.first(shown.size()) == shown) {
        ListBox1->add(titles.last());
    } else if (shown.size() == titles.size() + 1 && shown.first(titles.size()) == titles) {
        ListBox1->removeAt(ListBox1->count() - 1);
    } else if (titles != shown) {
        const bool selected = ListBox1->itemIndex() >= 0;
        const QString title = ListBox1->selectedEntry();
        ListBox1->setEntries(titles);
        if (selected)
            ListBox1->setItemIndex(int(titles.indexOf(title)));
    }
    showTakenIn(m_book.takeUnreported());
}

void TForm6::showTakenIn(const MemoBook::TakenIn &takenIn, QStringList notices)
{
    if (!takenIn.adopted.isEmpty())
        notices.prepend(UiTexts::foundUnlistedMemos(int(takenIn.adopted.size())));
    if (!notices.isEmpty())
        showFolderNotice(notices.join(u'\n'));
    // Nobody to answer a box (the session's end): the versions stay listed, unannounced.
    if (!takenIn.copies.isEmpty() && !m_nobodyToAsk) {
        QStringList lines;
        for (const auto &[title, copy] : takenIn.copies)
            lines.append(UiTexts::keptOtherVersion(title, copy));
        m_dialogs.showMessage(lines.join(u'\n'));
    }
}

void TForm6::loadMemo(const QString &title)
{
    // A huge memo takes a while at each step: the windows show busy and paint between them.
    BusyScope busy;
    const QByteArray bytes = m_book.readMemo(title);
    busy.keepPainting();
    MemoDocument memo = MemoDocument::read(bytes);
    busy.keepPainting();
    showMemo(title, std::move(memo), FileStamp::of(bytes), bytes, DropCause::Switch);
}

void TForm6::showMemo(const QString &title, MemoDocument memo, const FileStamp &stamp,
                      const QByteArray &bytes, DropCause cause)
{
    openInEditor(EditorContent::memoFile(title, std::move(memo), stamp, bytes), cause);
}

void TForm6::openInEditor(EditorContent content, DropCause cause)
{
    // Whatever replaces the editor's content, what it holds unsaved is kept first.
    m_drafts->keepDroppedChanges(cause);
    DraftStatus->hide();
    hideFolderNotice();
    switch (content.kind) {
    case EditorContent::Kind::MemoFile:
        RichEdit1->loadDocument(std::move(content.memo));
        Edit1->setText(content.title);
        m_book.opened(content.title, content.stamp, content.bytes);
        return;
    case EditorContent::Kind::NewMemo:
        Edit1->clear();
        [[fallthrough]];
    case EditorContent::Kind::Emptied:
        RichEdit1->clearMemo();
        m_book.openedNew();
        return;
    case EditorContent::Kind::Unsaved:
        RichEdit1->clearMemo();
        Edit1->setText(content.title);
        RichEdit1->loadFromStream(content.bytes, content.source);
        // No memo file holds it: leaving it asks to save it.
        RichEdit1->setModified(true);
        m_book.openedDraftOf(content.readFrom, content.stamp, content.droppedId);
        return;
    }
}

void TForm6::selectEntry(int index)
{
    if (ListBox1->itemIndex() != index)
        ListBox1->setItemIndex(index);
}

MemoBook::MemoSource TForm6::editorMemo(const QString &title, std::optional<BusyScope> &busy,
                                        bool selectTitle)
{
    // What the folder notice said is settled by the save.
    hideFolderNotice();
    MemoBook::MemoSource memo;
    memo.keptOtherVersion = [this, title, selectTitle, &busy](const QString &copy) {
        showTitles();
        if (selectTitle)
            ListBox1->setItemIndex(m_book.indexOf(title));
        // The bytes are taken before the look for another version: the box is the user's,
        // with no busy cursor over it, and the write after it is busy again.
        const bool wasBusy = busy.has_value();
        busy.reset();
        m_dialogs.showMessage(UiTexts::keptOtherVersion(title, copy));
        if (wasBusy)
            busy.emplace();
    };
    memo.bytes = [this, &busy] {
        busy.emplace();
        return editorBytes(*busy);
    };
    return memo;
}

QByteArray TForm6::editorBytes(BusyScope &busy)
{
    // A huge memo takes a while at each step: the windows show busy and paint between them.
    const QByteArray bytes = RichEdit1->fileBytes();
    busy.keepPainting();
    return bytes;
}

bool TForm6::askYes(const QString &question, DialogType type)
{
    const ButtonSet buttons
        = type == DialogType::Confirmation ? ButtonSet::YesCancel : ButtonSet::YesNo;
    return m_dialogs.messageDlg(question, type, buttons) == DialogButton::Yes;
}

bool TForm6::acceptTitle(const QString &title, const QString &whenEmpty)
{
    switch (MemoBook::checkTitle(title)) {
    case MemoBook::TitleProblem::Empty:
        m_dialogs.showMessage(whenEmpty);
        return false;
    case MemoBook::TitleProblem::NotAFileName:
        m_dialogs.showMessage(UiTexts::notAFileName(title));
        return false;
    case MemoBook::TitleProblem::None:
        break;
    }
    return true;
}

void TForm6::saveNew(const QString &title)
{
    // Whatever the save did, the list shows it; the selection is on the title's entry, or on
    // none when a failed write took it out again.
    const auto showListed = qScopeGuard([&] {
        showTitles();
        ListBox1->setItemIndex(m_book.indexOf(title));
    });
    std::optional<BusyScope> busy;
    m_book.saveNew(title, editorMemo(title, busy, true));
}

void TForm6::overwrite(const QString &title)
{
    ListBox1->setItemIndex(m_book.indexOf(title));
    const auto showListed = qScopeGuard([this] { showTitles(); });
    std::optional<BusyScope> busy;
    m_book.overwrite(title, editorMemo(title, busy));
}

void TForm6::saveBeingLeft(const QString &title, LeftMemo how)
{
    const auto showListed = qScopeGuard([this] { showTitles(); });
    std::optional<BusyScope> busy;
    if (how == LeftMemo::ListedIfNew)
        m_book.saveBeingLeft(title, editorMemo(title, busy));
    else
        m_book.saveBeforeNew(title, editorMemo(title, busy));
}

bool TForm6::maybeSave(const QString &question, LeftMemo how)
{
    const QString title = Edit1->text(); // the memo being left
    if (!RichEdit1->modified() || !askYes(question, DialogType::Confirmation))
        return true;
    if (!acceptTitle(title, UiTexts::enterTitle()))
        return false;
    saveBeingLeft(title, how);
    return true;
}

// ---- Start-up load -------------------------------------------------------------------------

void TForm6::FormCreate()
{
    listdir = StorageLocations::programDirectory(filename);
    dir = StorageLocations::memoFolder(listdir);
    m_book = MemoBook(listdir);
    m_book.makeMemoFolder();
    MemoBook::TakenIn takenIn;
    {
        // A memo folder of many files takes a while to look through.
        BusyScope busy;
        m_book = m_startUpReader->book(listdir, takenIn);
    }
    // The drafts follow the book the start-up read.
    startDrafts();
    startFolderWatch();
    ListBox1->setEntries(m_book.titles());

    ListBox1->setItemIndex(0);
    if (ListBox1->itemIndex() >= 0) {
        const QString title = ListBox1->entry(ListBox1->itemIndex());
        FileStamp stamp;
        QByteArray bytes;
        MemoDocument memo = m_startUpReader->memo(listdir, title, &stamp, &bytes);
        showMemo(title, std::move(memo), stamp, bytes);
    }
    RichEdit1->setModified(false);
    // Told once the first memo is shown, which takes any notice away.
    showTakenIn(takenIn);
}

// ---- Create, open and save -----------------------------------------------------------------

void TForm6::Button5Click()
{
    if (!maybeSave(UiTexts::askSaveCurrent(), LeftMemo::FileOnly))
        return;
    openInEditor(EditorContent::emptied(), DropCause::NewMemo);
}

void TForm6::ListBox1Click()
{
    if (!maybeSave(UiTexts::askSave(), LeftMemo::ListedIfNew))
        return;
    if (ListBox1->itemIndex() >= 0)
        loadMemo(ListBox1->entry(ListBox1->itemIndex()));
    RichEdit1->setModified(false);
}

void TForm6::Button1Click()
{
    const QString title = Edit1->text();
    if (!acceptTitle(title, UiTexts::noTitle()))
        return;
    m_dialogs.showMessage(UiTexts::savingAs(title));

    if (!m_book.memoExists(title)) {
        saveNew(title);
        return;
    }
    if (!askYes(UiTexts::askOverwriteTitle(), DialogType::Warning))
        return;
    overwrite(title);
}

void TForm6::Button7Click()
{
    if (!askYes(UiTexts::askOverwrite(), DialogType::Warning))
        return;
    const QString title = Edit1->text();
    if (!acceptTitle(title, UiTexts::noTitle()))
        return;

    if (m_book.memoExists(title))
        overwrite(title);
    else
        saveNew(title);
    m_dialogs.showMessage(UiTexts::overwritten());
}

// ---- Delete, reorder, export and import ----------------------------------------------------

void TForm6::Button4Click()
{
    const QString title = ListBox1->selectedEntry();
    if (!askYes(UiTexts::askDelete(title), DialogType::Warning))
        return;
    deleteSelectedMemo(DropCause::Delete);
}

void TForm6::deleteSelectedMemo(DropCause cause)
{
    const int selected = ListBox1->itemIndex();
    keepDeletedMemo(ListBox1->selectedEntry());
    ListBox1->deleteSelected();
    {
        const auto showListed = qScopeGuard([this] { showTitles(); });
        m_book.deleteMemo(selected);
    }
    openInEditor(EditorContent::emptied(), cause);
}

void TForm6::keepDeletedMemo(const QString &title)
{
    // The memo file as it is on disk, kept among the dropped changes before it goes. One that
    // can't be read (gone already, a link) has nothing to keep, and the delete goes on as ever.
    QByteArray bytes;
    try {
        BusyScope busy;
        bytes = m_book.readMemo(title);
    } catch (const PlatformError &) {
        return;
    }
    m_drafts->keepDeletedMemo(title, bytes);
}

void TForm6::N31Click()
{
    const int selected = ListBox1->itemIndex();
    if (selected < 0)
        m_dialogs.showMessage(UiTexts::noMemoSelected());
    else if (selected == 0)
        m_dialogs.showMessage(UiTexts::topmost());
    else
        moveEntry(selected, selected - 1);
}

void TForm6::N32Click()
{
    const int selected = ListBox1->itemIndex();
    if (selected < 0)
        m_dialogs.showMessage(UiTexts::noMemoSelected());
    else if (selected == ListBox1->count() - 1)
        m_dialogs.showMessage(UiTexts::bottommost());
    else
        moveEntry(selected, selected + 1);
}

void TForm6::moveEntry(int from, int to)
{
    ListBox1->moveEntry(from, to);
    const auto showListed = qScopeGuard([this] { showTitles(); });
    m_book.moveMemo(from, to);
}

void TForm6::N29Click()
{
    if (ListBox1->itemIndex() < 0) {
        m_dialogs.showMessage(UiTexts::noMemoSelected());
        return;
    }
    const std::optional<QString> chosen
        = m_dialogs.executeSaveDialog(Edit1->text() + QStringLiteral(".txt"));
    if (!chosen)
        return;
    const QString path = fileChosen(*chosen);

    RichEdit1->setPlainTextMode(true);
    // Every way out of the command leaves the editor writing memo bodies again.
    const auto richTextAgain = qScopeGuard([this] { RichEdit1->setPlainTextMode(false); });
    if (FileSystem::fileExists(path) && !askYes(UiTexts::askOverwriteFile(), DialogType::Warning))
        return;
    {
        BusyScope busy;
        MemoBook::exportFile(path, editorBytes(busy));
    }
    m_dialogs.showMessage(UiTexts::exported());

    if (!askYes(UiTexts::askRemoveFromList(), DialogType::Warning))
        return;
    deleteSelectedMemo(DropCause::Export);
}

void TForm6::N33Click()
{
    const std::optional<QString> chosen = m_dialogs.executeOpenDialog();
    if (!chosen)
        return;
    // The editor is emptied first: a file that can't be read leaves it so, the title kept.
    openInEditor(EditorContent::emptied(EditorContent::Kind::Emptied), DropCause::Import);
    const MemoBook::Imported imported = MemoBook::importFile(*chosen);
    // The imported text is no memo yet: switching away asks to save it.
    openInEditor(EditorContent::unsaved(imported.title, imported.bytes,
                                        MemoFileFormat::Source::ImportedFile),
                 DropCause::Import);
}

// A link the user chose leads to the file the user meant: it is followed here, once, as the
// choice is made. The write then replaces whatever stands at that name by a rename, so a link
// someone puts there later (an export into a shared folder such as /tmp) is not followed.
QString TForm6::fileChosen(const QString &chosen)
{
    const QFileInfo info(chosen);
    const QString target = info.isSymLink() ? info.canonicalFilePath() : QString();
    return target.isEmpty() ? chosen : target;
}

// ---- Editing and information commands ------------------------------------------------------

void TForm6::N14Click()
{
    RichEdit1->undo();
}

void TForm6::N15Click()
{
    RichEdit1->redo();
}

void TForm6::N17Click()
{
    RichEdit1->cut();
}

void TForm6::N18Click()
{
    RichEdit1->paste();
}

void TForm6::Button2Click()
{
    RichEdit1->selectAll();
    RichEdit1->copy();
    m_dialogs.showMessage(UiTexts::copied());
}

void TForm6::Button6Click()
{
    RichEdit1->copy();
}

void TForm6::setCharacterSize(int points)
{
    RichEdit1->selectAll();
    RichEdit1->setSelectionSize(points);
    RichEdit1->setSelLength(0);
}

void TForm6::N8pt1Click()
{
    setCharacterSize(8);
}

void TForm6::N9ot1Click()
{
    setCharacterSize(9);
}

void TForm6::N10pt1Click()
{
    setCharacterSize(10);
}

void TForm6::N11pt1Click()
{
    setCharacterSize(11);
}

void TForm6::N12pt1Click()
{
    setCharacterSize(12);
}

void TForm6::Button8Click()
{
    QString text = RichEdit1->text();
    text.remove(QStringLiteral("\r\n"));
    m_dialogs.showMessage(UiTexts::characterCount(text.size()));
}

void TForm6::Button9Click()
{
    showInFront(Form7);
}

void TForm6::N10Click()
{
    m_dialogs.messageDlg(UiTexts::version(), DialogType::Information, ButtonSet::Ok);
}

void TForm6::showUnguarded()
{
    GuardNotice->show();
}

// ---- Other programs on the same folder -----------------------------------------------------

void TForm6::startFolderWatch()
{
    m_listPlace = ListBox1->geometry();
    m_folderChangeWaits = new QTimer(this);
    m_folderChangeWaits->setSingleShot(true);
    m_folderChangeWaits->setInterval(MemoFolderWatcher::defaultQuietPeriod);
    connect(m_folderChangeWaits, &QTimer::timeout, this, guarded(&TForm6::folderChanged));
    m_folderWatcher = new MemoFolderWatcher(listdir, this);
    connect(m_folderWatcher, &MemoFolderWatcher::changed, this, guarded(&TForm6::folderChanged));
    // It watches the open memo's file too, for a writer that rewrites it in place.
    m_book.addObserver(m_folderWatcher);
}

void TForm6::folderChanged()
{
    // A box's own event loop delivers the watcher's call in the middle of the command that
    // asks: the look waits until the box is gone, so no command finds its list or its memo
    // changed under it. (A long command's wait is the handler guard's.)
    if (QApplication::activeModalWidget()) {
        m_folderChangeWaits->start();
        return;
    }
    // What another program left half done fails the next command with its own box, not here:
    // nobody asked for this look.
    try {
        const MemoBook::Refreshed refreshed = m_book.refresh();
        if (!refreshed.anything())
            return;
        const MemoBook::TakenIn takenIn = m_book.takeUnreported();
        showTitles();
        QStringList notices;
        if (refreshed.openMemoChanged) {
            if (RichEdit1->modified())
                notices.append(UiTexts::changedElsewhere(m_book.openMemo().title));
            else
                showChangedOpenMemo();
        }
        if (!refreshed.removed.isEmpty())
            notices.prepend(UiTexts::deletedElsewhere(refreshed.removed));
        showTakenIn(takenIn, notices);
    } catch (const PlatformError &) {
    }
}

void TForm6::showChangedOpenMemo()
{
    // The title field may hold a title typed for a save still to come; the cursor stays where
    // it was, as far as the new version reaches.
    const QString typed = Edit1->text();
    const int position = RichEdit1->textCursor().position();
    const int scrolled = RichEdit1->verticalScrollBar()->value();
    loadMemo(m_book.openMemo().title);
    // The editor holds the file as it is: nothing for a way out to save.
    RichEdit1->setModified(false);
    Edit1->setText(typed);
    QTextCursor cursor = RichEdit1->textCursor();
    cursor.setPosition(std::min(position, RichEdit1->document()->characterCount() - 1));
    RichEdit1->setTextCursor(cursor);
    RichEdit1->verticalScrollBar()->setValue(scrolled);
}

void TForm6::showFolderNotice(const QString &text)
{
    constexpr int gap = 4;
    constexpr int tallest = 96;
    FolderNotice->setText(text);
    FolderNotice->setAccessibleName(text);
    const int height = std::min(FolderNotice->heightForWidth(m_listPlace.width()) + gap, tallest);
    ListBox1->setGeometry(m_listPlace.adjusted(0, 0, 0, -height - gap));
    FolderNotice->setGeometry(m_listPlace.left(), m_listPlace.bottom() + 1 - height,
                              m_listPlace.width(), height);
    // Shown anew, so that a screen reader announces the new text.
    FolderNotice->hide();
    FolderNotice->show();
}

void TForm6::hideFolderNotice()
{
    if (FolderNotice->isHidden())
        return;
    FolderNotice->hide();
    ListBox1->setGeometry(m_listPlace);
}

// ---- Drafts of unsaved changes -------------------------------------------------------------

void TForm6::startDrafts()
{
    m_drafts = new DraftKeeper(listdir, this);
    m_drafts->setTitleSource([this] { return Edit1->text(); });
    connect(m_drafts, &DraftKeeper::cannotKeep, this, [this] {
        DraftStatus->hide();
        DraftsNotice->show();
    });
    m_drafts->start();
    m_draftsOfOpenMemo
        = std::make_unique<DraftsOfOpenMemo>(*m_drafts, [this] { return RichEdit1->document(); });
    m_book.addObserver(m_draftsOfOpenMemo.get());
    // The empty editor the window starts with, followed as a new memo.
    m_book.openedNew();
}

void TForm6::showEvent(QShowEvent *event)
{
    FramedWindow::showEvent(event);
    // Asked once the window is up, from the message loop.
    if (!m_offeredDraft) {
        m_offeredDraft = true;
        QTimer::singleShot(0, this, guarded(&TForm6::offerLeftBehindDraft));
        // A notice shown while the window was built appeared before a screen reader knew the
        // window: shown anew once the window is up, it is announced then.
        // One shown since the window is up was announced already.
        QList<QPointer<QLabel>> shownEarly;
        for (QLabel *notice : {GuardNotice, DraftsNotice, FolderNotice}) {
            if (notice->isVisible())
                shownEarly.append(notice);
        }
        QTimer::singleShot(noticeAnnounceDelayMs, this, [shownEarly] {
            for (const QPointer<QLabel> &notice : shownEarly) {
                if (!notice || !notice->isVisible())
                    continue;
                notice->hide();
                notice->show();
            }
        });
    }
}

void TForm6::offerLeftBehindDraft()
{
    if (const QString problem = m_drafts->leftBehindProblem(); !problem.isEmpty())
        m_dialogs.showError(UiTexts::leftBehindUnreadable(problem));
    const std::optional<DroppedDraft> left = m_drafts->leftBehind();
    if (!left)
        return;
    const Draft &draft = left->draft;
    const QString when = droppedAtText(draft.savedAt, QDateTime::currentDateTime());
    if (m_dialogs.messageDlg(UiTexts::askRestoreDraft() + u'\n'
                                 + UiTexts::restoreDetails(titleOrUntitled(draft.title), when),
                             DialogType::Confirmation, ButtonSet::YesNo)
        != DialogButton::Yes)
        return; // kept among the dropped drafts
    openInEditor(EditorContent::unsaved(draft.title, draft.body, MemoFileFormat::Source::MemoFile,
                                        draft.readFrom, draft.readStamp),
                 DropCause::OpenDropped);
    // Back in the editor, it is no longer among what was dropped.
    m_drafts->removeDropped(left->id);
    // Selected without the switch: the editor keeps the restored changes.
    ListBox1->setItemIndex(m_book.indexOf(draft.title));
    showDraftStatus(UiTexts::restoredDraft(when));
}

void TForm6::showDraftStatus(const QString &text)
{
    if (DraftsNotice->isVisible())
        return;
    DraftStatus->setText(text);
    DraftStatus->setAccessibleName(text);
    DraftStatus->show();
}

void TForm6::N36Click()
{
    if (!DroppedDrafts) {
        DroppedDrafts = new DroppedDraftsWindow(this);
        connect(DroppedDrafts, &DroppedDraftsWindow::openChosen, this, [this](const QString &id) {
            HandlerGuard(m_dialogs).run([this, id] { openDroppedDraft(id); });
        });
        connect(DroppedDrafts, &DroppedDraftsWindow::removeChosen, this, [this](const QString &id) {
            HandlerGuard(m_dialogs).run([this, id] { removeDroppedDraft(id); });
        });
        connect(DroppedDrafts, &DroppedDraftsWindow::removeAll, this,
                [this] { HandlerGuard(m_dialogs).run([this] { removeAllDroppedDrafts(); }); });
    }
    DroppedDrafts->showDrafts(m_drafts->dropped(), QDateTime::currentDateTime());
    showInFront(DroppedDrafts);
}

void TForm6::openDroppedDraft(const QString &id)
{
    const Draft draft = m_drafts->droppedDraft(id);
    // As the switch asks about the memo being left; what it drops is kept in turn.
    if (!maybeSave(UiTexts::askSave(), LeftMemo::ListedIfNew))
        return;
    openInEditor(EditorContent::unsaved(draft.title, draft.body, MemoFileFormat::Source::MemoFile,
                                        {}, {}, id),
                 DropCause::OpenDropped);
    // The memo list highlights what the editor holds: the title's entry, or none.
    ListBox1->setItemIndex(m_book.indexOf(draft.title));
    showDraftStatus(
        UiTexts::openedDraft(droppedAtText(draft.savedAt, QDateTime::currentDateTime())));
    // The window closes: what the user turns to now is the editor, which holds the draft, and
    // a list left over it would hide that and keep a highlight on an entry already opened.
    if (DroppedDrafts)
        DroppedDrafts->close();
    showInFront(this);
    RichEdit1->setFocus();
}

void TForm6::removeDroppedDraft(const QString &id)
{
    if (!askYes(UiTexts::askRemoveDraft(), DialogType::Warning))
        return;
    m_drafts->removeDropped(id);
    if (DroppedDrafts)
        DroppedDrafts->showDrafts(m_drafts->dropped(), QDateTime::currentDateTime());
}

void TForm6::removeAllDroppedDrafts()
{
    if (!askYes(UiTexts::askRemoveAllDrafts(), DialogType::Warning))
        return;
    m_drafts->removeAllDropped();
    if (DroppedDrafts)
        DroppedDrafts->showDrafts(m_drafts->dropped(), QDateTime::currentDateTime());
}

// ---- Exit and frame presses ----------------------------------------------------------------

void TForm6::Button3Click()
{
    if (!askYes(UiTexts::askExit(), DialogType::Confirmation))
        return;
    if (settleBeforeLeaving())
        emit terminated();
}

bool TForm6::settleBeforeLeaving()
{
    if (!maybeSave(UiTexts::askSave(), LeftMemo::ListedIfNew))
        return false;
    leaveDrafts();
    writeListFile();
    m_leaving = true;
    return true;
}

void TForm6::leaveDrafts()
{
    m_drafts->keepDroppedChanges(DropCause::Exit);
    m_drafts->finish();
}

void TForm6::closeEvent(QCloseEvent *event)
{
    if (!m_leaving && !settledForSessionEnd()) {
        bool stay = true;
        HandlerGuard(m_dialogs).run(
            [&] { stay = !maybeSave(UiTexts::askSave(), LeftMemo::ListedIfNew); });
        if (stay) {
            event->ignore();
            return;
        }
    }
    leaveDrafts();
    m_leaving = true;
    FramedWindow::closeEvent(event);
}

bool TForm6::FormSessionEnd(const std::function<bool()> &mayAsk)
{
    if (RichEdit1->modified()) {
        if (mayAsk()) {
            bool stay = true;
            // A failed save keeps the program, and the session, waiting for the user.
            HandlerGuard(m_dialogs).run(
                [&] { stay = !maybeSave(UiTexts::askSave(), LeftMemo::ListedIfNew); });
            if (stay)
                return false;
        } else {
            // Nobody can be asked: the changes are kept under their title rather than lost.
            // Without a title they can't be, and no box could say why a write failed.
            const QString title = Edit1->text();
            if (MemoBook::canNameFile(title)) {
                const QScopedValueRollback noBoxes(m_nobodyToAsk, true);
                try {
                    saveBeingLeft(title, LeftMemo::ListedIfNew);
                } catch (const PlatformError &) {
                }
            }
        }
    }
    // What was neither saved nor meant to stay is kept as a dropped draft.
    leaveDrafts();
    // The close that ends the session asks nothing more, unless the memo changes before.
    m_settledDocument = RichEdit1->document();
    m_settledRevision = RichEdit1->document()->revision();
    return true;
}

bool TForm6::settledForSessionEnd() const
{
    return m_settledDocument == RichEdit1->document()
        && m_settledRevision == RichEdit1->document()->revision();
}

void TForm6::FormFrameLeftClick(FrameMessage &message)
{
    switch (message.hitTest) {
    case HTCLOSE:
        message.result = 0;
        HandlerGuard(m_dialogs).run([this] {
            if (m_dialogs.messageBox(this, UiTexts::askClose(), SystemButtons::YesNo)
                    == DialogButton::Yes
                && settleBeforeLeaving())
                close();
        });
        return;
    case HTMINBUTTON:
        message.result = 0;
        setWindowState(windowState() | Qt::WindowMinimized);
        return;
    case HTMAXBUTTON:
        message.result = 0;
        // The window manager places the maximised window first; then the outer size becomes
        // 746 x 569 device pixels, whatever the monitor's scale, where the maximised window
        // stands. A window manager keeps a maximised window at the size of the screen, so the
        // window is a normal one of that size there.
        requestWindowState(Qt::WindowMaximized, [this] {
            const QPoint maximisedTopLeft = frameGeometry().topLeft();
            requestWindowState(Qt::WindowNoState, [this, maximisedTopLeft] {
                setGeometry(
                    QRect(maximisedTopLeft, (QSizeF(746, 569) / devicePixelRatioF()).toSize()));
            });
        });
        return;
    case HTSYSMENU:
        message.result = 0;
        m_dialogs.messageBox(this, UiTexts::iconPressed(), SystemButtons::Ok);
        return;
    default:
        defaultFrameProcessing(message);
    }
}

// ---- Forwarding ----------------------------------------------------------------------------

void TForm6::N1Click()
{
    Button5->click();
}
void TForm6::N2Click()
{
    Button1->click();
}
void TForm6::N3Click()
{
    Button7->click();
}
void TForm6::N5Click()
{
    Button4->click();
}
void TForm6::N6Click()
{
    Button3->click();
}
void TForm6::N8Click()
{
    Button2->click();
}
void TForm6::N9Click()
{
    Button6->click();
}
void TForm6::N11Click()
{
    Button8->click();
}
void TForm6::N12Click()
{
    Button9->click();
}
void TForm6::N27Click()
{
    Button4->click();
}
void TForm6::N20Click()
{
    N14->trigger();
}
void TForm6::N21Click()
{
    N15->trigger();
}
void TForm6::N24Click()
{
    N17->trigger();
}
void TForm6::N25Click()
{
    N18->trigger();
}
void TForm6::N22Click()
{
    N8->trigger();
}
void TForm6::N23Click()
{
    N9->trigger();
}
