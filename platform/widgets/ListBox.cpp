#include "platform/widgets/ListBox.h"

#include "platform/widgets/ListBoxItemDelegate.h"

#include <QAccessible>
#include <QContextMenuEvent>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPaintEvent>
#include <QScopedValueRollback>
#include <QScrollBar>
#include <QStylePainter>

#include <algorithm>

ListBox::ListBox(QWidget *parent)
    : QListView(parent)
    , m_model(new QStringListModel(this))
{
    setModel(m_model);
    setSelectionMode(QAbstractItemView::SingleSelection);
    // The entries are titles to pick, never to edit in place.
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    // A long title is cut at the list's edge, as a classic list box does.
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setTextElideMode(Qt::ElideNone);
    setItemDelegate(new ListBoxItemDelegate(ItemHeight, this));
    // One entry per scroll step, as a classic list box scrolls.
    setVerticalScrollMode(QAbstractItemView::ScrollPerItem);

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
    selectionModel()->setCurrentIndex(m_model->index(to), QItemSelectionModel::NoUpdate);
}

void ListBox::setContextMenu(QMenu *menu)
{
    m_contextMenu = menu;
    setContextMenuPolicy(menu ? Qt::DefaultContextMenu : Qt::NoContextMenu);
}

void ListBox::contextMenuEvent(QContextMenuEvent *event)
{
    if (!m_contextMenu) {
        event->ignore();
        return;
    }
    m_contextMenu->popup(event->globalPos());
    // Opened without an item highlighted, the menu tells a screen reader nothing.
    if (event->reason() == QContextMenuEvent::Keyboard && !m_contextMenu->actions().isEmpty())
        m_contextMenu->setActiveAction(m_contextMenu->actions().constFirst());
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

// ---- Entries placed by their row ------------------------------------------------------------

int ListBox::rowAt(int y) const
{
    const int contentsY = y + verticalOffset();
    return contentsY < 0 ? -1 : contentsY / ItemHeight;
}

int ListBox::rowsPerPage() const
{
    return viewport()->height() / ItemHeight;
}

QRect ListBox::visualRect(const QModelIndex &index) const
{
    if (!index.isValid() || index.model() != m_model || index.parent() != rootIndex()
        || index.column() != modelColumn())
        return {};
    return QRect(-horizontalOffset(), index.row() * ItemHeight - verticalOffset(),
                 viewport()->width(), ItemHeight);
}

QModelIndex ListBox::indexAt(const QPoint &point) const
{
    const int row = rowAt(point.y());
    if (row < 0 || row >= count())
        return {};
    const QModelIndex index = m_model->index(row);
    return visualRect(index).contains(point) ? index : QModelIndex();
}

int ListBox::horizontalOffset() const
{
    // The list never scrolls sideways; this is the list view's own reading of the bar.
    const QScrollBar *bar = horizontalScrollBar();
    return isRightToLeft() ? bar->maximum() - bar->value() : bar->value();
}

int ListBox::verticalOffset() const
{
    return verticalScrollBar()->value() * ItemHeight;
}

void ListBox::doItemsLayout()
{
    // Nothing to set out: the scroll range follows from the count, the rest from the rows.
    QAbstractItemView::doItemsLayout();
}

void ListBox::updateGeometries()
{
    QScrollBar *bar = verticalScrollBar();
    if (geometry().isEmpty() || count() == 0) {
        bar->setRange(0, 0);
    } else {
        // A step per entry; the last step shows the last entry wholly at the bottom.
        const bool allInView = count() * ItemHeight <= viewport()->height();
        const int page = allInView ? count() + 1 : rowsPerPage();
        bar->setSingleStep(1);
        bar->setPageStep(page);
        bar->setRange(0, count() - page);
    }
    QAbstractItemView::updateGeometries();
    horizontalScrollBar()->setRange(0, 0);
}

void ListBox::resizeEvent(QResizeEvent *event)
{
    if (event->size() != event->oldSize())
        QAbstractItemView::resizeEvent(event);
}

void ListBox::scrollContentsBy(int dx, int dy)
{
    if (count() == 0)
        return;
    // dy counts entries, as the bar does; the viewport moves by their height.
    const int value = std::clamp(verticalScrollBar()->value(), 0, count());
    const int before = std::clamp(value + dy, 0, count());
    const int pixels = (before - value) * ItemHeight;
    dx = isRightToLeft() ? -dx : dx;
    scrollDirtyRegion(dx, pixels);
    viewport()->scroll(dx, pixels);
}

void ListBox::scrollTo(const QModelIndex &index, ScrollHint hint)
{
    const QRect rect = visualRect(index);
    if (!rect.isValid())
        return;
    const QRect area = viewport()->rect();
    if (hint == EnsureVisible && area.contains(rect)) {
        viewport()->update(rect);
        return;
    }
    if (hint == EnsureVisible && rect.top() < area.top())
        hint = PositionAtTop;
    else if (hint == EnsureVisible && rect.bottom() > area.bottom())
        hint = PositionAtBottom;

    const int row = index.row();
    // The entries wholly in view with this one at the bottom.
    const int shown = std::min(row + 1, std::max(1, rowsPerPage()));
    int top = std::clamp(verticalScrollBar()->value(), 0, count());
    if (hint == PositionAtTop)
        top = row;
    else if (hint == PositionAtBottom)
        top = row - shown + 1;
    else if (hint == PositionAtCenter)
        top = row - shown / 2;
    verticalScrollBar()->setValue(top);
}

QModelIndex ListBox::moveCursor(CursorAction cursorAction, Qt::KeyboardModifiers)
{
    const QModelIndex current = currentIndex();
    if (!current.isValid())
        return count() > 0 ? m_model->index(0) : QModelIndex();
    const int row = current.row();
    const int contentsHeight = count() * ItemHeight;

    // As the list view moves: a band one entry high is shifted until it crosses entries other
    // than the current one, and the one of those nearest the current one is taken.
    int top = row * ItemHeight;
    const auto nearestCrossed = [&]() -> int {
        const int bottom = top + ItemHeight - 1;
        int nearest = -1;
        for (int crossed = std::max(top, 0) / ItemHeight;
             crossed <= std::min(bottom / ItemHeight, count() - 1); ++crossed) {
            if (crossed != row
                && (nearest < 0 || std::abs(crossed - row) < std::abs(nearest - row)))
                nearest = crossed;
        }
        return nearest;
    };
    switch (cursorAction) {
    case MovePageUp:
        top = std::max(top - viewport()->height() + 2 * ItemHeight, ItemHeight);
        [[fallthrough]];
    case MovePrevious:
    case MoveUp:
        for (;;) {
            top -= ItemHeight;
            if (top + ItemHeight - 1 <= 0)
                return current;
            if (top < 0)
                top = 0;
            if (const int found = nearestCrossed(); found >= 0)
                return m_model->index(found);
        }
    case MovePageDown:
        top += viewport()->height() - 2 * ItemHeight;
        if (top + ItemHeight - 1 > contentsHeight - ItemHeight)
            top = contentsHeight - 2 * ItemHeight + 1;
        [[fallthrough]];
    case MoveNext:
    case MoveDown:
        for (;;) {
            top += ItemHeight;
            if (top >= contentsHeight)
                return current;
            if (const int found = nearestCrossed(); found >= 0)
                return m_model->index(found);
        }
    case MoveHome:
        return m_model->index(0);
    case MoveEnd:
        return m_model->index(count() - 1);
    case MoveLeft:
    case MoveRight:
        break;
    }
    return current;
}

void ListBox::setSelection(const QRect &rect, QItemSelectionModel::SelectionFlags command)
{
    if (!selectionModel())
        return;
    QItemSelection selection;
    if (rect.right() + horizontalOffset() >= 0) {
        // The entry at the press, or those from the one at one corner to the one at the other.
        const int first = rowAt(rect.top());
        const int last = rowAt(rect.bottom());
        const auto valid = [this](int row) { return row >= 0 && row < count(); };
        if (valid(first) && valid(last))
            selection.select(m_model->index(std::min(first, last)),
                             m_model->index(std::max(first, last)));
    }
    selectionModel()->select(selection, command);
}

QRegion ListBox::visualRegionForSelection(const QItemSelection &selection) const
{
    QRegion region;
    const QRect inView = viewport()->rect();
    for (const QItemSelectionRange &range : selection) {
        if (!range.isValid() || range.parent() != rootIndex())
            continue;
        const QRect rect(visualRect(m_model->index(range.top())).topLeft(),
                         visualRect(m_model->index(range.bottom())).bottomRight());
        if (inView.intersects(rect))
            region += rect;
    }
    return region;
}

void ListBox::paintEvent(QPaintEvent *event)
{
    QStyleOptionViewItem option;
    initViewItemOption(&option);
    QStylePainter painter(viewport());
    const QModelIndex current = currentIndex();
    const bool focus = (hasFocus() || viewport()->hasFocus()) && current.isValid();
    const QStyle::State state = option.state;
    const bool enabled = state.testFlag(QStyle::State_Enabled);

    const int first = std::max(rowAt(event->rect().top()), 0);
    const int last = std::min(rowAt(event->rect().bottom()), count() - 1);
    for (int row = first; row <= last; ++row) {
        const QModelIndex index = m_model->index(row);
        option.rect = visualRect(index);
        option.state = state;
        if (selectionModel()->isSelected(index))
            option.state |= QStyle::State_Selected;
        if (enabled) {
            const bool itemEnabled = m_model->flags(index).testFlag(Qt::ItemIsEnabled);
            option.state.setFlag(QStyle::State_Enabled, itemEnabled);
            option.palette.setCurrentColorGroup(itemEnabled ? QPalette::Normal
                                                            : QPalette::Disabled);
        }
        if (focus && index == current) {
            option.state |= QStyle::State_HasFocus;
            if (this->state() == EditingState)
                option.state |= QStyle::State_Editing;
        }
        option.state.setFlag(QStyle::State_MouseOver, index == m_hovered);
        itemDelegateForIndex(index)->paint(&painter, option, index);
    }
}

bool ListBox::viewportEvent(QEvent *event)
{
    switch (event->type()) {
    case QEvent::HoverEnter:
    case QEvent::HoverMove:
        m_hovered = indexAt(static_cast<QHoverEvent *>(event)->position().toPoint());
        break;
    case QEvent::HoverLeave:
    case QEvent::Leave:
        m_hovered = QPersistentModelIndex();
        break;
    default:
        break;
    }
    return QListView::viewportEvent(event);
}

void ListBox::currentChanged(const QModelIndex &current, const QModelIndex &previous)
{
    QAbstractItemView::currentChanged(current, previous);
    // A screen reader hears the entry now current, named by its row.
    if (QAccessible::isActive() && current.isValid()) {
        QAccessibleEvent focused(this, QAccessible::Focus);
        focused.setChild(current.row());
        QAccessible::updateAccessibility(&focused);
    }
}

void ListBox::selectionChanged(const QItemSelection &selected, const QItemSelection &deselected)
{
    if (QAccessible::isActive()) {
        const auto tell = [this](const QItemSelection &selection, QAccessible::Event type) {
            if (const QModelIndex first = selection.indexes().value(0); first.isValid()) {
                QAccessibleEvent event(this, type);
                event.setChild(first.row());
                QAccessible::updateAccessibility(&event);
            }
        };
        tell(selected, QAccessible::SelectionAdd);
        tell(deselected, QAccessible::SelectionRemove);
    }
    QAbstractItemView::selectionChanged(selected, deselected);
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
    m_hovered = indexAt(event->position().toPoint());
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
