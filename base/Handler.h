#pragma once

#include "base/Guarded.h"
#include "base/MemberName.h"

#include <QObject>

#include <functional>
#include <type_traits>

namespace rv {

// A handler of an object (a window's control event, timer or menu step): the
// member function that handles it and the name it runs under, which is the
// member's own name ("startClicked"), so that no name is typed by hand.
template <class Method> struct Handler {
    Method method = nullptr;
    const char *name = nullptr;
};

// The handler `Method`, named after the member: `handler<&KiwiWindow::stopClicked>`.
template <auto Method> inline constexpr Handler<decltype(Method)> handler{Method, BareMemberName<Method>::text.data()};

// A handler bound to its owner, ready to run, as the helpers that bind the
// events Qt has no signal for take it: `{this, handler<&ImageEditorWindow::paintImage>}`.
template <class Signature> struct BoundHandler {
    template <class Owner, class Method>
    BoundHandler(Owner *owner, Handler<Method> handler)
        : name(handler.name), call(std::bind_front(handler.method, owner))
    {
    }
    const char *name;
    std::function<Signature> call;
};

namespace detail {
template <class Owner, class Method, class... Arguments>
void call(Owner *owner, Method method, const Arguments &...arguments)
{
    if constexpr (std::is_invocable_v<Method, Owner *, const Arguments &...>)
        std::invoke(method, owner, arguments...);
    else
        std::invoke(method, owner);
}
} // namespace detail

// Runs the handler on `owner` with `arguments` (with none when it takes none)
// under its name: runHandler guarded and observed, for a window's own
// handlers; runGuarded guarded only, for the other objects' callbacks and
// for a window's steps that no test follows. Each answers false when the
// handler threw.
template <class Owner, class Method, class... Arguments>
bool runHandler(Owner *owner, Handler<Method> handler, const Arguments &...arguments)
{
    return runHandler(handler.name, [&] { detail::call(owner, handler.method, arguments...); });
}
template <class Owner, class Method, class... Arguments>
bool runGuarded(Owner *owner, Handler<Method> handler, const Arguments &...arguments)
{
    return runGuarded(handler.name, [&] { detail::call(owner, handler.method, arguments...); });
}

// Binds `signal` of `sender` to the handler of `owner`: each time the signal
// comes, the handler runs with the signal's arguments when it takes them,
// through runHandler (bindHandler, a window's handlers) or runGuarded
// (bindGuarded, the other objects'). The binding ends with either object.
template <class Sender, class Signal, class Owner, class Method>
QMetaObject::Connection bindHandler(Sender *sender, Signal signal, Owner *owner, Handler<Method> handler)
{
    return QObject::connect(sender, signal, owner,
                            [owner, handler](const auto &...arguments) { runHandler(owner, handler, arguments...); });
}
template <class Sender, class Signal, class Owner, class Method>
QMetaObject::Connection bindGuarded(Sender *sender, Signal signal, Owner *owner, Handler<Method> handler)
{
    return QObject::connect(sender, signal, owner,
                            [owner, handler](const auto &...arguments) { runGuarded(owner, handler, arguments...); });
}

} // namespace rv
