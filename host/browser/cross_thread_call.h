// Calls that scripts of one browser window (the holder) make on objects of another window,
// which runs on a thread of its own (the owner): each GetIDsOfNames and Invoke runs in a task
// of the owner's thread while the holder waits, with the arguments and the result copied
// across, when the owner's page has the origin of the calling script's page (or none of its
// own, as about:blank); else the call is refused (E_ACCESSDENIED, or for Invoke the
// permission error of window_origin.h). Texts, numbers and the like cross as they are; an object of the owner's thread comes
// back as a CrossThreadObject, and one passed back in is unwrapped. The holder's own objects
// (its functions, say) do not cross: such a call fails with DISP_E_TYPEMISMATCH.
//
// While the holder waits it serves only the calls that other windows make on it (so that two
// windows calling each other at once both go on), none of its other tasks; a call that has
// not run after kCrossThreadCallLimit fails with kCallNotRun.
#pragma once

#include <chrono>
#include <functional>
#include <string>

#include "platform/com/dispatch.h"

namespace ombrix::host {

class BrowserWindow;

constexpr std::chrono::seconds kCrossThreadCallLimit{10};
// The call did not run: the owner has ended or was busy past the limit (RPC_E_CALL_REJECTED).
constexpr HRESULT kCallNotRun = static_cast<HRESULT>(0x80010001);

// Runs work on owner's thread (at once when that is the calling thread) and waits for it,
// serving the calls made on holder's thread meanwhile; false when owner has ended or did not
// run it in time. work must own what it touches: a late run comes after the caller gave up.
bool RunOnWindowThread(BrowserWindow& owner, BrowserWindow& holder, std::function<void()> work);

// The object that a call is made on, found on the owner's thread (null: none now).
using ObjectThere = std::function<IDispatch*()>;

HRESULT FindMemberThere(BrowserWindow& owner, BrowserWindow& holder, ObjectThere object, std::u16string name,
                        DISPID* id);
// Invokes member id of the object, or, when name is not empty, the member of that name as the
// object answers it at the time of the call.
HRESULT InvokeThere(BrowserWindow& owner, BrowserWindow& holder, ObjectThere object, DISPID id, std::u16string name,
                    WORD flags, const DISPPARAMS* params, VARIANT* result, EXCEPINFO* exception);

}  // namespace ombrix::host
