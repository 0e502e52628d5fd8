#include "platform/accessibility/AccessibleFactory.h"

#include "platform/accessibility/LineEditAccessible.h"

#include <QAccessible>
#include <QLineEdit>
#include <QList>
#include <QMetaObject>

namespace AccessibleFactory {

namespace {

struct Entry
{
    const QMetaObject *type = nullptr;
    Creator creator = nullptr;
};

QList<Entry> &entries()
{
    static QList<Entry> table;
    return table;
}

QAccessibleInterface *createLineEdit(QObject *object)
{
    if (auto *lineEdit = qobject_cast<QLineEdit *>(object))
        return new LineEditAccessible(lineEdit);
    return nullptr;
}

// Qt asks with the name of each class of the object, the most derived first; the entry
// chosen is the one of the nearest class that has one, found by the meta-objects
// themselves. Qt's own factory and plugins, asked after this one for each name, answer
// only for Qt's classes, none of which derives from a class with an entry here, so the
// answer is the one a lookup of each name in turn would give.
QAccessibleInterface *create(const QString &className, QObject *object)
{
    Q_UNUSED(className);
    if (!object)
        return nullptr;
    for (const QMetaObject *type = object->metaObject(); type; type = type->superClass()) {
        for (const Entry &entry : std::as_const(entries())) {
            if (entry.type != type)
                continue;
            if (QAccessibleInterface *accessible = entry.creator(object))
                return accessible;
        }
    }
    return nullptr;
}

} // namespace

void install()
{
    static const bool installed = [] {
        entries().append({&QLineEdit::staticMetaObject, &createLineEdit});
        QAccessible::installFactory(&create);
        return true;
    }();
    Q_UNUSED(installed);
}

void add(const QMetaObject &type, Creator creator)
{
    install();
    for (Entry &entry : entries()) {
        if (entry.type == &type) {
            entry.creator = creator;
            return;
        }
    }
    entries().append({&type, creator});
}

} // namespace AccessibleFactory
