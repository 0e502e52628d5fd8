#include "store/ListMerge.h"

#include <QSet>

namespace ListMerge {

namespace {

// The titles of a list as the lookup tells them apart: by their letters, not their case.
QSet<QString> lookupKeys(const QStringList &titles)
{
    QSet<QString> keys;
    keys.reserve(titles.size());
    for (const QString &title : titles)
        keys.insert(title.toCaseFolded());
    return keys;
}

} // namespace

QStringList merge(const QStringList &base, const QStringList &theirs, const QStringList &ours,
                  const QStringList &written,
                  const std::function<bool(const QString &title)> &hasMemoFile)
{
    const QSet<QString> inBase = lookupKeys(base);
    const QSet<QString> inTheirs = lookupKeys(theirs);
    const QSet<QString> writtenHere = lookupKeys(written);

    QStringList merged;
    merged.reserve(ours.size() + theirs.size());
    QSet<QString> inMerged;
    for (const QString &title : ours) {
        const QString key = title.toCaseFolded();
        if (inBase.contains(key) && !inTheirs.contains(key)
            && (inMerged.contains(key)
                || (!writtenHere.contains(key) && !(hasMemoFile && hasMemoFile(title)))))
            continue; // removed there, and neither written here since nor still a file
                      // (or kept already)
        merged.append(title);
        inMerged.insert(key);
    }
    for (const QString &title : theirs) {
        const QString key = title.toCaseFolded();
        if (inBase.contains(key) || inMerged.contains(key))
            continue; // not new there, or added here as well
        merged.append(title);
        inMerged.insert(key);
    }
    return merged;
}

} // namespace ListMerge
