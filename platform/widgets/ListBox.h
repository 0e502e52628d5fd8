#pragma once

#include <QListView>
#include <QMenu>
#include <QMouseEvent>
#include <QPointer>
#include <QStringList>
#include <QStringListModel>

// The memo list: titles in the order given, at most one selected. picked() is the user's
// choice of an entry, by a left press (also on the entry already selected) or by a
// keyboard move; nothing the program does to the list raises it.
//
// Two clicks that a plain list view would let leave nothing selected behind a current row
// are tamed: a Ctrl+click on the selected entry picks it again instead of deselecting it,
// and a press on the empty space below the entries changes nothing. A right press never
// moves the selection either, so the context menu acts on the selected entry.
//
// Every entry has the same height and the list's width, so where an entry is drawn follows
// from its row. The list places, paints, hits and scrolls its entries by that arithmetic
// instead of the list view's own layout, which sets out every row again at each change: a
// list of a hundred thousand titles then costs no more to change or show than a short one.
// It looks, scrolls, moves its current entry and speaks to a screen reader exactly as the
// list view does, one entry per scroll step.
class ListBox : public QListView
{
    Q_OBJECT

public:
    // Entry height in pixels at 96 dpi; Qt scales it with the screen.
    static constexpr int ItemHeight = 13;

    explicit ListBox(QWidget *parent = nullptr);

    // The selected entry's index, -1 when none is selected.
    int itemIndex() const;
    // Selects the entry; -1 or an index outside the list clears the selection. Never picks.
    void setItemIndex(int index);

    QStringList entries() const;
    // Replaces every entry; afterwards nothing is selected.
    void setEntries(const QStringList &entries);
    // Appends an entry; the selection stays where it was.
    void add(const QString &entry);
    // Moves an entry to another index; afterwards nothing is selected, and the moved entry is
    // the current one (its focus frame), which a screen reader speaks with its new place.
    void moveEntry(int from, int to);
    // Removes the selected entry, if any; afterwards nothing is selected.
    void deleteSelected();
    void removeAt(int index);
    int count() const;
    QString entry(int index) const;
    // The selected entry; empty when none is selected.
    QString selectedEntry() const;
    // Where the entry is drawn, in the viewport's coordinates.
    QRect entryRect(int index) const;

    // The context menu: it opens at the mouse on a right click, and from the keyboard with its
    // first item highlighted, so that a screen reader hears the menu open.
    void setContextMenu(QMenu *menu);

    QRect visualRect(const QModelIndex &index) const override;
    QModelIndex indexAt(const QPoint &point) const override;
    void scrollTo(const QModelIndex &index, ScrollHint hint = EnsureVisible) override;
    void doItemsLayout() override;

signals:
    void picked(int index);

protected:
    void mousePressEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void mouseDoubleClickEvent(QMouseEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    void contextMenuEvent(QContextMenuEvent *event) override;
    QItemSelectionModel::SelectionFlags selectionCommand(const QModelIndex &index,
                                                         const QEvent *event) const override;

    void paintEvent(QPaintEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    bool viewportEvent(QEvent *event) override;
    void updateGeometries() override;
    void scrollContentsBy(int dx, int dy) override;
    int horizontalOffset() const override;
    int verticalOffset() const override;
    QModelIndex moveCursor(CursorAction cursorAction, Qt::KeyboardModifiers modifiers) override;
    void setSelection(const QRect &rect, QItemSelectionModel::SelectionFlags command) override;
    QRegion visualRegionForSelection(const QItemSelection &selection) const override;
    void currentChanged(const QModelIndex &current, const QModelIndex &previous) override;
    void selectionChanged(const QItemSelection &selected,
                          const QItemSelection &deselected) override;

private:
    // The row at a height in the viewport; -1 above the first entry, count() or more below the
    // last.
    int rowAt(int y) const;
    // Entries wholly in view at once.
    int rowsPerPage() const;

    static QMouseEvent withoutSelectionModifiers(const QMouseEvent &event, QPointF position);
    int currentRow() const { return currentIndex().row(); }
    void clearSelectionAndCurrent();

    // The titles themselves: replacing them all shares the list given, it copies nothing.
    QStringListModel *m_model;

    // True only while the user's own press, drag or key is being handled: a change of the
    // current row then is a pick, any other time it is the program's.
    bool m_inInput = false;
    bool m_pickedInInput = false;
    bool m_inPress = false;
    bool m_leftHeld = false;
    QPointF m_pressPos;
    // The entry under the mouse, drawn as such.
    QPersistentModelIndex m_hovered;
    QPointer<QMenu> m_contextMenu;
};
