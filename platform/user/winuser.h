// The user-interface calls of the platform in one include.
#pragma once

#include "platform/user/clipboard.h"
#include "platform/user/cursor.h"
#include "platform/user/dialog.h"
#include "platform/user/focus.h"
#include "platform/user/hooks.h"
#include "platform/user/input.h"
#include "platform/user/message_box.h"
#include "platform/user/messages.h"
#include "platform/user/paint.h"
#include "platform/user/timers.h"
#include "platform/user/window.h"
#include "platform/user/window_class.h"
#include "platform/user/window_position.h"
#include "platform/user/window_tree.h"
