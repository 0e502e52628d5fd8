#include "platform/widgets/ListBox.h"

#include "platform/widgets/ListBoxItemDelegate.h"

#include <QKeyEvent>
#include <QMouseEvent>
#include <QScopedValueRollback>

ListBox::ListBox(QWidget *parent)
    : QListView(parent)
    , m_model(new QStringListModel(this))
{
    setModel(m_model);
    setSelectionMode(QAbstractItemView::SingleSelection);
    // The entries are titles to pick, never to edit in place.
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    setUniformItemSizes(true);
    // A long title is cut at the list's edge, as a classic list box does.
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setTextElideMode(Qt::ElideNone);
    setItemDelegate(new ListBoxItemDelegate(ItemHeight, this));

    connect(selectionModel(), &QItemSelectionModel::currentRowChanged, this,
            [this](const QModelIndex &current) {
                if (m_inInput && current.isValid()) {
                    m_pickedInInput = true;
                    // A press makes the entry current before it selects it; its pick waits
                    // until the press is done, so that the selected index already names the
                    // entry.
                    if (!m_inPress)
                        emit picked(current.row());
                }
            });
}

int ListBox::itemIndex() const
{
    const QModelIndexList selected = selectionModel()->selectedIndexes();
    return selected.isEmpty() ? -1 : selected.constFirst().row();
}

void ListBox::setItemIndex(int index)
{
    const QScopedValueRollback fromCode(m_inInput, false);
    if (index < 0 || index >= count())
        clearSelectionAndCurrent();
    else
        selectionModel()->setCurrentIndex(m_model->index(index),
                                          QItemSelectionModel::ClearAndSelect);
}

QStringList ListBox::entries() const
{
    return m_model->stringList();
}

void ListBox::setEntries(const QStringList &entries)
{
    const QScopedValueRollback fromCode(m_inInput, false);
    m_model->setStringList(entries);
    clearSelectionAndCurrent();
}

void ListBox::add(const QString &entry)
{
    const QScopedValueRollback fromCode(m_inInput, false);
    const int row = count();
    m_model->insertRows(row, 1);
    m_model->setData(m_model->index(row), entry);
}

void ListBox::moveEntry(int from, int to)
{
    if (from < 0 || from >= count() || to < 0 || to >= count())
        return;
    const QScopedValueRollback fromCode(m_inInput, false);
    // The model's move names the row the entry goes before, counted before the move.
    m_model->moveRows(QModelIndex(), from, 1, QModelIndex(), to > from ? to + 1 : to);
    clearSelectionAndCurrent();
}

void ListBox::deleteSelected()
{
    const int selected = itemIndex();
    if (selected < 0)
        return;
    const QScopedValueRollback fromCode(m_inInput, false);
    m_model->removeRows(selected, 1);
    clearSelectionAndCurrent();
}

void ListBox::removeAt(int index)
{
    if (index < 0 || index >= count())
        return;
    const QScopedValueRollback fromCode(m_inInput, false);
    const bool wasSelected = index == itemIndex();
    m_model->removeRows(index, 1);
    // The view would move the selection to a neighbour; a removed selection stays removed.
    if (wasSelected)
        clearSelectionAndCurrent();
}

QString ListBox::selectedEntry() const
{
    const int selected = itemIndex();
    return selected >= 0 ? entry(selected) : QString();
}

int ListBox::count() const
{
    return m_model->rowCount();
}

QString ListBox::entry(int index) const
{
    return m_model->index(index).data().toString();
}

QRect ListBox::entryRect(int index) const
{
    return visualRect(m_model->index(index));
}

void ListBox::mousePressEvent(QMouseEvent *event)
{
    // Only the left button selects; the right one opens the context menu on the selection.
    if (event->button() != Qt::LeftButton) {
        event->accept();
        return;
    }
    const QModelIndex pressed = indexAt(event->position().toPoint());
    if (!pressed.isValid()) {
        setFocus(Qt::MouseFocusReason);
        event->accept();
        return;
    }
    m_leftHeld = true;
    m_pressPos = event->position();
    const QScopedValueRollback input(m_inInput, true);
    m_pickedInInput = false;
    QMouseEvent plain = withoutSelectionModifiers(*event, event->position());
    {
        const QScopedValueRollback press(m_inPress, true);
        QListView::mousePressEvent(&plain);
    }
    // A press on the current row changes no row, but is still the user's pick.
    if (m_pickedInInput || currentRow() == pressed.row())
        emit picked(currentRow());
}

void ListBox::mouseMoveEvent(QMouseEvent *event)
{
    // Dragging with the button held does not walk the selection through the rows passed:
    // only the press picks.
    if (m_leftHeld || event->buttons() != Qt::NoButton) {
        event->accept();
        return;
    }
    QListView::mouseMoveEvent(event);
}

void ListBox::mouseReleaseEvent(QMouseEvent *event)
{
    if (event->button() != Qt::LeftButton) {
        event->accept();
        return;
    }
    m_leftHeld = false;
    // The view may finish a selection on release; it finishes on the entry pressed, never
    // on one the mouse was dragged to.
    QMouseEvent plain = withoutSelectionModifiers(*event, m_pressPos);
    QListView::mouseReleaseEvent(&plain);
}

void ListBox::mouseDoubleClickEvent(QMouseEvent *event)
{
    // The list has no double-click command: the second press counts as one more press.
    mousePressEvent(event);
}

void ListBox::keyPressEvent(QKeyEvent *event)
{
    const QScopedValueRollback input(m_inInput, true);
    QListView::keyPressEvent(event);
}

QItemSelectionModel::SelectionFlags ListBox::selectionCommand(const QModelIndex &index,
                                                              const QEvent *event) const
{
    const QItemSelectionModel::SelectionFlags flags = QListView::selectionCommand(index, event);
    // Ctrl+Space would toggle the selected entry off and leave the current row without a
    // selection; the list always keeps the entry the user chose.
    if (flags.testFlag(QItemSelectionModel::Toggle))
        return QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows;
    return flags;
}

QMouseEvent ListBox::withoutSelectionModifiers(const QMouseEvent &event, QPointF position)
{
    // Ctrl+click would deselect the selected entry (and leave its row current without a
    // selection); a click with or without Ctrl or Shift picks the entry the same way.
    const QPointF offset = position - event.position();
    return QMouseEvent(event.type(), position, event.scenePosition() + offset,
                       event.globalPosition() + offset, event.button(), event.buttons(),
                       event.modifiers() & ~(Qt::ControlModifier | Qt::ShiftModifier),
                       event.pointingDevice());
}

void ListBox::clearSelectionAndCurrent()
{
    selectionModel()->clear();
}
