// The step codes of the trace log, one constant per point in the flow. Writers pass these
// to TraceStep; the three codes with a result use FormatStep.
#pragma once

namespace Step {

// Module start-up.
inline constexpr char LogOpened[] = "STEP 000";
// A code without a marker can go straight to TraceStep, which adds the process and thread prefix
// and the CRLF; FormatStep would return it unchanged.
inline constexpr char RichEditLoaded[] = "STEP 001";
inline constexpr char HostIsShell[] = "STEP 002";
inline constexpr char HostAccepted[] = "STEP 003";
inline constexpr char ComModuleFailed[] = "STEP 004";
inline constexpr char ComModuleReady[] = "STEP 005";
inline constexpr char FrameworkInitialised[] = "STEP 006";
inline constexpr char FrameworkFailed[] = "STEP 007";
inline constexpr char StartupComplete[] = "STEP 008";

// Browser helper object.
inline constexpr char BhoMembersConstructed[] = "STEP BHO 001";
inline constexpr char BhoRegistered[] = "STEP BHO 002";
inline constexpr char BhoConstructed[] = "STEP BHO 003";
// The BHO infix keeps this apart from the plain codes: a search for "STEP 100" does not match
// "STEP BHO 1000".
inline constexpr char BhoDestructionBegins[] = "STEP BHO 1000";
inline constexpr char DebuggerStartAllowed[] = "STEP 100";
inline constexpr char DebuggerThreadStarting[] = "STEP 101";
inline constexpr char DebuggerThreadStartFailed[] = "STEP 102";
inline constexpr char DebuggerThreadStartAttempted[] = "STEP 103";
inline constexpr char DebuggerThreadStartThrew[] = "STEP 104";
inline constexpr char DebuggerStartDone[] = "STEP 105";

// Debugger thread.
inline constexpr char DebuggerThreadConstructed[] = "STEP 200";
// Several threads append to one log, so these lines can be mixed with those of other threads; the
// thread id in the prefix tells which belong together.
inline constexpr char DebuggerThreadRunning[] = "STEP 201";
inline constexpr char DebuggerThreadLocked[] = "STEP 202";
inline constexpr char DebuggerAlreadyRunning[] = "STEP 203";
inline constexpr char NoDebuggerObjectYet[] = "STEP 204";
// The number 205 is not used, so 206 follows 204; the codes are fixed texts and nothing counts on
// them being consecutive.
inline constexpr char CreatingDebuggerObject[] = "STEP 206";
inline constexpr char DebuggerObjectFailed[] = "STEP 207";
inline constexpr char DebuggerObjectCreated[] = "STEP 208";
inline constexpr char AttachLoopBegins[] = "STEP 209";
inline constexpr char AttachPassBegins[] = "STEP 210";
inline constexpr char ConnectionAttemptBegins[] = "STEP 211";
inline constexpr char ConnectionAttemptThrew[] = "STEP 212";
inline constexpr char ConnectionAttemptDone[] = "STEP 213";
inline constexpr char BeforeSubscription[] = "STEP 214";
inline constexpr char Subscribing[] = "STEP 215";
inline constexpr char Subscribed[] = "STEP 216";
inline constexpr char AfterSubscription[] = "STEP 217";
inline constexpr char SubscriptionThrew[] = "STEP 218";
inline constexpr char AttachPassEnds[] = "STEP 219";
inline constexpr char AttachLoopConnected[] = "STEP 220";

// Connection attempt.
inline constexpr char AttemptBegins[] = "STEP 300";
// Both outcomes share the number 301 and differ in the suffix, so a search for "STEP 301" finds
// either one.
inline constexpr char DebugManagerAvailable[] = "STEP 301.OK";
inline constexpr char DebugManagerUnavailable[] = "STEP 301.BAD";
// Needs FormatStep, which replaces the %x with the result in hex: S_OK gives "STEP 302 : 0".
// TraceStep does no formatting and would log the marker literally.
inline constexpr char EnumApplicationsResult[] = "STEP 302 : %x";
inline constexpr char EnumerationObtained[] = "STEP 303";
inline constexpr char EnumerationReset[] = "STEP 304";
// The result appears without a 0x prefix: E_NOINTERFACE gives "STEP 305 : 80004002".
inline constexpr char SessionInterfaceResult[] = "STEP 305 : %x";
inline constexpr char NextApplication[] = "STEP 306";
inline constexpr char AskedRemoteInterface[] = "STEP 307";
inline constexpr char RemoteInterfacePresent[] = "STEP 308";
inline constexpr char ApplicationPidRead[] = "STEP 309";
inline constexpr char ApplicationIsOurs[] = "STEP 310";
// FormatStep replaces the first %x only, so a code can carry a single result.
inline constexpr char ConnectResult[] = "STEP 311 : %x";
inline constexpr char ApplicationNotOurs[] = "STEP 313";
inline constexpr char NoApplicationFound[] = "STEP 314";

}  // namespace Step
