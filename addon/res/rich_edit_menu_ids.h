// Resource ids of the context menu of the panel's rich edits and of its commands.
#pragma once

#define IDR_REDIT_CONTEXTMENU 1001
#define ID_REDIT_COPY 32773
#define ID_REDIT_SHOWLINES 32776
#define ID_REDIT_WORDWRAP 32777
#define ID_REDIT_SELECTALL 32778
