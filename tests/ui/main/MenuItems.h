/*
 * Looks up a main-window menu entry by the string name of its member. Both tables hold pointers to
 * TForm6 members rather than actions, so they are built once per process and serve any window
 * passed in. Plain items come from the QAction table. Submenus come from the QMenu table and are
 * returned as their menu's own action, so callers get a QAction either way. Any other name stops
 * the whole test run.
 */
#pragma once

#include "ui/main/Unit6.h"

#include <QAction>
#include <QHash>
#include <QMenu>
#include <QString>

// The main window's menu items by their names, for the tests that reach a command through
// its menu.
inline QAction *actionNamed(TForm6 *window, const QString &name)
{
    using namespace Qt::StringLiterals;
    // Maps each item name to its QAction member; window->*pointer reads that member from the given
    // window.
    static const QHash<QString, QAction *TForm6::*> members = {
        {u"N1"_s, &TForm6::N1},         {u"N2"_s, &TForm6::N2},
        {u"N3"_s, &TForm6::N3},         {u"N4"_s, &TForm6::N4},
        {u"N33"_s, &TForm6::N33},       {u"N34"_s, &TForm6::N34},
        {u"N5"_s, &TForm6::N5},         {u"N7"_s, &TForm6::N7},
        {u"N6"_s, &TForm6::N6},         {u"N14"_s, &TForm6::N14},
        {u"N15"_s, &TForm6::N15},       {u"N13"_s, &TForm6::N13},
        {u"N8pt1"_s, &TForm6::N8pt1},   {u"N9ot1"_s, &TForm6::N9ot1},
        {u"N10pt1"_s, &TForm6::N10pt1}, {u"N11pt1"_s, &TForm6::N11pt1},
        {u"N12pt1"_s, &TForm6::N12pt1}, {u"N17"_s, &TForm6::N17},
        {u"N18"_s, &TForm6::N18},       {u"N8"_s, &TForm6::N8},
        {u"N9"_s, &TForm6::N9},         {u"N19"_s, &TForm6::N19},
        {u"N11"_s, &TForm6::N11},       {u"N12"_s, &TForm6::N12},
        {u"N10"_s, &TForm6::N10},       {u"N20"_s, &TForm6::N20},
        {u"N21"_s, &TForm6::N21},       {u"N26"_s, &TForm6::N26},
        {u"N24"_s, &TForm6::N24},       {u"N25"_s, &TForm6::N25},
        {u"N22"_s, &TForm6::N22},       {u"N23"_s, &TForm6::N23},
        {u"N31"_s, &TForm6::N31},       {u"N32"_s, &TForm6::N32},
        {u"N30"_s, &TForm6::N30},       {u"N29"_s, &TForm6::N29},
        {u"N28"_s, &TForm6::N28},       {u"N27"_s, &TForm6::N27},
    };
    // The submenus are QMenu members, so they need a table of their own with a different
    // member-pointer type.
    static const QHash<QString, QMenu *TForm6::*> menus = {{u"F1"_s, &TForm6::F1},
                                                           {u"E1"_s, &TForm6::E1},
                                                           {u"N16"_s, &TForm6::N16},
                                                           {u"H1"_s, &TForm6::H1}};
    if (members.contains(name))
        return window->*members.value(name);
    // A menu's menuAction() is the entry that opens the menu, which lets a test trigger or inspect
    // it like any other item.
    if (menus.contains(name))
        return (window->*menus.value(name))->menuAction();
    // qFatal aborts the test process, so a misspelt name cannot be mistaken for a failing command.
    qFatal("no menu item %s", qPrintable(name));
}
