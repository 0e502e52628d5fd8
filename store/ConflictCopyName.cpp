#include "store/ConflictCopyName.h"

#include <QRegularExpression>

// The names are matched with Qt's regular expressions: each service's form is short and
// fixed, and one pattern each says it more plainly than code walking the name would.
namespace ConflictCopyName {

namespace {

// Every pattern ends in the extension, from the original's last dot on, or in nothing.
const QRegularExpression &dayAndTimeWithDevice()
{
    static const QRegularExpression pattern(
        QStringLiteral(R"(^(.+)\.sync-conflict-([0-9]{8})-([0-9]{6})-[A-Z0-9]{7}(\.[^.]*)?$)"));
    return pattern;
}

const QRegularExpression &dayAlone()
{
    static const QRegularExpression pattern(
        // "_was_deleted": the version kept of a file the other side deleted.
        QStringLiteral(
            R"(^(.+) \(conflict_on_([0-9]{4}-[0-9]{2}-[0-9]{2})(?:_was_deleted)?\)(\.[^.]*)?$)"));
    return pattern;
}

const QRegularExpression &dayAndTime()
{
    static const QRegularExpression pattern(QStringLiteral(
        R"(^(.+) \(conflicted copy ([0-9]{4}-[0-9]{2}-[0-9]{2}) ([0-9]{6})\)(\.[^.]*)?$)"));
    return pattern;
}

const QRegularExpression &dayWithOwner()
{
    static const QRegularExpression pattern(QStringLiteral(
        R"(^(.+) \((?:[^()]+['’]s )?conflicted copy ([0-9]{4}-[0-9]{2}-[0-9]{2})\)(\.[^.]*)?$)"));
    return pattern;
}

const QRegularExpression &temporary()
{
    // A service's files on their way, and this program's pending files: the target's name,
    // ".pennroy-" and six letters or digits, or ".pennroy." and six when the name was too long.
    static const QRegularExpression pattern(
        QStringLiteral(R"(^(?:\.syncthing\..*\.tmp|~syncthing~.*\.tmp|\.unison\..*)"
                       R"(|.+\.pennroy-[A-Za-z0-9]{6}|\.pennroy\.[A-Za-z0-9]{6})$)"));
    return pattern;
}

// The day (and time) a name gives, valid only when it is a real one; a day alone gives a
// valid day and an invalid time.
struct Stamp
{
    bool valid = false;
    QDateTime time;
};

Stamp stampOf(const QString &day, const QString &dayFormat, const QString &time = {})
{
    const QDate date = QDate::fromString(day, dayFormat);
    if (!date.isValid())
        return {};
    if (time.isNull())
        return {true, {}};
    const QTime clock = QTime::fromString(time, QStringLiteral("HHmmss"));
    if (!clock.isValid())
        return {};
    return {true, QDateTime(date, clock)};
}

} // namespace

std::optional<Parsed> parse(const QString &name)
{
    // Most names are none: told at once, as a folder of many files asks for every name.
    if (!name.contains(QLatin1StringView("conflict")))
        return std::nullopt;
    if (const QRegularExpressionMatch m = dayAndTimeWithDevice().match(name); m.hasMatch()) {
        const Stamp stamp = stampOf(m.captured(2), QStringLiteral("yyyyMMdd"), m.captured(3));
        if (stamp.valid)
            return Parsed {m.captured(1) + m.captured(4), stamp.time};
    }
    if (const QRegularExpressionMatch m = dayAndTime().match(name); m.hasMatch()) {
        const Stamp stamp = stampOf(m.captured(2), QStringLiteral("yyyy-MM-dd"), m.captured(3));
        if (stamp.valid)
            return Parsed {m.captured(1) + m.captured(4), stamp.time};
    }
    for (const QRegularExpression *pattern : {&dayAlone(), &dayWithOwner()}) {
        if (const QRegularExpressionMatch m = pattern->match(name); m.hasMatch()) {
            if (stampOf(m.captured(2), QStringLiteral("yyyy-MM-dd")).valid)
                return Parsed {m.captured(1) + m.captured(3), {}};
        }
    }
    return std::nullopt;
}

bool isTemporary(const QString &name)
{
    const bool mayBe = name.startsWith(u'.') || name.startsWith(u'~')
        || (name.size() > 15 && name.at(name.size() - 7) == u'-');
    if (!mayBe)
        return false;
    return temporary().match(name).hasMatch();
}

} // namespace ConflictCopyName
