/*
 * Builds the text of one dropped-draft entry: describeDropped takes a title, a time, a cause, a
 * size and a preview from the helpers here, drops the empty ones and joins the rest with the
 * Japanese comma. A helper with nothing to say (an invalid time, an Unknown cause) returns an
 * empty string, which is how its part leaves the entry.
 */
#include "ui/drafts/DraftDescriptions.h"

#include "ui/UiTexts.h"

#include <QStringList>

QString titleOrUntitled(const QString &title)
{
    return title.isEmpty() ? UiTexts::untitled() : title;
}

QString droppedAtText(const QDateTime &savedAt, const QDateTime &now)
{
    if (!savedAt.isValid())
        return {};
    const QDateTime local = savedAt.toLocalTime();
    // Compared by local calendar date, so a draft saved at 23:50 the day before shows its full
    // date, not 今日.
    if (local.date() == now.toLocalTime().date())
        return UiTexts::today() + u' ' + local.toString(QStringLiteral("HH:mm"));
    return local.toString(QStringLiteral("yyyy/MM/dd HH:mm"));
}

QString causeText(DropCause cause)
{
    switch (cause) {
    case DropCause::Unknown:
        return {};
    case DropCause::NewMemo:
        return UiTexts::causeNewMemo();
    case DropCause::Switch:
        return UiTexts::causeSwitch();
    case DropCause::Import:
        return UiTexts::causeImport();
    case DropCause::Delete:
        return UiTexts::causeDelete();
    case DropCause::Export:
        return UiTexts::causeExport();
    case DropCause::Search:
        return UiTexts::causeSearch();
    case DropCause::Exit:
        return UiTexts::causeExit();
    case DropCause::OpenDropped:
        return UiTexts::causeOpenDropped();
    case DropCause::Crash:
        return UiTexts::causeCrash();
    case DropCause::DeletedMemo:
        return UiTexts::causeDeletedMemo();
    }
    return {};
}

QString sizeText(qint64 bytes)
{
    // Steps of 1024: 1023 gives "1023 バイト", 1536 gives "1.5 KB", 1048576 gives "1.0 MB".
    if (bytes < 1024)
        return QString::number(bytes) + QStringLiteral(" バイト");
    if (bytes < 1024 * 1024)
        return QString::number(double(bytes) / 1024, 'f', 1) + QStringLiteral(" KB");
    return QString::number(double(bytes) / (1024 * 1024), 'f', 1) + QStringLiteral(" MB");
}

QString previewText(const Draft &draft)
{
    // simplified() turns line breaks and runs of whitespace into single spaces and trims the ends,
    // so the preview stays on one line.
    const QString line = draft.preview.simplified();
    switch (draft.previewKind) {
    case PreviewKind::FirstLine:
        return line;
    case PreviewKind::ChangedLine:
        return UiTexts::previewChangedLine() + u' '
            + (line.isEmpty() ? UiTexts::previewEmptyLine() : line);
    case PreviewKind::AfterRemoved:
        return line.isEmpty() ? UiTexts::previewRemovedAtEnd()
                              : UiTexts::previewAfterRemoved() + u' ' + line;
    case PreviewKind::FormatsOnly:
        return UiTexts::previewFormatsOnly();
    case PreviewKind::Unchanged:
        return UiTexts::previewUnchanged();
    }
    return line;
}

QString describeDropped(const DroppedDraft &dropped, const QDateTime &now)
{
    const Draft &draft = dropped.draft;
    QStringList parts {titleOrUntitled(draft.title), droppedAtText(draft.savedAt, now),
                       causeText(draft.cause), sizeText(dropped.bodySize), previewText(draft)};
    // A null and an empty QString compare equal, so every empty part goes: an invalid time and an
    // Unknown cause leave title, size and preview.
    parts.removeAll(QString());
    return parts.join(QStringLiteral("、"));
}
