/* Duktape configuration of the host: the distribution's configuration with the debugger,
 * the interrupt counter and the execution time-out check switched on, and tail calls off (a
 * tail call replaces its caller's frame, and call stacks must show every frame). The build copies this
 * file beside its copy of duktape.c, so that the engine's quoted include finds it first. */
#if !defined(OMBRIX_DUK_CONFIG_H_INCLUDED)
#define OMBRIX_DUK_CONFIG_H_INCLUDED

#include OMBRIX_DUK_INSTALLED_CONFIG

#undef DUK_USE_DEBUGGER_SUPPORT
#undef DUK_USE_INTERRUPT_COUNTER
#undef DUK_USE_DEBUGGER_PAUSE_UNCAUGHT
#undef DUK_USE_DEBUGGER_THROW_NOTIFY
#undef DUK_USE_DEBUGGER_INSPECT
#undef DUK_USE_EXEC_TIMEOUT_CHECK
#undef DUK_USE_TAILCALL
#define DUK_USE_DEBUGGER_SUPPORT
#define DUK_USE_INTERRUPT_COUNTER
#define DUK_USE_DEBUGGER_PAUSE_UNCAUGHT
#define DUK_USE_DEBUGGER_THROW_NOTIFY
#define DUK_USE_DEBUGGER_INSPECT

#if defined(__cplusplus)
extern "C" {
#endif
/* Both answer non-zero while the heap whose user data is given must stop running script:
 * the first for ordinary execution, the second for code that the debugger evaluates while
 * the heap is paused (the engine skips its own check there, so the build adds this one). */
int ombrix_duk_exec_timeout_check(void *heap_udata);
int ombrix_duk_debugger_eval_abort_check(void *heap_udata);
#if defined(__cplusplus)
}
#endif
#define DUK_USE_EXEC_TIMEOUT_CHECK(udata) ombrix_duk_exec_timeout_check((udata))
#define OMBRIX_DUK_DEBUGGER_EVAL_ABORT_CHECK(udata) ombrix_duk_debugger_eval_abort_check((udata))

#endif /* OMBRIX_DUK_CONFIG_H_INCLUDED */
