#pragma once

#include "platform/files/PlatformError.h"
#include "platform/widgets/BusyScope.h"
#include "platform/widgets/Dialogs.h"

#include <QString>

#include <exception>
#include <type_traits>
#include <utility>

// Every handler of the two windows is entered through this guard: a failed file operation
// ends the handler where it happened, what it did before stays done, and its message goes
// to the error box. No exception ever unwinds into Qt's event loop. A handler entered while
// a long command lets the windows paint (an action of the screen reader) runs after that
// command, never inside it.
class HandlerGuard
{
public:
    explicit HandlerGuard(Dialogs &dialogs)
        : m_dialogs(dialogs)
    {
    }

    // Runs the handler; false when it ended in a failure that the error box reported.
    // While a long command runs, the handler is kept (a copy of it) until that command ends;
    // true then.
    template<typename Handler> bool run(Handler &&handler) const
    {
        if (BusyScope::isActive()) {
            BusyScope::deferHandler(
                [&dialogs = m_dialogs, later = std::decay_t<Handler>(handler)]() mutable {
                    HandlerGuard(dialogs).run(later);
                });
            return true;
        }
        try {
            std::forward<Handler>(handler)();
            return true;
        } catch (const PlatformError &error) {
            m_dialogs.showError(error.message());
        } catch (const std::exception &error) {
            // Not a file failure (out of memory, a broken invariant): still never let it
            // cross the event loop, which would end the program.
            m_dialogs.showError(QString::fromLocal8Bit(error.what()));
        }
        return false;
    }

    // The handler wrapped for connect(): connect(button, &QPushButton::clicked, this,
    // guard.wrap([this] { Button1Click(); })). The result holds the dialogs, not the guard.
    template<typename Handler> auto wrap(Handler handler) const
    {
        return [&dialogs = m_dialogs, handler = std::move(handler)] {
            HandlerGuard(dialogs).run(handler);
        };
    }

private:
    Dialogs &m_dialogs;
};
