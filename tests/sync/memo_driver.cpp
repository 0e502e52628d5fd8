// memo_driver <program folder>: the memo commands on a program folder without a window, for
// the tests that keep two folders in step with a synchronising service. The folder is opened
// as the program opens it at start; then each line on stdin is one command, a JSON object,
// answered by one line on stdout:
//
//   {"command": "save", "title": T, "text": X}   → {"ok": true, "copy": title kept or null}
//   {"command": "load", "title": T}
//   {"command": "overwrite", "text": X}          (the open memo)
//   {"command": "delete", "title": T}
//   {"command": "rename", "from": T, "to": U}
//   {"command": "list"}   → {"ok": true, "memos": [[title, text or null], ...]}: the list in
//                           order, each memo's text as opened from it (null: the error box)
//   {"command": "files"}  → {"ok": true, "files": {name: text}}: every regular file in the
//                           memo folder, read as a memo
//
// A command that fails answers {"ok": false, "error": the error box's text}.

#include "tests/sync/BookCommands.h"

#include "platform/files/PlatformError.h"
#include "store/StorageLocations.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QGuiApplication>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include <cstdio>
#include <iostream>
#include <string>

namespace {

QJsonValue titleOrNull(const std::optional<QString> &title)
{
    return title ? QJsonValue(*title) : QJsonValue(QJsonValue::Null);
}

QJsonObject listed(const BookCommands &commands)
{
    QJsonArray memos;
    for (const QString &title : commands.titles()) {
        QJsonValue text(QJsonValue::Null);
        try {
            text = commands.memoText(title);
        } catch (const PlatformError &) {
        }
        memos.append(QJsonArray {title, text});
    }
    return QJsonObject {{QStringLiteral("memos"), memos}};
}

QJsonObject filesIn(const QString &memoFolder)
{
    QJsonObject files;
    const QFileInfoList entries
        = QDir(memoFolder).entryInfoList(QDir::Files | QDir::Hidden | QDir::System, QDir::Name);
    for (const QFileInfo &entry : entries) {
        if (entry.isSymLink() || !entry.isFile())
            continue;
        QFile file(entry.filePath());
        if (!file.open(QIODevice::ReadOnly))
            throw PlatformError(QStringLiteral("can't read ") + entry.fileName());
        files.insert(entry.fileName(), BookCommands::textOf(file.readAll()));
    }
    return QJsonObject {{QStringLiteral("files"), files}};
}

QJsonObject run(BookCommands &commands, const QString &memoFolder, const QJsonObject &order)
{
    const QString command = order.value(QStringLiteral("command")).toString();
    const auto field = [&](const char *name) {
        const QJsonValue value = order.value(QLatin1String(name));
        if (!value.isString())
            throw PlatformError(
                QStringLiteral("%1 needs \"%2\"").arg(command, QLatin1String(name)));
        return value.toString();
    };
    if (command == QLatin1String("save"))
        return {
            {QStringLiteral("copy"), titleOrNull(commands.save(field("title"), field("text")))}};
    if (command == QLatin1String("overwrite"))
        return {{QStringLiteral("copy"), titleOrNull(commands.overwrite(field("text")))}};
    if (command == QLatin1String("load")) {
        commands.load(field("title"));
        return {};
    }
    if (command == QLatin1String("delete")) {
        commands.remove(field("title"));
        return {};
    }
    if (command == QLatin1String("rename")) {
        commands.rename(field("from"), field("to"));
        return {};
    }
    if (command == QLatin1String("list"))
        return listed(commands);
    if (command == QLatin1String("files"))
        return filesIn(memoFolder);
    throw PlatformError(QStringLiteral("unknown command ") + command);
}

void answer(QJsonObject reply, bool ok)
{
    reply.insert(QStringLiteral("ok"), ok);
    std::cout << QJsonDocument(reply).toJson(QJsonDocument::Compact).toStdString() << std::endl;
}

} // namespace

int main(int argc, char **argv)
{
    // Memo texts are read and written through QTextDocument, which needs fonts, not a screen.
    if (!qEnvironmentVariableIsSet("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication application(argc, argv);
    if (argc != 2) {
        std::cerr << "usage: memo_driver <program folder>" << std::endl;
        return 2;
    }
    const QString programFolder = QFile::decodeName(argv[1]);
    try {
        BookCommands commands(programFolder);
        const QString memoFolder = StorageLocations::memoFolder(programFolder);
        answer({}, true);
        std::string line;
        while (std::getline(std::cin, line)) {
            QJsonParseError error;
            const QJsonDocument order
                = QJsonDocument::fromJson(QByteArray::fromStdString(line), &error);
            if (!order.isObject()) {
                answer({{QStringLiteral("error"), error.errorString()}}, false);
                continue;
            }
            try {
                answer(run(commands, memoFolder, order.object()), true);
            } catch (const PlatformError &failure) {
                answer({{QStringLiteral("error"), failure.message()}}, false);
            }
        }
    } catch (const PlatformError &failure) {
        // The start-up failed: the program would show the error box and an empty list.
        answer({{QStringLiteral("error"), failure.message()}}, false);
        return 1;
    }
    return 0;
}
