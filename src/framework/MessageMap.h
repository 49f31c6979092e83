// Message maps: static tables that route a message, or a control's
// notification, to a member handler, searched from the most derived class
// towards its bases. The entry makers below stand where MFC has its ON_
// macros, and take the handler as a template argument so that each entry
// carries a plain function that casts to the handler's class and calls it.
#pragma once

#include <span>

#include "AfxTypes.h"

namespace tavo::framework {

class CCmdTarget;

struct MessageMapEntry {
    UINT message;  // WM_COMMAND for commands and control notifications
    UINT code;     // the notification code of a WM_COMMAND entry
    UINT firstId;  // the control or command identifiers of a WM_COMMAND entry
    UINT lastId;
    LRESULT (*invoke)(CCmdTarget& target, WPARAM wParam, LPARAM lParam);
};

struct MessageMap {
    const MessageMap* (*base)();  // null for the root
    std::span<const MessageMapEntry> entries;
};

namespace detail {
template <class>
struct HandlerTraits;
template <class Class, class Function>
struct HandlerTraits<Function Class::*> {
    using Owner = Class;
};
template <auto Handler>
using OwnerOf = typename HandlerTraits<decltype(Handler)>::Owner;

template <auto Handler>
OwnerOf<Handler>& Target(CCmdTarget& target) {
    return static_cast<OwnerOf<Handler>&>(target);
}
}  // namespace detail

// void OnSysCommand(UINT nID, LPARAM lParam)
template <auto Handler>
constexpr MessageMapEntry OnWmSysCommand() {
    return {WM_SYSCOMMAND, 0, 0, 0,
            [](CCmdTarget& target, WPARAM wParam, LPARAM lParam) -> LRESULT {
                (detail::Target<Handler>(target).*Handler)(static_cast<UINT>(wParam), lParam);
                return 0;
            }};
}

// void OnPaint()
template <auto Handler>
constexpr MessageMapEntry OnWmPaint() {
    return {WM_PAINT, 0, 0, 0, [](CCmdTarget& target, WPARAM, LPARAM) -> LRESULT {
                (detail::Target<Handler>(target).*Handler)();
                return 0;
            }};
}

// HCURSOR OnQueryDragIcon()
template <auto Handler>
constexpr MessageMapEntry OnWmQueryDragIcon() {
    return {WM_QUERYDRAGICON, 0, 0, 0, [](CCmdTarget& target, WPARAM, LPARAM) -> LRESULT {
                return reinterpret_cast<LRESULT>((detail::Target<Handler>(target).*Handler)());
            }};
}

// void OnCommand() for one command identifier.
template <UINT Id, auto Handler>
constexpr MessageMapEntry OnCommand() {
    return {WM_COMMAND, 0, Id, Id, [](CCmdTarget& target, WPARAM, LPARAM) -> LRESULT {
                (detail::Target<Handler>(target).*Handler)();
                return 0;
            }};
}

// void OnNotify(UINT id) for a notification from any control in a range.
template <UINT Code, UINT FirstId, UINT LastId, auto Handler>
constexpr MessageMapEntry OnControlRange() {
    return {WM_COMMAND, Code, FirstId, LastId,
            [](CCmdTarget& target, WPARAM wParam, LPARAM) -> LRESULT {
                (detail::Target<Handler>(target).*Handler)(LOWORD(wParam));
                return 0;
            }};
}

}  // namespace tavo::framework
