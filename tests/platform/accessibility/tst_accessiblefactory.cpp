#include "platform/accessibility/AccessibleFactory.h"

#include <QAccessible>
#include <QAccessibleWidget>
#include <QTest>

#include <memory>

// Widgets of a small family: a base with an entry, a child without one, a child with its
// own, and a child whose entry declines every widget.
class BaseWidget : public QWidget
{
    Q_OBJECT
};

class PlainChild : public BaseWidget
{
    Q_OBJECT
};

class OwnChild : public BaseWidget
{
    Q_OBJECT
};

class DecliningChild : public BaseWidget
{
    Q_OBJECT
};

namespace {

QAccessibleInterface *createBase(QObject *object)
{
    return new QAccessibleWidget(static_cast<QWidget *>(object), QAccessible::Grouping);
}

QAccessibleInterface *createOwn(QObject *object)
{
    return new QAccessibleWidget(static_cast<QWidget *>(object), QAccessible::Chart);
}

QAccessibleInterface *decline(QObject *)
{
    return nullptr;
}

} // namespace

class TestAccessibleFactory : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void nearestEntryMakesTheInterface_data();
    void nearestEntryMakesTheInterface();
};

void TestAccessibleFactory::initTestCase()
{
    // The own entry is added first, the base's after it: the order of the entries doesn't
    // decide, the class nearest to the widget's does.
    AccessibleFactory::add(OwnChild::staticMetaObject, &createOwn);
    AccessibleFactory::add(BaseWidget::staticMetaObject, &createBase);
    AccessibleFactory::add(DecliningChild::staticMetaObject, &decline);
}

void TestAccessibleFactory::nearestEntryMakesTheInterface_data()
{
    QTest::addColumn<std::shared_ptr<QWidget>>("widget");
    QTest::addColumn<QAccessible::Role>("role");

    QTest::newRow("the type's own")
        << std::shared_ptr<QWidget>(new BaseWidget) << QAccessible::Grouping;
    QTest::newRow("a derived type's, without an entry")
        << std::shared_ptr<QWidget>(new PlainChild) << QAccessible::Grouping;
    QTest::newRow("a derived type's own, before its base's")
        << std::shared_ptr<QWidget>(new OwnChild) << QAccessible::Chart;
    QTest::newRow("the base's, where the type's own declines")
        << std::shared_ptr<QWidget>(new DecliningChild) << QAccessible::Grouping;
    QTest::newRow("Qt's, for a type without any")
        << std::make_shared<QWidget>() << QAccessible::Client;
}

void TestAccessibleFactory::nearestEntryMakesTheInterface()
{
    QFETCH(std::shared_ptr<QWidget>, widget);
    QFETCH(QAccessible::Role, role);
    QAccessibleInterface *accessible = QAccessible::queryAccessibleInterface(widget.get());
    QVERIFY(accessible);
    QCOMPARE(accessible->role(), role);
}

QTEST_MAIN(TestAccessibleFactory)
#include "tst_accessiblefactory.moc"
